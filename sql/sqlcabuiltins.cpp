/*
 * Each SQLCA builtin checks its argument count through builtinArgs with its own number, pops its
 * arguments last first, and calls the matching SqlBack accessor. A getter pushes one value and
 * returns 1, the number of values it leaves; a setter pushes nothing and returns 0.
 */
#include "sql/sqlcabuiltins.h"

#include <string>

#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "sql/sqlback.h"

static const char* const SRC = "r_sql";

int sql_F_getcode(int nargs) {
    builtinArgs(nargs, 0, SRC, 500);
    op_pushVal_long(SqlBack::getCode());
    return 1;
}

int sql_F_geterrm(int nargs) {
    builtinArgs(nargs, 0, SRC, 510);
    op_pushVal_char(SqlBack::getErrm());
    return 1;
}

int sql_F_geterrp(int nargs) {
    builtinArgs(nargs, 0, SRC, 520);
    op_pushVal_char(SqlBack::getErrp());
    return 1;
}

int sql_F_geterrd(int nargs) {
    builtinArgs(nargs, 1, SRC, 530);
    int i = op_popArg_int();
    // For example, 4GL sqlerrd[3], the rows processed, is read as getErrd(2).
    op_pushVal_long(SqlBack::getErrd(i - 1));
    return 1;
}

int sql_F_getwarn(int nargs) {
    builtinArgs(nargs, 1, SRC, 540);
    int i = op_popArg_int();
    // The single warning character followed by a terminator, so it can be pushed as a
    // one-character text.
    char text[2] = {SqlBack::getWarn(i - 1), 0};
    op_pushVal_char(text);
    return 1;
}

int sql_F_getwarn2(int nargs) {
    builtinArgs(nargs, 2, SRC, 550);
    // The second position was pushed last, so it comes off the stack first.
    int b = op_popArg_int();
    int a = op_popArg_int();
    op_pushVal_char(SqlBack::getWarn2(a - 1, b - 1));
    return 1;
}

int sql_F_getwarnall(int nargs) {
    builtinArgs(nargs, 0, SRC, 560);
    op_pushVal_char(SqlBack::getWarnAll());
    return 1;
}

int sql_F_setcode(int nargs) {
    builtinArgs(nargs, 1, SRC, 600);
    SqlBack::setCode(op_popArg_int());
    return 0;
}

int sql_F_seterrm(int nargs) {
    builtinArgs(nargs, 1, SRC, 610);
    // The popped text is a temporary that lives until the end of this statement, so the setter
    // must copy it and not keep the pointer.
    SqlBack::setErrm(op_popArg_text(TextWidth::Full).c_str());
    return 0;
}

int sql_F_seterrp(int nargs) {
    builtinArgs(nargs, 1, SRC, 620);
    SqlBack::setErrp(op_popArg_text(TextWidth::Full).c_str());
    return 0;
}

int sql_F_seterrd(int nargs) {
    builtinArgs(nargs, 2, SRC, 630);
    int n = op_popArg_int();
    int i = op_popArg_int();
    SqlBack::setErrd(i - 1, n);
    return 0;
}

int sql_F_setwarn(int nargs) {
    builtinArgs(nargs, 2, SRC, 640);
    std::string text = op_popArg_text(TextWidth::Full);
    int i = op_popArg_int();
    // An empty text sets a blank, which matches an unset warning position.
    SqlBack::setWarn(i - 1, text.empty() ? ' ' : text[0]);
    return 0;
}

int sql_F_setwarn2(int nargs) {
    builtinArgs(nargs, 3, SRC, 650);
    std::string text = op_popArg_text(TextWidth::Full);
    int b = op_popArg_int();
    int a = op_popArg_int();
    SqlBack::setWarn2(a - 1, b - 1, text.c_str());
    return 0;
}

int sql_F_setwarnall(int nargs) {
    builtinArgs(nargs, 1, SRC, 660);
    SqlBack::setWarnAll(op_popArg_text(TextWidth::Full).c_str());
    return 0;
}
