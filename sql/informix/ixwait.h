// The lock wait of SET LOCK MODE: how long a statement waits for a lock
// that another process holds before it fails. The wait covers every step of
// a statement (SQLite's busy handler and the retries of the adapter share
// one deadline), so a statement never waits longer than set, however often
// it meets a lock.
#pragma once

#include <sqlite3.h>

constexpr int IX_WAIT_FOREVER = -1;  // SET LOCK MODE TO WAIT
constexpr int IX_WAIT_DEFAULT_MS = 5000;

// The wait in milliseconds (IX_WAIT_FOREVER: without end, 0: none).
void ixWaitSet(int ms);
int ixWaitGet();

// A new statement: its wait starts at its first lock conflict.
void ixWaitStart();
// Stops every wait (the program's interrupt); may run in a signal handler.
void ixWaitBreak();

// Makes db wait as set when SQLite meets a lock.
void ixWaitInstall(sqlite3* db);

// Steps st, and runs sql on db, again while a lock of another process is in
// the way and the wait allows (a step that met the lock did nothing yet).
int ixWaitStep(sqlite3* db, sqlite3_stmt* st);
int ixWaitExec(sqlite3* db, const char* sql);
