#include "engine/store/PreferenceStore.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <bit>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/UserFolders.h"
#include "engine/store/StoreFile.h"

namespace salvo {

namespace {

// Marks a database as ours, so a foreign SQLite file at our path is not mistaken for an empty store.
constexpr int32_t ApplicationId = 0x53414c56;  // "SALV"
constexpr int SchemaVersion = 1;
constexpr int IntKind = 1;
constexpr int FloatKind = 2;
// Another copy of the game may hold the write lock for a moment; wait for it rather than fail the write.
constexpr int BusyTimeoutMs = 2000;
constexpr std::size_t KeyShownInLog = 48;

// Keys are blobs so any bytes the game uses (even a NUL) compare exactly. Floats are kept as their bit
// pattern: SQLite would turn a NaN into NULL and a REAL column would not tell -0 apart.
constexpr const char* SchemaSql = R"(CREATE TABLE IF NOT EXISTS preferences (
    key BLOB PRIMARY KEY NOT NULL,
    kind INTEGER NOT NULL CHECK (kind IN (1, 2)), -- 1: int32, 2: float32 bit pattern
    value INTEGER NOT NULL
) WITHOUT ROWID)";

constexpr const char* SelectSql = "SELECT kind, value FROM preferences WHERE key = ?1";
constexpr const char* UpsertSql =
    "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* EraseAllSql = "DELETE FROM preferences";

struct Statements {
    SqliteStatement select;
    SqliteStatement upsert;
    SqliteStatement eraseAll;
};

enum class OpenFailure { None, Broken, CannotOpen };

struct OpenResult {
    SqliteConnection db;
    Statements statements;
    OpenFailure failure = OpenFailure::None;
    std::string reason;
};

OpenResult failed(OpenFailure failure, std::string reason) {
    OpenResult result;
    result.failure = failure;
    result.reason = std::move(reason);
    return result;
}

// Errors that say the file's content is bad, as opposed to the moment or the place being bad.
bool isContentError(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

OpenResult failedWith(sqlite3* db, int code, std::string_view doing) {
    return failed(isContentError(code) ? OpenFailure::Broken : OpenFailure::CannotOpen,
                  fmt::format("{}: {}", doing, errorText(db)));
}

int prepare(sqlite3* db, const char* sql, SqliteStatement& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

// Runs a statement that yields at most one interesting row; `row` gets its first column as text.
int queryText(sqlite3* db, const char* sql, std::string& row) {
    SqliteStatement statement;
    int rc = prepare(db, sql, statement);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        row = text ? text : "";
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryInt(sqlite3* db, const char* sql, int64_t& value) {
    std::string row;
    const int rc = queryText(db, sql, row);
    value = rc == SQLITE_OK && !row.empty() ? std::strtoll(row.c_str(), nullptr, 10) : 0;
    return rc;
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

OpenResult createSchema(SqliteConnection db) {
    const std::string sql =
        fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT",
                    SchemaSql, ApplicationId, SchemaVersion);
    if (const int rc = execute(db.get(), sql.c_str()); rc != SQLITE_OK) {
        OpenResult result = failedWith(db.get(), rc, "could not create the store");
        execute(db.get(), "ROLLBACK");
        return result;
    }
    OpenResult result;
    result.db = std::move(db);
    return result;
}

// What the layout check found: an empty database (ours to set up), one of ours, or something else.
struct Layout {
    OpenFailure failure = OpenFailure::None;
    std::string reason;
    bool empty = false;
};

// Reads only, so a file that turns out not to be ours is moved aside exactly as it was found.
Layout checkLayout(sqlite3* db) {
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t objects = 0;
    int rc = queryInt(db, "PRAGMA application_id", applicationId);
    if (rc == SQLITE_OK) {
        rc = queryInt(db, "PRAGMA user_version", version);
    }
    if (rc == SQLITE_OK) {
        rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    }
    if (rc != SQLITE_OK) {
        OpenResult failure = failedWith(db, rc, "could not read the store's layout");
        return {failure.failure, std::move(failure.reason)};
    }
    if (objects == 0 && applicationId == 0 && version == 0) {
        return {OpenFailure::None, {}, true};
    }
    if (applicationId != ApplicationId) {
        return {OpenFailure::Broken, "the database is not a salvo preference store"};
    }
    if (version != SchemaVersion) {
        return {OpenFailure::Broken, fmt::format("unknown store version {}", version)};
    }
    return {};
}

// Creates our table in an empty database and prepares the kept statements.
OpenResult finishStore(SqliteConnection db, bool empty) {
    OpenResult result;
    if (empty) {
        result = createSchema(std::move(db));
        if (result.failure != OpenFailure::None) {
            return result;
        }
    } else {
        result.db = std::move(db);
    }
    sqlite3* raw = result.db.get();
    Statements& statements = result.statements;
    int rc = prepare(raw, SelectSql, statements.select);
    if (rc == SQLITE_OK) {
        rc = prepare(raw, UpsertSql, statements.upsert);
    }
    if (rc == SQLITE_OK) {
        rc = prepare(raw, EraseAllSql, statements.eraseAll);
    }
    if (rc != SQLITE_OK) {
        // Our id and version but not our table: the layout itself is damaged.
        const OpenFailure failure =
            rc == SQLITE_ERROR || isContentError(rc) ? OpenFailure::Broken : OpenFailure::CannotOpen;
        return failed(failure, fmt::format("unexpected store layout: {}", errorText(raw)));
    }
    return result;
}

OpenResult openFile(const std::filesystem::path& path) {
    // Judged before SQLite opens it: SQLite would treat a garbage file's -wal as its own and could drop it.
    if (std::optional<std::string> problem = storeFileProblem(path)) {
        return failed(OpenFailure::Broken, std::move(*problem));
    }
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        return failed(OpenFailure::CannotOpen, "the path is a folder, not a file");
    }
    sqlite3* raw = nullptr;
    const int openCode =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection db(raw);
    if (openCode != SQLITE_OK) {
        return failedWith(raw, openCode, "could not open it");
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    // Until the file is known to be ours, closing must not fold its -wal into it.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string check;
    if (const int rc = queryText(raw, "PRAGMA quick_check", check); rc != SQLITE_OK) {
        return failedWith(raw, rc, "could not check it");
    }
    if (check != "ok") {
        return failed(OpenFailure::Broken, fmt::format("the database is damaged: {}", check));
    }
    Layout layout = checkLayout(raw);
    if (layout.failure != OpenFailure::None) {
        return failed(layout.failure, std::move(layout.reason));
    }

    std::string mode;
    if (const int rc = queryText(raw, "PRAGMA journal_mode = WAL", mode); rc != SQLITE_OK) {
        return failedWith(raw, rc, "could not switch it to write-ahead logging");
    }
    if (mode != "wal") {
        return failed(OpenFailure::CannotOpen,
                      fmt::format("could not switch it to write-ahead logging ({})", mode));
    }
    // FULL: in WAL mode the default would let the last commits vanish on power loss.
    if (const int rc = execute(raw, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) {
        return failedWith(raw, rc, "could not make its writes durable");
    }
    OpenResult result = finishStore(std::move(db), layout.empty);
    if (result.db) {
        sqlite3_db_config(result.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    return result;
}

OpenResult openMemory() {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection db(raw);
    if (rc != SQLITE_OK) {
        return failedWith(raw, rc, "could not open a store in memory");
    }
    Layout layout = checkLayout(raw);
    if (layout.failure != OpenFailure::None) {
        return failed(layout.failure, std::move(layout.reason));
    }
    return finishStore(std::move(db), layout.empty);
}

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
        OpenResult result = openMemory();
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
    OpenResult result = openFile(path_);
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
            result = openFile(path_);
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
        result = openMemory();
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

std::vector<StoreEntry> PreferenceStore::entries() const {
    std::vector<StoreEntry> found;
    SqliteStatement all;
    if (!db_ ||
        prepare(db_.get(), "SELECT key, kind, value FROM preferences ORDER BY key", all) != SQLITE_OK) {
        return found;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        StoreEntry entry;
        const unsigned char* key = sqlite3_column_text(all.get(), 0);
        entry.key = key != nullptr ? reinterpret_cast<const char*>(key) : "";
        entry.isFloat = sqlite3_column_int(all.get(), 1) == FloatKind;
        const int64_t value = sqlite3_column_int64(all.get(), 2);
        entry.intValue = entry.isFloat ? 0 : static_cast<int32_t>(value);
        entry.floatValue = entry.isFloat ? std::bit_cast<float>(static_cast<uint32_t>(value)) : 0.f;
        found.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        logFailure(fmt::format("could not list the stored values ({})", errorText(db_.get())));
    }
    return found;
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
