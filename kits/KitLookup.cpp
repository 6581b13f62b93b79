/*
 * Resolves the name to a type once, then walks the components of the scene until one matches. The
 * walk covers components of every type, so its cost grows with the scene.
 */
#include "kits/KitLookup.h"

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/World.h"

namespace salvo {

Component* firstComponentOfType(EngineContext& engine, std::string_view typeName, bool enabledOnly) {
    const TypeInfo* type = engine.types().find(typeName);
    if (type == nullptr) {
        return nullptr;
    }
    for (const Ref<Component>& found : engine.world().findObjectsOfType<Component>()) {
        Component& component = *found;
        if (!component.typeInfo().isA(*type)) {
            continue;
        }
        // Only a Behaviour is asked whether it is enabled; any other component gives null here and
        // passes even with enabledOnly.
        const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
        if (enabledOnly && behaviour != nullptr && !behaviour->enabled()) {
            continue;
        }
        return &component;
    }
    return nullptr;
}

}  // namespace salvo
