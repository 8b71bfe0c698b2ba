// The null database back-end, linked into the shipped runner: every
// statement and cursor operation fails with -1700, transactions succeed and
// do nothing, SQLCA reads as zeros and blanks, and a BYTE or TEXT value that
// reaches the locator stops with an internal error. It keeps no state.
//
// It defines exactly the symbols of the back-end interface (sql/sqlback.h),
// in this one object, so that a database back-end linked before the
// run-time library replaces all of it.
#include <cstdlib>

#include "foundation/msg.h"
#include "runtime/dbenv.h"
#include "sql/sqlback.h"
#include "sql/sqlerrors.h"

// The one communication area, zero-filled as static storage; the 4GL record SQLCA is bound onto it
// through rts_sqlca, while the accessors below return constants instead of reading it.
Sqlca sqlca;

namespace {
// Never returns: the fixed number each locator method passes tells which operation a BYTE or TEXT
// value reached.
[[noreturn]] void nodbInternal(int line) { msgInternalError("db_nodb", line); }
}  // namespace

// Built from the header's macro, so a program's SQLCA binds the same layout under this runner as
// under a database runner.
const SqlcaBinding rts_sqlca[SQLCA_CELLS] = SQLCA_BINDING_CELLS;

const char* const dbVersion = "<nodb>";

int SqlBack::debug = 0;
// Stays null, so the run-time finds no error parameter text from this back-end.
const char* SqlBack::sqlMessage = nullptr;

int SqlBack::database(const char*, SqlVars*, int) { return SQL_ERR_NODB; }
int SqlBack::select(const char*, SqlVars*, SqlVars*) { return SQL_ERR_NODB; }
int SqlBack::execute(const char*, SqlVars*) { return SQL_ERR_NODB; }
// The transaction statements succeed, so BEGIN WORK or COMMIT WORK around statements adds no
// failure of its own; only the statements inside report -1700.
int SqlBack::beginWork() { return 0; }
int SqlBack::commitWork() { return 0; }
int SqlBack::rollbackWork() { return 0; }
// Called by the run-time's exit teardown; there is no connection to close.
int SqlBack::sqlexit() { return 0; }
int SqlBack::interrupt() { return SQL_ERR_NODB; }
int SqlBack::setInterrupt(int) { return SQL_ERR_NODB; }
int SqlBack::inetLogin(const char*, const char*) { return 0; }
// The environment calls still work without a database: getenv reads the process environment and
// putenv goes to dbPutenv.
const char* SqlBack::getenv(const char* name) { return std::getenv(name); }
int SqlBack::putenv(const char* assignment) { return dbPutenv(assignment); }
// Null for every code, so no back-end text is ever offered for an error.
const char* SqlBack::getSqlMessage(int) { return nullptr; }
int SqlBack::sqlWarning() { return 0; }

// The getters ignore sqlca and the setters discard their arguments, so a program that sets SQLCA
// through the builtins reads 0 and blanks back; SetProcessedRows only echoes n.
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

// With a column count of 0, a loop over the described columns runs no times, so the null name,
// type and value are never asked for by such a loop.
int SqlBack::getSqlCount() { return 0; }
int SqlBack::getSqlLength(int) { return 0; }
const char* SqlBack::getSqlName(int) { return nullptr; }
const char* SqlBack::getSqlType(int) { return nullptr; }
Field* SqlBack::getSqlValue(int) { return nullptr; }

// Head of the chain that idToCursor pushes each new cursor onto.
Cursor* Cursor::first = nullptr;

// No back-end state: sc stays null for the cursor's whole life.
Cursor::Cursor() : sc(nullptr), reserved(0), next(nullptr) {}
Cursor::~Cursor() {}
const char* Cursor::className() { return "Cursor"; }
void Cursor::objDebug() {}
// Returning this is what lets idToCursor accept the object stored in a cursor variable.
Cursor* Cursor::castCursor() { return this; }
int Cursor::cuDeclare(const char*, int, SqlVars*, SqlVars*, const char*, int) {
    return SQL_ERR_NODB;
}
int Cursor::cuDeclarePrepared(const char*, int, Cursor*, int) { return SQL_ERR_NODB; }
int Cursor::cuDeclareDynamic(const char*, const char*) { return SQL_ERR_NODB; }
int Cursor::cuPrepareStmt(const char*, const char*) { return SQL_ERR_NODB; }
int Cursor::cuExecuteStmt(SqlVars*) { return SQL_ERR_NODB; }
int Cursor::cuOpen(SqlVars*, int) { return SQL_ERR_NODB; }
int Cursor::cuFetch(SqlVars*, int, int) { return SQL_ERR_NODB; }
int Cursor::cuPut(SqlVars*) { return SQL_ERR_NODB; }
int Cursor::cuFlush() { return SQL_ERR_NODB; }
int Cursor::cuClose() { return SQL_ERR_NODB; }
int Cursor::cuErase() { return SQL_ERR_NODB; }
// FREE fails like the other operations, so the teardown of a cursor made for LOAD or UNLOAD also
// gets -1700.
int Cursor::cuFree() { return SQL_ERR_NODB; }
void Cursor::cuDebug(const char*) {}

void Locator::locInitNull() { nodbInternal(130); }
void Locator::locInit(int) { nodbInternal(131); }
void Locator::locFree() { nodbInternal(132); }
int Locator::locIsNull() const { nodbInternal(134); }
void Locator::locAssign(Locator*) { nodbInternal(135); }
void Locator::locLocateInMemory(int) { nodbInternal(136); }
void Locator::locLocateInFile(int, const char*) { nodbInternal(137); }
int Locator::locEdit(const char*) { nodbInternal(138); }
int Locator::locReadBuffer(char*, int) { nodbInternal(139); }
void Locator::locDebug() { nodbInternal(140); }
const char* Locator::getBlobFileName() { nodbInternal(143); }
// These four return without stopping; every other locator method ends in an internal error.
void Locator::locAutoFree() {}
int Locator::locAssignChar(const char*) { return 0; }
int Locator::locAssignBytes(const char*, size_t) { return 0; }
int Locator::locWriteFile(FILE*, int) { return 0; }

// The host-variable lists are null, and binding into them does nothing.
SqlVars* newUseVars(int) { return nullptr; }
SqlVars* newIntoVars(int) { return nullptr; }
void sqlVarsBindField(SqlVars*, Field*) {}
int sqlVarsBindChar(SqlVars*, const char*) { return 0; }
const char* sqlTypeName(const FieldType*) { return ""; }
// Nothing to count: this back-end makes no objects.
void sqlCursorInfo() {}
void debugCmd(const char*, SqlVars*, SqlVars*) {}
void debugSvars(const char*, SqlVars*) {}
