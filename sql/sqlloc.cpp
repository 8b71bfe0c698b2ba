/*
 * Implements the locator builtins by popping a BYTE or TEXT variable and calling its locator. It
 * also adapts the locator methods into a table of plain functions for the value layer. The kind
 * given to each locator call comes from the variable's type: 1 for BYTE, 0 for TEXT.
 */
#include "sql/sqlloc.h"

#include <string>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "sql/sqlback.h"

static const char* const SRC = "r_sql";

// The locator of a BYTE or TEXT variable popped from the stack, with its
// kind (1 BYTE, 0 TEXT).
static Locator* popLocator(int& kind) {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    Type t = f->type->type;
    // A variable of any other type is reported as internal error 700.
    if (t != TY_BYTE && t != TY_TEXT)
        msgInternalError(SRC, 700);
    kind = t == TY_BYTE ? 1 : 0;
    return f->d_Locator();
}

int rts_locateInMemory(int nargs) {
    builtinArgs(nargs, 1, SRC, 710);
    int kind = 0;
    popLocator(kind)->locLocateInMemory(kind);
    return 0;
}

int rts_locateInFile(int nargs) {
    builtinArgs(nargs, 2, SRC, 720);
    char* p = nullptr;
    // The file name lies on top, above the variable; a null name becomes the empty string.
    op_popArg_CharP(p);
    std::string name = p ? p : "";
    int kind = 0;
    popLocator(kind)->locLocateInFile(kind, name.c_str());
    return 0;
}

int rts_blobFree(int nargs) {
    builtinArgs(nargs, 1, SRC, 730);
    int kind = 0;
    popLocator(kind)->locFree();
    return 0;
}

static int hookIsNull(const Locator* loc) { return loc->locIsNull(); }
static void hookInitNull(Locator* loc) { loc->locInitNull(); }
static void hookAssign(Locator* to, Locator* from) { to->locAssign(from); }
static void hookAutoFree(Locator* loc) { loc->locAutoFree(); }
static int hookAssignChar(Locator* loc, const char* text) { return loc->locAssignChar(text); }

// Aggregate initialization is positional, so this order must follow the member order of
// LocatorOps.
const LocatorOps sqlLocatorOps = {hookIsNull, hookInitNull, hookAssign, hookAutoFree,
                                  hookAssignChar};
