#pragma once
// The sprites on-screen images may show (button faces, icons, lock marks), declared in
// content/sprites.json:
//   {"sprites": ["Lock", {"name": "Sound_On", "file": "ui/menu.png", "rect": [0, 0, 64, 64]}]}
// "rect" is the sprite's part of its image in pixels: [x, y, width, height].

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"

namespace salvo {

struct SpriteRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;

    friend bool operator==(const SpriteRect&, const SpriteRect&) = default;
};

struct Sprite {
    std::string name;
    std::string file;                // relative to the content folder; empty when not given
    std::optional<SpriteRect> rect;  // the whole image when not given
};

class SpriteLibrary {
  public:
    static constexpr std::string_view FileName = "sprites.json";

    // Reads the content folder's list; a missing file gives an empty library, faults go to errors.
    static SpriteLibrary load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors);

    // False when the name is empty or taken.
    bool add(Sprite sprite);
    const Sprite* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return sprites_.size(); }

  private:
    std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace salvo
