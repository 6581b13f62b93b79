#pragma once
// File-level care for the preference store: spotting a file that cannot be a store before SQLite touches
// it, and moving an unreadable store (with its -wal/-shm companions) aside so its bytes are kept.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace salvo {

struct StoreFileProblem {
    std::string reason;
    // Only writing is refused: the file can be read and is empty or starts like a SQLite database.
    bool readable = false;
};

// Why the regular file at `path` cannot be opened as a store (unreadable, not starting with the SQLite
// header, or not writable), or nothing when it may be one. A missing file, an empty writable file (SQLite's
// own fresh database) and anything that is not a regular file give nothing: opening decides about those.
std::optional<StoreFileProblem> storeFileProblem(const std::filesystem::path& path);

struct MoveAsideResult {
    std::filesystem::path movedTo;  // set when the move worked
    std::string error;              // set when it did not; the file is then where it was
    bool moved() const { return error.empty(); }
};

// The first `<path>.<label>-<n>` (n from 1 to 1000) with nothing at it nor at the -journal, -wal or -shm
// companions SQLite would take as its own, or nothing when every such name is taken.
std::optional<std::filesystem::path> freeNameBeside(const std::filesystem::path& path,
                                                    std::string_view label);

// Renames `path` to the first free `<path>.broken-<n>` (companions to `<path>.broken-<n>-wal` and
// `-shm`), never replacing an existing file.
MoveAsideResult moveAside(const std::filesystem::path& path);

}  // namespace salvo
