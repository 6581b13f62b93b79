#include "engine/render/SpriteLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/render/AssetList.h"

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

SpriteLibrary SpriteLibrary::load(const std::filesystem::path& contentDir,
                                  std::vector<ContentError>& errors) {
    SpriteLibrary library;
    const AssetList list = readAssetList(contentDir, FileName, "sprites", {"file", "rect"}, errors);
    for (const AssetEntry& entry : list.entries) {
        library.add({entry.name, readAssetFile(list, entry, errors), readRect(list, entry, errors)});
    }
    return library;
}

bool SpriteLibrary::add(Sprite sprite) {
    if (sprite.name.empty() || sprites_.contains(sprite.name)) {
        return false;
    }
    std::string name = sprite.name;
    sprites_.emplace(std::move(name), std::move(sprite));
    return true;
}

const Sprite* SpriteLibrary::find(std::string_view name) const {
    const auto it = sprites_.find(name);
    return it != sprites_.end() ? &it->second : nullptr;
}

}  // namespace salvo
