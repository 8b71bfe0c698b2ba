#include "sql/informix/ixwait.h"

#include <csignal>
#include <ctime>

namespace {

int waitMs = IX_WAIT_DEFAULT_MS;
bool started = false;
timespec startedAt{};
volatile std::sig_atomic_t broken = 0;

long elapsedMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - startedAt.tv_sec) * 1000L + (now.tv_nsec - startedAt.tv_nsec) / 1000000L;
}

// Sleeps a little (longer the longer the wait already is, never past the
// deadline) and answers whether the statement may try again.
bool waitMore() {
    if (broken || waitMs == 0)
        return false;
    if (!started) {
        clock_gettime(CLOCK_MONOTONIC, &startedAt);
        started = true;
    }
    long spent = elapsedMs();
    long step = spent < 20 ? 1 : spent < 200 ? 5 : 20;
    if (waitMs != IX_WAIT_FOREVER) {
        if (spent >= waitMs)
            return false;
        if (step > waitMs - spent)
            step = waitMs - spent;
    }
    timespec pause{0, step * 1000000L};
    nanosleep(&pause, nullptr);
    return !broken;
}

int onBusy(void*, int) { return waitMore() ? 1 : 0; }

// A lock of another process, which waiting may free. A stale snapshot of
// the connection's own open read (SQLITE_BUSY_SNAPSHOT) is not freed by
// waiting.
bool lockConflict(sqlite3* db, int rc) {
    return (rc & 0xFF) == SQLITE_BUSY && sqlite3_extended_errcode(db) != SQLITE_BUSY_SNAPSHOT;
}

}  // namespace

void ixWaitSet(int ms) { waitMs = ms < 0 ? IX_WAIT_FOREVER : ms; }

int ixWaitGet() { return waitMs; }

void ixWaitStart() {
    started = false;
    broken = 0;
}

void ixWaitBreak() { broken = 1; }

void ixWaitInstall(sqlite3* db) { sqlite3_busy_handler(db, onBusy, nullptr); }

int ixWaitStep(sqlite3* db, sqlite3_stmt* st) {
    for (;;) {
        int rc = sqlite3_step(st);
        if (!lockConflict(db, rc) || !waitMore())
            return rc;
        sqlite3_reset(st);
    }
}

int ixWaitExec(sqlite3* db, const char* sql) {
    for (;;) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (!lockConflict(db, rc) || !waitMore())
            return rc;
    }
}
