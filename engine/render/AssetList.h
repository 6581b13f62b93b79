#pragma once
// The content folder declares the sprites, textures and materials the game may name, each in a small
// list file such as content/sprites.json:
//
//   {"sprites": ["Lock", {"name": "Sound_On", "file": "ui/menu.png", "rect": [0, 0, 64, 64]}]}
//
// An entry is a bare name or an object with a "name" and the keys its kind allows. This reads such a file;
// each kind's library reads its own keys from the entries.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/reflect/TypeInfo.h"

namespace salvo {

struct AssetEntry {
    std::string name;
    Json data = Json::object();  // the entry's object; empty for a bare name
    std::string pointer;         // where the entry stands, e.g. "/sprites/3"
};

struct AssetList {
    std::string file;  // as error lines name it, e.g. "content/sprites.json"
    std::vector<AssetEntry> entries;

    // Reports a fault at a key of an entry.
    void report(std::vector<ContentError>& errors, const AssetEntry& entry, std::string_view key,
                std::string message) const;
};

// Reads <contentDir>/<fileName> as {"<listKey>": [entry, ...]}. A missing file is an empty list (nothing
// declared yet). Every fault is one content error; entries without a usable name, or with a name
// declared before, are left out. Keys other than "name" and the allowed ones are reported and ignored.
AssetList readAssetList(const std::filesystem::path& contentDir, std::string_view fileName,
                        std::string_view listKey, std::span<const std::string_view> allowedKeys,
                        std::vector<ContentError>& errors);

// The optional "file" of an entry: a relative path inside the content folder (nothing is opened: the
// headless engine draws nothing). A bad path is reported and read as none.
std::string readAssetFile(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors);

}  // namespace salvo
