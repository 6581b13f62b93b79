#pragma once
// Sprites, textures and materials are named assets: designer fields hold their names, and the asset
// system checks the names against the content's asset lists when a scene loads. The field type says
// which list a name belongs to ("sprite", "texture", "material"), so any behaviour's field of these types
// is checked, not only the engine's own widgets and renderers.

#include <string>
#include <string_view>
#include <utility>

#include "engine/reflect/FieldTraits.h"

namespace salvo {

template <class Kind>
class AssetName {
  public:
    AssetName() = default;
    AssetName(std::string name) : name_(std::move(name)) {}
    AssetName(const char* name) : name_(name) {}

    const std::string& str() const { return name_; }
    // An empty name stands for no asset.
    bool empty() const { return name_.empty(); }

    friend bool operator==(const AssetName&, const AssetName&) = default;

  private:
    std::string name_;
};

struct SpriteAsset {
    static constexpr std::string_view Kind = "sprite";
};
struct TextureAsset {
    static constexpr std::string_view Kind = "texture";
};
struct MaterialAsset {
    static constexpr std::string_view Kind = "material";
};

using SpriteName = AssetName<SpriteAsset>;
using TextureName = AssetName<TextureAsset>;
using MaterialName = AssetName<MaterialAsset>;

// In scene data a name is a string; "" or null is no asset.
template <class Kind>
struct FieldTraits<AssetName<Kind>> {
    static std::string name() { return std::string(Kind::Kind); }
    static bool read(const Json& data, AssetName<Kind>& out, FieldReader& reader) {
        if (data.is_null()) {
            out = AssetName<Kind>();
            return true;
        }
        if (!data.is_string()) {
            reader.expected("the name of a " + name() + " (a string), or null for none");
            return false;
        }
        out = AssetName<Kind>(data.get<std::string>());
        return true;
    }
    static Json write(const AssetName<Kind>& value) { return value.str(); }
    static void visit(AssetName<Kind>&, RefVisitor&) {}
};

}  // namespace salvo
