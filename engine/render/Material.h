#pragma once
// A material: a shared asset with named texture properties ("_MainTex" is the surface's main texture).
// Every renderer naming the material draws with the same instance, so a texture set on it (a gun skin)
// shows on all of them, and it stays set for the rest of the run, across scene loads.

#include <map>
#include <string>
#include <string_view>

#include "engine/render/AssetName.h"
#include "engine/render/TextureLibrary.h"

namespace salvo {

class Engine;

class Material {
  public:
    using Textures = std::map<std::string, std::string, std::less<>>;  // property -> texture name

    // The engine, when given, receives the trace and the error lines; the library, when given, is what
    // texture names are checked against. Both outlive the material.
    Material(std::string name, Textures textures = {}, Engine* engine = nullptr,
             const TextureLibrary* library = nullptr);
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const std::string& name() const { return name_; }

    // Sets the texture of a property; an empty name clears it. An empty property or a texture the
    // library does not declare is an error line, and nothing changes. Returns whether the texture is now
    // the one asked for.
    bool setTexture(std::string_view property, const TextureName& texture);
    // The texture of a property; empty when it has none.
    std::string texture(std::string_view property) const;
    bool hasTexture(std::string_view property) const { return textures_.contains(property); }
    const Textures& textures() const { return textures_; }

  private:
    void error(const std::string& text) const;

    std::string name_;
    Textures textures_;
    Engine* engine_;
    const TextureLibrary* library_;
};

}  // namespace salvo
