// The cursor builtins: DECLARE, PREPARE, OPEN, FETCH, FOREACH, PUT, FLUSH,
// CLOSE, FREE and EXECUTE of a prepared statement. A 4GL cursor (or
// prepared statement) is an ObjectP variable holding a Cursor, made on its
// first use.
#pragma once

class Cursor;
struct Field;

// The Cursor in a cursor variable, made and chained at Cursor::first when
// the variable holds none; an object of another class is an internal
// error.
Cursor* idToCursor(Field* variable);
// Unlinks a cursor from the chain (when it is in it) and destroys it.
void cursorRelease(Cursor* c);
// Destroys every chained cursor (end of the run, after the back-end has
// closed its connection).
void cursorReleaseAll();
// Objects made by idToCursor (option -M).
int cursorCount();

int rts_cursorDeclare(int nargs);
int rts_cursorDeclareForStmt(int nargs);
int rts_cursorDeclareDynamic(int nargs);
int rts_cursorPrepare(int nargs);
int sql_F_executestmt(int nargs);
int rts_cursorOpen(int nargs);
int rts_cursorOpen3(int nargs);
int rts_cursorFetch(int nargs);
int rts_cursorFetchForeach(int nargs);
int rts_cursorPut(int nargs);
int rts_cursorFlush(int nargs);
int rts_cursorClose(int nargs);
int rts_cursorFree(int nargs);
