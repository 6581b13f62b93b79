/*
 * Reads a list file of named assets into entries and gathers its faults as content errors.
 * readAssetList gives up early when the document or its list has the wrong shape, but one bad
 * entry costs only itself. Each entry keeps its JSON object and its pointer, so that later readers
 * such as readAssetFile can look up their own keys and report faults at the right place.
 */
#include "engine/render/AssetList.h"

#include <set>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/JsonPointer.h"

namespace salvo {

namespace {

// "name" comes first because it is accepted whatever the caller allows: the keys file and rect
// give "name, file, rect".
std::string keyList(std::span<const std::string_view> keys) {
    std::string text = "name";
    for (std::string_view key : keys) {
        text += fmt::format(", {}", key);
    }
    return text;
}

}  // namespace

void AssetList::report(std::vector<ContentError>& errors, const AssetEntry& entry, std::string_view key,
                       std::string message) const {
    // Works on a copy of the entry's pointer; an empty key leaves it at the entry itself.
    JsonPointer pointer(entry.pointer);
    if (!key.empty()) {
        pointer.push(key);
    }
    errors.push_back({file, pointer.text(), std::move(message)});
}

AssetList readAssetList(const std::filesystem::path& contentDir, std::string_view fileName,
                        std::string_view listKey, std::span<const std::string_view> allowedKeys,
                        std::vector<ContentError>& errors) {
    AssetList list;
    const std::filesystem::path path = contentDir / fileName;
    list.file = contentFileName(contentDir, path);
    // With an error_code, exists returns false instead of throwing, so a path that cannot be
    // examined also reads as an empty list.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        return list;
    }
    std::optional<Json> document = readContentFile(path, list.file, errors);
    if (!document) {
        return list;
    }
    // Doubled braces are fmt's escape for literal ones: for "sprites" this reads {"sprites": [name
    // or {"name": ...}, ...]}.
    const std::string shape = fmt::format("{{\"{}\": [name or {{\"name\": ...}}, ...]}}", listKey);
    if (!document->is_object() || !document->contains(listKey)) {
        errors.push_back({list.file, "", "expected an object " + shape});
        return list;
    }
    // Extra keys are reported without a return, so the list itself is still read.
    for (const auto& [key, value] : document->items()) {
        if (key != listKey) {
            errors.push_back({list.file, "/" + escapePointerToken(key),
                              fmt::format("expected only the key \"{}\"", listKey)});
        }
    }
    const Json& items = (*document)[std::string(listKey)];
    JsonPointer pointer;
    pointer.push(listKey);
    if (!items.is_array()) {
        errors.push_back({list.file, pointer.text(), "expected a list of names or {\"name\": ...} objects"});
        return list;
    }
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < items.size(); ++i) {
        pointer.push(i);
        AssetEntry entry;
        entry.pointer = pointer.text();
        // Popped at once, so that the pointer is back at the list whichever way this round ends.
        pointer.pop();
        const Json& item = items[i];
        if (item.is_string()) {
            entry.name = item.get<std::string>();
        } else if (item.is_object() && item.contains("name") && item["name"].is_string()) {
            entry.name = item["name"].get<std::string>();
            for (const auto& [key, value] : item.items()) {
                bool allowed = key == "name";
                for (std::string_view known : allowedKeys) {
                    allowed = allowed || key == known;
                }
                if (!allowed) {
                    list.report(errors, entry, key,
                                fmt::format("expected only the keys {}", keyList(allowedKeys)));
                }
            }
            // The whole object is kept, including keys just reported as unknown.
            entry.data = item;
        } else {
            list.report(errors, entry, "", "expected a name or an object with a \"name\" string");
            continue;
        }
        if (entry.name.empty()) {
            list.report(errors, entry, "", "expected a name that is not empty");
            continue;
        }
        // The first entry with a name wins. The set takes a copy, so the name is still there for
        // the message and the move below.
        if (!seen.insert(entry.name).second) {
            list.report(errors, entry, "",
                        fmt::format("expected each name once; '{}' is declared before", entry.name));
            continue;
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

std::string readAssetFile(const AssetList& list, const AssetEntry& entry, std::vector<ContentError>& errors) {
    // A bare name has an empty object as data, so it ends here without an error.
    if (!entry.data.contains("file")) {
        return {};
    }
    const Json& value = entry.data["file"];
    // A value that is not a string becomes an empty path, which keeps get from throwing and fails
    // the test below.
    const std::filesystem::path path = value.is_string() ? value.get<std::string>() : std::string();
    bool inside = value.is_string() && !path.empty() && path.is_relative();
    // Compares whole path parts: "ui/../a.png" is refused although it would stay inside, while
    // "a..b.png" passes.
    for (const auto& part : path) {
        inside = inside && part != "..";
    }
    if (!inside) {
        list.report(errors, entry, "file", "expected a relative path inside the content folder");
        return {};
    }
    return path.generic_string();
}

}  // namespace salvo
