#pragma once
// The sprites on-screen images may show (button faces, icons, lock marks), declared in
// content/sprites.json:
//   {"sprites": ["Lock", {"name": "Sound_On", "file": "ui/menu.png", "rect": [0, 0, 64, 64]}]}
// "rect" is the sprite's part of its image in pixels: [x, y, width, height].

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/NamedAssetLibrary.h"

namespace salvo {

// Where a sprite sits in its texture, in the texture's pixels.
struct SpriteRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;

    friend bool operator==(const SpriteRect&, const SpriteRect&) = default;
};

struct Sprite {
    static constexpr std::string_view FileName = "sprites.json";
    static constexpr std::string_view ListKey = "sprites";
    static constexpr std::array<std::string_view, 2> EntryKeys = {"file", "rect"};

    std::string name;
    std::string file;                // relative to the content folder; empty when not given
    std::optional<SpriteRect> rect;  // the whole image when not given

    static Sprite read(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors);
};

using SpriteLibrary = NamedAssetLibrary<Sprite>;

}  // namespace salvo
