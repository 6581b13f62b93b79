#pragma once
// The assets of one kind that the content folder declares by name in a list file (sprites, textures),
// looked up by name. The asset type tells where its list is and reads what an entry says beyond the name:
//
//   struct Texture {
//       static constexpr std::string_view FileName = "textures.json";            // in the content folder
//       static constexpr std::string_view ListKey = "textures";                  // the file's one key
//       static constexpr std::array<std::string_view, 1> EntryKeys = {"file"};   // besides "name"
//       static Texture read(const AssetList&, const AssetEntry&, std::vector<ContentError>&);
//       std::string name;
//       ...
//   };

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/render/AssetList.h"

namespace salvo {

template <class Asset>
class NamedAssetLibrary {
  public:
    static constexpr std::string_view FileName = Asset::FileName;

    // Reads the content folder's list; a missing file gives an empty library, faults go to errors.
    static NamedAssetLibrary load(const std::filesystem::path& contentDir,
                                  std::vector<ContentError>& errors) {
        NamedAssetLibrary library;
        const AssetList list = readAssetList(contentDir, FileName, Asset::ListKey, Asset::EntryKeys, errors);
        for (const AssetEntry& entry : list.entries) {
            library.add(Asset::read(list, entry, errors));
        }
        return library;
    }

    // False when the name is empty or taken.
    bool add(Asset asset) {
        if (asset.name.empty() || assets_.contains(asset.name)) {
            return false;
        }
        std::string name = asset.name;
        assets_.emplace(std::move(name), std::move(asset));
        return true;
    }
    const Asset* find(std::string_view name) const {
        const auto it = assets_.find(name);
        return it != assets_.end() ? &it->second : nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return assets_.size(); }

  private:
    std::map<std::string, Asset, std::less<>> assets_;
};

}  // namespace salvo
