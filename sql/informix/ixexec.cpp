// The SQLite adapter's statements: a program's text rewritten and prepared
// (one statement per text), its host variables bound, and the statement
// run, with its results in sqlca. A statement whose schema changed since it
// was prepared is never run from its old rewriting: it is rewritten anew.
#include <strings.h>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/informix/ixsqlite.h"
#include "sql/informix/ixwait.h"
#include "sql/sqltypes.h"

namespace {

std::unique_ptr<IxPrepared> prepareText(std::string source);

}  // namespace

// The connection's authorizer (IxConnection::notingMain, stepping). A PRAGMA
// counts as a use of the database itself.
int ixAuthorize(void*, int action, const char*, const char*, const char* database, const char*) {
    // SQLite prepares a statement again before it runs, halted; a statement
    // prepared while the stepped one runs is another's (a function's own).
    if (ixConn.stepping && !sqlite3_stmt_busy(ixConn.stepping)) {
        ixConn.schemaMoved = true;
        return SQLITE_DENY;
    }
    if (ixConn.notingMain &&
        (action == SQLITE_PRAGMA || (database && std::strcmp(database, "temp") != 0)))
        *ixConn.notingMain = true;
    return SQLITE_OK;
}

// Forgets what was read from the schema: the columns of the tables and the
// statements rewritten with them.
void ixForgetSchema() {
    ixConn.tables.clear();
    ixConn.cache.clear();
}

// Steps st (again while another process holds a lock, as the lock mode
// allows, when wait); moved tells whether the schema changed since it was
// prepared (then nothing was done).
int ixStepGuarded(sqlite3_stmt* st, bool wait, bool& moved) {
    ixConn.stepping = st;
    ixConn.schemaMoved = false;
    int step = wait ? ixWaitStep(ixConn.db, st) : sqlite3_step(st);
    ixConn.stepping = nullptr;
    moved = ixConn.schemaMoved;
    ixConn.schemaMoved = false;
    return step;
}

// Rewrites and prepares p anew from its text, with the bindings of the old
// statement when keepBindings; false with sqlca set when the text no longer
// prepares.
bool ixRenew(IxPrepared& p, bool keepBindings) {
    ixForgetSchema();
    std::unique_ptr<IxPrepared> fresh = prepareText(p.source);
    if (!fresh)
        return false;
    // The text is the program's, so its parameters stay the same; should
    // the count ever differ, the statement fails rather than run on NULLs.
    if (keepBindings && sqlite3_transfer_bindings(p.state.st, fresh->state.st) != SQLITE_OK) {
        std::string detail = std::to_string(sqlite3_bind_parameter_count(p.state.st)) + " for " +
                             std::to_string(sqlite3_bind_parameter_count(fresh->state.st));
        ixError(IX_ERR_HOST_COUNT, detail.c_str());
        return false;
    }
    std::swap(p.state, fresh->state);  // the old statements go with fresh
    return true;
}

// The error of a step that gave neither a row nor the end.
int ixStepError(int step) {
    return step == IX_STEP_NOT_PREPARED ? sqlca.sqlcode : ixSqliteError(ixConn.db, step);
}

void ixWarn(int which) {
    sqlca.sqlwarn[0] = 'W';
    sqlca.sqlwarn[which] = 'W';
}

// --- preparing --------------------------------------------------------------------

namespace {

bool onlyBlanks(const char* p) {
    for (; p && *p; p++)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

}  // namespace

// The SQL type of a column without a declared type (an expression): what
// its text gives, and where that leaves it open, the first row of a
// statement without parameters.
IxColumn ixGuessColumn(sqlite3_stmt* st, int i, IxResult result) {
    const IxColumn text = {SQLVCHAR, 255, ""}, decimal = {SQLDECIMAL, 32 << 8 | 255, ""};
    IxColumn c = text;
    switch (result) {
        case IxResult::Text:
            return text;
        case IxResult::Decimal:
            return decimal;
        case IxResult::Integer:
            c = {SQLINT, 4, ""};
            break;
        case IxResult::Number:
            c = decimal;
            break;
        case IxResult::Unknown:
            break;
    }
    if (sqlite3_bind_parameter_count(st) == 0 && sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 x = sqlite3_column_int64(st, i);
                if (x > INT32_MIN && x <= INT32_MAX)
                    c = {SQLINT, 4, ""};
                else
                    c = {SQLDECIMAL, 19 << 8, ""};
                break;
            }
            case SQLITE_FLOAT:
                c = {SQLFLOAT, 8, ""};
                break;
            case SQLITE_BLOB:
                c = {SQLBYTES, 56, ""};
                break;
            default:
                break;
        }
    }
    sqlite3_reset(st);
    return c;
}

namespace {

// A statement run with another (stmt.before, stmt.serialOf), kept prepared
// as long as that one; false with sqlca set on failure.
bool prepareHelper(const std::string& text, sqlite3_stmt*& st) {
    int rc =
        sqlite3_prepare_v3(ixConn.db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        ixSqliteError(ixConn.db, rc);
    return rc == SQLITE_OK;
}

// Prepares a text; null with sqlca set on failure. DATABASE and the other
// statements of the adapter's own need no connection.
std::unique_ptr<IxPrepared> prepareText(std::string source) {
    auto p = std::make_unique<IxPrepared>();
    p->source = std::move(source);
    // What SQLite cannot do is refused whole, before the text is split
    // (a routine's body holds statements of its own).
    std::string why;
    if (ixRefused(p->source, why)) {
        ixError(IX_ERR_SYNTAX, why.c_str());
        return nullptr;
    }
    // One statement per text, whatever road it takes: a second one is
    // never run (nor is the first). Without a semicolon the text is one.
    std::string single;
    bool one = p->source.find(';') == std::string::npos;
    if (!one && !ixSingle(p->source, single)) {
        ixError(IX_ERR_SYNTAX, "more than one statement in the text");
        return nullptr;
    }
    ixRewrite(one ? p->source : single, p->state.stmt, ixCatalog);
    if (p->state.stmt.error != 0) {
        ixError(p->state.stmt.error,
                p->state.stmt.errorText.empty() ? nullptr : p->state.stmt.errorText.c_str());
        return nullptr;
    }
    if (p->state.stmt.special != IxSpecial::None)
        return p;
    if (!ixConn.db) {
        ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
        return nullptr;
    }
    const char* tail = nullptr;
    ixConn.notingMain = &p->state.usesMain;
    int rc = sqlite3_prepare_v3(ixConn.db, p->state.stmt.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                &p->state.st, &tail);
    ixConn.notingMain = nullptr;
    if (rc != SQLITE_OK) {
        ixSqliteError(ixConn.db, rc);
        return nullptr;
    }
    if (!p->state.st || !onlyBlanks(tail)) {
        ixError(IX_ERR_SYNTAX,
                p->state.st ? "more than one statement in the text" : "empty statement");
        return nullptr;
    }
    for (const std::string& text : p->state.stmt.before) {
        p->state.before.push_back(nullptr);
        if (!prepareHelper(text, p->state.before.back()))
            return nullptr;
    }
    if (!p->state.stmt.serialOf.empty() &&
        !prepareHelper(p->state.stmt.serialOf, p->state.serialOf))
        return nullptr;
    int n = sqlite3_column_count(p->state.st) - (p->state.stmt.hiddenRowid ? 1 : 0);
    for (int i = 0; i < n; i++) {
        IxColumn c;
        const char* name = sqlite3_column_name(p->state.st, i);
        SqlColType t;
        if (sqlParseDeclType(sqlite3_column_decltype(p->state.st, i), t) ||
            (static_cast<size_t>(n) == p->state.stmt.resultTypes.size() &&
             (t = p->state.stmt.resultTypes[static_cast<size_t>(i)]).type >= 0)) {
            c.type = t.type;
            c.length = t.length;
        }
        c.name = name ? name : "";
        p->state.columns.push_back(std::move(c));
    }
    return p;
}

}  // namespace

// The statement of a text: the one kept for it, else a new one.
std::unique_ptr<IxPrepared> ixObtain(std::string_view source) {
    size_t hash = IxStatementCache::hashOf(source);
    if (std::unique_ptr<IxPrepared> p = ixConn.cache.take(source, hash))
        return p;
    std::unique_ptr<IxPrepared> p = prepareText(std::string(source));
    if (p)
        p->hash = hash;
    return p;
}

// --- binding and fetching ---------------------------------------------------------

namespace {

IxCursorState* findCursor(const std::string& name) {
    auto it = ixConn.cursors.find(name);
    if (it != ixConn.cursors.end())
        return it->second.get();
    for (auto& [key, c] : ixConn.cursors)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return c.get();
    return nullptr;
}

}  // namespace

int ixBindUse(IxPrepared& p, sqlda* use) {
    sqlite3_stmt* st = p.state.st;
    int n = use ? use->sqld : 0;
    int total = sqlite3_bind_parameter_count(st);
    int userParams = total - (p.state.stmt.currentOf.empty() ? 0 : 1);
    if (n != userParams) {
        std::string detail = std::to_string(n) + " for " + std::to_string(userParams);
        return ixError(IX_ERR_HOST_COUNT, detail.c_str());
    }
    static const SqlColType unknown = {-1, 0};
    for (int i = 0; i < n; i++) {
        const SqlColType& column = static_cast<size_t>(i) < p.state.stmt.paramTypes.size()
                                       ? p.state.stmt.paramTypes[static_cast<size_t>(i)]
                                       : unknown;
        int rc = ixBindColumn(st, i + 1, use->sqlvar[i], i + 1 == p.state.stmt.serialParam, column);
        if (rc < 0)
            return ixError(rc, nullptr);
        if (rc != SQLITE_OK)
            return ixSqliteError(ixConn.db, rc);
    }
    if (!p.state.stmt.currentOf.empty()) {
        IxCursorState* c = findCursor(p.state.stmt.currentOf);
        if (!c || !c->open || !c->onRow || !c->p->state.stmt.hiddenRowid)
            return ixError(IX_ERR_CURRENT_OF, p.state.stmt.currentOf.c_str());
        sqlite3_bind_int64(st, total, c->rowid);
    }
    return 0;
}

namespace {

// The results of a statement that changed rows (after its last step).
// total: the connection's count of changed rows before the statement ran;
// a statement that changed none (CREATE, DROP ...) leaves SQLite's count
// of the last INSERT, UPDATE or DELETE, which is not its own.
void changed(const IxPrepared& p, sqlite3_int64 total) {
    sqlite3_int64 rows =
        sqlite3_total_changes64(ixConn.db) == total ? 0 : sqlite3_changes64(ixConn.db);
    sqlca.sqlerrd[2] = rows > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rows);
    if (p.state.stmt.kind == SQ_INSERT && rows > 0)
        sqlca.sqlerrd[1] = static_cast<int32_t>(sqlite3_last_insert_rowid(ixConn.db));
    if (p.state.stmt.kind == SQ_INSERT && rows > 0 && p.state.serialOf) {
        if (sqlite3_step(p.state.serialOf) == SQLITE_ROW)
            sqlca.sqlerrd[1] = static_cast<int32_t>(sqlite3_column_int64(p.state.serialOf, 0));
        sqlite3_reset(p.state.serialOf);
    }
    if ((p.state.stmt.kind == SQ_INSERT || p.state.stmt.kind == SQ_UPDATE ||
         p.state.stmt.kind == SQ_DELETE) &&
        rows == 0)
        sqlca.sqlcode = 100;
}

}  // namespace

// Runs a prepared statement once: a SELECT fetches one row into into.
int ixRun(IxPrepared& p, sqlda* use, sqlda* into) {
    if (p.state.stmt.special != IxSpecial::None) {
        // DATABASE closes the connection, and with it a statement kept there.
        IxStatement special = p.state.stmt;
        return ixRunSpecial(special);
    }
    if (!ixConn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    if (ixRefusedInLostWork() ||
        (!sqlite3_stmt_readonly(p.state.st) && !ixInSqliteTransaction() && ixRefusedMoved()))
        return sqlca.sqlcode;
    if (p.state.usesMain)
        ixKeepOpenCursors(nullptr);
    int rc = 0, step = 0;
    bool inTransaction = false;
    sqlite3_int64 total = 0;
    for (int tries = 0;; tries++) {
        sqlite3_reset(p.state.st);
        for (sqlite3_stmt* before : p.state.before) {
            rc = ixWaitStep(ixConn.db, before);
            int code = rc == SQLITE_DONE ? 0 : ixSqliteError(ixConn.db, rc);
            sqlite3_reset(before);
            if (code != 0)
                return code;
        }
        rc = ixBindUse(p, use);
        if (rc != 0)
            return rc;
        total = sqlite3_total_changes64(ixConn.db);
        inTransaction = ixInSqliteTransaction();
        bool moved = false;
        step = ixStepGuarded(p.state.st, true, moved);
        if (!moved || tries == IX_SCHEMA_RETRIES)
            break;
        if (!ixRenew(p, false))
            return sqlca.sqlcode;
    }
    sqlite3_stmt* st = p.state.st;
    if (step != SQLITE_ROW && step != SQLITE_DONE && ixKeptForWrite(step)) {
        sqlite3_reset(st);
        step = ixWaitStep(ixConn.db, st);
    }
    if (p.state.stmt.kind == SQ_SELECT || sqlite3_column_count(st) > 0) {
        if (step == SQLITE_ROW) {
            rc = ixFetchInto(p.state.columns, into,
                             [&](int i) { return sqlite3_column_value(st, i); });
            if (rc == 0) {
                step = sqlite3_step(st);
                if (step == SQLITE_ROW) {
                    sqlite3_reset(st);
                    return ixError(IX_ERR_MANY_ROWS, nullptr);
                }
                sqlca.sqlerrd[2] = 1;
            }
            sqlite3_reset(st);
            return rc != 0 ? rc : (step == SQLITE_DONE ? 0 : ixSqliteError(ixConn.db, step));
        }
        sqlite3_reset(st);
        if (step == SQLITE_DONE) {
            sqlca.sqlcode = 100;
            return 100;
        }
        return ixSqliteError(ixConn.db, step);
    }
    while (step == SQLITE_ROW)
        step = sqlite3_step(st);
    if (step != SQLITE_DONE) {
        int code = ixSqliteError(ixConn.db, step);
        sqlite3_reset(st);
        return code;
    }
    changed(p, total);
    sqlite3_reset(st);
    // A commit of this connection's (a write on its own, or the end of a
    // transaction) brings the cursors' snapshot up to date.
    if (!ixConn.reading.empty() && !ixInSqliteTransaction() &&
        (inTransaction || !sqlite3_stmt_readonly(st)))
        ixSnapshotSeen();
    if (p.state.stmt.ddl)
        ixForgetSchema();
    for (const std::string& after : p.state.stmt.after)
        sqlite3_exec(ixConn.db, after.c_str(), nullptr, nullptr, nullptr);
    return sqlca.sqlcode;
}
