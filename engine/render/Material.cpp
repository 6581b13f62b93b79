/*
 * Changes and looks up a material's textures by property. setTexture checks its arguments before
 * touching the map, so a refused call changes nothing, and it traces only real changes. Engine and
 * library may both be null: without the engine, errors and traces are dropped, and without the
 * library, any texture name is accepted.
 */
#include "engine/render/Material.h"

#include <fmt/format.h>

#include "engine/render/TextureLibrary.h"
#include "engine/runtime/Engine.h"

namespace salvo {

Material::Material(std::string name, Textures textures, Engine* engine, const TextureLibrary* library)
    : name_(std::move(name)), textures_(std::move(textures)), engine_(engine), library_(library) {}

bool Material::setTexture(std::string_view property, const TextureName& texture) {
    if (property.empty()) {
        error(fmt::format("Material '{}': SetTexture needs a property name (such as \"_MainTex\")", name_));
        return false;
    }
    if (!texture.empty() && library_ != nullptr && !library_->contains(texture.str())) {
        error(fmt::format("Material '{}': no texture '{}' for {} (textures are declared in {})", name_,
                          texture.str(), property, TextureLibrary::FileName));
        return false;
    }
    const auto it = textures_.find(property);
    if (texture.empty()) {
        // Clearing a property that has no texture already meets the request, so it succeeds
        // without a trace.
        if (it == textures_.end()) {
            return true;
        }
        textures_.erase(it);
    } else if (it == textures_.end()) {
        textures_.emplace(std::string(property), texture.str());
    } else if (it->second == texture.str()) {
        // Setting the same texture again succeeds but leaves no trace line.
        return true;
    } else {
        it->second = texture.str();
    }
    if (engine_ != nullptr) {
        // A cleared property is traced with null as its texture, not an empty string.
        engine_->trace("material.texture",
                       {{"material", name_},
                        {"property", property},
                        {"texture", texture.empty() ? Json(nullptr) : Json(texture.str())}});
    }
    return true;
}

std::string Material::texture(std::string_view property) const {
    const auto it = textures_.find(property);
    return it != textures_.end() ? it->second : std::string();
}

void Material::error(const std::string& text) const {
    if (engine_ != nullptr) {
        engine_->log().error(text);
    }
}

}  // namespace salvo
