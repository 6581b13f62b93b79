#include "engine/store/StoreDatabase.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/store/StoreFile.h"

namespace salvo {

namespace {

// Marks a database as ours, so a foreign SQLite file at our path is not mistaken for an empty store.
constexpr int32_t ApplicationId = 0x53414c56;  // "SALV"
constexpr int SchemaVersion = 1;
// Another copy of the game may hold the write lock for a moment; wait for it rather than fail the write.
constexpr int BusyTimeoutMs = 2000;
constexpr std::chrono::milliseconds WalSwitchRetry{1};

// Keys are blobs so any bytes the game uses (even a NUL) compare exactly. Floats are kept as their bit
// pattern: SQLite would turn a NaN into NULL and a REAL column would not tell -0 apart.
constexpr const char* SchemaSql = R"(CREATE TABLE IF NOT EXISTS preferences (
    key BLOB PRIMARY KEY NOT NULL,
    kind INTEGER NOT NULL CHECK (kind IN (1, 2)), -- IntKind, FloatKind
    value INTEGER NOT NULL
) WITHOUT ROWID)";

constexpr const char* SelectSql = "SELECT kind, value FROM preferences WHERE key = ?1";
constexpr const char* UpsertSql =
    "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* EraseAllSql = "DELETE FROM preferences";
constexpr const char* AllRowsSql = "SELECT key, kind, value FROM preferences";

std::filesystem::path walPath(const std::filesystem::path& path) {
    std::filesystem::path wal = path;
    wal += "-wal";
    return wal;
}

// The path as the file part of a SQLite URI: '?', '#' and '%' (and anything else outside the plain set)
// percent-encoded, so no file name can end the path early or be taken for an option.
std::string uriPath(const std::filesystem::path& path) {
    constexpr std::string_view Plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-._~";
    std::string encoded;
    for (const char c : path.string()) {
        if (Plain.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

OpenedStore failed(OpenFailure failure, std::string reason) {
    OpenedStore result;
    result.failure = failure;
    result.reason = std::move(reason);
    return result;
}

// Errors that say the file's content is bad, as opposed to the moment or the place being bad.
bool isContentError(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

OpenedStore failedWith(sqlite3* db, int code, std::string_view doing) {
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

OpenedStore createSchema(SqliteConnection db) {
    const std::string sql =
        fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT",
                    SchemaSql, ApplicationId, SchemaVersion);
    if (const int rc = execute(db.get(), sql.c_str()); rc != SQLITE_OK) {
        OpenedStore result = failedWith(db.get(), rc, "could not create the store");
        execute(db.get(), "ROLLBACK");
        return result;
    }
    OpenedStore result;
    result.db = std::move(db);
    return result;
}

// The switch needs the database to itself for a moment, and SQLite does not wait for that (the switch holds
// a read lock by then, so the busy handler is skipped): another copy of the game opening the fresh store at
// the same time would fail it. Waits as long as a busy write would.
int switchToWal(sqlite3* db, std::string& mode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
        const int rc = queryText(db, "PRAGMA journal_mode = WAL", mode);
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
            return rc;
        }
        std::this_thread::sleep_for(WalSwitchRetry);
    }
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
    // All three from one read transaction: another copy of the game may be creating the store meanwhile, and
    // its table seen without its id (read a moment earlier) would pass for someone else's database.
    int rc = execute(db, "BEGIN");
    if (rc == SQLITE_OK) {
        rc = queryInt(db, "PRAGMA application_id", applicationId);
    }
    if (rc == SQLITE_OK) {
        rc = queryInt(db, "PRAGMA user_version", version);
    }
    if (rc == SQLITE_OK) {
        rc = queryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    }
    if (rc == SQLITE_OK) {
        rc = execute(db, "COMMIT");
    }
    if (rc != SQLITE_OK) {
        OpenedStore failure = failedWith(db, rc, "could not read the store's layout");
        execute(db, "ROLLBACK");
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

// How every connection to a store file is set up: extended result codes, the busy wait, and no checkpoint
// on close, since until the file is known to be ours closing must not fold its -wal into it.
void configureConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// The file's integrity, then its layout.
Layout checkFile(sqlite3* db) {
    std::string check;
    if (const int rc = queryText(db, "PRAGMA quick_check", check); rc != SQLITE_OK) {
        OpenedStore failure = failedWith(db, rc, "could not check it");
        return {failure.failure, std::move(failure.reason)};
    }
    if (check != "ok") {
        return {OpenFailure::Broken, fmt::format("the database is damaged: {}", check)};
    }
    return checkLayout(db);
}

// Creates our table in an empty database and prepares the kept statements.
OpenedStore finishStore(SqliteConnection db, bool empty) {
    OpenedStore result;
    if (empty) {
        result = createSchema(std::move(db));
        if (result.failure != OpenFailure::None) {
            return result;
        }
    } else {
        result.db = std::move(db);
    }
    sqlite3* raw = result.db.get();
    StoreStatements& statements = result.statements;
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

// Makes a new entry in the folder durable too, not only the file's bytes. Best effort: a folder that cannot
// be opened or synced still holds the entry until a power loss.
void syncFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

StoreCopy copyFailed(std::string reason) {
    return {CopyOutcome::Failed, std::move(reason)};
}

// Page by page through SQLite's backup, which reads one consistent state of the store (the -wal included)
// and commits the copy in one durable transaction.
StoreCopy backUp(sqlite3* from, const std::filesystem::path& to) {
    sqlite3* raw = nullptr;
    const int openCode =
        sqlite3_open_v2(to.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    const SqliteConnection copy(raw);
    if (openCode != SQLITE_OK) {
        return copyFailed(fmt::format("could not open the copy: {}", errorText(raw)));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    if (execute(raw, "PRAGMA synchronous = FULL") != SQLITE_OK) {
        return copyFailed(fmt::format("could not make the copy durable: {}", errorText(raw)));
    }
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", from, "main");
    if (backup == nullptr) {
        return copyFailed(fmt::format("could not start the copy: {}", errorText(raw)));
    }
    const int stepCode = sqlite3_backup_step(backup, -1);
    const int finishCode = sqlite3_backup_finish(backup);
    if (stepCode != SQLITE_DONE || finishCode != SQLITE_OK) {
        return copyFailed(fmt::format("could not copy the values: {}", errorText(raw)));
    }
    return {CopyOutcome::Copied, {}};
}

}  // namespace

StoreCopy copyStore(sqlite3* from, const std::filesystem::path& to) {
    if (from == nullptr) {
        return copyFailed("the store is closed");
    }
    // Created here, exclusively, so a file that turned up at the name since it was chosen is never touched;
    // an empty file is what SQLite takes for a fresh database.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) {
            return {CopyOutcome::NameTaken, "the name is taken"};
        }
        return copyFailed(
            fmt::format("could not create '{}': {}", to.string(), std::generic_category().message(error)));
    }
    ::close(fd);
    StoreCopy result = backUp(from, to);
    if (result.outcome != CopyOutcome::Copied) {
        std::error_code ignored;
        for (const char* companion : {"", "-journal"}) {
            std::filesystem::path part = to;
            part += companion;
            std::filesystem::remove(part, ignored);
        }
        return result;
    }
    syncFolderOf(to);
    return result;
}

std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

OpenedStore openStoreFile(const std::filesystem::path& path) {
    // Judged before SQLite opens it: SQLite would treat a garbage file's -wal as its own and could drop it.
    if (std::optional<StoreFileProblem> problem = storeFileProblem(path)) {
        return failed(problem->readable ? OpenFailure::ReadOnly : OpenFailure::Broken,
                      std::move(problem->reason));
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
    configureConnection(raw);
    Layout layout = checkFile(raw);
    if (layout.failure != OpenFailure::None) {
        return failed(layout.failure, std::move(layout.reason));
    }

    std::string mode;
    if (const int rc = switchToWal(raw, mode); rc != SQLITE_OK) {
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
    OpenedStore result = finishStore(std::move(db), layout.empty);
    if (result.db) {
        sqlite3_db_config(result.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    return result;
}

OpenedStore openMemoryStore() {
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
    OpenedStore result = finishStore(std::move(db), layout.empty);
    result.inMemory = true;
    return result;
}

OpenedStore openReadOnlyCopy(const std::filesystem::path& path) {
    // Commits still in a -wal are read through its index (the -shm, which SQLite keeps in its own memory
    // when that cannot be written). Without them the main file is all there is, and opening it as immutable
    // needs neither companion: in a read-only folder, which cannot hold new ones, that is the only way in.
    // Immutable also means no locks, which is safe here: this path cannot write the file, and nothing else
    // should while it cannot be written.
    std::error_code ec;
    const bool commitsInLog = std::filesystem::file_size(walPath(path), ec) > 0 && !ec;
    const std::string name = commitsInLog ? path.string() : "file:" + uriPath(path) + "?immutable=1";
    sqlite3* raw = nullptr;
    const int openCode = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteConnection file(raw);
    if (openCode != SQLITE_OK) {
        return failedWith(raw, openCode, "could not open it for reading");
    }
    configureConnection(raw);
    Layout layout = checkFile(raw);
    if (layout.failure != OpenFailure::None) {
        return failed(layout.failure, std::move(layout.reason));
    }
    OpenedStore copy = openMemoryStore();
    if (copy.failure != OpenFailure::None || layout.empty) {
        return copy;
    }
    SqliteStatement rows;
    int rc = prepare(raw, AllRowsSql, rows);
    sqlite3_stmt* upsert = copy.statements.upsert.get();
    while (rc == SQLITE_OK && (rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const SqliteStatementUse use(upsert);
        // bind_value copies, so the row may move on once the upsert is bound.
        rc = sqlite3_bind_value(upsert, 1, sqlite3_column_value(rows.get(), 0));
        if (rc == SQLITE_OK) {
            rc = sqlite3_bind_value(upsert, 2, sqlite3_column_value(rows.get(), 1));
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_bind_value(upsert, 3, sqlite3_column_value(rows.get(), 2));
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(upsert);
            if (rc != SQLITE_DONE) {
                return failedWith(copy.db.get(), rc, "could not copy its values into memory");
            }
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_DONE) {
        return failedWith(raw, rc, "could not read its values");
    }
    return copy;
}

}  // namespace salvo
