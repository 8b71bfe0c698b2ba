#include "runtime/builtinssys.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "foundation/charset.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/dbenv.h"
#include "runtime/init.h"
#include "runtime/progenv.h"

const char* errGetMessage(int n) {
    static char text[4096];
    // The back-end's parameter of its last error (none with the null
    // back-end) fills the message's first conversion.
    const char* parameter = dbBackOps.parameter ? dbBackOps.parameter() : nullptr;
    MsgArg sqlText[1] = {parameter ? parameter : ""};
    msgFormat(text, sizeof text, msgGet(n), sqlText, 1);
    return text;
}

int num_args(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 90);
    op_pushVal_short(int16_t(rtsNumArgs()));
    return 1;
}

// Argument i, 0 being the program; a blank outside 0 to num_args().
int arg_val(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 94);
    int16_t i;
    op_popArg_short(i);
    const char* arg = rtsArgVal(i);
    stPushChar(arg ? arg : " ");
    return 1;
}

// An unset variable gives a NULL text.
int tov_getenv(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 54);
    char* name;
    op_popArg_CharP(name);
    const char* value = dbGetenv(name);
    stPushChar(value ? value : "");
    return 1;
}

int err_get(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 97);
    int16_t n;
    op_popArg_short(n);
    stPushChar(errGetMessage(n));
    return 1;
}

int err_quit(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 100);
    int16_t n;
    op_popArg_short(n);
    rtsExit();
    charsetPuts(stderr, errGetMessage(n));
    fflush(stderr);
    exit(-1);
}
