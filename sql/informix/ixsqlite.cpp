// The adapter of the database back-end over an embedded SQLite database:
// named statements and cursors, DESCRIBE, host variables, transactions and
// the DATABASE statements, with every result in sqlca. Each entry point
// here is one call of the adapter (IxCall); the work is done by the
// connection (ixconnect.cpp), the transactions (ixwork.cpp), the statements
// (ixexec.cpp), the cursors (ixfetch.cpp) and the schema (ixtables.cpp).
//
// A database is a SQLite file (sql/sqldbfile.h).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sql/informix/ixsqlite.h"

Sqlca sqlca;

namespace {

// The statement or cursor of a name; null with sqlca set when there is none.
template <class T>
T* named(const std::unordered_map<std::string, std::unique_ptr<T>>& names, const char* name) {
    auto it = names.find(name ? name : "");
    if (it == names.end()) {
        ixError(IX_ERR_UNKNOWN_NAME, name);
        return nullptr;
    }
    return it->second.get();
}

IxPrepared* statement(const char* name) { return named(ixConn.statements, name); }

IxCursorState* cursor(const char* name) { return named(ixConn.cursors, name); }

// The cursor of a name for OPEN, FETCH, PUT or FLUSH; null with sqlca set
// when there is none or the program's transaction is lost.
IxCursorState* cursorInWork(const char* name) {
    if (ixRefusedInLostWork())
        return nullptr;
    return cursor(name);
}

// The open INSERT cursor of a name, for PUT and FLUSH; null with sqlca set
// when there is none (or the program's transaction is lost).
IxCursorState* openInsertCursor(const char* name) {
    IxCursorState* c = cursorInWork(name);
    if (!c)
        return nullptr;
    if (!c->insert) {
        ixError(IX_ERR_NOT_INSERT_CURSOR, name);
        return nullptr;
    }
    if (!c->open) {
        ixError(IX_ERR_CURSOR_NOT_OPEN, name);
        return nullptr;
    }
    return c;
}

}  // namespace

// --- the adapter ----------------------------------------------------------------------

void ixgenPrepare(const char* name, const char* text) {
    IxCall call;
    std::string_view source = text ? text : "";
    auto it = ixConn.statements.find(name ? name : "");
    if (it != ixConn.statements.end()) {
        // The same text under the same name is prepared already; another
        // text's statement is kept for when that text comes again.
        if (it->second->source == source)
            return;
        ixConn.cache.keep(std::move(it->second));
    }
    std::unique_ptr<IxPrepared> p = ixObtain(source);
    if (!p) {
        if (it != ixConn.statements.end())
            ixConn.statements.erase(it);
        return;
    }
    if (it != ixConn.statements.end())
        it->second = std::move(p);
    else
        ixConn.statements.emplace(name ? name : "", std::move(p));
}

void ixgenDeclareForStmt(const char* cursorName, const char* statementName, int scroll, int hold) {
    IxCall call;
    IxPrepared* s = statement(statementName);
    if (!s)
        return;
    if (s->state.stmt.special != IxSpecial::None ||
        (s->state.stmt.kind != SQ_SELECT && s->state.stmt.kind != SQ_INSERT)) {
        ixError(IX_ERR_DECLARE_KIND, cursorName);
        return;
    }
    // The cursor's own statement, never one that another cursor steps.
    std::unique_ptr<IxPrepared> p = ixObtain(s->source);
    if (!p)
        return;
    auto c = std::make_unique<IxCursorState>();
    c->insert = p->state.stmt.kind == SQ_INSERT;
    c->p = std::move(p);
    c->scroll = scroll != 0;
    c->hold = hold != 0;
    std::unique_ptr<IxCursorState>& slot = ixConn.cursors[cursorName ? cursorName : ""];
    if (slot)
        ixConn.cache.keep(std::move(slot->p));
    slot = std::move(c);
}

void ixgenDescribe(const char* name, sqlda** out) {
    IxCall call;
    if (out)
        *out = nullptr;
    IxPrepared* p = statement(name);
    if (!p)
        return;
    // The statement type alone: no columns are guessed, which would run
    // the query once for its first row (all of a GROUP BY's sorting).
    if (!out) {
        sqlca.sqlcode = p->state.stmt.kind;
        return;
    }
    std::vector<IxColumn> columns = p->state.columns;
    const std::vector<IxResult>& results = p->state.stmt.results;
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].type < 0) {
            IxResult result = results.size() == columns.size() ? results[i] : IxResult::Unknown;
            IxColumn guess = ixGuessColumn(p->state.st, static_cast<int>(i), result);
            columns[i].type = guess.type;
            columns[i].length = guess.length;
        }
    size_t names = 0;
    for (const IxColumn& c : columns)
        names += c.name.size() + 1;
    size_t size = sizeof(sqlda) + columns.size() * sizeof(sqlvar_struct) + names;
    char* block = static_cast<char*>(std::calloc(1, size));
    sqlda* da = reinterpret_cast<sqlda*>(block);
    da->sqld = static_cast<int16_t>(columns.size());
    da->sqlvar = reinterpret_cast<sqlvar_struct*>(block + sizeof(sqlda));
    char* text = block + sizeof(sqlda) + columns.size() * sizeof(sqlvar_struct);
    for (size_t i = 0; i < columns.size(); i++) {
        sqlvar_struct& v = da->sqlvar[i];
        v.sqltype = static_cast<int16_t>(columns[i].type);
        v.sqllen = columns[i].length;
        std::memcpy(text, columns[i].name.c_str(), columns[i].name.size() + 1);
        v.sqlname = text;
        text += columns[i].name.size() + 1;
    }
    *out = da;
    sqlca.sqlcode = p->state.stmt.kind;
}

void ixgenExecute(const char* name, sqlda* use, sqlda* into) {
    IxCall call;
    IxPrepared* p = statement(name);
    if (p)
        ixRun(*p, use, into);
}

void ixgenExecuteImmediate(const char* text) {
    IxCall call;
    std::unique_ptr<IxPrepared> p = ixObtain(text ? text : "");
    if (!p)
        return;
    ixRun(*p, nullptr, nullptr);
    ixConn.cache.keep(std::move(p));
}

void ixgenOpen(const char* name, sqlda* use, int) {
    IxCall call;
    IxCursorState* c = cursorInWork(name);
    if (!c)
        return;
    c->reset();
    if (c->insert) {
        c->open = true;
        return;
    }
    if (ixBindUse(*c->p, use) != 0)
        return;
    c->open = true;
}

void ixgenFetch(const char* name, sqlda* into, int direction, int value) {
    IxCall call;
    IxCursorState* c = cursorInWork(name);
    if (!c)
        return;
    if (c->insert) {
        ixError(IX_ERR_DECLARE_KIND, name);
        return;
    }
    if (!c->open) {
        ixError(IX_ERR_CURSOR_NOT_OPEN, name);
        return;
    }
    if (direction < FETCH_NEXT || direction > FETCH_RELATIVE)
        direction = FETCH_NEXT;
    if (c->scroll) {
        ixFetchScroll(*c, into, direction, value);
        return;
    }
    if (direction != FETCH_NEXT) {
        ixError(IX_ERR_NOT_SCROLL, name);
        return;
    }
    ixFetchNext(*c, into);
}

void ixgenPut(const char* name, sqlda* use) {
    IxCall call;
    IxCursorState* c = openInsertCursor(name);
    if (!c)
        return;
    if (ixRun(*c->p, use, nullptr) >= 0) {
        sqlca.sqlcode = 0;
        sqlca.sqlerrd[2] = 0;
        c->pending++;
    }
}

void ixgenFlush(const char* name) {
    IxCall call;
    IxCursorState* c = openInsertCursor(name);
    if (!c)
        return;
    sqlca.sqlerrd[2] = static_cast<int32_t>(c->pending);
    c->pending = 0;
}

void ixgenClose(const char* name) {
    IxCall call;
    IxCursorState* c = cursor(name);
    if (!c)
        return;
    if (c->insert)
        sqlca.sqlerrd[2] = static_cast<int32_t>(c->pending);
    c->reset();
}

void ixgenFree(const char* name) {
    IxCall call;
    std::string key = name ? name : "";
    bool gone = false;
    if (auto c = ixConn.cursors.find(key); c != ixConn.cursors.end()) {
        ixConn.cache.keep(std::move(c->second->p));
        ixConn.cursors.erase(c);
        gone = true;
    }
    if (auto s = ixConn.statements.find(key); s != ixConn.statements.end()) {
        ixConn.cache.keep(std::move(s->second));
        ixConn.statements.erase(s);
        gone = true;
    }
    if (!gone)
        ixError(IX_ERR_UNKNOWN_NAME, name);
}

void ixgenBeginWork() {
    IxCall call;
    ixBeginWork();
}

void ixgenCommitWork() {
    IxCall call;
    ixEndWork(true);
}

void ixgenRollbackWork() {
    IxCall call;
    ixEndWork(false);
}
