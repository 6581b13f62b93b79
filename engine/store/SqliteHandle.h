#pragma once
// Owning handles for a SQLite connection and its prepared statements, so the preference store closes and
// finalizes them in the right order without spelling it out, and keeps sqlite3.h out of its own header.

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace salvo {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};

struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Resets a kept statement when a use of it ends, however it ends, so the next use starts clean and no
// finished read holds the database's read lock.
class SqliteStatementUse {
  public:
    explicit SqliteStatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatementUse();
    SqliteStatementUse(const SqliteStatementUse&) = delete;
    SqliteStatementUse& operator=(const SqliteStatementUse&) = delete;

  private:
    sqlite3_stmt* statement_;
};

}  // namespace salvo
