// What a thread of this process is doing, from /proc/self/task/TID/syscall:
// blocked in a read, in the poll of a timed wait, ... A test that must
// order its events against the code under test (a signal that must come
// while a read waits, bytes that must come after a wait began) waits for
// that state instead of sleeping for a fixed time, as tests/lib/procwait.py
// does for the scripts.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <thread>

// The system calls a thread waits in, as this machine numbers them.
constexpr long sysRead = SYS_read;
#ifdef SYS_poll
constexpr std::initializer_list<long> sysPolls = {SYS_poll, SYS_ppoll};
#else
constexpr std::initializer_list<long> sysPolls = {SYS_ppoll};
#endif

// The number of the system call thread tid of this process is blocked in,
// -1 while it runs (or waits outside a system call), -2 when it is gone.
inline long threadSyscall(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -2;
    char word[32] = "";
    int got = std::fscanf(f, "%31s", word);
    std::fclose(f);
    if (got != 1)
        return -2;
    char* end = nullptr;
    long nr = std::strtol(word, &end, 10);
    return *end ? -1 : nr;  // "running"
}

// Waits until cond holds (checked every millisecond); false when it did
// not within the bound, which only a failing test reaches.
inline bool waitUntil(const std::function<bool()>& cond, int boundMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Only the pause between two looks at the state: what the test
        // waits for is cond, never this millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether thread tid is blocked in one of the system calls now.
inline bool blockedIn(pid_t tid, std::initializer_list<long> calls) {
    long now = threadSyscall(tid);
    for (long c : calls)
        if (now == c)
            return true;
    return false;
}

// Waits until thread tid is blocked in one of the system calls.
inline bool waitBlockedIn(pid_t tid, std::initializer_list<long> calls, int boundMs = 10000) {
    return waitUntil([&] { return blockedIn(tid, calls); }, boundMs);
}
