/*
 * Builds a texture from its list entry, with readAssetFile supplying the file.
 */
#include "engine/render/TextureLibrary.h"

namespace salvo {

Texture Texture::read(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors) {
    return {entry.name, readAssetFile(list, entry, errors)};
}

}  // namespace salvo
