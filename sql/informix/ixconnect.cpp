// The SQLite adapter's connection: DATABASE, CREATE DATABASE, CLOSE
// DATABASE and DROP DATABASE, the opening of a database file in its journal
// mode and lock mode, the second connection that watches the commits of
// other processes, the other databases attached for their tables, and the
// closing of it all. The connection is one: opening a database closes the
// one before, and closing lets go of everything that belonged to it.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixschema.h"
#include "sql/informix/ixserial.h"
#include "sql/informix/ixsqlite.h"
#include "sql/informix/ixtempvfs.h"
#include "sql/informix/ixwait.h"
#include "sql/sqldbfile.h"

IxConnection ixConn;

namespace {

// The connection for sqlbreak, which may run in a signal handler.
sqlite3* volatile breakTarget = nullptr;

// Before a database closes: the journal of a file that was moved or
// removed is emptied into it (see ixRefusedMoved); otherwise the database
// goes back to the rollback journal when this is the last connection, so
// that it can be read where WAL cannot be used (a directory the reader may
// not write). Nothing waits for others.
void letGo(sqlite3* db) {
    if (ixMoved(db)) {
        ixEmptyJournal(db);
    } else if (sqlite3_db_readonly(db, "main") == 0) {
        IxNoWait noWait;
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
}

void closeConnection() {
    ixConn.work = IxConnection::Work::None;
    ixConn.cursors.clear();
    ixConn.statements.clear();
    ixForgetSchema();
    ixConn.name.clear();
    ixConn.attached.clear();
    sqlite3_finalize(ixConn.dataVersion);
    ixConn.dataVersion = nullptr;
    sqlite3_close_v2(ixConn.probe);
    ixConn.probe = nullptr;
    ixConn.othersCommit = false;
    if (ixConn.db) {
        breakTarget = nullptr;
        letGo(ixConn.db);
        sqlite3_close_v2(ixConn.db);
        ixConn.db = nullptr;
    }
}

// --- the statements of the adapter's own -------------------------------------------

bool exists(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0;
}

bool lockedOut(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// A database that does not open: -329 naming the database, with the reason
// beside the name when the file is there (not a database, unreadable).
std::string notOpenedText(sqlite3* db, int rc, const std::string& path, const std::string& name) {
    std::string detail = name;
    if (exists(path))
        detail += (rc & 0xFF) == SQLITE_NOTADB
                      ? " (the file " + path + " is not a database)"
                      : " (" + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
    return detail;
}
int notOpened(sqlite3* db, int rc, const std::string& path, const std::string& name) {
    std::string detail = notOpenedText(db, rc, path, name);
    sqlite3_close_v2(db);
    return ixError(IX_ERR_NO_DATABASE, detail.c_str());
}

// A database SQLite opened that fails its first lock or read: -263 when
// another process holds it, else as notOpened.
int failedOpen(sqlite3* db, int rc, const std::string& path, const std::string& name) {
    if (lockedOut(rc)) {
        sqlite3_close_v2(db);
        return ixError(IX_ERR_LOCKED, name.c_str());
    }
    return notOpened(db, rc, path, name);
}

bool inWal(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool wal = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
               sqlite3_step(st) == SQLITE_ROW &&
               strcasecmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

// The connection that tells whether others committed (see IxConnection);
// without it the cursors' snapshot always counts as stale.
void openProbe(const std::string& path) {
    sqlite3* probe = nullptr;
    if (sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(probe, "PRAGMA data_version", -1, &ixConn.dataVersion, nullptr) ==
            SQLITE_OK) {
        ixConn.probe = probe;
        return;
    }
    sqlite3_close_v2(probe);
}

// Opens a database in WAL journal mode, where readers and one writer never
// block each other; where WAL cannot be used (a read-only file or
// directory, or a database that another program is reading through the
// rollback journal just now) it stays in the rollback journal. EXCLUSIVE
// keeps every other process out until the database is closed: it fails
// while another process has the database open, and a database held
// exclusively fails to open here with a lock error, both after the lock
// wait. Temporary tables are kept in memory, sorts spill to files
// (sql/informix/ixtempvfs.h).
// (name is a copy: the statement that names the database may be one of
// those the closing of the old connection frees.)
int openDatabase(const std::string& path, std::string name, int flags, bool exclusive) {
    // Before SQLite's first use: no statistics of its memory, which cost a
    // global lock at every allocation (a tenth of a short statement's work).
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static_cast<void>(configured);  // a runner that used SQLite before keeps them
    closeConnection();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, ixTempVfs());
    if (rc != SQLITE_OK)
        return notOpened(db, rc, path, name);
    sqlite3_extended_result_codes(db, 1);
    ixWaitInstall(db);
    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (!readOnly) {
        IxNoWait noWait;
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    }
    if (exclusive) {
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        // The lock is taken now and kept: a write lock where the database
        // can be written, else the read lock of the first read below.
        if (!readOnly) {
            rc = ixWaitExec(db, "BEGIN EXCLUSIVE");
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return failedOpen(db, rc, path, name);
        }
    }
    rc = ixWaitExec(db, "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK)
        return failedOpen(db, rc, path, name);
    ixRegister(db);
    ixSerialRegister(db);
    sqlite3_commit_hook(db, ixCommitHook, db);
    ixConn.othersCommit = !exclusive && inWal(db);
    if (ixConn.othersCommit)
        openProbe(path);
    sqlite3_set_authorizer(db, ixAuthorize, nullptr);
    // The temporary database is in memory (ixtempvfs.h), its journal too.
    // SQLite walks the dirty pages of its cache at every commit, which a
    // small cache keeps short when a report commits a row at a time.
    sqlite3_exec(db, "PRAGMA temp.journal_mode = MEMORY; PRAGMA temp.cache_size = 100", nullptr,
                 nullptr, nullptr);
    ixConn.db = db;
    ixConn.name = name;
    breakTarget = db;
    return 0;
}

}  // namespace

// Another database than the current one, for its tables (db:table): its
// file, found as DATABASE finds it, attached to the connection under a
// schema of its own, which the statements name (quoted) and the program
// never sees. The transaction of the connection covers it. A database
// that does not open is DATABASE's error for it, and stays unattached.
int ixAttachDatabase(const std::string& db, std::string& schema) {
    std::string key = ixLower(db);
    if (auto it = ixConn.attached.find(key); it != ixConn.attached.end()) {
        schema = it->second;
        return 0;
    }
    schema = db;  // the error's parameter
    std::string path = sqlDatabaseFile(db);
    if (!ixConn.db || !exists(path))  // (ATTACH would make the file)
        return IX_ERR_NO_DATABASE;
    std::string as = std::string(IX_ATTACHED) + key;
    std::string attach = "ATTACH ?1 AS " + ixQuoteName(as);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(ixConn.db, attach.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        rc = ixWaitStep(ixConn.db, st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(st);
    // The file opens lazily: its schema read now tells whether it is a database.
    if (rc == SQLITE_OK)
        rc = ixWaitExec(ixConn.db,
                        ("SELECT count(*) FROM " + ixQuoteName(as) + ".sqlite_master").c_str());
    if (rc != SQLITE_OK) {
        schema = lockedOut(rc) ? db : notOpenedText(ixConn.db, rc, path, db);
        sqlite3_exec(ixConn.db, ("DETACH " + ixQuoteName(as)).c_str(), nullptr, nullptr, nullptr);
        return lockedOut(rc) ? IX_ERR_LOCKED : IX_ERR_NO_DATABASE;
    }
    ixConn.attached.emplace(key, as);
    schema = as;
    return 0;
}

namespace {

bool sameFile(const char* file, const std::string& path) {
    char* a = file ? realpath(file, nullptr) : nullptr;
    char* b = realpath(path.c_str(), nullptr);
    bool same = a && b && std::strcmp(a, b) == 0;
    std::free(a);
    std::free(b);
    return same;
}

// Detaches the other database whose file is path, if one is attached (its
// file is about to go): what was read of it is forgotten. A statement that
// still uses it keeps it, and the error says so.
int detachFile(const std::string& path) {
    for (auto it = ixConn.attached.begin(); it != ixConn.attached.end(); ++it) {
        if (!sameFile(sqlite3_db_filename(ixConn.db, it->second.c_str()), path))
            continue;
        ixForgetSchema();
        int rc = sqlite3_exec(ixConn.db, ("DETACH " + ixQuoteName(it->second)).c_str(), nullptr,
                              nullptr, nullptr);
        if (rc != SQLITE_OK)
            return ixSqliteError(ixConn.db, rc);
        ixConn.attached.erase(it);
        return 0;
    }
    return 0;
}

}  // namespace

int ixRunSpecial(const IxStatement& s) {
    switch (s.special) {
        case IxSpecial::Database:
            return openDatabase(sqlDatabaseFile(s.name), s.name, SQLITE_OPEN_READWRITE,
                                s.exclusive);
        case IxSpecial::CreateDatabase: {
            // A new database goes into the current directory (or the path).
            std::string name = s.name.substr(0, s.name.find('@'));
            std::string path =
                name.find('/') != std::string::npos ? sqlDatabaseFile(name) : name + ".db";
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return ixError(IX_ERR_CREATE_DATABASE, s.name.c_str());
            close(fd);
            return openDatabase(path, s.name, SQLITE_OPEN_READWRITE, false);
        }
        case IxSpecial::CloseDatabase:
            if (!ixConn.db)
                return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
            closeConnection();
            return 0;
        case IxSpecial::DropDatabase: {
            // A copy: closing the connection below may free the statement.
            std::string name = s.name;
            std::string path = sqlDatabaseFile(name);
            if (!exists(path))
                return ixError(IX_ERR_NO_DATABASE, name.c_str());
            if (ixConn.db && sameFile(sqlite3_db_filename(ixConn.db, "main"), path))
                closeConnection();
            if (detachFile(path) != 0)
                return sqlca.sqlcode;
            if (unlink(path.c_str()) != 0)
                return ixError(IX_ERR_NO_DATABASE, name.c_str());
            // The journals beside it go too: a database made later under
            // the same name must not take their pages for its own.
            for (const char* journal : {"-wal", "-shm", "-journal"})
                unlink((path + journal).c_str());
            return 0;
        }
        case IxSpecial::LockMode:
            ixWaitSet(s.lockWait < 0 ? IX_WAIT_FOREVER
                                     : (s.lockWait > INT_MAX / 1000 ? INT_MAX : s.lockWait * 1000));
            return 0;
        case IxSpecial::Ignored:
            return 0;
        case IxSpecial::BeginWork:
            return ixBeginWork();
        case IxSpecial::CommitWork:
            return ixEndWork(true);
        case IxSpecial::RollbackWork:
            return ixEndWork(false);
        case IxSpecial::AlterTable:
        case IxSpecial::CreateIndex:
        case IxSpecial::DropIndex: {
            if (!ixConn.db)
                return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
            if (ixRefusedInLostWork() || ixRefusedMoved())
                return sqlca.sqlcode;
            ixKeepOpenCursors(nullptr);
            int rc = ixSchema(ixConn.db, s);
            ixForgetSchema();
            return rc;
        }
        case IxSpecial::None:
            break;
    }
    return 0;
}

void sqlbreak() {
    ixWaitBreak();
    sqlite3* db = breakTarget;
    if (db)
        sqlite3_interrupt(db);
}

void sqlexit() { closeConnection(); }
