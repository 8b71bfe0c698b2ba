// The SQLite adapter's own state and the helpers its files share: the one
// connection, its named statements and cursors, what was read of the
// schema, and the program's transaction. Not for the rest of the back-end,
// which reaches the adapter through esql.h alone.
//
// While ixConn.db is null no database is open, and nothing of one is held:
// no cursor, table description, attached database or SQLite statement
// (only statements the adapter carries out itself, such as DATABASE). Every
// entry point of the adapter runs inside one IxCall, so each starts with a
// clean sqlca and a failure that made SQLite end the program's transaction
// marks that transaction lost.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixdialect.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixstmtcache.h"
#include "sql/informix/ixvalues.h"
#include "sql/informix/ixwait.h"

// A row read into memory: a copy of each column's value, owned.
using IxRow = std::vector<sqlite3_value*>;

inline void ixFreeRow(IxRow& r) {
    for (sqlite3_value* v : r)
        sqlite3_value_free(v);
    r.clear();
}

// A cursor reads its rows from its statement as it fetches them; while it
// does, the statement holds the connection's read snapshot. Outside a
// transaction, before another statement runs, the rows it has not given
// yet are read into memory and its statement let go (it is "kept"), so
// that the connection sees what others committed since and can write.
struct IxCursorState {
    std::unique_ptr<IxPrepared> p;
    bool scroll = false;
    bool hold = false;
    bool insert = false;  // an INSERT cursor (PUT, FLUSH)
    bool open = false;
    bool done = false;  // the statement gave its last row
    // Scroll cursors: the rows read so far and the position (0 before the
    // first row, rows.size() + 1 after the last). Other cursors, once kept:
    // the rows not fetched yet, the next one at next.
    std::vector<IxRow> rows;
    long pos = 0;
    bool reading = false;  // part-way through its rows (in ixConn.reading)
    bool kept = false;
    size_t next = 0;
    // The error that ended the reading of a kept cursor, given after its
    // last row.
    int keptError = 0;
    std::string keptErrm;
    bool onRow = false;  // a row is current (WHERE CURRENT OF)
    sqlite3_int64 rowid = 0;
    long pending = 0;  // rows PUT since the last FLUSH

    IxCursorState() = default;
    IxCursorState(const IxCursorState&) = delete;
    IxCursorState& operator=(const IxCursorState&) = delete;
    ~IxCursorState();
    void clearRows() {
        for (IxRow& r : rows)
            ixFreeRow(r);
        rows.clear();
    }
    // Back to before the first row, the statement reset.
    void reset();
};

struct IxTableInfo {
    std::vector<IxTableColumn> columns;
    int serial = -1;
    std::string view;  // a view's CREATE VIEW text
};

struct IxConnection {
    sqlite3* db = nullptr;
    std::string name;  // the database as the program named it
    std::unordered_map<std::string, std::unique_ptr<IxPrepared>> statements;
    std::unordered_map<std::string, std::unique_ptr<IxCursorState>> cursors;
    // The statements of the texts run lately, none of them in use.
    IxStatementCache cache;
    std::unordered_map<std::string, IxTableInfo> tables;
    // What the authorizer does: while a statement is prepared, note whether
    // it uses the database itself (in *notingMain); while a statement that
    // may be rewritten anew is stepped (stepping), refuse SQLite's preparing
    // it again and note that the schema moved.
    bool* notingMain = nullptr;
    sqlite3_stmt* stepping = nullptr;
    bool schemaMoved = false;
    // The cursors whose statements are part-way through their rows.
    std::unordered_set<IxCursorState*> reading;
    // In the WAL journal another connection may commit while cursors hold
    // this connection's snapshot. A second, read-only connection tells
    // whether one has (its data version changes with every commit but its
    // own, this connection's among them); seen is the version of the
    // snapshot the cursors hold.
    bool othersCommit = false;  // the WAL journal, not held exclusively
    sqlite3* probe = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    sqlite3_int64 seen = -1;
    // The program's transaction as the program sees it: none, open, or
    // lost (SQLite rolled it back on its own after an error, and only the
    // program's ROLLBACK WORK or COMMIT WORK ends it); lostBy is that error.
    enum class Work { None, Open, Lost } work = Work::None;
    int lostBy = 0;
    // The other databases that statements named (db:table), attached to
    // the connection: the schema of each, by the database's name in lower
    // case. They go with the connection.
    std::unordered_map<std::string, std::string> attached;
};

// The adapter's one connection.
extern IxConnection ixConn;

// While one lives, nothing waits for the locks of others: the steps it
// covers (a change of journal, a checkpoint) are skipped rather than held up.
class IxNoWait {
public:
    IxNoWait() : saved(ixWaitGet()) { ixWaitSet(0); }
    IxNoWait(const IxNoWait&) = delete;
    IxNoWait& operator=(const IxNoWait&) = delete;
    ~IxNoWait() { ixWaitSet(saved); }

private:
    int saved;
};

// --- the connection (ixconnect.cpp) -------------------------------------------------

// Attaches another database for its tables (db:table): 0 with its schema
// name, else the error, with the text for it in schema.
int ixAttachDatabase(const std::string& db, std::string& schema);
// Carries out a statement of the adapter's own (DATABASE, BEGIN WORK ...).
int ixRunSpecial(const IxStatement& s);

// --- transactions and the database file (ixwork.cpp) ----------------------------------

// One call of the adapter: it starts with a clean sqlca. A failure after
// which SQLite is no longer in the program's transaction (it rolls the
// whole transaction back after a full disk or an I/O error) leaves that
// transaction lost: nothing runs outside it while the program thinks it
// open.
class IxCall {
public:
    IxCall();
    IxCall(const IxCall&) = delete;
    IxCall& operator=(const IxCall&) = delete;
    ~IxCall();

private:
    bool inWork;
};

// SQLite is inside a transaction of its own (not in autocommit).
bool ixInSqliteTransaction();
// True, with sqlca set, while the program's transaction is lost.
bool ixRefusedInLostWork();
// The database file was moved away, replaced or removed since it was opened.
bool ixMoved(sqlite3* db);
// Empties the WAL journal into the database file, without waiting.
void ixEmptyJournal(sqlite3* db);
// True, with sqlca set, when a write must not go into a moved file.
bool ixRefusedMoved();
// SQLite's commit hook: a commit into a moved file becomes a rollback.
int ixCommitHook(void* db);
// BEGIN WORK; COMMIT WORK (commit) or ROLLBACK WORK: 0 or the error.
int ixBeginWork();
int ixEndWork(bool commit);

// --- statements (ixexec.cpp) ------------------------------------------------------------

// SQLite prepares a statement again by itself when the schema changed since
// it was prepared (a table altered, or dropped and made anew, by this
// program or another), but from the rewritten text, whose conversions and
// columns belong to the tables as they were. While the adapter steps a
// statement, the authorizer refuses that preparation and notes it; the
// statement is then rewritten from the program's text, prepared and stepped
// again.

constexpr int IX_SCHEMA_RETRIES = 3;
// A statement that no longer prepares (sqlca set).
constexpr int IX_STEP_NOT_PREPARED = -1;

// The connection's authorizer (IxConnection::notingMain, stepping).
int ixAuthorize(void*, int action, const char*, const char*, const char* database, const char*);
// Forgets the table descriptions and the statements rewritten with them.
void ixForgetSchema();
// Steps st; moved tells whether the schema changed since it was prepared.
int ixStepGuarded(sqlite3_stmt* st, bool wait, bool& moved);
// Rewrites and prepares p anew from its text; false with sqlca set.
bool ixRenew(IxPrepared& p, bool keepBindings);
// The error of a step that gave neither a row nor the end.
int ixStepError(int step);
// Sets warning flag which of sqlca, and the flag that any is set.
void ixWarn(int which);
// The SQL type of a column without a declared type (an expression).
IxColumn ixGuessColumn(sqlite3_stmt* st, int i, IxResult result);
// The statement of a text, from the cache or prepared; null with sqlca set.
std::unique_ptr<IxPrepared> ixObtain(std::string_view source);
// Binds the USING descriptor (and a WHERE CURRENT OF row): 0 or the error.
int ixBindUse(IxPrepared& p, sqlda* use);
// Runs a prepared statement once: a SELECT fetches one row into into.
int ixRun(IxPrepared& p, sqlda* use, sqlda* into);

// Stores a row into the INTO descriptor; value(i) gives column i.
template <class Values>
int ixFetchInto(const std::vector<IxColumn>& columns, sqlda* into, Values value) {
    int vars = into ? into->sqld : 0;
    int n = vars < static_cast<int>(columns.size()) ? vars : static_cast<int>(columns.size());
    bool cut = false;
    int rc = 0;
    for (int i = 0; i < n; i++) {
        int r = ixFetch(value(i), columns[static_cast<size_t>(i)], into->sqlvar[i], &cut);
        if (r != 0 && rc == 0)
            rc = r;
    }
    if (cut)
        ixWarn(1);
    if (vars != 0 && vars != static_cast<int>(columns.size()))
        ixWarn(3);
    if (rc != 0)
        ixError(rc, nullptr);
    return rc;
}

// --- cursors (ixfetch.cpp) ---------------------------------------------------------------

// Before a statement of its own: cursors (but self) on a stale snapshot
// read their rows into memory.
void ixKeepOpenCursors(const IxCursorState* self);
// The snapshot the cursors hold is the latest again.
void ixSnapshotSeen();
// A write that met the cursors' stale snapshot: true when they kept their
// rows, so that it may run again.
bool ixKeptForWrite(int rc);
// FETCH on a scroll cursor (any direction) and on another (NEXT).
int ixFetchScroll(IxCursorState& c, sqlda* into, int direction, long value);
int ixFetchNext(IxCursorState& c, sqlda* into);

// --- the schema (ixtables.cpp) -----------------------------------------------------------

// The tables, views and databases that the rewriting of a statement reads.
extern const IxCatalog ixCatalog;
