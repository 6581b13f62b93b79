#pragma once
// The preference store's SQLite database: its layout, and opening a file as one (judged before anything is
// written to it, then set up for writes that survive a kill) or a store in memory to fall back on.

#include <filesystem>
#include <string>

#include "engine/store/SqliteHandle.h"

namespace salvo {

// What the kind column says the value column holds.
constexpr int IntKind = 1;    // an int32
constexpr int FloatKind = 2;  // a float32's bit pattern

// Prepared once per store: look one key up, save one value, erase everything.
struct StoreStatements {
    SqliteStatement select;    // ?1 key -> kind, value
    SqliteStatement upsert;    // ?1 key, ?2 kind, ?3 value
    SqliteStatement eraseAll;  // no parameters
};

enum class OpenFailure {
    None,
    Broken,      // the content is not a store of ours: the file should be moved aside
    CannotOpen,  // the moment or the place is bad (a folder, a lock held too long): leave the file alone
    ReadOnly,    // the file may be a store but cannot be written: move it aside, or read what it holds
};

struct OpenedStore {
    SqliteConnection db;  // declared first so it is closed after the statements are finalized
    StoreStatements statements;
    OpenFailure failure = OpenFailure::None;
    std::string reason;  // set with a failure
    bool inMemory = false;
};

// Opens (or creates) the store at `path`; with a failure nothing is open.
OpenedStore openStoreFile(const std::filesystem::path& path);
OpenedStore openMemoryStore();
// A store in memory holding every value of the store file at `path`, which is only read: nothing is written,
// created or left beside it, even where its folder would allow that.
OpenedStore openReadOnlyCopy(const std::filesystem::path& path);

enum class CopyOutcome {
    Copied,
    NameTaken,  // something is already at the target: it is left as it was
    Failed,
};

struct StoreCopy {
    CopyOutcome outcome = CopyOutcome::Failed;
    std::string reason;  // set unless copied
};

// Writes every value of the open store `from` as a store file of ours at `to`, which is created for it and
// never replaced, and is on disk when this returns. On a failure nothing is left at `to`. The copy opens as
// a store like any other, so putting it in place of the store's file restores what it held.
StoreCopy copyStore(sqlite3* from, const std::filesystem::path& to);

// SQLite's message for the last error on `db`.
std::string errorText(sqlite3* db);

}  // namespace salvo
