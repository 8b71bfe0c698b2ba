// What the start-up, the error texts and the signal handling need of the
// database back-end: its environment, its text for an error number and its
// trace switch. The start-up fills the back-end's table (dbBackOps) with
// the SQL layer's routines, above this floor; without them there is no
// text and no trace. Both back-ends use the process environment.
#pragma once

#include <cstdint>

// The value of an environment variable as the database interface sees it,
// or null.
const char* dbGetenv(const char* name);

// Puts an assignment "name=value" into the database interface's
// environment; 0, or nonzero on failure. The text is copied.
int dbPutenv(const char* assignment);

// The back-end's full text for an error number, or null.
const char* dbSqlMessage(int32_t code);

// The SQL trace switch (TOVSQLDEBUG).
void dbSetDebug(int level);

// The database back-end's part of the run-time, the SQL layer's routines
// that the start-up installs: the back-end's text for an error number
// (null when it has none), its trace switch, and the parameter text of its
// last error (the table or column it names, or null; the first argument
// when errGetMessage formats a message). interrupt is optional: the
// back-end sets it only while OPTIONS SQL INTERRUPT is on, and the
// deferred interrupt handler calls it to cancel the running statement, so
// it must be async-signal-safe.
struct DbBackOps {
    const char* (*message)(int code);
    void (*setDebug)(int level);
    const char* (*parameter)();
    void (*interrupt)();
};
extern DbBackOps dbBackOps;
