/*
 * Stands in for the database back-end. Each statement and cursor operation that matters here goes
 * through fake.call, which logs the operation and returns the code a test set for a matching
 * prefix, or 0. Host variables are bound into two shared lists that newUseVars and newIntoVars
 * clear and hand out again; cuDeclare copies them into the cursor and empties them, and execute
 * empties them when executeEmptiesLists is set. cuPut deep-copies each value into fake.rows,
 * cuOpen records how many rows exist, and cuFetch hands them back from the last stored down.
 * Cursor objects count themselves in fake.cursors, and most Locator operations raise an internal
 * error.
 */
#include "tests/report/sortfake/fakeback.h"

#include <cstdlib>

#include "foundation/msg.h"
#include "runtime/dbenv.h"
#include "sql/sqlback.h"

FakeBack fake;

// Clears the log, the failures and the rows and restores executeEmptiesLists. It leaves cursors
// alone, since that counts Cursor objects still alive.
void FakeBack::reset() {
    log.clear();
    fail.clear();
    executeEmptiesLists = true;
    rows.clear();
}

// The line is logged even when the call fails. Keys are scanned in map order and the first prefix
// match wins: "OPEN s_r" matches "OPEN s_r3" but not "OPEN c_r3", and with both "FETCH" and "FETCH
// c" set, "FETCH" is found first.
int FakeBack::call(const std::string& line) {
    log.push_back(line);
    for (const auto& [start, rc] : fail)
        if (line.compare(0, start.size(), start) == 0)
            return rc;
    return 0;
}

// --- host-variable lists ----------------------------------------------------------

struct SqlVars {
    // Copies of the bound Fields, in bind order.
    std::vector<Field> vars;
};

namespace {
// Allocated once and never freed. Each newUseVars or newIntoVars call returns the same object
// emptied, so a list obtained earlier is emptied too.
SqlVars* sharedUse = new SqlVars;
SqlVars* sharedInto = new SqlVars;

// Joins the values with "|", writing NULL for a null, e.g. "2|NULL".
std::string texts(const std::vector<Field>& vars) {
    std::string out;
    for (const Field& f : vars) {
        if (!out.empty())
            out += "|";
        out += f.isNull() ? "NULL" : f.tmpChar(0);
    }
    return out;
}
}  // namespace

SqlVars* newUseVars(int) {
    sharedUse->vars.clear();
    return sharedUse;
}
SqlVars* newIntoVars(int) {
    sharedInto->vars.clear();
    return sharedInto;
}
void sqlVarsBindField(SqlVars* vars, Field* field) { vars->vars.push_back(*field); }
// Character bindings are accepted and discarded, so they never reach a cursor's lists.
int sqlVarsBindChar(SqlVars*, const char*) { return 0; }
const char* sqlTypeName(const FieldType* type) { return type->typeName(); }
void sqlCursorInfo() {}
void debugCmd(const char*, SqlVars*, SqlVars*) {}
void debugSvars(const char*, SqlVars*) {}

// --- statements ------------------------------------------------------------------------

Sqlca sqlca;
// A zero-initialized table of SQLCA_CELLS entries.
const SqlcaBinding rts_sqlca[SQLCA_CELLS] = {};
const char* const dbVersion = "<fake>";
int SqlBack::debug = 0;
const char* SqlBack::sqlMessage = nullptr;

// The list argument is ignored. The shared lists are cleared before the call, so even a failing
// EXECUTE leaves them empty.
int SqlBack::execute(const char* text, SqlVars*) {
    if (fake.executeEmptiesLists) {
        sharedUse->vars.clear();
        sharedInto->vars.clear();
    }
    return fake.call(std::string("EXECUTE ") + text);
}
// The remaining statements and SQLCA accessors succeed without logging; apart from the environment
// calls, they report nothing.
int SqlBack::database(const char*, SqlVars*, int) { return 0; }
int SqlBack::select(const char*, SqlVars*, SqlVars*) { return 0; }
int SqlBack::beginWork() { return 0; }
int SqlBack::commitWork() { return 0; }
int SqlBack::rollbackWork() { return 0; }
int SqlBack::sqlexit() { return 0; }
int SqlBack::interrupt() { return 0; }
int SqlBack::setInterrupt(int) { return 0; }
int SqlBack::inetLogin(const char*, const char*) { return 0; }
const char* SqlBack::getenv(const char* name) { return std::getenv(name); }
int SqlBack::putenv(const char* assignment) { return dbPutenv(assignment); }
const char* SqlBack::getSqlMessage(int) { return nullptr; }
int SqlBack::sqlWarning() { return 0; }
int SqlBack::getCode() { return 0; }
const char* SqlBack::getErrm() { return ""; }
const char* SqlBack::getErrp() { return ""; }
int SqlBack::getErrd(int) { return 0; }
char SqlBack::getWarn(int) { return 0; }
const char* SqlBack::getWarn2(int, int) { return ""; }
const char* SqlBack::getWarnAll() { return ""; }
void SqlBack::setCode(int) {}
void SqlBack::setErrm(const char*) {}
void SqlBack::setErrp(const char*) {}
void SqlBack::setErrd(int, int) {}
void SqlBack::setWarn(int, char) {}
void SqlBack::setWarn2(int, int, const char*) {}
void SqlBack::setWarnAll(const char*) {}
long SqlBack::SetProcessedRows(long n) { return n; }
int SqlBack::getSqlCount() { return 0; }
int SqlBack::getSqlLength(int) { return 0; }
const char* SqlBack::getSqlName(int) { return nullptr; }
const char* SqlBack::getSqlType(int) { return nullptr; }
Field* SqlBack::getSqlValue(int) { return nullptr; }

// --- cursors ----------------------------------------------------------------------------

struct SqlCursor {
    std::string name;
    std::vector<Field> use, into;
    // Set to the size of fake.rows at OPEN and counted down by each FETCH, so it also indexes the
    // next row to return.
    size_t next = 0;  // rows left to fetch
};

Cursor* Cursor::first = nullptr;

// Each Cursor owns one SqlCursor and adds one to fake.cursors until it is destroyed.
Cursor::Cursor() : sc(new SqlCursor), reserved(0), next(nullptr) { fake.cursors++; }
Cursor::~Cursor() {
    delete sc;
    fake.cursors--;
}
const char* Cursor::className() { return "Cursor"; }
void Cursor::objDebug() {}
Cursor* Cursor::castCursor() { return this; }

// Because the shared lists are copied and then emptied, the cursor declared next starts from empty
// lists. An insert cursor bound with two USE values logs use=2 into=0.
int Cursor::cuDeclare(const char* name, int, SqlVars* use, SqlVars* into, const char* text,
                      int hold) {
    sc->name = name;
    // The cursor takes the lists over; the shared ones are left empty.
    sc->use = use ? use->vars : std::vector<Field>();
    sc->into = into ? into->vars : std::vector<Field>();
    if (use)
        use->vars.clear();
    if (into)
        into->vars.clear();
    return fake.call("DECLARE " + sc->name + " " + text + " use=" + std::to_string(sc->use.size()) +
                     " into=" + std::to_string(sc->into.size()) + " hold=" + std::to_string(hold));
}
// Rows PUT after OPEN lie beyond next and are never fetched by this cursor; all cursors share the
// one fake.rows.
int Cursor::cuOpen(SqlVars*, int) {
    sc->next = fake.rows.size();
    return fake.call("OPEN " + sc->name);
}
// With no list given, the declared USE values are stored. A failing call stores nothing; a failing
// copy returns -1 and drops the partly built row.
int Cursor::cuPut(SqlVars* use) {
    const std::vector<Field>& vars = use ? use->vars : sc->use;
    int rc = fake.call("PUT " + sc->name + " " + texts(vars));
    if (rc == 0) {
        std::vector<std::unique_ptr<DField>> row;
        for (const Field& f : vars) {
            row.push_back(std::make_unique<DField>());
            if (row.back()->copyOf(&f) != 0)
                return -1;
        }
        fake.rows.push_back(std::move(row));
    }
    return rc;
}
// A failure set for FETCH is returned before any row is taken. With rows 1, 3, 2 PUT, next starts
// at 3 and the first FETCH gives index 2, so rows come back last stored first. Only as many values
// as both the list and the row hold are assigned.
int Cursor::cuFetch(SqlVars* into, int, int) {
    std::vector<Field>& vars = into ? into->vars : sc->into;
    if (int rc = fake.call("FETCH " + sc->name))
        return rc;
    if (sc->next == 0)
        return 100;
    const auto& row = fake.rows[--sc->next];
    for (size_t i = 0; i < vars.size() && i < row.size(); i++)
        if (vars[i].assign(row[i].get()) != 0)
            return -1;
    return 0;
}
// CLOSE and FREE are logged and can be made to fail; flush and erase are not logged.
int Cursor::cuClose() { return fake.call("CLOSE " + sc->name); }
int Cursor::cuFree() { return fake.call("FREE " + sc->name); }
int Cursor::cuFlush() { return 0; }
int Cursor::cuErase() { return 0; }
// Prepared and dynamic cursors are not offered: these return -1 without logging.
int Cursor::cuDeclarePrepared(const char*, int, Cursor*, int) { return -1; }
int Cursor::cuDeclareDynamic(const char*, const char*) { return -1; }
int Cursor::cuPrepareStmt(const char*, const char*) { return -1; }
int Cursor::cuExecuteStmt(SqlVars*) { return -1; }
void Cursor::cuDebug(const char*) {}

// --- large objects: not used by these tests ------------------------------------------------

void Locator::locInitNull() { msgInternalError("fake", 1); }
// Each stub hands the hook "fake" with its own number, so a failure names the method reached.
void Locator::locInit(int) { msgInternalError("fake", 2); }
void Locator::locFree() { msgInternalError("fake", 3); }
int Locator::locIsNull() const { msgInternalError("fake", 4); }
void Locator::locAssign(Locator*) { msgInternalError("fake", 5); }
void Locator::locLocateInMemory(int) { msgInternalError("fake", 6); }
void Locator::locLocateInFile(int, const char*) { msgInternalError("fake", 7); }
int Locator::locEdit(const char*) { msgInternalError("fake", 8); }
int Locator::locReadBuffer(char*, int) { msgInternalError("fake", 9); }
// The remaining Locator members do nothing or report success.
void Locator::locDebug() {}
const char* Locator::getBlobFileName() { return nullptr; }
void Locator::locAutoFree() {}
int Locator::locAssignChar(const char*) { return 0; }
int Locator::locAssignBytes(const char*, size_t) { return 0; }
int Locator::locWriteFile(FILE*, int) { return 0; }
