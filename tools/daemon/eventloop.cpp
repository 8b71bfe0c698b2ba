/*
 * Runs the daemon's single epoll loop. loopWatch registers each descriptor under a tag, either a
 * connection id or a TAG_ constant. loopServe sorts every batch of events by tag and handles them
 * in a fixed order: the wake pipe, the runners, the listener, then the interpreter's pipes. Once
 * the interpreter has ended, the wait is bounded by failedUntil, and the daemon exits with status
 * 1 when that time passes.
 */
#include <sys/epoll.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#include "tools/daemon/server.h"

int epollFd = -1;

// Any epoll_ctl failure is fatal, so callers never check a result.
void loopWatch(int op, int fd, uint64_t tag, uint32_t events) {
    epoll_event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.events = events;
    ev.data.u64 = tag;
    if (epoll_ctl(epollFd, op, fd, &ev) != 0)
        daemonFatal(AT_POLL);
}

// Milliseconds left for a timeout: 0 once t has passed, capped at INT_MAX; 1.5 s ahead gives 1500.
int loopMsUntil(std::chrono::steady_clock::time_point t) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() < INT_MAX ? static_cast<int>(left.count()) : INT_MAX;
}

// Unlike loopWatch, a failure here is ignored.
void loopUnwatch(int fd) {
    epoll_event ev{};
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, &ev);
}

[[noreturn]] void loopServe() {
    epoll_event events[eventBatch];
    std::vector<int> runners;
    for (;;) {
        if (stopRequested)
            daemonShutdown(-1, 0);
        int timeout = -1;
        if (interpEnded) {
            timeout = loopMsUntil(failedUntil);
            if (timeout <= 0)
                daemonShutdown(-1, 1);
        }
        int n = epoll_wait(epollFd, events, eventBatch, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            daemonFatal(AT_POLL);
        }
        bool wake = false, listener = false, fromInterp = false, errors = false;
        uint32_t toInterp = 0;
        runners.clear();
        for (int i = 0; i < n; i++) {
            uint64_t tag = events[i].data.u64;
            if (tag == TAG_WAKE)
                wake = true;
            else if (tag == TAG_LISTEN)
                listener = true;
            else if (tag == TAG_TO_INTERP)
                toInterp = events[i].events;
            else if (tag == TAG_FROM_INTERP)
                fromInterp = true;
            else if (tag == TAG_INTERP_ERR)
                errors = true;
            else
                runners.push_back(i);
        }
        // The pipe is nonblocking, so this ends once it is empty; unread bytes would keep waking
        // every wait.
        if (wake) {
            char drain[16];
            while (read(wakeFds[0], drain, sizeof drain) > 0) {
            }
        }
        if (stopRequested)
            daemonShutdown(-1, 0);
        // The runners, then the listener, then the interpreter.
        for (int i : runners)
            connEvent(static_cast<int>(events[i].data.u64), events[i].events);
        // Sweeping before admitSome frees the dead connections' descriptors before new runners
        // take theirs.
        connSweepDead();
        if (listener)
            admitSome();
        // An error on the pipe to the interpreter: it reads no more.
        if (toInterp & EPOLLERR)
            interpreterEnded();
        else if (toInterp)
            interpFlush();
        if (errors && interpErrFd >= 0)
            interpReadErrors();
        if (fromInterp && fromInterpFd >= 0)
            interpRead();
        // Catches connections marked dead while the interpreter's output was queued.
        connSweepDead();
    }
}
