// The adapter of the database back-end over an embedded SQLite database:
// named statements and cursors, DESCRIBE, host variables, transactions and
// the DATABASE statements, with every result in sqlca.
//
// A database is a SQLite file (sql/sqldbfile.h).
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixdialect.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixschema.h"
#include "sql/informix/ixserial.h"
#include "sql/informix/ixstmtcache.h"
#include "sql/informix/ixtempvfs.h"
#include "sql/informix/ixvalues.h"
#include "sql/informix/ixviews.h"
#include "sql/informix/ixwait.h"
#include "sql/sqldbfile.h"

Sqlca sqlca;

namespace {

using Prepared = IxPrepared;

using Row = std::vector<sqlite3_value*>;

void freeRow(Row& r) {
    for (sqlite3_value* v : r)
        sqlite3_value_free(v);
    r.clear();
}

// A cursor reads its rows from its statement as it fetches them; while it
// does, the statement holds the connection's read snapshot. Outside a
// transaction, before another statement runs, the rows it has not given
// yet are read into memory and its statement let go (it is "kept"), so
// that the connection sees what others committed since and can write.
struct CursorState {
    std::unique_ptr<Prepared> p;
    bool scroll = false;
    bool hold = false;
    bool insert = false;  // an INSERT cursor (PUT, FLUSH)
    bool open = false;
    bool done = false;  // the statement gave its last row
    // Scroll cursors: the rows read so far and the position (0 before the
    // first row, rows.size() + 1 after the last). Other cursors, once kept:
    // the rows not fetched yet, the next one at next.
    std::vector<Row> rows;
    long pos = 0;
    bool reading = false;  // part-way through its rows (in conn.reading)
    bool kept = false;
    size_t next = 0;
    // The error that ended the reading of a kept cursor, given after its
    // last row.
    int keptError = 0;
    std::string keptErrm;
    bool onRow = false;  // a row is current (WHERE CURRENT OF)
    sqlite3_int64 rowid = 0;
    long pending = 0;  // rows PUT since the last FLUSH

    CursorState() = default;
    CursorState(const CursorState&) = delete;
    CursorState& operator=(const CursorState&) = delete;
    ~CursorState();
    void clearRows() {
        for (Row& r : rows)
            freeRow(r);
        rows.clear();
    }
    // Back to before the first row, the statement reset.
    void reset();
};

struct TableInfo {
    std::vector<IxTableColumn> columns;
    int serial = -1;
    std::string view;  // a view's CREATE VIEW text
};

struct Connection {
    sqlite3* db = nullptr;
    std::string name;  // the database as the program named it
    std::unordered_map<std::string, std::unique_ptr<Prepared>> statements;
    std::unordered_map<std::string, std::unique_ptr<CursorState>> cursors;
    // The statements of the texts run lately, none of them in use.
    IxStatementCache cache;
    std::unordered_map<std::string, TableInfo> tables;
    // The name of the table described last, as asked, and what it is: the
    // rewrite of a statement asks for its table more than once.
    std::string lastTable;
    const TableInfo* lastInfo = nullptr;
    // What the authorizer does: while a statement is prepared, note whether
    // it uses the database itself (in *notingMain); while a statement that
    // may be rewritten anew is stepped (stepping), refuse SQLite's preparing
    // it again and note that the schema moved.
    bool* notingMain = nullptr;
    sqlite3_stmt* stepping = nullptr;
    bool schemaMoved = false;
    // The cursors whose statements are part-way through their rows.
    std::unordered_set<CursorState*> reading;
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

Connection conn;

CursorState::~CursorState() {
    conn.reading.erase(this);
    clearRows();
}

void CursorState::reset() {
    if (p && p->st)
        sqlite3_reset(p->st);
    conn.reading.erase(this);
    reading = false;
    clearRows();
    open = done = onRow = kept = false;
    pos = 0;
    next = 0;
    keptError = 0;
    keptErrm.clear();
    pending = 0;
}
// The connection for sqlbreak, which may run in a signal handler.
sqlite3* volatile breakTarget = nullptr;

// --- statements whose schema changed ------------------------------------------------
//
// SQLite prepares a statement again by itself when the schema changed since
// it was prepared (a table altered, or dropped and made anew, by this
// program or another), but from the rewritten text, whose conversions and
// columns belong to the tables as they were. While the adapter steps a
// statement, the authorizer refuses that preparation and notes it; the
// statement is then rewritten from the program's text, prepared and stepped
// again.

constexpr int SCHEMA_RETRIES = 3;
// A statement that no longer prepares (sqlca set).
constexpr int STEP_NOT_PREPARED = -1;

// The connection's authorizer (Connection::notingMain, stepping). A PRAGMA
// counts as a use of the database itself.
int authorize(void*, int action, const char*, const char*, const char* database, const char*) {
    // SQLite prepares a statement again before it runs, halted; a statement
    // prepared while the stepped one runs is another's (a function's own).
    if (conn.stepping && !sqlite3_stmt_busy(conn.stepping)) {
        conn.schemaMoved = true;
        return SQLITE_DENY;
    }
    if (conn.notingMain &&
        (action == SQLITE_PRAGMA || (database && std::strcmp(database, "temp") != 0)))
        *conn.notingMain = true;
    return SQLITE_OK;
}

// Forgets what was read from the schema: the columns of the tables and the
// statements rewritten with them.
void forgetSchema() {
    conn.tables.clear();
    conn.lastInfo = nullptr;
    conn.cache.clear();
}

// Steps st (again while another process holds a lock, as the lock mode
// allows, when wait); moved tells whether the schema changed since it was
// prepared (then nothing was done).
int stepGuarded(sqlite3_stmt* st, bool wait, bool& moved) {
    conn.stepping = st;
    conn.schemaMoved = false;
    int step = wait ? ixWaitStep(conn.db, st) : sqlite3_step(st);
    conn.stepping = nullptr;
    moved = conn.schemaMoved;
    conn.schemaMoved = false;
    return step;
}

std::unique_ptr<Prepared> prepareText(std::string source);

// Rewrites and prepares p anew from its text, with the bindings of the old
// statement when keepBindings; false with sqlca set when the text no longer
// prepares.
bool renew(Prepared& p, bool keepBindings) {
    forgetSchema();
    std::unique_ptr<Prepared> fresh = prepareText(p.source);
    if (!fresh)
        return false;
    // The text is the program's, so its parameters stay the same; should
    // the count ever differ, the statement fails rather than run on NULLs.
    if (keepBindings && sqlite3_transfer_bindings(p.st, fresh->st) != SQLITE_OK) {
        std::string detail = std::to_string(sqlite3_bind_parameter_count(p.st)) + " for " +
                             std::to_string(sqlite3_bind_parameter_count(fresh->st));
        ixError(IX_ERR_HOST_COUNT, detail.c_str());
        return false;
    }
    std::swap(p.stmt, fresh->stmt);
    std::swap(p.st, fresh->st);
    std::swap(p.columns, fresh->columns);
    std::swap(p.usesMain, fresh->usesMain);
    return true;
}

// The error of a step that gave neither a row nor the end.
int stepError(int step) {
    return step == STEP_NOT_PREPARED ? sqlca.sqlcode : ixSqliteError(conn.db, step);
}

// --- reading cursors ------------------------------------------------------------------

void stopReading(CursorState& c) {
    if (c.reading)
        conn.reading.erase(&c);
    c.reading = false;
}

// Steps a cursor's statement once: SQLITE_ROW, SQLITE_DONE or an error
// code (STEP_NOT_PREPARED with sqlca set). A statement that stops holds no
// snapshot any more. At the first step after OPEN the schema may have
// changed since the statement was prepared: it is rewritten anew and keeps
// the values OPEN bound (later steps read on in the same snapshot).
int stepCursor(CursorState& c) {
    int step = 0;
    for (int tries = 0;; tries++) {
        bool moved = false;
        step = stepGuarded(c.p->st, false, moved);
        if (!moved || tries == SCHEMA_RETRIES)
            break;
        if (!renew(*c.p, true)) {
            step = STEP_NOT_PREPARED;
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
Row copyRow(sqlite3_stmt* st) {
    int columns = sqlite3_column_count(st);
    Row row(static_cast<size_t>(columns));
    for (int i = 0; i < columns; i++)
        row[static_cast<size_t>(i)] = sqlite3_value_dup(sqlite3_column_value(st, i));
    return row;
}

// Reads the rows a cursor has not given yet into memory and lets its
// statement go; an error of the reading is given after the rows read.
// sqlca is left as it was.
void keep(CursorState& c) {
    Sqlca saved = sqlca;
    int step = SQLITE_ROW;
    while (!c.done && (step = stepCursor(c)) == SQLITE_ROW)
        c.rows.push_back(copyRow(c.p->st));
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        c.keptError = stepError(step);
        c.keptErrm = sqlca.sqlerrm;
    }
    sqlite3_reset(c.p->st);
    stopReading(c);
    c.done = true;
    c.kept = true;
    sqlca = saved;
}

// The data version the probe sees now; -1 when it cannot tell.
sqlite3_int64 dataVersion() {
    if (!conn.dataVersion)
        return -1;
    sqlite3_int64 v = sqlite3_step(conn.dataVersion) == SQLITE_ROW
                          ? sqlite3_column_int64(conn.dataVersion, 0)
                          : -1;
    sqlite3_reset(conn.dataVersion);
    return v;
}

// The cursors part-way through their rows, but self, keep them.
void keepAll(const CursorState* self) {
    std::vector<CursorState*> others;
    for (CursorState* c : conn.reading)
        if (c != self)
            others.push_back(c);
    for (CursorState* c : others)
        keep(*c);
}

// Before a statement that would begin a transaction of its own (outside
// the program's transaction every statement does): when another
// connection has committed since the snapshot that the cursors part-way
// through their rows hold, those cursors (but self) keep their rows, so
// that the statement sees what was committed and may write. Within the
// rollback journal nobody commits while they read.
void keepOpenCursors(const CursorState* self) {
    if (!conn.db || !conn.othersCommit || conn.reading.empty() || !sqlite3_get_autocommit(conn.db))
        return;
    sqlite3_int64 now = dataVersion();
    if (now >= 0 && now == conn.seen)
        return;
    keepAll(self);
}

// The snapshot the cursors hold is the latest again (this connection
// committed, or began reading): what the probe sees now is its version.
// A commit of another connection in between is missed: a write then meets
// the stale snapshot, and runs again once the cursors have kept their
// rows (keptForWrite).
void snapshotSeen() {
    if (conn.probe)
        conn.seen = dataVersion();
}

// A write that met the stale snapshot of the cursors (SQLite gives
// SQLITE_BUSY_SNAPSHOT, and waiting does not help): true when the cursors
// kept their rows, so that the write may run again.
bool keptForWrite(int rc) {
    if ((rc & 0xFF) != SQLITE_BUSY || sqlite3_extended_errcode(conn.db) != SQLITE_BUSY_SNAPSHOT ||
        conn.reading.empty())
        return false;
    keepAll(nullptr);
    return true;
}

// A cursor's statement starts reading (or reads on): the first step of a
// statement is a new statement of the connection. One that reads only
// temporary tables takes no snapshot of the database.
void startReading(CursorState& c) {
    if (c.reading || !c.p->usesMain)
        return;
    keepOpenCursors(&c);
    if (conn.reading.empty())
        snapshotSeen();
    conn.reading.insert(&c);
    c.reading = true;
}

// The error that ended the reading of a kept cursor.
int keptFailure(const CursorState& c) { return ixError(c.keptError, c.keptErrm.c_str()); }

// Every adapter call starts with a clean sqlca.
void start() {
    ixWaitStart();
    sqlca.sqlcode = 0;
    std::memset(sqlca.sqlerrm, 0, sizeof sqlca.sqlerrm);
    std::memset(sqlca.sqlerrd, 0, sizeof sqlca.sqlerrd);
    std::memset(sqlca.sqlwarn, ' ', sizeof sqlca.sqlwarn);
}

bool inSqliteTransaction() { return conn.db && !sqlite3_get_autocommit(conn.db); }

// One call of the adapter: it starts with a clean sqlca. A failure after
// which SQLite is no longer in the program's transaction (it rolls the
// whole transaction back after a full disk or an I/O error) leaves that
// transaction lost: nothing runs outside it while the program thinks it
// open.
class Call {
public:
    Call() : inWork(conn.work == Connection::Work::Open && inSqliteTransaction()) { start(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        if (inWork && sqlca.sqlcode < 0 && conn.work == Connection::Work::Open && conn.db &&
            !inSqliteTransaction()) {
            conn.work = Connection::Work::Lost;
            conn.lostBy = sqlca.sqlcode;
        }
    }

private:
    bool inWork;
};

// The error of a lost transaction, naming the error that lost it.
int workLost() { return ixError(IX_ERR_WORK_LOST, std::to_string(conn.lostBy).c_str()); }

// A statement while the program's transaction is lost: refused. True when
// refused.
bool refusedInLostWork() {
    if (conn.work != Connection::Work::Lost)
        return false;
    workLost();
    return true;
}

void warn(int which) {
    sqlca.sqlwarn[0] = 'W';
    sqlca.sqlwarn[which] = 'W';
}

bool moved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

// Copies what the WAL journal holds into the database file and empties the
// journal, without waiting for others.
void emptyJournal(sqlite3* db) {
    int wait = ixWaitGet();
    ixWaitSet(0);
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    ixWaitSet(wait);
}

// A statement that writes outside a transaction, BEGIN WORK or COMMIT WORK
// on a database whose file was moved away, replaced or removed since it
// was opened: refused (any other commit is refused by the commit hook).
// The journal beside the name is the runner's and must hold nothing that
// another file of that name would take for its own, so it is emptied into
// the runner's file. True when refused.
bool refusedMoved() {
    if (!moved(conn.db))
        return false;
    if (!inSqliteTransaction())
        emptyJournal(conn.db);
    ixError(IX_ERR_MOVED, sqlite3_db_filename(conn.db, "main"));
    return true;
}

// Every commit of the connection, also one the adapter does not run
// itself (LOAD's own transaction, a program's plain COMMIT): a database
// file moved or removed turns it into a rollback (-6375).
int commitHook(void* db) { return moved(static_cast<sqlite3*>(db)) ? 1 : 0; }

// Before a database closes: the journal of a file that was moved or
// removed is emptied into it (see refusedMoved); otherwise the database
// goes back to the rollback journal when this is the last connection, so
// that it can be read where WAL cannot be used (a directory the reader may
// not write). Nothing waits for others.
void letGo(sqlite3* db) {
    if (moved(db)) {
        emptyJournal(db);
    } else if (sqlite3_db_readonly(db, "main") == 0) {
        int wait = ixWaitGet();
        ixWaitSet(0);
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        ixWaitSet(wait);
    }
}

void closeConnection() {
    conn.work = Connection::Work::None;
    conn.cursors.clear();
    conn.statements.clear();
    conn.cache.clear();
    conn.tables.clear();
    conn.lastInfo = nullptr;
    conn.name.clear();
    conn.attached.clear();
    sqlite3_finalize(conn.dataVersion);
    conn.dataVersion = nullptr;
    sqlite3_close_v2(conn.probe);
    conn.probe = nullptr;
    conn.othersCommit = false;
    if (conn.db) {
        breakTarget = nullptr;
        letGo(conn.db);
        sqlite3_close_v2(conn.db);
        conn.db = nullptr;
    }
}

// --- the table information the dialect needs -------------------------------------

// The affinity SQLite gives a column of a declared type: 'i' INTEGER,
// 't' TEXT, 'b' BLOB, 'r' REAL, 'n' NUMERIC.
char affinity(const std::string& declared) {
    std::string d = declared;
    for (char& c : d)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (d.find("INT") != std::string::npos)
        return 'i';
    if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
        d.find("TEXT") != std::string::npos)
        return 't';
    if (d.empty() || d.find("BLOB") != std::string::npos)
        return 'b';
    if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
        d.find("DOUB") != std::string::npos)
        return 'r';
    return 'n';
}

// What a column declared outside the program (by the sqlite3 shell, a
// script) is to the adapter: a DECIMAL or MONEY column of numeric
// affinity holds its values as floating point; a SERIAL column is not
// numbered by SQLite, and starts at the number in SERIAL(n).
void outsideType(const std::string& declared, IxTableColumn& column) {
    char a = affinity(declared);
    column.floating = (column.type.type == SQLDECIMAL || column.type.type == SQLMONEY) &&
                      (a == 'i' || a == 'r' || a == 'n');
    if (column.type.type == SQLSERIAL) {
        size_t open = declared.find('(');
        long from =
            open == std::string::npos ? 1 : std::strtol(declared.c_str() + open + 1, nullptr, 10);
        column.serialFrom = static_cast<int32_t>(from < 1 || from > INT32_MAX ? 1 : from);
    }
}

bool tableInfo(const std::string& table, std::vector<IxTableColumn>& columns, int& serial);
const TableInfo* describeTable(const std::string& table);

bool attachedSchema(const std::string& schema) {
    for (const auto& [db, name] : conn.attached)
        if (name == schema)
            return true;
    return false;
}

// A view's column that is its table's serial column is the view's serial
// (an INSERT through the view numbers the row).
void viewSerial(TableInfo& info) {
    IxCatalog tables;
    tables.table = tableInfo;
    IxView view;
    if (!ixParseView(info.view, tables, view))
        return;
    const TableInfo* base = describeTable(view.table);
    if (!base || base->serial < 0)
        return;
    const std::string& serial = base->columns[static_cast<size_t>(base->serial)].name;
    for (size_t i = 0; i < view.columns.size() && i < info.columns.size(); i++)
        if (ixViewColumn(view, view.columns[i].first) == serial) {
            info.serial = static_cast<int>(i);
            info.columns[i].type = {SQLSERIAL, 4};
        }
}

// What the dialect knows of a table or a view, read once until the schema
// changes; null for an unknown name.
const TableInfo* describeTable(const std::string& table) {
    if (!conn.db)
        return nullptr;
    if (conn.lastInfo && table == conn.lastTable)
        return conn.lastInfo;
    std::string key = ixLower(table);
    auto it = conn.tables.find(key);
    if (it != conn.tables.end()) {
        conn.lastTable = table;
        return conn.lastInfo = &it->second;
    }
    TableInfo info;
    sqlite3_stmt* st = nullptr;
    // A table of an attached database is asked for as "schema.table".
    std::string schema, name = table;
    if (std::string_view s = ixAttachedSchema(key); !s.empty() && attachedSchema(std::string(s))) {
        schema = ixQuoteName(s) + ".";
        name = key.substr(s.size() + 1);
    }
    std::string sql =
        schema.empty()
            ? "SELECT type, sql FROM (SELECT sql, name, type FROM sqlite_temp_master UNION ALL "
              "SELECT sql, name, type FROM sqlite_master) WHERE type IN ('table', 'view') AND "
              "name = ?1 COLLATE NOCASE"
            : "SELECT type, sql FROM " + schema +
                  "sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE";
    bool autoincrement = false;
    if (sqlite3_prepare_v2(conn.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            autoincrement = text && strcasestr(text, "AUTOINCREMENT");
            if (type && text && std::strcmp(type, "view") == 0)
                info.view = text;
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    std::string pragma = "PRAGMA " + schema + "table_info(" + ixQuoteName(name) + ")";
    if (sqlite3_prepare_v2(conn.db, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            IxTableColumn column{ixLower(name ? name : ""), {-1, 0}};
            if (!sqlParseDeclType(type, column.type))
                column.type = {-1, 0};
            if (autoincrement && sqlite3_column_int(st, 5) == 1 && type &&
                strcasecmp(type, "INTEGER") == 0) {
                info.serial = static_cast<int>(info.columns.size());
                column.type = {SQLSERIAL, 4};
            } else {
                outsideType(type ? type : "", column);
            }
            info.columns.push_back(std::move(column));
        }
    }
    sqlite3_finalize(st);
    if (info.columns.empty())
        return nullptr;
    if (!info.view.empty())
        viewSerial(info);
    conn.lastTable = table;
    return conn.lastInfo = &conn.tables.emplace(key, std::move(info)).first->second;
}

bool tableInfo(const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
    const TableInfo* info = describeTable(table);
    if (!info)
        return false;
    columns = info->columns;
    serial = info->serial;
    return true;
}

bool viewText(const std::string& name, std::string& sql) {
    const TableInfo* info = describeTable(name);
    if (!info || info->view.empty())
        return false;
    sql = info->view;
    return true;
}

std::string currentDatabase() { return conn.db ? conn.name : std::string(); }

// --- preparing --------------------------------------------------------------------

int attachDatabase(const std::string& db, std::string& schema);

const IxCatalog catalog = {tableInfo, ixLiteral, currentDatabase, viewText, attachDatabase};

bool onlyBlanks(const char* p) {
    for (; p && *p; p++)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// The SQL type of a column without a declared type (an expression): what
// its text gives, and where that leaves it open, the first row of a
// statement without parameters.
IxColumn guessColumn(sqlite3_stmt* st, int i, IxResult result) {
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

// Prepares a text; null with sqlca set on failure. DATABASE and the other
// statements of the adapter's own need no connection.
std::unique_ptr<Prepared> prepareText(std::string source) {
    auto p = std::make_unique<Prepared>();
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
    ixRewrite(one ? p->source : single, p->stmt, catalog);
    if (p->stmt.error != 0) {
        ixError(p->stmt.error, p->stmt.errorText.empty() ? nullptr : p->stmt.errorText.c_str());
        return nullptr;
    }
    if (p->stmt.special != IxSpecial::None)
        return p;
    if (!conn.db) {
        ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
        return nullptr;
    }
    const char* tail = nullptr;
    conn.notingMain = &p->usesMain;
    int rc = sqlite3_prepare_v3(conn.db, p->stmt.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &p->st,
                                &tail);
    conn.notingMain = nullptr;
    if (rc != SQLITE_OK) {
        ixSqliteError(conn.db, rc);
        return nullptr;
    }
    if (!p->st || !onlyBlanks(tail)) {
        ixError(IX_ERR_SYNTAX, p->st ? "more than one statement in the text" : "empty statement");
        return nullptr;
    }
    int n = sqlite3_column_count(p->st) - (p->stmt.hiddenRowid ? 1 : 0);
    for (int i = 0; i < n; i++) {
        IxColumn c;
        const char* name = sqlite3_column_name(p->st, i);
        SqlColType t;
        if (sqlParseDeclType(sqlite3_column_decltype(p->st, i), t) ||
            (static_cast<size_t>(n) == p->stmt.resultTypes.size() &&
             (t = p->stmt.resultTypes[static_cast<size_t>(i)]).type >= 0)) {
            c.type = t.type;
            c.length = t.length;
        }
        c.name = name ? name : "";
        p->columns.push_back(std::move(c));
    }
    return p;
}

// The statement of a text: the one kept for it, else a new one.
std::unique_ptr<Prepared> obtain(std::string_view source) {
    size_t hash = IxStatementCache::hashOf(source);
    if (std::unique_ptr<Prepared> p = conn.cache.take(source, hash))
        return p;
    std::unique_ptr<Prepared> p = prepareText(std::string(source));
    if (p)
        p->hash = hash;
    return p;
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

bool inWal(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool wal = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
               sqlite3_step(st) == SQLITE_ROW &&
               strcasecmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

// The connection that tells whether others committed (see Connection);
// without it the cursors' snapshot always counts as stale.
void openProbe(const std::string& path) {
    sqlite3* probe = nullptr;
    if (sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(probe, "PRAGMA data_version", -1, &conn.dataVersion, nullptr) ==
            SQLITE_OK) {
        conn.probe = probe;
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
        int wait = ixWaitGet();
        ixWaitSet(0);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        ixWaitSet(wait);
    }
    if (exclusive) {
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        // The lock is taken now and kept: a write lock where the database
        // can be written, else the read lock of the first read below.
        if (!readOnly) {
            rc = ixWaitExec(db, "BEGIN EXCLUSIVE");
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (lockedOut(rc)) {
                sqlite3_close_v2(db);
                return ixError(IX_ERR_LOCKED, name.c_str());
            }
            if (rc != SQLITE_OK)
                return notOpened(db, rc, path, name);
        }
    }
    rc = ixWaitExec(db, "SELECT count(*) FROM sqlite_master");
    if (lockedOut(rc)) {
        sqlite3_close_v2(db);
        return ixError(IX_ERR_LOCKED, name.c_str());
    }
    if (rc != SQLITE_OK)
        return notOpened(db, rc, path, name);
    ixRegister(db);
    ixSerialRegister(db);
    sqlite3_commit_hook(db, commitHook, db);
    conn.othersCommit = !exclusive && inWal(db);
    if (conn.othersCommit)
        openProbe(path);
    sqlite3_set_authorizer(db, authorize, nullptr);
    // The temporary database is in memory (ixtempvfs.h), its journal too.
    // SQLite walks the dirty pages of its cache at every commit, which a
    // small cache keeps short when a report commits a row at a time.
    sqlite3_exec(db, "PRAGMA temp.journal_mode = MEMORY; PRAGMA temp.cache_size = 100", nullptr,
                 nullptr, nullptr);
    conn.db = db;
    conn.name = name;
    breakTarget = db;
    return 0;
}

// Another database than the current one, for its tables (db:table): its
// file, found as DATABASE finds it, attached to the connection under a
// schema of its own, which the statements name (quoted) and the program
// never sees. The transaction of the connection covers it. A database
// that does not open is DATABASE's error for it, and stays unattached.
int attachDatabase(const std::string& db, std::string& schema) {
    std::string key = ixLower(db);
    if (auto it = conn.attached.find(key); it != conn.attached.end()) {
        schema = it->second;
        return 0;
    }
    schema = db;  // the error's parameter
    std::string path = sqlDatabaseFile(db);
    if (!conn.db || !exists(path))  // (ATTACH would make the file)
        return IX_ERR_NO_DATABASE;
    std::string as = std::string(IX_ATTACHED) + key;
    std::string attach = "ATTACH ?1 AS " + ixQuoteName(as);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(conn.db, attach.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        rc = ixWaitStep(conn.db, st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(st);
    // The file opens lazily: its schema read now tells whether it is a database.
    if (rc == SQLITE_OK)
        rc = ixWaitExec(conn.db,
                        ("SELECT count(*) FROM " + ixQuoteName(as) + ".sqlite_master").c_str());
    if (rc != SQLITE_OK) {
        schema = lockedOut(rc) ? db : notOpenedText(conn.db, rc, path, db);
        sqlite3_exec(conn.db, ("DETACH " + ixQuoteName(as)).c_str(), nullptr, nullptr, nullptr);
        return lockedOut(rc) ? IX_ERR_LOCKED : IX_ERR_NO_DATABASE;
    }
    conn.attached.emplace(key, as);
    schema = as;
    return 0;
}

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
    for (auto it = conn.attached.begin(); it != conn.attached.end(); ++it) {
        if (!sameFile(sqlite3_db_filename(conn.db, it->second.c_str()), path))
            continue;
        forgetSchema();
        int rc = sqlite3_exec(conn.db, ("DETACH " + ixQuoteName(it->second)).c_str(), nullptr,
                              nullptr, nullptr);
        if (rc != SQLITE_OK)
            return ixSqliteError(conn.db, rc);
        conn.attached.erase(it);
        return 0;
    }
    return 0;
}

// BEGIN WORK takes the write lock at once (waiting as SET LOCK MODE says),
// so that no statement of the transaction fails later for a lock another
// process took in between; a database that cannot be written takes its
// locks as it reads.
int beginWork() {
    if (!conn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    if (refusedInLostWork() || refusedMoved())
        return sqlca.sqlcode;
    keepOpenCursors(nullptr);
    const char* begin = sqlite3_db_readonly(conn.db, "main") == 1 ? "BEGIN" : "BEGIN IMMEDIATE";
    int rc = ixWaitExec(conn.db, begin);
    if (rc != SQLITE_OK && keptForWrite(rc))
        rc = ixWaitExec(conn.db, begin);
    if (rc != SQLITE_OK)
        return ixSqliteError(conn.db, rc);
    conn.work = Connection::Work::Open;
    return 0;
}

// The end of the program's transaction closes the cursors without HOLD;
// those WITH HOLD that read on hold the snapshot the transaction left.
void closeCursorsAtEndOfWork() {
    for (auto& [name, c] : conn.cursors)
        if (!c->hold && c->open)
            c->reset();
    if (!conn.reading.empty())
        snapshotSeen();
}

// The end of the program's transaction after a failure, which sqlca
// holds: what SQLite has not rolled back itself (it does after some
// failures, not after all) is rolled back and the cursors without HOLD
// close; sqlca keeps the failure.
int abandonWork() {
    Sqlca failed = sqlca;
    if (inSqliteTransaction())
        sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    closeCursorsAtEndOfWork();
    sqlca = failed;
    return failed.sqlcode;
}

// COMMIT WORK and ROLLBACK WORK close the cursors without HOLD. A COMMIT
// that cannot complete rolls the work back as ROLLBACK WORK would and
// reports its error: the program is outside a transaction either way.
int endWork(bool commit) {
    if (!conn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    Connection::Work work = conn.work;
    conn.work = Connection::Work::None;
    if (work == Connection::Work::Lost) {
        // Rolled back already: ROLLBACK WORK ends it, COMMIT WORK reports
        // that nothing was kept.
        if (commit)
            workLost();
        return abandonWork();
    }
    if (commit && refusedMoved())
        return abandonWork();
    int rc = ixWaitExec(conn.db, commit ? "COMMIT" : "ROLLBACK");
    if (rc != SQLITE_OK) {
        int code = ixSqliteError(conn.db, rc);
        if (code == IX_ERR_NO_TRANSACTION)
            return code;
        return abandonWork();
    }
    closeCursorsAtEndOfWork();
    return 0;
}

int runSpecial(const IxStatement& s) {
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
            if (!conn.db)
                return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
            closeConnection();
            return 0;
        case IxSpecial::DropDatabase: {
            // A copy: closing the connection below may free the statement.
            std::string name = s.name;
            std::string path = sqlDatabaseFile(name);
            if (!exists(path))
                return ixError(IX_ERR_NO_DATABASE, name.c_str());
            if (conn.db && sameFile(sqlite3_db_filename(conn.db, "main"), path))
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
            return beginWork();
        case IxSpecial::CommitWork:
            return endWork(true);
        case IxSpecial::RollbackWork:
            return endWork(false);
        case IxSpecial::AlterTable:
        case IxSpecial::CreateIndex:
        case IxSpecial::DropIndex: {
            if (!conn.db)
                return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
            if (refusedInLostWork() || refusedMoved())
                return sqlca.sqlcode;
            keepOpenCursors(nullptr);
            int rc = ixSchema(conn.db, s);
            forgetSchema();
            return rc;
        }
        case IxSpecial::None:
            break;
    }
    return 0;
}

// --- binding and fetching ---------------------------------------------------------

CursorState* findCursor(const std::string& name) {
    auto it = conn.cursors.find(name);
    if (it != conn.cursors.end())
        return it->second.get();
    for (auto& [key, c] : conn.cursors)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return c.get();
    return nullptr;
}

int bindUse(Prepared& p, sqlda* use) {
    sqlite3_stmt* st = p.st;
    int n = use ? use->sqld : 0;
    int total = sqlite3_bind_parameter_count(st);
    int userParams = total - (p.stmt.currentOf.empty() ? 0 : 1);
    if (n != userParams) {
        std::string detail = std::to_string(n) + " for " + std::to_string(userParams);
        return ixError(IX_ERR_HOST_COUNT, detail.c_str());
    }
    static const SqlColType unknown = {-1, 0};
    for (int i = 0; i < n; i++) {
        const SqlColType& column = static_cast<size_t>(i) < p.stmt.paramTypes.size()
                                       ? p.stmt.paramTypes[static_cast<size_t>(i)]
                                       : unknown;
        int rc = ixBindColumn(st, i + 1, use->sqlvar[i], i + 1 == p.stmt.serialParam, column);
        if (rc < 0)
            return ixError(rc, nullptr);
        if (rc != SQLITE_OK)
            return ixSqliteError(conn.db, rc);
    }
    if (!p.stmt.currentOf.empty()) {
        CursorState* c = findCursor(p.stmt.currentOf);
        if (!c || !c->open || !c->onRow || !c->p->stmt.hiddenRowid)
            return ixError(IX_ERR_CURRENT_OF, p.stmt.currentOf.c_str());
        sqlite3_bind_int64(st, total, c->rowid);
    }
    return 0;
}

// Stores a row into the INTO descriptor; value(i) gives column i.
template <class Values>
int fetchInto(const std::vector<IxColumn>& columns, sqlda* into, Values value) {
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
        warn(1);
    if (vars != 0 && vars != static_cast<int>(columns.size()))
        warn(3);
    if (rc != 0)
        ixError(rc, nullptr);
    return rc;
}

// The results of a statement that changed rows (after its last step).
// total: the connection's count of changed rows before the statement ran;
// a statement that changed none (CREATE, DROP ...) leaves SQLite's count
// of the last INSERT, UPDATE or DELETE, which is not its own.
void changed(const Prepared& p, sqlite3_int64 total) {
    sqlite3_int64 rows = sqlite3_total_changes64(conn.db) == total ? 0 : sqlite3_changes64(conn.db);
    sqlca.sqlerrd[2] = rows > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rows);
    if (p.stmt.kind == SQ_INSERT && rows > 0)
        sqlca.sqlerrd[1] = static_cast<int32_t>(sqlite3_last_insert_rowid(conn.db));
    if (p.stmt.kind == SQ_INSERT && rows > 0 && !p.stmt.serialOf.empty()) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(conn.db, p.stmt.serialOf.c_str(), -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            sqlca.sqlerrd[1] = static_cast<int32_t>(sqlite3_column_int64(q, 0));
        sqlite3_finalize(q);
    }
    if ((p.stmt.kind == SQ_INSERT || p.stmt.kind == SQ_UPDATE || p.stmt.kind == SQ_DELETE) &&
        rows == 0)
        sqlca.sqlcode = 100;
}

// Runs a prepared statement once: a SELECT fetches one row into into.
int run(Prepared& p, sqlda* use, sqlda* into) {
    if (p.stmt.special != IxSpecial::None) {
        // DATABASE closes the connection, and with it a statement kept there.
        IxStatement special = p.stmt;
        return runSpecial(special);
    }
    if (!conn.db)
        return ixError(IX_ERR_NOT_OPEN_DATABASE, nullptr);
    if (refusedInLostWork() ||
        (!sqlite3_stmt_readonly(p.st) && !inSqliteTransaction() && refusedMoved()))
        return sqlca.sqlcode;
    if (p.usesMain)
        keepOpenCursors(nullptr);
    int rc = 0, step = 0;
    bool inTransaction = false;
    sqlite3_int64 total = 0;
    for (int tries = 0;; tries++) {
        sqlite3_reset(p.st);
        for (const std::string& before : p.stmt.before) {
            rc = ixWaitExec(conn.db, before.c_str());
            if (rc != SQLITE_OK)
                return ixSqliteError(conn.db, rc);
        }
        rc = bindUse(p, use);
        if (rc != 0)
            return rc;
        total = sqlite3_total_changes64(conn.db);
        inTransaction = inSqliteTransaction();
        bool moved = false;
        step = stepGuarded(p.st, true, moved);
        if (!moved || tries == SCHEMA_RETRIES)
            break;
        if (!renew(p, false))
            return sqlca.sqlcode;
    }
    sqlite3_stmt* st = p.st;
    if (step != SQLITE_ROW && step != SQLITE_DONE && keptForWrite(step)) {
        sqlite3_reset(st);
        step = ixWaitStep(conn.db, st);
    }
    if (p.stmt.kind == SQ_SELECT || sqlite3_column_count(st) > 0) {
        if (step == SQLITE_ROW) {
            rc = fetchInto(p.columns, into, [&](int i) { return sqlite3_column_value(st, i); });
            if (rc == 0) {
                step = sqlite3_step(st);
                if (step == SQLITE_ROW) {
                    sqlite3_reset(st);
                    return ixError(IX_ERR_MANY_ROWS, nullptr);
                }
                sqlca.sqlerrd[2] = 1;
            }
            sqlite3_reset(st);
            return rc != 0 ? rc : (step == SQLITE_DONE ? 0 : ixSqliteError(conn.db, step));
        }
        sqlite3_reset(st);
        if (step == SQLITE_DONE) {
            sqlca.sqlcode = 100;
            return 100;
        }
        return ixSqliteError(conn.db, step);
    }
    while (step == SQLITE_ROW)
        step = sqlite3_step(st);
    if (step != SQLITE_DONE) {
        int code = ixSqliteError(conn.db, step);
        sqlite3_reset(st);
        return code;
    }
    changed(p, total);
    sqlite3_reset(st);
    // A commit of this connection's (a write on its own, or the end of a
    // transaction) brings the cursors' snapshot up to date.
    if (!conn.reading.empty() && !inSqliteTransaction() &&
        (inTransaction || !sqlite3_stmt_readonly(st)))
        snapshotSeen();
    if (p.stmt.ddl)
        forgetSchema();
    for (const std::string& after : p.stmt.after)
        sqlite3_exec(conn.db, after.c_str(), nullptr, nullptr, nullptr);
    return sqlca.sqlcode;
}

Prepared* statement(const char* name) {
    auto it = conn.statements.find(name ? name : "");
    if (it == conn.statements.end()) {
        ixError(IX_ERR_UNKNOWN_NAME, name);
        return nullptr;
    }
    return it->second.get();
}

CursorState* cursor(const char* name) {
    auto it = conn.cursors.find(name ? name : "");
    if (it == conn.cursors.end()) {
        ixError(IX_ERR_UNKNOWN_NAME, name);
        return nullptr;
    }
    return it->second.get();
}

// --- scroll cursors ------------------------------------------------------------------

// Reads rows into the cache until it holds n rows or the statement is
// done; 0 or an error.
int readRows(CursorState& c, long n) {
    while (!c.done && static_cast<long>(c.rows.size()) < n) {
        startReading(c);
        int step = stepCursor(c);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            return stepError(step);
        c.rows.push_back(copyRow(c.p->st));
    }
    if (c.keptError && static_cast<long>(c.rows.size()) < n)
        return keptFailure(c);
    return 0;
}

// The rowid of a row's hidden last column.
sqlite3_int64 hiddenRowid(const CursorState& c, const Row& row) {
    return c.p->stmt.hiddenRowid && !row.empty() ? sqlite3_value_int64(row.back()) : 0;
}

// Gives a row to the INTO descriptor (value(i): column i): the cursor is
// on it.
template <class Values>
int giveRow(CursorState& c, sqlda* into, Values value, sqlite3_int64 rowid) {
    int rc = fetchInto(c.p->columns, into, value);
    c.onRow = true;
    c.rowid = rowid;
    if (rc == 0)
        sqlca.sqlerrd[2] = 1;
    return rc;
}

int giveRow(CursorState& c, sqlda* into, const Row& row) {
    return giveRow(
        c, into, [&](int i) { return row[static_cast<size_t>(i)]; }, hiddenRowid(c, row));
}

int noMoreRows(CursorState& c) {
    c.onRow = false;
    sqlca.sqlcode = 100;
    return 100;
}

int fetchScroll(CursorState& c, sqlda* into, int direction, long value) {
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

int fetchNext(CursorState& c, sqlda* into) {
    if (c.kept) {
        // The row given before is not needed any more.
        if (c.next > 0)
            freeRow(c.rows[c.next - 1]);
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
        return stepError(step);
    }
    sqlite3_stmt* st = c.p->st;
    sqlite3_int64 rowid =
        c.p->stmt.hiddenRowid ? sqlite3_column_int64(st, static_cast<int>(c.p->columns.size())) : 0;
    return giveRow(
        c, into, [&](int i) { return sqlite3_column_value(st, i); }, rowid);
}

}  // namespace

// --- the adapter ----------------------------------------------------------------------

void ixgenPrepare(const char* name, const char* text) {
    Call call;
    std::string_view source = text ? text : "";
    auto it = conn.statements.find(name ? name : "");
    if (it != conn.statements.end()) {
        // The same text under the same name is prepared already; another
        // text's statement is kept for when that text comes again.
        if (it->second->source == source)
            return;
        conn.cache.keep(std::move(it->second));
    }
    std::unique_ptr<Prepared> p = obtain(source);
    if (!p) {
        if (it != conn.statements.end())
            conn.statements.erase(it);
        return;
    }
    if (it != conn.statements.end())
        it->second = std::move(p);
    else
        conn.statements.emplace(name ? name : "", std::move(p));
}

void ixgenDeclareForStmt(const char* cursorName, const char* statementName, int scroll, int hold) {
    Call call;
    Prepared* s = statement(statementName);
    if (!s)
        return;
    if (s->stmt.special != IxSpecial::None ||
        (s->stmt.kind != SQ_SELECT && s->stmt.kind != SQ_INSERT)) {
        ixError(IX_ERR_DECLARE_KIND, cursorName);
        return;
    }
    // The cursor's own statement, never one that another cursor steps.
    std::unique_ptr<Prepared> p = obtain(s->source);
    if (!p)
        return;
    auto c = std::make_unique<CursorState>();
    c->insert = p->stmt.kind == SQ_INSERT;
    c->p = std::move(p);
    c->scroll = scroll != 0;
    c->hold = hold != 0;
    std::unique_ptr<CursorState>& slot = conn.cursors[cursorName ? cursorName : ""];
    if (slot)
        conn.cache.keep(std::move(slot->p));
    slot = std::move(c);
}

void ixgenDescribe(const char* name, sqlda** out) {
    Call call;
    if (out)
        *out = nullptr;
    Prepared* p = statement(name);
    if (!p)
        return;
    // The statement type alone: no columns are guessed, which would run
    // the query once for its first row (all of a GROUP BY's sorting).
    if (!out) {
        sqlca.sqlcode = p->stmt.kind;
        return;
    }
    std::vector<IxColumn> columns = p->columns;
    const std::vector<IxResult>& results = p->stmt.results;
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].type < 0) {
            IxResult result = results.size() == columns.size() ? results[i] : IxResult::Unknown;
            IxColumn guess = guessColumn(p->st, static_cast<int>(i), result);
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
    sqlca.sqlcode = p->stmt.kind;
}

void ixgenExecute(const char* name, sqlda* use, sqlda* into) {
    Call call;
    Prepared* p = statement(name);
    if (p)
        run(*p, use, into);
}

void ixgenExecuteImmediate(const char* text) {
    Call call;
    std::unique_ptr<Prepared> p = obtain(text ? text : "");
    if (!p)
        return;
    run(*p, nullptr, nullptr);
    conn.cache.keep(std::move(p));
}

void ixgenOpen(const char* name, sqlda* use, int) {
    Call call;
    if (refusedInLostWork())
        return;
    CursorState* c = cursor(name);
    if (!c)
        return;
    c->reset();
    if (c->insert) {
        c->open = true;
        return;
    }
    if (bindUse(*c->p, use) != 0)
        return;
    c->open = true;
}

void ixgenFetch(const char* name, sqlda* into, int direction, int value) {
    Call call;
    if (refusedInLostWork())
        return;
    CursorState* c = cursor(name);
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
        fetchScroll(*c, into, direction, value);
        return;
    }
    if (direction != FETCH_NEXT) {
        ixError(IX_ERR_NOT_SCROLL, name);
        return;
    }
    fetchNext(*c, into);
}

void ixgenPut(const char* name, sqlda* use) {
    Call call;
    if (refusedInLostWork())
        return;
    CursorState* c = cursor(name);
    if (!c)
        return;
    if (!c->insert) {
        ixError(IX_ERR_NOT_INSERT_CURSOR, name);
        return;
    }
    if (!c->open) {
        ixError(IX_ERR_CURSOR_NOT_OPEN, name);
        return;
    }
    if (run(*c->p, use, nullptr) >= 0) {
        sqlca.sqlcode = 0;
        sqlca.sqlerrd[2] = 0;
        c->pending++;
    }
}

void ixgenFlush(const char* name) {
    Call call;
    if (refusedInLostWork())
        return;
    CursorState* c = cursor(name);
    if (!c)
        return;
    if (!c->insert) {
        ixError(IX_ERR_NOT_INSERT_CURSOR, name);
        return;
    }
    if (!c->open) {
        ixError(IX_ERR_CURSOR_NOT_OPEN, name);
        return;
    }
    sqlca.sqlerrd[2] = static_cast<int32_t>(c->pending);
    c->pending = 0;
}

void ixgenClose(const char* name) {
    Call call;
    CursorState* c = cursor(name);
    if (!c)
        return;
    if (c->insert)
        sqlca.sqlerrd[2] = static_cast<int32_t>(c->pending);
    c->reset();
}

void ixgenFree(const char* name) {
    Call call;
    std::string key = name ? name : "";
    bool gone = false;
    if (auto c = conn.cursors.find(key); c != conn.cursors.end()) {
        conn.cache.keep(std::move(c->second->p));
        conn.cursors.erase(c);
        gone = true;
    }
    if (auto s = conn.statements.find(key); s != conn.statements.end()) {
        conn.cache.keep(std::move(s->second));
        conn.statements.erase(s);
        gone = true;
    }
    if (!gone)
        ixError(IX_ERR_UNKNOWN_NAME, name);
}

void ixgenBeginWork() {
    Call call;
    beginWork();
}

void ixgenCommitWork() {
    Call call;
    endWork(true);
}

void ixgenRollbackWork() {
    Call call;
    endWork(false);
}

void sqlbreak() {
    ixWaitBreak();
    sqlite3* db = breakTarget;
    if (db)
        sqlite3_interrupt(db);
}

void sqlexit() { closeConnection(); }
