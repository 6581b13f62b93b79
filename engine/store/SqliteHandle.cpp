#include "engine/store/SqliteHandle.h"

#include <sqlite3.h>

namespace salvo {

void SqliteCloser::operator()(sqlite3* db) const {
    // close_v2 rather than close: if a statement outlives the connection the close is deferred, not refused.
    sqlite3_close_v2(db);
}

void SqliteFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStatementUse::~SqliteStatementUse() {
    if (!statement_) {
        return;
    }
    sqlite3_reset(statement_);
    // Bound keys point into the caller's memory; drop them before that memory goes away.
    sqlite3_clear_bindings(statement_);
}

}  // namespace salvo
