#include "tools/daemon/daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/getopt.h"
#include "foundation/msg.h"
#include "foundation/version.h"
#include "tools/daemon/server.h"

DaemonOptions opt;
int listenFd = -1;
sockaddr_in listenAddr{};
int wakeFds[2] = {-1, -1};
int spareFd = -1;
rlimit startLimit{};
volatile sig_atomic_t stopRequested = 0;

namespace {

// Connections wait in the kernel's queue while the daemon is busy: a
// burst of runners must not find it full.
constexpr int listenBacklog = SOMAXCONN;

volatile sig_atomic_t alarmFired = 0;
volatile sig_atomic_t termReceived = 0;

}  // namespace

[[noreturn]] void daemonFatal(int line) {
    int e = errno;
    std::fprintf(stderr, "\nERROR:%s(%d):%d,%s\n", "tovX11d", line, e, std::strerror(e));
    if (interpPid > 0)
        kill(interpPid, SIGKILL);
    std::exit(e != 0 ? e : 1);  // never 0 for a failure
}

namespace {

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
            daemonFatal(AT_SERVICE);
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
        daemonFatal(AT_BIND);
    }
    return port;
}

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
        daemonFatal(AT_POLL);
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

}  // namespace

std::string daemonFormatted(int n, MsgArg a, MsgArg b) {
    MsgArg args[] = {a, b};
    char text[1024];
    msgFormat(text, sizeof text, msgGet(n), args, 2);
    return text;
}

std::string daemonErrorLine(const std::string& reason) { return "error " + reason + "\n"; }

std::string daemonWithoutNewline(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

[[noreturn]] void daemonShutdown(pid_t requester, int code) {
    signal(SIGINT, SIG_IGN);
    admitLogLeftOut();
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
            if (!c.dead && connHasOutput(c)) {
                fds.push_back({c.fd, POLLOUT, 0});
                ids.push_back(id);
            }
        }
        int left = loopMsUntil(deadline);
        if (fds.empty() || left <= 0)
            break;
        if (poll(fds.data(), fds.size(), left) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < fds.size(); i++)
            if (fds[i].revents && !connFlush(conns[ids[i]]))
                conns[ids[i]].dead = true;
    }
    for (auto& [id, c] : conns)
        close(c.fd);
    if (requester > 0)  // never 0 or -1: those would signal whole groups
        kill(requester, SIGTERM);
    std::exit(code);
}

namespace {

// --- modes --------------------------------------------------------------------

[[noreturn]] void freeNumber() {
    int base = basePort();
    for (int port = base; port <= 65535; port++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            daemonFatal(AT_SOCKET);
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
            daemonFatal(AT_FREE_BIND);
    }
    errno = EADDRINUSE;
    daemonFatal(AT_FREE_BIND);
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
        daemonFatal(AT_SOCKET);
    sockaddr_in a = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        daemonFatal(AT_STOP_CONNECT);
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
        daemonFatal(AT_SOCKET);
    int one = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    listenAddr = loopback(port);
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&listenAddr), sizeof listenAddr) != 0 ||
        listen(listenFd, listenBacklog) != 0)
        daemonFatal(AT_BIND);
    loopWatch(EPOLL_CTL_ADD, listenFd, TAG_LISTEN, EPOLLIN);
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
        daemonFatal(AT_POLL);
    loopWatch(EPOLL_CTL_ADD, wakeFds[0], TAG_WAKE, EPOLLIN);
    spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    interpStart();
    startListening();
    loopServe();
}
