#pragma once
// File-level care for the preference store: spotting a file that cannot be a store before SQLite touches
// it, and moving an unreadable store (with its -wal/-shm companions) aside so its bytes are kept.

#include <filesystem>
#include <optional>
#include <string>

namespace salvo {

// Why the regular file at `path` cannot be opened as a store (unreadable, read-only, or not starting with
// the SQLite header), or nothing when it may be one. A missing file, an empty file (SQLite's own fresh
// database) and anything that is not a regular file give nothing: opening decides about those.
std::optional<std::string> storeFileProblem(const std::filesystem::path& path);

struct MoveAsideResult {
    std::filesystem::path movedTo;  // set when the move worked
    std::string error;              // set when it did not; the file is then where it was
    bool moved() const { return error.empty(); }
};

// Renames `path` to the first free `<path>.broken-<n>` (companions to `<path>.broken-<n>-wal` and
// `-shm`), never replacing an existing file.
MoveAsideResult moveAside(const std::filesystem::path& path);

}  // namespace salvo
