// The program's transaction over SQLite's: BEGIN WORK, COMMIT WORK and
// ROLLBACK WORK, the transaction SQLite ended on its own after an error
// (lost: every statement is refused until the program ends it), and the
// checks of a database file that was moved away, replaced or removed while
// open, whose commits are refused so that nothing goes into another file.
#include <cstring>
#include <string>

#include "sql/informix/ixsqlite.h"
#include "sql/informix/ixwait.h"

namespace {

// Every adapter call starts with a clean sqlca.
void start() {
    ixWaitStart();
    sqlca.sqlcode = 0;
    std::memset(sqlca.sqlerrm, 0, sizeof sqlca.sqlerrm);
    std::memset(sqlca.sqlerrd, 0, sizeof sqlca.sqlerrd);
    std::memset(sqlca.sqlwarn, ' ', sizeof sqlca.sqlwarn);
}

// The error of a lost transaction, naming the error that lost it.
int workLost() { return ixError(IX_ERR_WORK_LOST, std::to_string(ixConn.lostBy).c_str()); }

}  // namespace

bool ixInSqliteTransaction() { return ixConn.db && !sqlite3_get_autocommit(ixConn.db); }

IxCall::IxCall() : inWork(ixConn.work == IxConnection::Work::Open && ixInSqliteTransaction()) {
    start();
}

IxCall::~IxCall() {
    if (inWork && sqlca.sqlcode < 0 && ixConn.work == IxConnection::Work::Open && ixConn.db &&
        !ixInSqliteTransaction()) {
        ixConn.work = IxConnection::Work::Lost;
        ixConn.lostBy = sqlca.sqlcode;
    }
}

// A statement while the program's transaction is lost: refused. True when
// refused.
bool ixRefusedInLostWork() {
    if (ixConn.work != IxConnection::Work::Lost)
        return false;
    workLost();
    return true;
}

bool ixMoved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

// Copies what the WAL journal holds into the database file and empties the
// journal, without waiting for others.
void ixEmptyJournal(sqlite3* db) {
    IxNoWait noWait;
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// A statement that writes outside a transaction, BEGIN WORK or COMMIT WORK
// on a database whose file was moved away, replaced or removed since it
// was opened: refused (any other commit is refused by the commit hook).
// The journal beside the name is the runner's and must hold nothing that
// another file of that name would take for its own, so it is emptied into
// the runner's file. True when refused.
bool ixRefusedMoved() {
    if (!ixMoved(ixConn.db))
        return false;
    if (!ixInSqliteTransaction())
        ixEmptyJournal(ixConn.db);
    ixError(IX_ERR_MOVED, sqlite3_db_filename(ixConn.db, "main"));
    return true;
}

// Every commit of the connection, also one the adapter does not run
// itself (LOAD's own transaction, a program's plain COMMIT): a database
// file moved or removed turns it into a rollback (-6375).
int ixCommitHook(void* db) { return ixMoved(static_cast<sqlite3*>(db)) ? 1 : 0; }

// BEGIN WORK takes the write lock at once (waiting as SET LOCK MODE says),
// so that no statement of the transaction fails later for a lock another
// process took in between; a database that cannot be written takes its
// locks as it reads.
int ixBeginWork() {
    if (!ixConn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    if (ixRefusedInLostWork() || ixRefusedMoved())
        return sqlca.sqlcode;
    ixKeepOpenCursors(nullptr);
    const char* begin = sqlite3_db_readonly(ixConn.db, "main") == 1 ? "BEGIN" : "BEGIN IMMEDIATE";
    int rc = ixWaitExec(ixConn.db, begin);
    if (rc != SQLITE_OK && ixKeptForWrite(rc))
        rc = ixWaitExec(ixConn.db, begin);
    if (rc != SQLITE_OK)
        return ixSqliteError(ixConn.db, rc);
    ixConn.work = IxConnection::Work::Open;
    return 0;
}

namespace {

// The end of the program's transaction closes the cursors without HOLD;
// those WITH HOLD that read on hold the snapshot the transaction left.
void closeCursorsAtEndOfWork() {
    for (auto& [name, c] : ixConn.cursors)
        if (!c->hold && c->open)
            c->reset();
    if (!ixConn.reading.empty())
        ixSnapshotSeen();
}

// The end of the program's transaction after a failure, which sqlca
// holds: what SQLite has not rolled back itself (it does after some
// failures, not after all) is rolled back and the cursors without HOLD
// close; sqlca keeps the failure.
int abandonWork() {
    Sqlca failed = sqlca;
    if (ixInSqliteTransaction())
        sqlite3_exec(ixConn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    closeCursorsAtEndOfWork();
    sqlca = failed;
    return failed.sqlcode;
}

}  // namespace

// COMMIT WORK and ROLLBACK WORK close the cursors without HOLD. A COMMIT
// that cannot complete rolls the work back as ROLLBACK WORK would and
// reports its error: the program is outside a transaction either way.
int ixEndWork(bool commit) {
    if (!ixConn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    IxConnection::Work work = ixConn.work;
    ixConn.work = IxConnection::Work::None;
    if (work == IxConnection::Work::Lost) {
        // Rolled back already: ROLLBACK WORK ends it, COMMIT WORK reports
        // that nothing was kept.
        if (commit)
            workLost();
        return abandonWork();
    }
    if (commit && ixRefusedMoved())
        return abandonWork();
    int rc = ixWaitExec(ixConn.db, commit ? "COMMIT" : "ROLLBACK");
    if (rc != SQLITE_OK) {
        int code = ixSqliteError(ixConn.db, rc);
        if (code == IX_ERR_NO_TRANSACTION)
            return code;
        return abandonWork();
    }
    closeCursorsAtEndOfWork();
    return 0;
}
