#include "tools/daemon/daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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
};

Options opt;
Relay relay;
std::unordered_map<int, Conn> conns;
std::vector<int> order;  // connection ids, newest first
int listenFd = -1;
pid_t interpPid = -1;
int toInterpFd = -1;
int fromInterpFd = -1;
std::string interpOut;
size_t interpOutPos = 0;
int wakeFds[2] = {-1, -1};
int spareFd = -1;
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
    ssize_t w = write(wakeFds[1], &c, 1);  // wakes the poll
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

// --- the interpreter ----------------------------------------------------------

void flushInterp() {
    while (interpOutPos < interpOut.size()) {
        ssize_t n =
            write(toInterpFd, interpOut.data() + interpOutPos, interpOut.size() - interpOutPos);
        if (n > 0) {
            interpOutPos += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            fatal(AT_INTERP_WRITE);
        }
    }
    interpOut.clear();
    interpOutPos = 0;
}

void sendInterp(const std::string& text) {
    if (text.empty())
        return;
    if (opt.echo)
        std::fwrite(text.data(), 1, text.size(), stderr);
    interpOut += text;
    flushInterp();
}

// What the relay produced for the interpreter.
void forwardRelay() {
    sendInterp(relay.toInterp);
    relay.toInterp.clear();
}

void startInterp() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        fatal(AT_INTERP_START);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        fatal(AT_INTERP_START);
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        // The interpreter reads its commands from its standard input: it
        // gets no argument, which it would take for a script's name.
        execlp(opt.program.c_str(), opt.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toInterpFd = in[1];
    fromInterpFd = out[0];
    setNonBlocking(toInterpFd);
    setNonBlocking(fromInterpFd);
    interpPid = pid;
    std::string script =
        opt.script.empty() ? std::string(File::topDir) + "/etc/quant.tcl" : opt.script;
    sendInterp("source " + relayTclWord(script) + "\n");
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

void closeConn(int id) {
    auto it = conns.find(id);
    if (it == conns.end())
        return;
    relay.close(id);
    forwardRelay();
    close(it->second.fd);
    conns.erase(it);
    for (size_t i = 0; i < order.size(); i++) {
        if (order[i] == id) {
            order.erase(order.begin() + static_cast<long>(i));
            break;
        }
    }
}

[[noreturn]] void shutdownDaemon(pid_t requester, int code);
void acceptOne();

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

// Closes the connections marked dead; with -A the last one ends the daemon.
void sweepDead() {
    bool closed = false;
    for (size_t i = 0; i < order.size();) {
        int id = order[i];
        if (conns[id].dead) {
            closeConn(id);
            closed = true;
        } else {
            i++;
        }
    }
    if (closed && conns.empty() && opt.autoExit) {
        // A runner that is already waiting to be accepted is not left
        // behind: it is taken and the daemon goes on.
        acceptOne();
        if (conns.empty())
            shutdownDaemon(-1, 0);
    }
}

void acceptOne() {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE) {
            // Out of descriptors: take the waiting connection with the
            // spare one and drop it, or the listener stays readable for ever.
            close(spareFd);
            int dropped = accept(listenFd, nullptr, nullptr);
            if (dropped >= 0)
                close(dropped);
            spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
            errno == EPROTO || errno == ENETDOWN || errno == EHOSTUNREACH)
            return;
        fatal(AT_ACCEPT);
    }
    // Whatever a runner sends reaches the interpreter, which evaluates it
    // as this daemon's user: only that user's connections are served.
    PeerOwner owner;
    if (!peerOwnerOf(fd, owner)) {
        close(fd);
        msgPrintf(stderr, msgGet(MSG_NO_OWNER));
        return;
    }
    if (owner.uid != geteuid()) {
        close(fd);
        msgPrintf(stderr, msgGet(MSG_OTHER_USER), owner.uid, geteuid());
        return;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int id = relay.open();
    Conn c;
    c.fd = fd;
    c.peerInode = owner.inode;
    conns.emplace(id, std::move(c));
    order.insert(order.begin(), id);
    forwardRelay();
}

// Carries out what the relay asked for; the connections that got bytes
// are written once afterwards, not once per line.
void takeActions() {
    std::vector<Relay::Action> actions;
    actions.swap(relay.actions);
    std::vector<int> touched;
    for (const Relay::Action& a : actions) {
        switch (a.kind) {
            case Relay::Action::Write:
            case Relay::Action::Oob: {
                auto it = conns.find(a.id);
                if (it == conns.end() || it->second.dead)
                    break;
                Conn& c = it->second;
                if (c.out.size() - c.outPos + a.text.size() > clientBacklogMax) {
                    // A runner that does not read its answers is closed
                    // before its backlog grows the daemon: that runner alone.
                    c.dead = true;
                    std::string().swap(c.out);
                    c.outPos = 0;
                    break;
                }
                if (c.out.size() == c.outPos && c.oobPending == 0)
                    touched.push_back(a.id);
                if (a.kind == Relay::Action::Write)
                    c.out += a.text;
                else
                    c.oobPending++;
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
        }
    }
    for (int id : touched) {
        Conn& c = conns[id];
        if (!c.dead && !flushConn(c))
            c.dead = true;  // that runner alone is closed
    }
}

[[noreturn]] void shutdownDaemon(pid_t requester, int code) {
    signal(SIGINT, SIG_IGN);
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
        for (int id : order) {
            Conn& c = conns[id];
            if (!c.dead && (c.outPos < c.out.size() || c.oobPending > 0)) {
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
    sockaddr_in a = loopback(port);
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listenFd, listenBacklog) != 0)
        fatal(AT_BIND);
}

void readConn(int id) {
    static char buf[readChunk];
    Conn& c = conns[id];
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
        relay.input(id, buf, static_cast<size_t>(n));
        forwardRelay();
        takeActions();
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        c.dead = true;
    }
}

void readInterp() {
    static char buf[readChunk];
    ssize_t n = read(fromInterpFd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        msgPrintf(stderr, msgGet(MSG_FRONT_END_ENDED));
        shutdownDaemon(-1, 1);
    }
    relay.output(buf, static_cast<size_t>(n));
    takeActions();
}

[[noreturn]] void serve() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (;;) {
        if (stopRequested)
            shutdownDaemon(-1, 0);
        fds.clear();
        ids.clear();
        fds.push_back({wakeFds[0], POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        fds.push_back({fromInterpFd, POLLIN, 0});
        fds.push_back({toInterpFd, static_cast<short>(interpOut.empty() ? 0 : POLLOUT), 0});
        bool readRunners = interpOut.size() - interpOutPos < interpBacklogMax;
        for (int id : order) {
            Conn& c = conns[id];
            short ev = readRunners ? POLLIN : 0;
            if (c.outPos < c.out.size() || c.oobPending > 0)
                ev |= POLLOUT;
            fds.push_back({c.fd, ev, 0});
            ids.push_back(id);
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            fatal(AT_POLL);
        }
        if (fds[0].revents) {
            char drain[16];
            while (read(wakeFds[0], drain, sizeof drain) > 0) {
            }
        }
        if (stopRequested)
            shutdownDaemon(-1, 0);
        // The runners in list order, then the listener, then the interpreter.
        for (size_t i = 0; i < ids.size(); i++) {
            short re = fds[4 + i].revents;
            auto it = conns.find(ids[i]);
            if (!re || it == conns.end() || it->second.dead)
                continue;
            if (re & POLLOUT && !flushConn(it->second))
                it->second.dead = true;
            if (re & (POLLIN | POLLHUP | POLLERR) && !it->second.dead)
                readConn(ids[i]);
        }
        sweepDead();
        if (fds[1].revents)
            acceptOne();
        if (fds[3].revents)
            flushInterp();
        if (fds[2].revents)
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
    installStopSignals();
    spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    startInterp();
    startListening();
    serve();
}
