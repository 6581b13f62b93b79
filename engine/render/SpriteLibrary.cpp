#include "engine/render/SpriteLibrary.h"

#include <algorithm>
#include <cmath>

namespace salvo {

namespace {

// A sprite with a bad rectangle is still declared, as the whole image: the fault is reported here, once,
// and not again on every widget that names the sprite.
std::optional<SpriteRect> readRect(const AssetList& list, const AssetEntry& entry,
                                   std::vector<ContentError>& errors) {
    if (!entry.data.contains("rect")) {
        return std::nullopt;
    }
    const Json& rect = entry.data["rect"];
    const auto finite = [](const Json& v) { return v.is_number() && std::isfinite(v.get<float>()); };
    if (!rect.is_array() || rect.size() != 4 || !std::all_of(rect.begin(), rect.end(), finite) ||
        rect[2].get<double>() < 0.0 || rect[3].get<double>() < 0.0) {
        list.report(errors, entry, "rect",
                    "expected [x, y, width, height]: 4 finite numbers, sizes not negative");
        return std::nullopt;
    }
    return SpriteRect{rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>()};
}

}  // namespace

Sprite Sprite::read(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors) {
    // A braced list is read from left to right: a bad file is reported before a bad rectangle.
    return {entry.name, readAssetFile(list, entry, errors), readRect(list, entry, errors)};
}

}  // namespace salvo
