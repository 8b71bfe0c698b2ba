/*
 * Runs the SQL statement builtins. Each pops its arguments from the runtime stack, clears status,
 * and hands the statement text and the last bound USING and INTO lists to the back-end. It then
 * passes the result through sqlDone or sqlDoneFetch, which record it in sqlStatus and raise the
 * matching exception. A statement whose use or into flag is set reads useVars and intoVars as the
 * list builtins last filled them, so those builtins must run first. The describe accessors take
 * columns from 1 and pass them to the back-end from 0.
 */
#include "sql/sqlstmt.h"

#include <cstring>
#include <string>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "sql/sqlback.h"
#include "sql/sqlerrors.h"
#include "values/convert.h"

SqlVars* useVars = nullptr;
SqlVars* intoVars = nullptr;
int sqlStatus = 0;

static const char* const SRC = "r_sql";

static void raiseWarning() {
    if (SqlBack::sqlWarning() != 0)
        exeptionRaise(EXC_WARNING, SqlBack::sqlWarning());
}

// For example, rc -201 raises EXC_ERROR with -201; rc 0 or any positive rc only checks the
// back-end's warning, raising EXC_WARNING with that code when it is non-zero.
int sqlDone(int rc) {
    sqlStatus = rc;
    if (rc < 0)
        exeptionRaise(EXC_ERROR, rc);
    else
        raiseWarning();
    return rc;
}

int sqlDoneFetch(int rc) {
    sqlStatus = rc;
    // For example, 100 raises EXC_NOTFOUND, -201 raises EXC_ERROR, and 0 or 150 only check for a
    // warning; the result itself raises nothing above 100.
    if (rc == 100)
        exeptionRaise(EXC_NOTFOUND, 100);
    else if (rc != 0 && rc < 100)
        exeptionRaise(EXC_ERROR, rc);
    else
        raiseWarning();
    return rc;
}

int rts_sqlWarning() {
    int w = SqlBack::sqlWarning();
    // A zero warning leaves status as it was.
    if (w != 0)
        status = w;
    return w;
}

bool sqlPopText(std::string& text) {
    Field* f = stPop();
    const char* p = nullptr;
    // A text constant holds its bytes as written; its value ends at a NUL.
    int n = f->isNull()                 ? 0
            : f->type->type == TY_cChar ? (p = f->data, f->type->len)
                                        : fieldTextSpan(f, &p);
    // For a NULL value n is 0, so no scan is made. Otherwise memchr looks at all n bytes, catching
    // a NUL that tmpChar would stop at. The statement would be silently cut there, so text is left
    // empty and false is returned.
    if (n > 0 && std::memchr(p, '\0', static_cast<size_t>(n))) {
        text.clear();
        return false;
    }
    text = f->tmpChar(0);
    return true;
}

int sqlTextRefused() {
    SqlBack::setCode(SQL_ERR_SYNTAX);
    SqlBack::setErrm("a NUL byte in the statement text");
    return SQL_ERR_SYNTAX;
}

// Fills a shared list from a variable list, skipping the skip-th variable
// (from 1; 0 skips none); pushes the number bound.
static int bindList(SqlVars* (*make)(int), SqlVars*& slot, ArgList& list, int skip) {
    // The iterator's left counts the items after the current one, so count is the full list
    // length. With three variables and skip 2, count is 3, two are bound and 2 is pushed.
    int count = *list ? list.left + 1 : 0;
    SqlVars* vars = make(count + 1);
    int bound = 0;
    for (int i = 1; *list; ++list, i++) {
        if (i == skip)
            continue;
        sqlVarsBindField(vars, *list);
        bound++;
    }
    // The new list replaces the previous one in the shared slot, so only the latest list reaches
    // the next statement.
    slot = vars;
    op_pushVal_short(static_cast<int16_t>(bound));
    // 1 tells the caller one value was pushed; builtins that push nothing return 0.
    return 1;
}

int sql_F_usevars(int nargs) {
    builtinArgs(nargs, 1, SRC, 60);
    ArgList list;
    op_popArg_ArgList(list);
    return bindList(newUseVars, useVars, list, 0);
}

int sql_F_intovars(int nargs) {
    builtinArgs(nargs, 1, SRC, 70);
    ArgList list;
    op_popArg_ArgList(list);
    return bindList(newIntoVars, intoVars, list, 0);
}

int sql_F_usevarsexcept(int nargs) {
    builtinArgs(nargs, 2, SRC, 80);
    // The list is on top; the position lies below it.
    ArgList list;
    op_popArg_ArgList(list);
    int skip = op_popArg_int();
    return bindList(newUseVars, useVars, list, skip);
}

int sql_F_select(int nargs) {
    builtinArgs(nargs, 3, SRC, 100);
    // Arguments come off in reverse push order: the into flag on top, then the use flag, then the
    // text.
    int into = op_popArg_int();
    int use = op_popArg_int();
    std::string text;
    bool whole = sqlPopText(text);
    // status is cleared before the call so a result left by an earlier statement does not survive
    // this one.
    status = 0;
    sqlDoneFetch(
        whole ? SqlBack::select(text.c_str(), use ? useVars : nullptr, into ? intoVars : nullptr)
              : sqlTextRefused());
    return 0;
}

int sql_F_database(int nargs) {
    builtinArgs(nargs, 3, SRC, 110);
    int use = op_popArg_int();
    int exclusive = op_popArg_int();
    std::string name;
    bool whole = sqlPopText(name);
    status = 0;
    sqlDone(whole ? SqlBack::database(name.c_str(), use ? useVars : nullptr, exclusive)
                  : sqlTextRefused());
    return 0;
}

// INSERT, UPDATE, DELETE and EXECUTE with a USING flag.
static int executeUsing(int nargs, int line) {
    builtinArgs(nargs, 2, SRC, line);
    int use = op_popArg_int();
    std::string text;
    bool whole = sqlPopText(text);
    status = 0;
    sqlDone(whole ? SqlBack::execute(text.c_str(), use ? useVars : nullptr) : sqlTextRefused());
    return 0;
}

// The number given to builtinArgs tells the four builtins apart in an argument-count error.
int sql_F_insert(int nargs) { return executeUsing(nargs, 120); }
int sql_F_update(int nargs) { return executeUsing(nargs, 121); }
int sql_F_delete(int nargs) { return executeUsing(nargs, 122); }
int sql_F_executeuse(int nargs) { return executeUsing(nargs, 123); }

int sql_F_execute(int nargs) {
    builtinArgs(nargs, 1, SRC, 130);
    std::string text;
    bool whole = sqlPopText(text);
    status = 0;
    sqlDone(whole ? SqlBack::execute(text.c_str(), nullptr) : sqlTextRefused());
    return 0;
}

static int transaction(int nargs, int line, int (*work)()) {
    builtinArgs(nargs, 0, SRC, line);
    status = 0;
    sqlDone(work());
    return 0;
}

int sql_F_beginwork(int nargs) { return transaction(nargs, 140, SqlBack::beginWork); }
int sql_F_commitwork(int nargs) { return transaction(nargs, 141, SqlBack::commitWork); }
int sql_F_rollbackwork(int nargs) { return transaction(nargs, 142, SqlBack::rollbackWork); }

int sql_F_sqlexit(int nargs) {
    builtinArgs(nargs, 0, SRC, 150);
    SqlBack::sqlexit();
    return 0;
}

int tov_inetlogin(int nargs) {
    builtinArgs(nargs, 2, SRC, 160);
    // The value lies on top and the name below it.
    std::string value = op_popArg_text();
    std::string name = op_popArg_text();
    SqlBack::inetLogin(name.c_str(), value.c_str());
    return 0;
}

// --- describe accessors (columns counted from 1) ----------------------------------

int sql_F_getsqlcount(int nargs) {
    builtinArgs(nargs, 0, SRC, 200);
    op_pushVal_short(static_cast<int16_t>(SqlBack::getSqlCount()));
    return 1;
}

int sql_F_getsqllength(int nargs) {
    builtinArgs(nargs, 1, SRC, 210);
    // The caller's column 1 is the back-end's index 0.
    int i = op_popArg_int();
    op_pushVal_short(static_cast<int16_t>(SqlBack::getSqlLength(i - 1)));
    return 1;
}

int sql_F_getsqlname(int nargs) {
    builtinArgs(nargs, 1, SRC, 220);
    int i = op_popArg_int();
    // A null name is pushed as the empty string so the caller always receives a text.
    const char* name = SqlBack::getSqlName(i - 1);
    op_pushVal_char(name ? name : "");
    return 1;
}

int sql_F_getsqltype(int nargs) {
    builtinArgs(nargs, 1, SRC, 230);
    int i = op_popArg_int();
    const char* name = SqlBack::getSqlType(i - 1);
    op_pushVal_char(name ? name : "");
    return 1;
}

int sql_F_getsqlvalue(int nargs) {
    builtinArgs(nargs, 1, SRC, 240);
    int i = op_popArg_int();
    Field* value = SqlBack::getSqlValue(i - 1);
    op_pushVal_char(value ? value->tmpChar(0) : "");
    return 1;
}
