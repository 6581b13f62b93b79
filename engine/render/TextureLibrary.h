#pragma once
// The textures the game may name (gun skins, surfaces), declared in content/textures.json:
//   {"textures": ["Skin_Desert", {"name": "Skin_Snow", "file": "textures/skin_snow.png"}]}
// Materials and scripts refer to textures by these names.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/NamedAssetLibrary.h"

namespace salvo {

struct Texture {
    static constexpr std::string_view FileName = "textures.json";
    static constexpr std::string_view ListKey = "textures";
    static constexpr std::array<std::string_view, 1> EntryKeys = {"file"};

    std::string name;
    std::string file;  // relative to the content folder; empty when not given

    static Texture read(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors);
};

using TextureLibrary = NamedAssetLibrary<Texture>;

}  // namespace salvo
