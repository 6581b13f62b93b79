#include "engine/render/TextureLibrary.h"

#include "engine/render/AssetList.h"

namespace salvo {

TextureLibrary TextureLibrary::load(const std::filesystem::path& contentDir,
                                    std::vector<ContentError>& errors) {
    TextureLibrary library;
    const AssetList list = readAssetList(contentDir, FileName, "textures", {"file"}, errors);
    for (const AssetEntry& entry : list.entries) {
        library.add({entry.name, readAssetFile(list, entry, errors)});
    }
    return library;
}

bool TextureLibrary::add(Texture texture) {
    if (texture.name.empty() || textures_.contains(texture.name)) {
        return false;
    }
    std::string name = texture.name;
    textures_.emplace(std::move(name), std::move(texture));
    return true;
}

const Texture* TextureLibrary::find(std::string_view name) const {
    const auto it = textures_.find(name);
    return it != textures_.end() ? &it->second : nullptr;
}

}  // namespace salvo
