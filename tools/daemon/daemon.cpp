#include "tools/daemon/daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/version.h"
#include "tools/daemon/peerowner.h"
#include "tools/daemon/relay.h"

namespace {

// Message numbers of the daemon.
constexpr int MSG_BANNER = -6411;
constexpr int MSG_VERSION = -6402;
constexpr int MSG_PRODUCT = -6401;
constexpr int MSG_STOPPING = -6500;
constexpr int MSG_STOPPED = -6501;
constexpr int MSG_NO_ANSWER = -6502;
constexpr int MSG_REFUSED = -6503;
constexpr int MSG_USAGE = -6504;
constexpr int MSG_FRONT_END_ENDED = -6505;
constexpr int MSG_UNKNOWN_SERVICE = -6506;
constexpr int MSG_OTHER_USER = -6507;
constexpr int MSG_NO_OWNER = -6508;
constexpr int MSG_FRONT_END_FAILED = -6509;
constexpr int MSG_CANNOT_RUN = -6510;
constexpr int MSG_MORE_REFUSED = -6511;

// Places of fatal errors: the number printed identifies the failing step.
constexpr int AT_INTERP_WRITE = 73;
constexpr int AT_INTERP_START = 176;
constexpr int AT_STOP_CONNECT = 298;
constexpr int AT_FREE_BIND = 340;
constexpr int AT_SOCKET = 425;
constexpr int AT_SERVICE = 437;
constexpr int AT_BIND = 442;
constexpr int AT_POLL = 466;
constexpr int AT_ACCEPT = 487;

// Connections wait in the kernel's queue while the daemon is busy: a
// burst of runners must not find it full.
constexpr int listenBacklog = SOMAXCONN;
constexpr size_t readChunk = 65535;
// Connections taken per turn of the loop, and events handled per wait:
// a burst of connections does not keep the connected runners waiting.
constexpr int acceptBatch = 64;
constexpr int eventBatch = 256;
// Refusals written to the standard error per second; the rest are counted.
constexpr int refusalsLoggedPerSecond = 10;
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
// A runner that leaves this much unread is closed.
constexpr size_t clientBacklogMax = size_t(64) << 20;

struct Options {
    bool autoExit = false;    // -A
    bool freeNumber = false;  // -a
    bool stop = false;        // -e
    bool echo = false;        // -l
    int number = 0;           // -n, or the number after -e
    std::string service = "6400";
    std::string program = "wish";
    std::string script;
};

// One runner connection.
struct Conn {
    int fd = -1;
    unsigned long peerInode = 0;  // the runner's end of the connection
    std::string out;              // bytes not yet written to it
    size_t outPos = 0;
    int oobPending = 0;  // out-of-band bytes to send once out is written
    bool dead = false;
    bool paused = false;  // not read while the interpreter's backlog is full
    uint32_t events = 0;  // what the event set watches for it
};

// Event-set tags of the daemon's own descriptors; a connection's tag is
// its id (1 and up, below these).
constexpr uint64_t TAG_WAKE = uint64_t(1) << 32;
constexpr uint64_t TAG_LISTEN = TAG_WAKE + 1;
constexpr uint64_t TAG_FROM_INTERP = TAG_WAKE + 2;
constexpr uint64_t TAG_TO_INTERP = TAG_WAKE + 3;
constexpr uint64_t TAG_INTERP_ERR = TAG_WAKE + 4;

Options opt;
Relay relay;
std::unordered_map<int, Conn> conns;
std::vector<int> deadIds;    // connections to close at the end of the turn
std::vector<int> pausedIds;  // connections not read until the backlog shrinks
int epollFd = -1;
int listenFd = -1;
sockaddr_in listenAddr{};  // every accepted connection's own end
pid_t interpPid = -1;
int toInterpFd = -1;
int fromInterpFd = -1;
int interpErrFd = -1;
bool toInterpWatched = false;
std::string interpOut;
size_t interpOutPos = 0;
// The front end's standard error: passed on to the daemon's, its last
// line kept as the reason when it ends.
std::string interpErrLine, interpErrLast;
// Set once the front end has ended: why, for the runners, and until when
// a daemon that could tell no runner waits for one.
bool interpEnded = false;
std::string endReason;
std::chrono::steady_clock::time_point failedUntil;
// What the front end said last about the windows it shows (DAEMON_HOLD):
// whether it ever did, their count, and the last connection it had seen.
bool frontHolds = false;
long frontHeld = 0;
int frontSeenId = 0;
int wakeFds[2] = {-1, -1};
int spareFd = -1;
rlimit startLimit{};  // the descriptor limit the interpreter gets
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t alarmFired = 0;
volatile sig_atomic_t termReceived = 0;

[[noreturn]] void fatal(int line) {
    int e = errno;
    std::fprintf(stderr, "\nERROR:%s(%d):%d,%s\n", "tovX11d", line, e, std::strerror(e));
    if (interpPid > 0)
        kill(interpPid, SIGKILL);
    std::exit(e != 0 ? e : 1);  // never 0 for a failure
}

// A fatal error whose cause is no system error: the place and the message.
[[noreturn]] void fatalMessage(int line, int status, const char* text, const char* arg) {
    std::fprintf(stderr, "\nERROR:%s(%d):", "tovX11d", line);
    msgPrintf(stderr, text, arg);
    if (interpPid > 0)
        kill(interpPid, SIGKILL);
    std::exit(status);
}

[[noreturn]] void usage(int status) {
    msgPrintf(stdout, msgGetNonl(MSG_BANNER));
    std::printf("\n");
    msgPrintf(stdout, msgGet(MSG_USAGE));
    std::fflush(stdout);
    std::exit(status);
}

bool parseNumber(const char* text, int& out) {
    if (!text || !*text)
        return false;
    long v = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > 65535)
            return false;
    }
    out = static_cast<int>(v);
    return true;
}

void readOptions(int argc, char** argv) {
    int c;
    while ((c = getopt(argc, argv, "hevVlaAf:w:n:s:")) != -1) {
        switch (c) {
            case 'A':
                opt.autoExit = true;
                break;
            case 'a':
                opt.freeNumber = true;
                break;
            case 'e':
                opt.stop = true;
                break;
            case 'f':
                opt.script = optarg;
                break;
            case 'h':
                usage(-1);
            case 'l':
                opt.echo = true;
                break;
            case 'n':
                if (!parseNumber(optarg, opt.number))
                    usage(-1);
                break;
            case 's':
                opt.service = optarg;
                break;
            case 'w':
                opt.program = optarg;
                break;
            case 'V':
            case 'v':
                msgPrintf(stdout, msgGetNonl(MSG_BANNER));
                msgPrintf(stdout, msgGet(MSG_VERSION), tovVersionText);
                msgPrintf(stdout, msgGet(MSG_PRODUCT));
                std::fflush(stdout);
                std::exit(0);
            default:  // reported by the option parser
                std::exit(-1);
        }
    }
    // -e takes the display number from the next ordinary argument.
    if (opt.stop && (optind >= argc || !parseNumber(argv[optind], opt.number)))
        usage(-1);
}

// The base port: a decimal number, or a TCP service name.
int basePort() {
    const std::string& s = opt.service;
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
        int port = 0;
        if (!parseNumber(s.c_str(), port) || port == 0) {
            errno = EINVAL;
            fatal(AT_SERVICE);
        }
        return port;
    }
    struct servent* se = getservbyname(s.c_str(), "tcp");
    if (!se) {
        // No system error says so: the message names the service.
        fatalMessage(AT_SERVICE, ENOENT, msgGet(MSG_UNKNOWN_SERVICE), s.c_str());
    }
    return ntohs(static_cast<uint16_t>(se->s_port));
}

sockaddr_in loopback(int port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

int listenPort() {
    int port = basePort() + opt.number;
    if (port > 65535) {
        errno = EINVAL;
        fatal(AT_BIND);
    }
    return port;
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// --- signals -----------------------------------------------------------------

void onStop(int) {
    int saved = errno;
    stopRequested = 1;
    char c = 0;
    ssize_t w = write(wakeFds[1], &c, 1);  // wakes the wait
    (void)w;
    errno = saved;
}

void onAlarm(int) { alarmFired = 1; }
void onTerm(int) { termReceived = 1; }

void install(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void installStopSignals() {
    if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        fatal(AT_POLL);
    // Started in the background (the runner starts it so, with SIGINT
    // ignored): a session of its own, so the terminal's interrupt and
    // hang-up that are meant for the runner never reach the daemon.
    struct sigaction old;
    sigaction(SIGINT, nullptr, &old);
    if (old.sa_handler == SIG_IGN) {
        setsid();
    } else {
        install(SIGINT, onStop);
    }
    install(SIGTERM, onStop);
}

// Every runner is one descriptor: the soft limit is raised to the hard
// one. The interpreter gets the limit the daemon started with.
void raiseDescriptorLimit() {
    if (getrlimit(RLIMIT_NOFILE, &startLimit) != 0)
        return;
    rlimit raised = startLimit;
    raised.rlim_cur = raised.rlim_max;
    if (raised.rlim_cur != startLimit.rlim_cur)
        setrlimit(RLIMIT_NOFILE, &raised);
}

// --- the event set ---------------------------------------------------------------

void watch(int op, int fd, uint64_t tag, uint32_t events) {
    epoll_event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.events = events;
    ev.data.u64 = tag;
    if (epoll_ctl(epollFd, op, fd, &ev) != 0)
        fatal(AT_POLL);
}

void unwatch(int fd) {
    epoll_event ev{};
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, &ev);
}

bool hasOutput(const Conn& c) { return c.outPos < c.out.size() || c.oobPending > 0; }

// Watches a connection for what it waits for now: input unless paused,
// room for its output while some waits.
void rewatch(int id, Conn& c) {
    uint32_t want = (c.paused ? 0u : uint32_t(EPOLLIN)) | (hasOutput(c) ? uint32_t(EPOLLOUT) : 0u);
    if (want != c.events && !c.dead) {
        watch(EPOLL_CTL_MOD, c.fd, static_cast<uint64_t>(id), want);
        c.events = want;
    }
}

// --- the interpreter ----------------------------------------------------------

void interpreterEnded();

bool interpBacklogFull() { return interpOut.size() - interpOutPos >= interpBacklogMax; }

void flushInterp() {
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
            fatal(AT_INTERP_WRITE);
        }
    }
    if (interpOutPos == interpOut.size()) {
        interpOut.clear();
        interpOutPos = 0;
    }
    bool waiting = interpOutPos < interpOut.size();
    if (toInterpFd >= 0 && waiting != toInterpWatched) {
        watch(EPOLL_CTL_MOD, toInterpFd, TAG_TO_INTERP, waiting ? uint32_t(EPOLLOUT) : 0u);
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
                rewatch(id, it->second);
            }
        }
    }
}

void sendInterp(const std::string& text) {
    if (text.empty() || toInterpFd < 0)
        return;
    if (opt.echo)
        std::fwrite(text.data(), 1, text.size(), stderr);
    interpOut += text;
    flushInterp();
}

// What the relay produced for the interpreter.
void forwardRelay() {
    std::string text;
    text.swap(relay.toInterp);
    sendInterp(text);
}

void startInterp() {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        fatal(AT_INTERP_START);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        fatal(AT_INTERP_START);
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
    watch(EPOLL_CTL_ADD, fromInterpFd, TAG_FROM_INTERP, EPOLLIN);
    watch(EPOLL_CTL_ADD, toInterpFd, TAG_TO_INTERP, 0);
    watch(EPOLL_CTL_ADD, interpErrFd, TAG_INTERP_ERR, EPOLLIN);
    std::string script =
        opt.script.empty() ? std::string(File::topDir) + "/etc/quant.tcl" : opt.script;
    sendInterp("source " + relayTclWord(script) + "\n");
}

// The interpreter's standard error: passed on whole to the daemon's own;
// its last line that says something is kept. False at its end.
bool readInterpErrors() {
    char buf[4096];
    ssize_t n = read(interpErrFd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    if (n <= 0) {
        unwatch(interpErrFd);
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

// --- connections ----------------------------------------------------------------

// Writes what waits for a connection; false when the connection failed.
bool flushConn(Conn& c) {
    while (c.outPos < c.out.size()) {
        ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    c.out.clear();
    c.outPos = 0;
    while (c.oobPending > 0) {
        static const char zero = 0;
        ssize_t n = send(c.fd, &zero, 1, MSG_OOB | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0 && errno != ENOBUFS)
            return false;
        c.oobPending--;
    }
    return true;
}

void markDead(int id, Conn& c) {
    if (c.dead)
        return;
    c.dead = true;
    deadIds.push_back(id);
}

void closeConn(int id) {
    auto it = conns.find(id);
    if (it == conns.end())
        return;
    relay.close(id);
    forwardRelay();
    close(it->second.fd);  // also leaves the event set
    conns.erase(it);
}

[[noreturn]] void shutdownDaemon(pid_t requester, int code);
void acceptSome();

// The process that a DAEMON_EXIT line names gets the stop signal only when
// it is one of this daemon's connected runners (the stop client stays
// connected until it is answered); any other number, and one that does
// not fit a process id, is no one: -1.
pid_t requesterOf(long pid) {
    if (pid < 1 || pid > INT_MAX)
        return -1;
    for (const auto& [id, c] : conns)
        if (c.peerInode != 0 && processHoldsSocket(static_cast<pid_t>(pid), c.peerInode))
            return static_cast<pid_t>(pid);
    return -1;
}

// With -A, the daemon ends once its last runner has left and its front
// end shows nothing more that the user must read: a front end that tells
// the windows it shows (DAEMON_HOLD) answers every runner's end with their
// count; until the answer that has seen the last runner's end comes, and
// while it counts windows, the daemon stays (and serves new runners).
void endIfIdle() {
    if (!opt.autoExit || !conns.empty() || relay.lastOpened() == 0)
        return;
    if (frontHolds && (frontSeenId != relay.lastOpened() || frontHeld > 0))
        return;
    // A runner that is already waiting to be accepted is not left
    // behind: it is taken and the daemon goes on.
    acceptSome();
    if (conns.empty())
        shutdownDaemon(-1, 0);
}

// Closes the connections marked dead.
void sweepDead() {
    if (deadIds.empty())
        return;
    std::vector<int> dead;
    dead.swap(deadIds);
    for (int id : dead)
        closeConn(id);
    endIfIdle();
}

// Refusals on the standard error, at most refusalsLoggedPerSecond a
// second: a flood of connections does not fill the log. The ones left
// out are counted in the next line written.
unsigned long refusalsLeftOut = 0;

// The count of refusals left out, once there are any.
void logRefusalsLeftOut() {
    if (refusalsLeftOut > 0)
        msgPrintf(stderr, msgGet(MSG_MORE_REFUSED), refusalsLeftOut);
    refusalsLeftOut = 0;
}

// Logs a refusal's text, at most refusalsLoggedPerSecond a second.
void logRefusal(const std::string& text) {
    static std::chrono::steady_clock::time_point second;
    static int inSecond = 0;
    auto now = std::chrono::steady_clock::now();
    if (now - second >= std::chrono::seconds(1)) {
        second = now;
        inSecond = 0;
    }
    if (inSecond >= refusalsLoggedPerSecond) {
        refusalsLeftOut++;
        return;
    }
    inSecond++;
    logRefusalsLeftOut();
    fputs(text.c_str(), stderr);
}

// A connection that is not served is told why ("error" and the reason, an
// answer the runner reports) and closed. What it sent is read away first:
// a close with bytes unread would reset the connection, and the reason
// with it.
void refuse(int fd, const std::string& reason) {
    std::string line = "error " + reason + "\n";
    ssize_t w = send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)w;
    char buf[4096];
    for (int i = 0; i < 16 && recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0; i++) {
    }
    close(fd);
}

std::string formatted(int n, MsgArg a = {}, MsgArg b = {}) {
    MsgArg args[] = {a, b};
    char text[1024];
    msgFormat(text, sizeof text, msgGet(n), args, 2);
    return text;
}

std::string withoutNewline(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Takes one waiting connection: false when none waits.
bool acceptOne() {
    sockaddr_storage peer;
    socklen_t peerLen = sizeof peer;
    int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLen,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE) {
            // Out of descriptors: take the waiting connection with the
            // spare one and drop it, or the listener stays readable for ever.
            close(spareFd);
            int dropped = accept(listenFd, nullptr, nullptr);
            if (dropped >= 0)
                close(dropped);
            spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            return dropped >= 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == ENETDOWN ||
            errno == EHOSTUNREACH)
            return true;
        fatal(AT_ACCEPT);
    }
    // A connection that its process closed before it was taken, without a
    // word (a flood of connections, a runner that gave up), has no one to
    // serve or to tell: it ends at once, the cheapest refusal.
    char first;
    if (recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        logRefusal(formatted(MSG_NO_OWNER));
        close(fd);
        return true;
    }
    // Whatever a runner sends reaches the interpreter, which evaluates it
    // as this daemon's user: only that user's connections are served.
    PeerOwner owner;
    if (!peerOwnerOf(reinterpret_cast<sockaddr*>(&peer), reinterpret_cast<sockaddr*>(&listenAddr),
                     owner)) {
        std::string why = formatted(MSG_NO_OWNER);
        logRefusal(why);
        refuse(fd, withoutNewline(why));
        return true;
    }
    if (owner.uid != geteuid()) {
        std::string why = formatted(MSG_OTHER_USER, owner.uid, geteuid());
        logRefusal(why);
        refuse(fd, withoutNewline(why));
        return true;
    }
    if (interpEnded) {
        // The runner that started this daemon learns why it cannot be served.
        refuse(fd, endReason);
        shutdownDaemon(-1, 1);
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int id = relay.open();
    Conn c;
    c.fd = fd;
    c.peerInode = owner.inode;
    c.events = EPOLLIN;
    watch(EPOLL_CTL_ADD, fd, static_cast<uint64_t>(id), EPOLLIN);
    conns.emplace(id, std::move(c));
    forwardRelay();
    return true;
}

void acceptSome() {
    for (int i = 0; i < acceptBatch && listenFd >= 0 && acceptOne(); i++) {
    }
}

// Queues text for a connection; false when it has left too much unread
// and is closed (that runner alone) instead.
bool queueFor(int id, Conn& c, const std::string& text, bool oob) {
    if (c.out.size() - c.outPos + text.size() > clientBacklogMax) {
        // A runner that does not read its answers is closed before its
        // backlog grows the daemon.
        std::string().swap(c.out);
        c.outPos = 0;
        markDead(id, c);
        return false;
    }
    if (oob)
        c.oobPending++;
    else
        c.out += text;
    return true;
}

// Carries out what the relay asked for; the connections that got bytes
// are written once afterwards, not once per line.
void takeActions() {
    std::vector<Relay::Action> actions;
    actions.swap(relay.actions);
    std::vector<int> touched;
    bool held = false;
    for (const Relay::Action& a : actions) {
        switch (a.kind) {
            case Relay::Action::Write:
            case Relay::Action::Oob: {
                auto it = conns.find(a.id);
                if (it == conns.end() || it->second.dead)
                    break;
                bool idle = !hasOutput(it->second);
                if (queueFor(a.id, it->second, a.text, a.kind == Relay::Action::Oob) && idle)
                    touched.push_back(a.id);
                break;
            }
            case Relay::Action::Exit:
                for (int id : touched)
                    if (!conns[id].dead)
                        flushConn(conns[id]);
                shutdownDaemon(requesterOf(a.pid), 0);
            case Relay::Action::Refused:
                msgPrintf(stderr, msgGet(MSG_REFUSED),
                          static_cast<int>(a.id ? Relay::lineMax : Relay::answerMax), a.id);
                break;
            case Relay::Action::Hold:
                frontHolds = true;
                frontHeld = a.pid;
                frontSeenId = a.id;
                held = true;
                break;
        }
    }
    for (int id : touched) {
        Conn& c = conns[id];
        if (c.dead)
            continue;
        if (flushConn(c))
            rewatch(id, c);
        else
            markDead(id, c);  // that runner alone is closed
    }
    if (held)
        endIfIdle();
}

[[noreturn]] void shutdownDaemon(pid_t requester, int code) {
    signal(SIGINT, SIG_IGN);
    logRefusalsLeftOut();
    // New runners find no daemon from now on and may start another one.
    if (listenFd >= 0)
        close(listenFd);
    listenFd = -1;
    if (interpPid > 0) {
        kill(interpPid, SIGKILL);
        waitpid(interpPid, nullptr, 0);
        interpPid = -1;
    }
    // At most one second to hand the runners what waits for them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<int> ids;
        for (auto& [id, c] : conns) {
            if (!c.dead && hasOutput(c)) {
                fds.push_back({c.fd, POLLOUT, 0});
                ids.push_back(id);
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (fds.empty() || left.count() <= 0)
            break;
        if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < fds.size(); i++)
            if (fds[i].revents && !flushConn(conns[ids[i]]))
                conns[ids[i]].dead = true;
    }
    for (auto& [id, c] : conns)
        close(c.fd);
    if (requester > 0)  // never 0 or -1: those would signal whole groups
        kill(requester, SIGTERM);
    std::exit(code);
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
            unwatch(*fd);
            close(*fd);
            *fd = -1;
        }
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(errorDrainMs);
    while (interpErrFd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{interpErrFd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0)
            break;
        readInterpErrors();
    }
    msgPrintf(stderr, msgGet(MSG_FRONT_END_ENDED));
    if (!interpErrLine.empty())
        interpErrLast = interpErrLine;
    const char* display = std::getenv("DISPLAY");
    endReason =
        interpErrLast.empty()
            ? withoutNewline(msgGet(MSG_FRONT_END_ENDED))
            : withoutNewline(formatted(MSG_FRONT_END_FAILED, display && *display ? display : "-",
                                       interpErrLast.c_str()));
    bool told = false;
    for (auto& [id, c] : conns) {
        if (!c.dead) {
            queueFor(id, c, "error " + endReason + "\n", false);
            told = true;
        }
    }
    if (told || !opt.autoExit)
        shutdownDaemon(-1, 1);
    failedUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(failedWaitMs);
}

// --- modes --------------------------------------------------------------------

[[noreturn]] void freeNumber() {
    int base = basePort();
    for (int port = base; port <= 65535; port++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            fatal(AT_SOCKET);
        sockaddr_in a = loopback(port);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            close(fd);
            std::printf("%d\n", port - base);
            std::fflush(stdout);
            std::exit(0);
        }
        int e = errno;
        close(fd);
        errno = e;
        if (e != EADDRINUSE)
            fatal(AT_FREE_BIND);
    }
    errno = EADDRINUSE;
    fatal(AT_FREE_BIND);
}

[[noreturn]] void stopClient() {
    sigset_t both, old;
    sigemptyset(&both);
    sigaddset(&both, SIGALRM);
    sigaddset(&both, SIGTERM);
    sigprocmask(SIG_BLOCK, &both, &old);
    install(SIGALRM, onAlarm);
    install(SIGTERM, onTerm);
    msgPrintf(stderr, msgGet(MSG_STOPPING), opt.number);
    int port = listenPort();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fatal(AT_SOCKET);
    sockaddr_in a = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        fatal(AT_STOP_CONNECT);
    char line[64];
    int len =
        std::snprintf(line, sizeof line, "%s %08d\n", "tovX11dExit", static_cast<int>(getpid()));
    ssize_t w = send(fd, line, static_cast<size_t>(len), MSG_NOSIGNAL);
    (void)w;
    // The connection stays open until the answer: the daemon signals only
    // a process that is connected to it.
    alarm(5);
    // Waits for the daemon's SIGTERM or the alarm, whichever comes first.
    while (!termReceived && !alarmFired)
        sigsuspend(&old);
    close(fd);
    msgPrintf(stderr, msgGet(termReceived ? MSG_STOPPED : MSG_NO_ANSWER), opt.number);
    std::exit(0);
}

void startListening() {
    int port = listenPort();
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0)
        fatal(AT_SOCKET);
    int one = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    listenAddr = loopback(port);
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&listenAddr), sizeof listenAddr) != 0 ||
        listen(listenFd, listenBacklog) != 0)
        fatal(AT_BIND);
    watch(EPOLL_CTL_ADD, listenFd, TAG_LISTEN, EPOLLIN);
}

void readConn(int id, Conn& c) {
    if (interpBacklogFull()) {
        // Left in its socket until the interpreter has taken more.
        c.paused = true;
        pausedIds.push_back(id);
        rewatch(id, c);
        return;
    }
    static char buf[readChunk];
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
        relay.input(id, buf, static_cast<size_t>(n));
        forwardRelay();
        takeActions();
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        markDead(id, c);
    }
}

void readInterp() {
    static char buf[readChunk];
    ssize_t n = read(fromInterpFd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        interpreterEnded();
        return;
    }
    relay.output(buf, static_cast<size_t>(n));
    takeActions();
}

void connEvent(int id, uint32_t events) {
    auto it = conns.find(id);
    if (it == conns.end() || it->second.dead)
        return;
    Conn& c = it->second;
    if (events & EPOLLOUT) {
        if (flushConn(c))
            rewatch(id, c);
        else
            markDead(id, c);
    }
    if (c.dead)
        return;
    if (events & EPOLLIN)
        readConn(id, c);
    else if (events & (EPOLLERR | EPOLLHUP))
        markDead(id, c);  // reset while it was not read
}

[[noreturn]] void serve() {
    epoll_event events[eventBatch];
    std::vector<int> runners;
    for (;;) {
        if (stopRequested)
            shutdownDaemon(-1, 0);
        int timeout = -1;
        if (interpEnded) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                failedUntil - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                shutdownDaemon(-1, 1);
            timeout = static_cast<int>(left.count());
        }
        int n = epoll_wait(epollFd, events, eventBatch, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fatal(AT_POLL);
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
        if (wake) {
            char drain[16];
            while (read(wakeFds[0], drain, sizeof drain) > 0) {
            }
        }
        if (stopRequested)
            shutdownDaemon(-1, 0);
        // The runners, then the listener, then the interpreter.
        for (int i : runners)
            connEvent(static_cast<int>(events[i].data.u64), events[i].events);
        sweepDead();
        if (listener)
            acceptSome();
        // An error on the pipe to the interpreter: it reads no more.
        if (toInterp & EPOLLERR)
            interpreterEnded();
        else if (toInterp)
            flushInterp();
        if (errors && interpErrFd >= 0)
            readInterpErrors();
        if (fromInterp && fromInterpFd >= 0)
            readInterp();
        sweepDead();
    }
}

}  // namespace

int daemonMain(int argc, char** argv) {
    File::setTopDir("TOVDIR", "/usr/quant");
    const char* msgPath = File::localName("msg/tovrts.cmg");
    if (!msgPath || !File::readable(msgPath) || msgInit(msgPath) != 0) {
        std::fprintf(stderr, "Cannot read message file:%s\n", msgPath ? msgPath : "msg/tovrts.cmg");
        return -1;
    }
    readOptions(argc, argv);
    signal(SIGPIPE, SIG_IGN);  // a vanished runner is a write error, not the end
    if (opt.freeNumber)
        freeNumber();
    if (opt.stop)
        stopClient();
    raiseDescriptorLimit();
    installStopSignals();
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0)
        fatal(AT_POLL);
    watch(EPOLL_CTL_ADD, wakeFds[0], TAG_WAKE, EPOLLIN);
    spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    startInterp();
    startListening();
    serve();
}
