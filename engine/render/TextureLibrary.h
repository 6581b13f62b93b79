#pragma once
// The textures the game may name (gun skins, surfaces), declared in content/textures.json:
//   {"textures": ["Skin_Desert", {"name": "Skin_Snow", "file": "textures/skin_snow.png"}]}
// Materials and scripts refer to textures by these names.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"

namespace salvo {

struct Texture {
    std::string name;
    std::string file;  // relative to the content folder; empty when not given
};

class TextureLibrary {
  public:
    static constexpr std::string_view FileName = "textures.json";

    // Reads the content folder's list; a missing file gives an empty library, faults go to errors.
    static TextureLibrary load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors);

    // False when the name is empty or taken.
    bool add(Texture texture);
    const Texture* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return textures_.size(); }

  private:
    std::map<std::string, Texture, std::less<>> textures_;
};

}  // namespace salvo
