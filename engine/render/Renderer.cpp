/*
 * Keeps a material by name and looks it up in the engine's asset system on each request, so no
 * material pointer is held here. The throwing getter builds on the null-returning one. The setter
 * checks a new name only when the renderer is placed and an asset system exists.
 */
#include "engine/render/Renderer.h"

#include <fmt/format.h>

#include "engine/render/AssetSystem.h"
#include "engine/render/Material.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

Material* Renderer::findSharedMaterial() const {
    const AssetSystem* assets = placed() ? AssetSystem::of(engine()) : nullptr;
    return assets != nullptr && !sharedMaterial_.empty() ? assets->materials().find(sharedMaterial_.str())
                                                         : nullptr;
}

Material& Renderer::sharedMaterial() const {
    if (Material* material = findSharedMaterial()) {
        return *material;
    }
    if (sharedMaterial_.empty()) {
        throw MissingReference("the renderer has no shared material");
    }
    throw MissingReference(
        fmt::format("material '{}' is not declared in {}", sharedMaterial_.str(), MaterialTable::FileName));
}

void Renderer::setSharedMaterial(const MaterialName& material) {
    // Setting the current name again leaves no trace event.
    if (material == sharedMaterial_) {
        return;
    }
    // Before placement there is no table to check against, so the name is stored as given and not
    // traced.
    if (!placed()) {
        sharedMaterial_ = material;
        return;
    }
    const AssetSystem* assets = AssetSystem::of(engine());
    // An empty name clears the material, so it needs no declaration.
    if (!material.empty() && assets != nullptr && !assets->materials().contains(material.str())) {
        engine().log().error(fmt::format("Renderer on '{}': material '{}' is not declared in {}; unchanged",
                                         gameObject().name(), material.str(), MaterialTable::FileName));
        return;
    }
    sharedMaterial_ = material;
    engine().trace("renderer.material",
                   {{"object", gameObject().name()},
                    {"material", material.empty() ? Json(nullptr) : Json(material.str())}});
}

}  // namespace salvo
