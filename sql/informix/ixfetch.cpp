// The SQLite adapter's cursors as they read: a cursor steps its statement
// as it fetches, holding the connection's snapshot; before a statement that
// needs a newer one, the rows it has not given yet are read into memory. A
// scroll cursor keeps every row it has read, so that it can go back.
#include <climits>
#include <vector>

#include "sql/informix/ixsqlite.h"

IxCursorState::~IxCursorState() {
    ixConn.reading.erase(this);
    clearRows();
}

void IxCursorState::reset() {
    if (p && p->state.st)
        sqlite3_reset(p->state.st);
    ixConn.reading.erase(this);
    reading = false;
    clearRows();
    open = done = onRow = kept = false;
    pos = 0;
    next = 0;
    keptError = 0;
    keptErrm.clear();
    pending = 0;
}

// --- reading cursors ------------------------------------------------------------------

namespace {

void stopReading(IxCursorState& c) {
    if (c.reading)
        ixConn.reading.erase(&c);
    c.reading = false;
}

// Steps a cursor's statement once: SQLITE_ROW, SQLITE_DONE or an error
// code (IX_STEP_NOT_PREPARED with sqlca set). A statement that stops holds no
// snapshot any more. At the first step after OPEN the schema may have
// changed since the statement was prepared: it is rewritten anew and keeps
// the values OPEN bound (later steps read on in the same snapshot).
int stepCursor(IxCursorState& c) {
    int step = 0;
    for (int tries = 0;; tries++) {
        bool moved = false;
        step = ixStepGuarded(c.p->state.st, false, moved);
        if (!moved || tries == IX_SCHEMA_RETRIES)
            break;
        if (!ixRenew(*c.p, true)) {
            step = IX_STEP_NOT_PREPARED;
            break;
        }
    }
    if (step != SQLITE_ROW) {
        stopReading(c);
        if (step == SQLITE_DONE)
            c.done = true;
    }
    return step;
}

// A copy of the statement's current row, its hidden rowid last.
IxRow copyRow(sqlite3_stmt* st) {
    int columns = sqlite3_column_count(st);
    IxRow row(static_cast<size_t>(columns));
    for (int i = 0; i < columns; i++)
        row[static_cast<size_t>(i)] = sqlite3_value_dup(sqlite3_column_value(st, i));
    return row;
}

// Reads the rows a cursor has not given yet into memory and lets its
// statement go; an error of the reading is given after the rows read.
// sqlca is left as it was.
void keep(IxCursorState& c) {
    Sqlca saved = sqlca;
    int step = SQLITE_ROW;
    while (!c.done && (step = stepCursor(c)) == SQLITE_ROW)
        c.rows.push_back(copyRow(c.p->state.st));
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        c.keptError = ixStepError(step);
        c.keptErrm = sqlca.sqlerrm;
    }
    sqlite3_reset(c.p->state.st);
    stopReading(c);
    c.done = true;
    c.kept = true;
    sqlca = saved;
}

// The data version the probe sees now; -1 when it cannot tell.
sqlite3_int64 dataVersion() {
    if (!ixConn.dataVersion)
        return -1;
    sqlite3_int64 v = sqlite3_step(ixConn.dataVersion) == SQLITE_ROW
                          ? sqlite3_column_int64(ixConn.dataVersion, 0)
                          : -1;
    sqlite3_reset(ixConn.dataVersion);
    return v;
}

// The cursors part-way through their rows, but self, keep them.
void keepAll(const IxCursorState* self) {
    std::vector<IxCursorState*> others;
    for (IxCursorState* c : ixConn.reading)
        if (c != self)
            others.push_back(c);
    for (IxCursorState* c : others)
        keep(*c);
}

}  // namespace

// Before a statement that would begin a transaction of its own (outside
// the program's transaction every statement does): when another
// connection has committed since the snapshot that the cursors part-way
// through their rows hold, those cursors (but self) keep their rows, so
// that the statement sees what was committed and may write. Within the
// rollback journal nobody commits while they read.
void ixKeepOpenCursors(const IxCursorState* self) {
    if (!ixConn.db || !ixConn.othersCommit || ixConn.reading.empty() ||
        !sqlite3_get_autocommit(ixConn.db))
        return;
    sqlite3_int64 now = dataVersion();
    if (now >= 0 && now == ixConn.seen)
        return;
    keepAll(self);
}

// The snapshot the cursors hold is the latest again (this connection
// committed, or began reading): what the probe sees now is its version.
// A commit of another connection in between is missed: a write then meets
// the stale snapshot, and runs again once the cursors have kept their
// rows (ixKeptForWrite).
void ixSnapshotSeen() {
    if (ixConn.probe)
        ixConn.seen = dataVersion();
}

// A write that met the stale snapshot of the cursors (SQLite gives
// SQLITE_BUSY_SNAPSHOT, and waiting does not help): true when the cursors
// kept their rows, so that the write may run again.
bool ixKeptForWrite(int rc) {
    if ((rc & 0xFF) != SQLITE_BUSY || sqlite3_extended_errcode(ixConn.db) != SQLITE_BUSY_SNAPSHOT ||
        ixConn.reading.empty())
        return false;
    keepAll(nullptr);
    return true;
}

namespace {

// A cursor's statement starts reading (or reads on): the first step of a
// statement is a new statement of the connection. One that reads only
// temporary tables takes no snapshot of the database.
void startReading(IxCursorState& c) {
    if (c.reading || !c.p->state.usesMain)
        return;
    ixKeepOpenCursors(&c);
    if (ixConn.reading.empty())
        ixSnapshotSeen();
    ixConn.reading.insert(&c);
    c.reading = true;
}

// The error that ended the reading of a kept cursor.
int keptFailure(const IxCursorState& c) { return ixError(c.keptError, c.keptErrm.c_str()); }

// --- scroll cursors ------------------------------------------------------------------

// Reads rows into the cache until it holds n rows or the statement is
// done; 0 or an error.
int readRows(IxCursorState& c, long n) {
    while (!c.done && static_cast<long>(c.rows.size()) < n) {
        startReading(c);
        int step = stepCursor(c);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            return ixStepError(step);
        c.rows.push_back(copyRow(c.p->state.st));
    }
    if (c.keptError && static_cast<long>(c.rows.size()) < n)
        return keptFailure(c);
    return 0;
}

// The rowid of a row's hidden last column.
sqlite3_int64 hiddenRowid(const IxCursorState& c, const IxRow& row) {
    return c.p->state.stmt.hiddenRowid && !row.empty() ? sqlite3_value_int64(row.back()) : 0;
}

// Gives a row to the INTO descriptor (value(i): column i): the cursor is
// on it.
template <class Values>
int giveRow(IxCursorState& c, sqlda* into, Values value, sqlite3_int64 rowid) {
    int rc = ixFetchInto(c.p->state.columns, into, value);
    c.onRow = true;
    c.rowid = rowid;
    if (rc == 0)
        sqlca.sqlerrd[2] = 1;
    return rc;
}

int giveRow(IxCursorState& c, sqlda* into, const IxRow& row) {
    return giveRow(
        c, into, [&](int i) { return row[static_cast<size_t>(i)]; }, hiddenRowid(c, row));
}

int noMoreRows(IxCursorState& c) {
    c.onRow = false;
    sqlca.sqlcode = 100;
    return 100;
}

}  // namespace

int ixFetchScroll(IxCursorState& c, sqlda* into, int direction, long value) {
    long target;
    switch (direction) {
        case FETCH_PRIOR:
            target = c.pos - 1;
            break;
        case FETCH_FIRST:
            target = 1;
            break;
        case FETCH_LAST:
            target = LONG_MAX;
            break;
        case FETCH_CURRENT:
            target = c.pos;
            break;
        case FETCH_ABSOLUTE:
            target = value;
            break;
        case FETCH_RELATIVE:
            target = c.pos + value;
            break;
        default:
            target = c.pos + 1;
            break;
    }
    int rc = readRows(c, target == LONG_MAX ? LONG_MAX : (target < 1 ? 0 : target));
    if (rc != 0)
        return rc;
    long count = static_cast<long>(c.rows.size());
    if (target == LONG_MAX)
        target = count;
    if (target < 1 || target > count) {
        // NEXT and PRIOR move past the end; the other directions stay.
        if (direction == FETCH_PRIOR)
            c.pos = 0;
        else if (direction != FETCH_FIRST && direction != FETCH_LAST &&
                 direction != FETCH_CURRENT && direction != FETCH_ABSOLUTE &&
                 direction != FETCH_RELATIVE)
            c.pos = count + 1;
        return noMoreRows(c);
    }
    c.pos = target;
    return giveRow(c, into, c.rows[static_cast<size_t>(target - 1)]);
}

int ixFetchNext(IxCursorState& c, sqlda* into) {
    if (c.kept) {
        // The row given before is not needed any more.
        if (c.next > 0)
            ixFreeRow(c.rows[c.next - 1]);
        if (c.next < c.rows.size())
            return giveRow(c, into, c.rows[c.next++]);
        c.onRow = false;
        return c.keptError ? keptFailure(c) : noMoreRows(c);
    }
    if (c.done)
        return noMoreRows(c);
    startReading(c);
    int step = stepCursor(c);
    if (step == SQLITE_DONE)
        return noMoreRows(c);
    if (step != SQLITE_ROW) {
        c.onRow = false;
        return ixStepError(step);
    }
    sqlite3_stmt* st = c.p->state.st;
    sqlite3_int64 rowid =
        c.p->state.stmt.hiddenRowid
            ? sqlite3_column_int64(st, static_cast<int>(c.p->state.columns.size()))
            : 0;
    return giveRow(
        c, into, [&](int i) { return sqlite3_column_value(st, i); }, rowid);
}
