/*
 * The cursor builtins pop their arguments last first, turn the cursor variable into a Cursor
 * through idToCursor, clear status, and pass the Cursor method's sqlcode to sqlDone (sqlDoneFetch
 * for FETCH). A use or into flag picks the shared useVars or intoVars list, or null. Cursors made
 * on first use stay chained from Cursor::first until cursorRelease or cursorReleaseAll deletes
 * them.
 */
#include "sql/sqlcursor.h"

#include <string>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/status.h"
#include "sql/sqlback.h"
#include "sql/sqlstmt.h"

static const char* const SRC = "r_sql";

Cursor* idToCursor(Field* variable) {
    Obj** handle = variable->the_ObjectP();
    // A variable with no object slot is an internal error.
    if (!handle)
        msgInternalError(SRC, 300);
    if (*handle) {
        // A null from castCursor means the variable holds an object of another class.
        Cursor* c = (*handle)->castCursor();
        if (!c)
            msgInternalError(SRC, 305);
        return c;
    }
    // Pushed at the head of the chain and stored in the variable, so later statements on the same
    // variable find this object.
    Cursor* c = new Cursor;
    c->next = Cursor::first;
    Cursor::first = c;
    *handle = c;
    return c;
}

void cursorRelease(Cursor* c) {
    // Walking through the link pointers unlinks the head and inner cursors in the same way; a
    // cursor that is not in the chain is still deleted.
    for (Cursor** p = &Cursor::first; *p; p = &(*p)->next) {
        if (*p == c) {
            *p = c->next;
            break;
        }
    }
    delete c;
}

void cursorReleaseAll() {
    while (Cursor* c = Cursor::first) {
        // Each cursor is unlinked before it is deleted, so the chain never points at a freed
        // object.
        Cursor::first = c->next;
        c->next = nullptr;
        delete c;
    }
}

int cursorCount() {
    int n = 0;
    for (Cursor* c = Cursor::first; c; c = c->next)
        n++;
    return n;
}

static Cursor* popCursor() {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    return idToCursor(f);
}

int rts_cursorDeclare(int nargs) {
    builtinArgs(nargs, 8, SRC, 320);
    int into = op_popArg_int();
    int use = op_popArg_int();
    std::string text;
    // Every argument is still popped when the text is refused, so the stack stays balanced;
    // sqlTextRefused's code then takes the place of the declare.
    bool whole = sqlPopText(text);
    int hold = op_popArg_int();
    op_popArg_int();  // a SMALLINT the compiler passes and nothing reads
    int scroll = op_popArg_int();
    std::string name = op_popArg_text();
    Cursor* c = popCursor();
    // Cleared first, so status afterwards reflects only this statement's result through sqlDone.
    status = 0;
    sqlDone(whole ? c->cuDeclare(name.c_str(), scroll, use ? useVars : nullptr,
                                 into ? intoVars : nullptr, text.c_str(), hold)
                  : sqlTextRefused());
    return 0;
}

int rts_cursorDeclareForStmt(int nargs) {
    builtinArgs(nargs, 5, SRC, 330);
    Field* stmtVar = nullptr;
    op_popArg_FieldP(stmtVar);
    // A statement variable that was never prepared gets a fresh Cursor here, and the back-end's
    // declare reports the result.
    Cursor* stmt = idToCursor(stmtVar);
    int hold = op_popArg_int();
    int scroll = op_popArg_int();
    std::string name = op_popArg_text();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(c->cuDeclarePrepared(name.c_str(), scroll, stmt, hold));
    return 0;
}

int rts_cursorDeclareDynamic(int nargs) {
    builtinArgs(nargs, 3, SRC, 340);
    std::string text;
    bool whole = sqlPopText(text);
    std::string name = op_popArg_text();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(whole ? c->cuDeclareDynamic(name.c_str(), text.c_str()) : sqlTextRefused());
    return 0;
}

int rts_cursorPrepare(int nargs) {
    builtinArgs(nargs, 3, SRC, 350);
    std::string text;
    bool whole = sqlPopText(text);
    std::string name = op_popArg_text();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(whole ? c->cuPrepareStmt(name.c_str(), text.c_str()) : sqlTextRefused());
    return 0;
}

int sql_F_executestmt(int nargs) {
    builtinArgs(nargs, 2, SRC, 360);
    int use = op_popArg_int();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(c->cuExecuteStmt(use ? useVars : nullptr));
    return 0;
}

int rts_cursorOpen(int nargs) {
    builtinArgs(nargs, 2, SRC, 370);
    int use = op_popArg_int();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(c->cuOpen(use ? useVars : nullptr, 0));
    return 0;
}

int rts_cursorOpen3(int nargs) {
    builtinArgs(nargs, 3, SRC, 380);
    int reoptimize = op_popArg_int();
    int use = op_popArg_int();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(c->cuOpen(use ? useVars : nullptr, reoptimize));
    return 0;
}

int rts_cursorFetch(int nargs) {
    builtinArgs(nargs, 4, SRC, 390);
    int into = op_popArg_int();
    Cursor* c = popCursor();
    // FETCH passes the direction and value before the cursor, so they come off the stack after it.
    int value = op_popArg_int();
    int direction = op_popArg_int();
    status = 0;
    sqlDoneFetch(c->cuFetch(into ? intoVars : nullptr, direction, value));
    return 0;
}

int rts_cursorFetchForeach(int nargs) {
    builtinArgs(nargs, 2, SRC, 400);
    int into = op_popArg_int();
    Cursor* c = popCursor();
    status = 0;
    int rc = sqlDone(c->cuFetch(into ? intoVars : nullptr, FETCH_NEXT, 0));
    // Pushes 1 to go on with the loop only when sqlDone returns 0; for example, 100 at the end of
    // the rows pushes 0 and ends FOREACH.
    op_pushVal_long(rc == 0 ? 1 : 0);
    return 1;
}

int rts_cursorPut(int nargs) {
    builtinArgs(nargs, 2, SRC, 410);
    int use = op_popArg_int();
    Cursor* c = popCursor();
    status = 0;
    sqlDone(c->cuPut(use ? useVars : nullptr));
    return 0;
}

// The shared body of the one-argument builtins: the member pointer picks the operation, and the
// number identifies the builtin to builtinArgs.
static int simple(int nargs, int line, int (Cursor::*op)()) {
    builtinArgs(nargs, 1, SRC, line);
    Cursor* c = popCursor();
    status = 0;
    sqlDone((c->*op)());
    return 0;
}

int rts_cursorFlush(int nargs) { return simple(nargs, 420, &Cursor::cuFlush); }
int rts_cursorClose(int nargs) { return simple(nargs, 430, &Cursor::cuClose); }
int rts_cursorFree(int nargs) { return simple(nargs, 440, &Cursor::cuFree); }
