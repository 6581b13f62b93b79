#include "engine/scene/Component.h"

#include <stdexcept>

#include "engine/reflect/TypeInfo.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void throwMissing(const char* label) {
    throw MissingReference(label != nullptr ? std::string("'") + label + "' is not set or was destroyed"
                                            : std::string("the reference is empty or was destroyed"));
}

std::unique_ptr<Component> makeComponent(const TypeInfo& type) {
    return type.factory()();
}

std::unique_ptr<Component> copyComponent(const Component& original) {
    return original.typeInfo().copier()(original);
}

World& Component::world() const {
    return engine_->world();
}

GameObject& Component::gameObject() const {
    GameObject* owner = engine_ != nullptr ? engine_->world().object(owner_) : nullptr;
    if (owner == nullptr) {
        throw MissingReference("the component is not on a scene object");
    }
    return *owner;
}

ObjectRef Component::object() const {
    return ObjectRef(&engine_->world(), owner_);
}

Transform& Component::transform() const {
    return gameObject().transform();
}

}  // namespace salvo
