#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file.h"
#include "tools/daemon/server.h"

pid_t interpPid = -1;
int toInterpFd = -1;
int fromInterpFd = -1;
int interpErrFd = -1;
bool interpEnded = false;
std::string endReason;
std::chrono::steady_clock::time_point failedUntil;

namespace {

// How long a daemon whose front end ended at once (started by a runner,
// -A) waits for that runner to tell it why.
constexpr int failedWaitMs = 5000;
// How long the front end's last error lines are waited for once it ended.
constexpr int errorDrainMs = 1000;
// The longest error line of the front end kept as the reason of its end.
constexpr size_t reasonMax = 512;
// While this much waits for the interpreter, runners are not read: they
// wait in their sockets instead of in the daemon's memory.
constexpr size_t interpBacklogMax = size_t(8) << 20;

bool toInterpWatched = false;
std::string interpOut;
size_t interpOutPos = 0;
// The front end's standard error: passed on to the daemon's, its last
// line kept as the reason when it ends.
std::string interpErrLine, interpErrLast;

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void sendInterp(const std::string& text) {
    if (text.empty() || toInterpFd < 0)
        return;
    if (opt.echo)
        std::fwrite(text.data(), 1, text.size(), stderr);
    interpOut += text;
    interpFlush();
}

}  // namespace

bool interpBacklogFull() { return interpOut.size() - interpOutPos >= interpBacklogMax; }

void interpFlush() {
    while (toInterpFd >= 0 && interpOutPos < interpOut.size()) {
        ssize_t n =
            write(toInterpFd, interpOut.data() + interpOutPos, interpOut.size() - interpOutPos);
        if (n > 0) {
            interpOutPos += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else if (n < 0 && errno == EPIPE) {
            interpreterEnded();  // it has gone: its end is read from its output
            return;
        } else {
            daemonFatal(AT_INTERP_WRITE);
        }
    }
    if (interpOutPos == interpOut.size()) {
        interpOut.clear();
        interpOutPos = 0;
    }
    bool waiting = interpOutPos < interpOut.size();
    if (toInterpFd >= 0 && waiting != toInterpWatched) {
        loopWatch(EPOLL_CTL_MOD, toInterpFd, TAG_TO_INTERP, waiting ? uint32_t(EPOLLOUT) : 0u);
        toInterpWatched = waiting;
    }
    // The runners that waited for room are read again.
    if (!interpBacklogFull() && !pausedIds.empty()) {
        std::vector<int> paused;
        paused.swap(pausedIds);
        for (int id : paused) {
            auto it = conns.find(id);
            if (it != conns.end()) {
                it->second.paused = false;
                connRewatch(id, it->second);
            }
        }
    }
}

// What the relay produced for the interpreter.
void interpForwardRelay() {
    std::string text;
    text.swap(relay.toInterp);
    sendInterp(text);
}

void interpStart() {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        daemonFatal(AT_INTERP_START);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        daemonFatal(AT_INTERP_START);
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        setrlimit(RLIMIT_NOFILE, &startLimit);
        // The interpreter reads its commands from its standard input: it
        // gets no argument, which it would take for a script's name.
        execlp(opt.program.c_str(), opt.program.c_str(), static_cast<char*>(nullptr));
        // Said on its standard error: the reason the daemon passes on.
        msgPrintf(stderr, msgGet(MSG_CANNOT_RUN), opt.program.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    toInterpFd = in[1];
    fromInterpFd = out[0];
    interpErrFd = err[0];
    setNonBlocking(toInterpFd);
    setNonBlocking(fromInterpFd);
    setNonBlocking(interpErrFd);
    interpPid = pid;
    loopWatch(EPOLL_CTL_ADD, fromInterpFd, TAG_FROM_INTERP, EPOLLIN);
    loopWatch(EPOLL_CTL_ADD, toInterpFd, TAG_TO_INTERP, 0);
    loopWatch(EPOLL_CTL_ADD, interpErrFd, TAG_INTERP_ERR, EPOLLIN);
    std::string script =
        opt.script.empty() ? std::string(File::topDir) + "/etc/quant.tcl" : opt.script;
    sendInterp("source " + relayTclWord(script) + "\n");
}

// The interpreter's standard error: passed on whole to the daemon's own;
// its last line that says something is kept. False at its end.
bool interpReadErrors() {
    char buf[4096];
    ssize_t n = read(interpErrFd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (n <= 0) {
        loopUnwatch(interpErrFd);
        close(interpErrFd);
        interpErrFd = -1;
        return false;
    }
    std::fwrite(buf, 1, static_cast<size_t>(n), stderr);
    std::fflush(stderr);
    for (ssize_t i = 0; i < n; i++) {
        char c = buf[i];
        if (c == '\n') {
            if (interpErrLine.find_first_not_of(" \t\r") != std::string::npos)
                interpErrLast = interpErrLine;
            interpErrLine.clear();
        } else if (c != '\r' && interpErrLine.size() < reasonMax) {
            interpErrLine += c;
        }
    }
    return true;
}

// The front end has ended (its output closed, or its input refused): the
// rest of its standard error is read (the cause), every runner is told why
// and the daemon ends. A daemon started by a runner (-A) with no runner
// yet waits a little for that runner, which connects only after it
// started, to tell it why (the front end may end at once: no display).
void interpreterEnded() {
    if (interpEnded)
        return;
    interpEnded = true;
    for (int* fd : {&fromInterpFd, &toInterpFd}) {
        if (*fd >= 0) {
            loopUnwatch(*fd);
            close(*fd);
            *fd = -1;
        }
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(errorDrainMs);
    while (interpErrFd >= 0) {
        int left = loopMsUntil(until);
        pollfd p{interpErrFd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) == 0)
            break;
        interpReadErrors();
    }
    msgPrintf(stderr, msgGet(MSG_FRONT_END_ENDED));
    if (!interpErrLine.empty())
        interpErrLast = interpErrLine;
    const char* display = std::getenv("DISPLAY");
    endReason = interpErrLast.empty()
                    ? daemonWithoutNewline(msgGet(MSG_FRONT_END_ENDED))
                    : daemonWithoutNewline(daemonFormatted(MSG_FRONT_END_FAILED,
                                                           display && *display ? display : "-",
                                                           interpErrLast.c_str()));
    bool told = false;
    for (auto& [id, c] : conns) {
        if (!c.dead) {
            connQueue(id, c, daemonErrorLine(endReason), false);
            told = true;
        }
    }
    if (told || !opt.autoExit)
        daemonShutdown(-1, 1);
    failedUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(failedWaitMs);
}

void interpRead() {
    static char buf[readChunk];
    ssize_t n = read(fromInterpFd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        interpreterEnded();
        return;
    }
    relay.output(buf, static_cast<size_t>(n));
    connTakeActions();
}
