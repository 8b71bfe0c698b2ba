// The Informix back-end (generic build over the ixgen* adapter): plain
// statements, transactions, SQLCA access, error texts, the environment
// set-up of the database interface and the traces.
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "runtime/dbenv.h"
#include "runtime/errors.h"
#include "runtime/signals.h"
#include "sql/informix/ixback.h"
#include "sql/sqlerrors.h"

const char* const dbVersion = "INFORMIX GENERIC INTERFACE VERSION 1.00";

// The table of SQLCA cells, from the SQLCA_BINDING_CELLS initializer.
const SqlcaBinding rts_sqlca[SQLCA_CELLS] = SQLCA_BINDING_CELLS;

int SqlBack::debug = 0;
// Points at the live sqlerrm array, so the text seen through it changes with every statement.
const char* SqlBack::sqlMessage = sqlca.sqlerrm;

// Every select call prepares under one fixed statement name and every execute call under another.
static const char* const STMT_SELECT = "mySelectIntern4915";
static const char* const STMT_EXECUTE = "myExecuteIntern491";

// --- traces ------------------------------------------------------------------------

std::string sqlcodeText() {
    // The message for the current sqlcode, with sqlerrm as its one argument, formatted into a
    // 1024-byte buffer.
    char text[1024];
    MsgArg arg(sqlca.sqlerrm);
    msgFormat(text, sizeof text, msgGet(sqlca.sqlcode), &arg, 1);
    return text;
}

void dbDebug(const char* kind, const char* text) {
    // Prints only while debug is nonzero.
    if (!SqlBack::debug)
        return;
    std::fprintf(stderr, "%s status:%3ld \n", kind, static_cast<long>(sqlca.sqlcode));
    std::fprintf(stderr, "  COMMAND:%s\n", text ? text : "");
}

void debugSvars(const char* label, SqlVars* vars) {
    if (!vars)
        return;
    std::fprintf(stderr, "  %s:n%d\n", label, vars->count());
    for (int i = 0; i < vars->count(); i++) {
        const sqlvar_struct& v = vars->da.sqlvar[i];
        // For each entry: type, length and data address in hex, then the value; locators print
        // through locDebug, C char entries their first 64 raw bytes, other entries the Field's
        // text form.
        std::fprintf(stderr, "    t:%d l:%4.4x %8.8x ", v.sqltype, static_cast<unsigned>(v.sqllen),
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(v.sqldata)));
        if (ixIsLocator(v)) {
            Field* f = vars->getValue(i);
            f->d_Locator()->locDebug();
        } else if (v.sqltype == CCHARTYPE) {
            std::fprintf(stderr, " v:'%.64s'", v.sqldata ? v.sqldata : "");
        } else {
            std::fprintf(stderr, " v:'%.64s'", vars->getValue(i)->tmpChar(0));
        }
        std::fprintf(stderr, "\n");
    }
}

void debugCmd(const char* text, SqlVars* use, SqlVars* into) {
    // Unlike dbDebug, prints whatever debug is; the message line appears only for a negative
    // sqlcode.
    std::fprintf(stderr, "STATUS:%3ld\n", static_cast<long>(sqlca.sqlcode));
    if (sqlca.sqlcode < 0)
        std::fprintf(stderr, "  MSG:%s", sqlcodeText().c_str());
    std::fprintf(stderr, "  COMMAND:%s\n", text ? text : "");
    debugSvars("USE", use);
    debugSvars("INTO", into);
}

// --- the environment -------------------------------------------------------------

void initInfxEnv() {
    static bool done = false;
    if (done)
        return;
    // Set before the checks, so a later call does nothing even when this one stopped at an error.
    done = true;
    const char* marker = Res::resGet("tovrun.remote.envvar");
    // The remote-marker variable's name comes from the resource, with REMOTEADDRESS when that is
    // unset or empty; the session is remote when that variable exists.
    bool remote = std::getenv(marker && *marker ? marker : "REMOTEADDRESS") != nullptr;
    if (!std::getenv("INFORMIXDIR"))
        runError(SQL_ERR_INFORMIXDIR);
    if (const char* host = std::getenv("INFORMIXHOST"))
        SqlBack::inetLogin("HOST", host);
    if (const char* service = std::getenv("INFORMIXSERVICE"))
        SqlBack::inetLogin("SERVICE", service);
    else if (remote)
        SqlBack::inetLogin("SERVICE", "turbo");
    if (const char* protocol = std::getenv("INFORMIXPROTOCOL"))
        SqlBack::inetLogin("PROTOCOL", protocol);
    else if (remote)
        SqlBack::inetLogin("PROTOCOL", "olsoctcp");
    const char* user = getUserName();
    // A missing user name is an error only for a remote session.
    if (!user) {
        if (remote)
            runError(SQL_ERR_REMOTE_USER);
    } else {
        SqlBack::inetLogin("USER", user);
    }
}

int SqlBack::inetLogin(const char* name, const char* value) {
    if (debug)
        std::fprintf(stderr, "InetLogin.name=%s,val=%s\n", name, value);
    // Only the names "informixserver" and "infxserver", compared without case, have an effect,
    // setting INFORMIXSERVER; the HOST, SERVICE, PROTOCOL and USER calls of initInfxEnv are only
    // traced. The result is always 0.
    if (strcasecmp(name, "informixserver") == 0 || strcasecmp(name, "infxserver") == 0) {
        std::string assignment = std::string("INFORMIXSERVER=") + value;
        putenv(assignment.c_str());
    }
    return 0;
}

const char* SqlBack::getenv(const char* name) { return dbGetenv(name); }

int SqlBack::putenv(const char* assignment) { return dbPutenv(assignment); }

// --- statements ----------------------------------------------------------------------

int SqlBack::database(const char* name, SqlVars* use, int exclusive) {
    // The environment is set up before the first DATABASE statement.
    initInfxEnv();
    std::string text = std::string("DATABASE ") + name + (exclusive ? " EXCLUSIVE" : "");
    return execute(text.c_str(), use);
}

int SqlBack::select(const char* text, SqlVars* use, SqlVars* into) {
    ixgenPrepare(STMT_SELECT, text);
    // Execution follows only when the prepare did not fail; either way the caller gets
    // sqlca.sqlcode.
    if (sqlca.sqlcode >= 0)
        ixgenExecute(STMT_SELECT, use ? use->use() : nullptr, into ? into->use() : nullptr);
    dbDebug("SELECT", text);
    return sqlca.sqlcode;
}

int SqlBack::execute(const char* text, SqlVars* use) {
    // Most texts come back as they are; a rewritten one lives in patchCmd's
    // buffer, copied before anything else may use it.
    const char* patched = patchCmd(text);
    std::string rewritten;
    if (patched != text) {
        rewritten = patched;
        patched = rewritten.c_str();
    }
    // With one or more parameters the text is prepared and executed with them; without any it runs
    // at once.
    if (use && use->count() >= 1) {
        ixgenPrepare(STMT_EXECUTE, patched);
        if (sqlca.sqlcode >= 0)
            ixgenExecute(STMT_EXECUTE, use->use(), nullptr);
    } else {
        ixgenExecuteImmediate(patched);
    }
    dbDebug("EXECUTE", patched);
    return sqlca.sqlcode;
}

int SqlBack::beginWork() {
    ixgenBeginWork();
    return sqlca.sqlcode;
}

int SqlBack::commitWork() {
    ixgenCommitWork();
    return sqlca.sqlcode;
}

int SqlBack::rollbackWork() {
    ixgenRollbackWork();
    return sqlca.sqlcode;
}

int SqlBack::sqlexit() {
    ::sqlexit();
    return 0;
}

int SqlBack::interrupt() {
    sqlbreak();
    return 0;
}

// Adapts sqlbreak to the form the interrupt hook takes.
static void breakStatement() { sqlbreak(); }

int SqlBack::setInterrupt(int flag) {
    // The deferred interrupt handler cancels the running statement while
    // SQL interruption is on.
    dbBackOps.interrupt = flag ? breakStatement : nullptr;
    return 0;
}

const char* SqlBack::getSqlMessage(int n) {
    // A message exists only for the current, nonzero sqlcode; the text lives in a static buffer
    // rewritten by each call.
    if (n == 0 || n != sqlca.sqlcode)
        return nullptr;
    static char text[1024];
    int used =
        std::snprintf(text, sizeof text, "SQL statement error number %ld.\n", static_cast<long>(n));
    // If even the header line does not fit, the cut header is returned alone.
    if (used < 0 || static_cast<size_t>(used) >= sizeof text)
        return text;
    std::string message = sqlcodeText();
    std::snprintf(text + used, sizeof text - static_cast<size_t>(used), "%s", message.c_str());
    // A nonzero sqlerrd[1] appends the system error line and its text.
    if (sqlca.sqlerrd[1] != 0) {
        size_t at = std::strlen(text);
        std::snprintf(text + at, sizeof text - at, "SYSTEM error number %d.\n%s", sqlca.sqlerrd[1],
                      msgGetSystem(sqlca.sqlerrd[1]));
    }
    return text;
}

int SqlBack::sqlWarning() {
    if (sqlca.sqlwarn[0] != 'W')
        return 0;
    // The first flagged position among 1 to 5 decides: position 1 gives SQL_WARN_FIRST, position 3
    // gives SQL_WARN_FIRST - 2; a set sqlwarn[0] with none flagged gives 0.
    for (int i = 1; i <= 5; i++)
        if (sqlca.sqlwarn[i] == 'W')
            return SQL_WARN_FIRST + 1 - i;
    return 0;
}

// --- SQLCA access -------------------------------------------------------------------

int SqlBack::getCode() { return sqlca.sqlcode; }

const char* SqlBack::getErrm() {
    // One byte longer than sqlerrm, so the copy is terminated even when sqlerrm fills its field;
    // the next call overwrites it.
    static char text[sizeof sqlca.sqlerrm + 1];
    std::memcpy(text, sqlca.sqlerrm, sizeof sqlca.sqlerrm);
    text[sizeof sqlca.sqlerrm] = 0;
    return text;
}

const char* SqlBack::getErrp() {
    static char text[sizeof sqlca.sqlerrp + 1];
    std::memcpy(text, sqlca.sqlerrp, sizeof sqlca.sqlerrp);
    text[sizeof sqlca.sqlerrp] = 0;
    return text;
}

// Indices outside 0 to 5 read as 0; getWarn gives a blank outside 0 to 7.
int SqlBack::getErrd(int i) { return i >= 0 && i < 6 ? sqlca.sqlerrd[i] : 0; }

char SqlBack::getWarn(int i) { return i >= 0 && i < 8 ? sqlca.sqlwarn[i] : ' '; }

const char* SqlBack::getWarn2(int a, int b) {
    // All eight warning characters can be read (0 to 7).
    static char text[9];
    int n = 0;
    // getWarn2(2, 4) gives the three characters at positions 2 to 4; a > b gives "", and
    // out-of-range positions read as blanks.
    for (int i = a; i <= b && n < 8; i++)
        text[n++] = getWarn(i);
    text[n] = 0;
    return text;
}

const char* SqlBack::getWarnAll() { return getWarn2(0, 7); }

void SqlBack::setCode(int n) { sqlca.sqlcode = n; }

void SqlBack::setErrm(const char* text) {
    // At most size - 1 characters are kept; the last byte is always the terminator.
    std::strncpy(sqlca.sqlerrm, text, sizeof sqlca.sqlerrm);
    sqlca.sqlerrm[sizeof sqlca.sqlerrm - 1] = 0;
}

void SqlBack::setErrp(const char* text) {
    std::strncpy(sqlca.sqlerrp, text, sizeof sqlca.sqlerrp);
    sqlca.sqlerrp[sizeof sqlca.sqlerrp - 1] = 0;
}

void SqlBack::setErrd(int i, int n) {
    if (i >= 0 && i < 6)
        sqlca.sqlerrd[i] = n;
}

void SqlBack::setWarn(int i, char c) {
    if (i >= 0 && i < 8)
        sqlca.sqlwarn[i] = c;
}

void SqlBack::setWarn2(int a, int b, const char* text) {
    // Positions beyond the end of a short text become blanks.
    size_t len = std::strlen(text);
    // At most eight positions are written: setWarn2(0, 7, "W") sets position 0 to 'W' and 1 to 7
    // to blanks.
    for (int k = 0; k <= b - a && k <= 7; k++)
        setWarn(a + k, static_cast<size_t>(k) < len ? text[k] : ' ');
}

void SqlBack::setWarnAll(const char* text) { setWarn2(0, 7, text); }

long SqlBack::SetProcessedRows(long n) {
    // The count is stored cut to 32 bits; n itself is returned unchanged.
    sqlca.sqlerrd[2] = static_cast<int32_t>(n);
    return n;
}
