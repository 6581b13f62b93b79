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

std::string describeKey(std::string_view key) {
    if (key.size() <= KeyShownInLog) {
        return fmt::format("'{}'", key);
    }
    return fmt::format("'{}...' ({} bytes)", key.substr(0, KeyShownInLog), key.size());
}

int bindKey(sqlite3_stmt* statement, std::string_view key) {
    // A null pointer would bind NULL rather than an empty key.
    const char* bytes = key.empty() ? "" : key.data();
    return sqlite3_bind_blob64(statement, 1, bytes, key.size(), SQLITE_STATIC);
}

}  // namespace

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
    std::error_code folderError;
    if (path_.has_parent_path()) {
        std::filesystem::create_directories(path_.parent_path(), folderError);
    }
    const std::string name = path_.string();
    std::string problem;
    OpenedStore result = openStoreFile(path_);
    if (result.failure == OpenFailure::Broken) {
        const std::string reason = std::move(result.reason);
        result = {};  // closed before the file is moved
        const MoveAsideResult move = moveAside(path_);
        if (!move.moved()) {
            problem = fmt::format(
                "Preference store '{}' could not be read ({}) and could not be moved aside ({}); keeping "
                "preferences in memory only for this session",
                name, reason, move.error);
        } else {
            result = openStoreFile(path_);
            if (result.failure == OpenFailure::None) {
                log_->error(
                    fmt::format("Preference store '{}' could not be read ({}); moved it to '{}' and started "
                                "a fresh store",
                                name, reason, move.movedTo.string()));
            } else {
                problem = fmt::format(
                    "Preference store '{}' could not be read ({}); moved it to '{}', but a fresh store "
                    "could not be opened either ({}); keeping preferences in memory only for this session",
                    name, reason, move.movedTo.string(), result.reason);
            }
        }
    } else if (result.failure == OpenFailure::CannotOpen) {
        const std::string reason = folderError
                                       ? fmt::format("could not create its folder: {}", folderError.message())
                                       : result.reason;
        problem = fmt::format(
            "Preference store '{}' could not be opened ({}); keeping preferences in memory only for this "
            "session",
            name, reason);
    }
    persistent_ = result.failure == OpenFailure::None;
    if (!persistent_) {
        log_->error(problem);
        result = openMemoryStore();
    }
    db_ = std::move(result.db);
    select_ = std::move(result.statements.select);
    upsert_ = std::move(result.statements.upsert);
    eraseAll_ = std::move(result.statements.eraseAll);
}

PreferenceStore::~PreferenceStore() = default;
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;

std::filesystem::path PreferenceStore::defaultPath() {
    return userDataFolder() / "preferences.sqlite";
}

std::optional<std::pair<int, int64_t>> PreferenceStore::read(std::string_view key) const {
    sqlite3_stmt* statement = select_.get();
    if (!statement) {
        return std::nullopt;
    }
    const SqliteStatementUse use(statement);
    int rc = bindKey(statement, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_ROW) {
        return std::pair{sqlite3_column_int(statement, 0), sqlite3_column_int64(statement, 1)};
    }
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
    return found && found->first == FloatKind ? std::bit_cast<float>(static_cast<uint32_t>(found->second))
                                              : defaultValue;
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return read(key).has_value();
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
    if (write(key, IntKind, value)) {
        notify(StoreChangeKind::SetInt, key, value, 0.f);
    }
}

void PreferenceStore::setFloat(std::string_view key, float value) {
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
    notify(StoreChangeKind::EraseAll, {}, 0, 0.f);
}

bool PreferenceStore::write(std::string_view key, int kind, int64_t value) {
    sqlite3_stmt* statement = upsert_.get();
    if (!statement) {
        logFailure(fmt::format("could not save {} (the store is closed)", describeKey(key)));
        return false;
    }
    // One statement in autocommit mode is one transaction: on disk (WAL synced) when step returns.
    const SqliteStatementUse use(statement);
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
    if (observer_) {
        observer_(StoreChange{kind, std::string(key), intValue, floatValue});
    }
}

void PreferenceStore::logFailure(std::string_view what) const {
    log_->error(fmt::format("Preference store '{}': {}", path_.string(), what));
}

}  // namespace salvo
