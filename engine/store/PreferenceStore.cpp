/*
 * Stores named ints and floats as rows of a SQLite table, and answers trouble with the file by
 * logging it and carrying on in memory. The constructor settles which database is used and takes
 * over its connection and three prepared statements. Lookups by key then go through read and saves
 * through write, with notify telling the observer after a change has succeeded. Later failures are
 * logged rather than thrown: a failed lookup looks like a missing key. The kept statements are
 * shared by all calls and there is no lock here, so calls from several threads need one outside.
 */
#include "engine/store/PreferenceStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/UserFolders.h"
#include "engine/store/StoreDatabase.h"
#include "engine/store/StoreFile.h"

namespace salvo {

namespace {

constexpr std::size_t KeyShownInLog = 48;

// Keeps a long key from flooding the log: one of 48 bytes is shown whole, one of 60 as its first
// 48 bytes followed by "(60 bytes)".
std::string describeKey(std::string_view key) {
    if (key.size() <= KeyShownInLog) {
        return fmt::format("'{}'", key);
    }
    return fmt::format("'{}...' ({} bytes)", key.substr(0, KeyShownInLog), key.size());
}

int bindKey(sqlite3_stmt* statement, std::string_view key) {
    // A null pointer would bind NULL rather than an empty key.
    const char* bytes = key.empty() ? "" : key.data();
    // The key is parameter 1 in both the select and the upsert. SQLITE_STATIC means SQLite keeps
    // the pointer without copying, so the key's bytes must stay alive until the statement has been
    // stepped and its bindings cleared.
    return sqlite3_bind_blob64(statement, 1, bytes, key.size(), SQLITE_STATIC);
}

// What opening came to: the store to use (on a failure, an empty one in memory takes its place) and the one
// error line that tells the player, if anything went wrong.
struct Opening {
    OpenedStore store;
    std::string report;
};

// Leaves the connection empty and marks the result as failed; the constructor reacts to that mark
// by opening the memory store, while the report is kept for the log.
Opening fallBack(std::string report) {
    Opening opening;
    opening.store.failure = OpenFailure::CannotOpen;
    opening.report = std::move(report);
    return opening;
}

// A file at the store's path that is not a store, or cannot be written, is moved aside for a fresh store.
// One that cannot be moved either is left as it is; if it can still be read, the session runs on its values.
Opening replaceUnusable(const std::filesystem::path& path, bool readable, const std::string& reason) {
    const std::string name = path.string();
    // Starts the messages below, e.g. "could not be read (reason)". The readable wording, "cannot
    // be written", also has to read on into "nor moved aside" further down.
    const std::string fault = (readable ? "cannot be written (" : "could not be read (") + reason + ")";
    const MoveAsideResult move = moveAside(path);
    if (move.moved()) {
        // The path is free after the move, so this open creates a new, empty store there.
        OpenedStore fresh = openStoreFile(path);
        if (fresh.failure != OpenFailure::None) {
            return fallBack(fmt::format(
                "Preference store '{}' {}; moved it to '{}', but a fresh store could not be opened either "
                "({}); keeping preferences in memory only for this session",
                name, fault, move.movedTo.string(), fresh.reason));
        }
        return {std::move(fresh),
                fmt::format("Preference store '{}' {}; moved it to '{}' and started a fresh "
                            "store",
                            name, fault, move.movedTo.string())};
    }
    if (!readable) {
        return fallBack(fmt::format(
            "Preference store '{}' {} and could not be moved aside ({}); keeping preferences in memory only "
            "for this session",
            name, fault, move.error));
    }
    // Nowhere to save to, but what it holds is still the player's progress.
    OpenedStore copy = openReadOnlyCopy(path);
    if (copy.failure != OpenFailure::None) {
        return fallBack(fmt::format(
            "Preference store '{}' {} nor moved aside ({}), and its values could not be read ({}); keeping "
            "preferences in memory only for this session",
            name, fault, move.error, copy.reason));
    }
    // The copy is built on openMemoryStore, so its inMemory flag is set and the constructor will
    // mark the store as not persistent.
    return {std::move(copy),
            fmt::format("Preference store '{}' {} nor moved aside ({}); running on a copy of "
                        "its values in memory: changes made in this session will not be "
                        "saved",
                        name, fault, move.error)};
}

}  // namespace

// The parameter is moved into path_ first, so the body must use path_ from here on.
PreferenceStore::PreferenceStore(std::filesystem::path path, Log& log) : path_(std::move(path)), log_(&log) {
    if (path_.empty()) {
        // Asked for no file at all (tests, throw-away runs): memory from the start, nothing to report.
        OpenedStore result = openMemoryStore();
        db_ = std::move(result.db);
        select_ = std::move(result.statements.select);
        upsert_ = std::move(result.statements.upsert);
        eraseAll_ = std::move(result.statements.eraseAll);
        return;
    }
    // A failure to create the folder is not acted on here. It shows up as a failed open below,
    // where this error replaces SQLite's less telling reason in the message.
    std::error_code folderError;
    if (path_.has_parent_path()) {
        std::filesystem::create_directories(path_.parent_path(), folderError);
    }
    Opening opening;
    OpenedStore opened = openStoreFile(path_);
    switch (opened.failure) {
        case OpenFailure::None:
            opening.store = std::move(opened);
            break;
        case OpenFailure::Broken:
        case OpenFailure::ReadOnly: {
            // ReadOnly means the values can still be read though the file cannot be written;
            // Broken means they cannot. Both facts are taken out of `opened` here because it is
            // reset before the move.
            const bool readable = opened.failure == OpenFailure::ReadOnly;
            const std::string reason = std::move(opened.reason);
            opened = {};  // closed before the file is moved
            opening = replaceUnusable(path_, readable, reason);
            break;
        }
        // Here the file's content was not found to be bad, so it is left in place for a later
        // start and this session runs in memory.
        case OpenFailure::CannotOpen:
            opening = fallBack(fmt::format(
                "Preference store '{}' could not be opened ({}); keeping preferences in memory only for this "
                "session",
                path_.string(),
                folderError ? fmt::format("could not create its folder: {}", folderError.message())
                            : opened.reason));
            break;
    }
    if (!opening.report.empty()) {
        log_->error(opening.report);
    }
    // A reference into `opening`, so the assignment below replaces the failed store in place.
    // Should the memory store fail too, the statements stay null: reads then give defaults and
    // writes log that the store is closed.
    OpenedStore& result = opening.store;
    if (result.failure != OpenFailure::None) {
        result = openMemoryStore();
    }
    persistent_ = !result.inMemory;
    db_ = std::move(result.db);
    select_ = std::move(result.statements.select);
    upsert_ = std::move(result.statements.upsert);
    eraseAll_ = std::move(result.statements.eraseAll);
}

PreferenceStore::~PreferenceStore() = default;
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
// Members are assigned in declaration order, so the old connection is closed before its old
// statements are finalized. That works because SqliteCloser uses sqlite3_close_v2, which defers
// the close until they are gone.
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;

std::filesystem::path PreferenceStore::defaultPath() {
    return userDataFolder() / "preferences.sqlite";
}

std::optional<std::pair<int, int64_t>> PreferenceStore::read(std::string_view key) const {
    sqlite3_stmt* statement = select_.get();
    if (!statement) {
        return std::nullopt;
    }
    // Resets the statement and drops the key's pointer on every return below. The row's two
    // columns are copied into the result before that happens.
    const SqliteStatementUse use(statement);
    int rc = bindKey(statement, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_ROW) {
        return std::pair{sqlite3_column_int(statement, 0), sqlite3_column_int64(statement, 1)};
    }
    // SQLITE_DONE just means there is no such key. Any other code, a failed bind included, is
    // logged, and the caller sees the same empty result.
    if (rc != SQLITE_DONE) {
        logFailure(fmt::format("could not read {} ({})", describeKey(key), errorText(db_.get())));
    }
    return std::nullopt;
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t defaultValue) const {
    const auto found = read(key);
    return found && found->first == IntKind ? static_cast<int32_t>(found->second) : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    const auto found = read(key);
    // Undoes setFloat's encoding: a stored 1065353216 is 0x3F800000, the bits of 1.0f. A numeric
    // cast would give 1065353216.0f instead.
    return found && found->first == FloatKind ? std::bit_cast<float>(static_cast<uint32_t>(found->second))
                                              : defaultValue;
}

std::vector<StoreEntry> PreferenceStore::entries() const {
    std::vector<StoreEntry> found;
    sqlite3_stmt* raw = nullptr;
    // Keys are blobs, so the order is by byte value and does not depend on a locale: "Zoom" comes
    // before "cash".
    if (!db_ || sqlite3_prepare_v2(db_.get(), "SELECT key, kind, value FROM preferences ORDER BY key", -1,
                                   &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return found;
    }
    const SqliteStatement all(raw);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        StoreEntry entry;
        const unsigned char* key = sqlite3_column_text(all.get(), 0);
        entry.key = key != nullptr ? reinterpret_cast<const char*>(key) : "";
        entry.isFloat = sqlite3_column_int(all.get(), 1) == FloatKind;
        // The kind decides how the raw number is decoded, and the member for the other type stays
        // 0. For a float, 1056964608 gives 0.5f.
        const int64_t value = sqlite3_column_int64(all.get(), 2);
        entry.intValue = entry.isFloat ? 0 : static_cast<int32_t>(value);
        entry.floatValue = entry.isFloat ? std::bit_cast<float>(static_cast<uint32_t>(value)) : 0.f;
        found.push_back(std::move(entry));
    }
    // An error partway through is logged, and the rows read up to then are still returned.
    if (rc != SQLITE_DONE) {
        logFailure(fmt::format("could not list the stored values ({})", errorText(db_.get())));
    }
    return found;
}

// True for either type, so getInt can still return its default for a key that exists but holds a
// float.
bool PreferenceStore::hasKey(std::string_view key) const {
    return read(key).has_value();
}

// The last save decides the type: setFloat on a key that held an int replaces its kind as well,
// and getInt then gives the default.
void PreferenceStore::setInt(std::string_view key, int32_t value) {
    if (write(key, IntKind, value)) {
        notify(StoreChangeKind::SetInt, key, value, 0.f);
    }
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    // The bits pass through an unsigned type, so widening to 64 bits adds zeros and no sign: -0.0f
    // is stored as 2147483648.
    if (write(key, FloatKind, std::bit_cast<uint32_t>(value))) {
        notify(StoreChangeKind::SetFloat, key, 0, value);
    }
}

void PreferenceStore::deleteAll() {
    sqlite3_stmt* statement = eraseAll_.get();
    if (!statement) {
        logFailure("could not erase all preferences (the store is closed)");
        return;
    }
    const SqliteStatementUse use(statement);
    if (const int rc = sqlite3_step(statement); rc != SQLITE_DONE) {
        logFailure(fmt::format("could not erase all preferences ({})", errorText(db_.get())));
        return;
    }
    // Reached for a store that was already empty too, since deleting no rows also ends in
    // SQLITE_DONE.
    notify(StoreChangeKind::EraseAll, {}, 0, 0.f);
}

// KeptCopy::kept() looks at the error text alone, so a failing return must carry a non-empty one
// and the successful return must leave it empty.
KeptCopy PreferenceStore::keepCopy(std::string_view label) const {
    if (!persistent_) {
        return {{}, "the store is kept in memory only"};
    }
    // A name can be taken between choosing it and creating the copy (another copy of the game keeping
    // one too); the next free name is then tried.
    constexpr int Attempts = 8;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::optional<std::filesystem::path> name = freeNameBeside(path_, label);
        if (!name) {
            return {{}, "no free name for a copy beside it"};
        }
        StoreCopy copy = copyStore(db_.get(), *name);
        if (copy.outcome == CopyOutcome::Copied) {
            return {*name, {}};
        }
        // A real failure ends the search at once; a taken name is what leads to another round,
        // which asks for a free name afresh.
        if (copy.outcome == CopyOutcome::Failed) {
            return {{}, std::move(copy.reason)};
        }
    }
    return {{}, "every free name was taken before the copy could be made"};
}

bool PreferenceStore::write(std::string_view key, int kind, int64_t value) {
    sqlite3_stmt* statement = upsert_.get();
    if (!statement) {
        logFailure(fmt::format("could not save {} (the store is closed)", describeKey(key)));
        return false;
    }
    // One statement in autocommit mode is one transaction: on disk (WAL synced) when step returns.
    const SqliteStatementUse use(statement);
    // Each step runs only while the previous one returned SQLITE_OK, so the first error is the one
    // logged. SQLITE_DONE can come only from the final step, which makes it the sign of success.
    int rc = bindKey(statement, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int(statement, 2, kind);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_int64(statement, 3, value);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_DONE) {
        return true;
    }
    logFailure(fmt::format("could not save {} ({})", describeKey(key), errorText(db_.get())));
    return false;
}

void PreferenceStore::notify(StoreChangeKind kind, std::string_view key, int32_t intValue,
                             float floatValue) const {
    // The setters get here after write has returned and released its statement, so an observer may
    // read the store. A setter called from the observer ends up here again.
    if (observer_) {
        observer_(StoreChange{kind, std::string(key), intValue, floatValue});
    }
}

// path_ is the path that was asked for, even when the store fell back to memory; for a store
// opened without a file the quotes are empty.
void PreferenceStore::logFailure(std::string_view what) const {
    log_->error(fmt::format("Preference store '{}': {}", path_.string(), what));
}

}  // namespace salvo
