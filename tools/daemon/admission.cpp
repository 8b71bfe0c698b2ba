#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/daemon/peerowner.h"
#include "tools/daemon/server.h"

namespace {

// Refusals written to the standard error per second; the rest are counted.
constexpr int refusalsLoggedPerSecond = 10;

// Refusals on the standard error, at most refusalsLoggedPerSecond a
// second: a flood of connections does not fill the log. The ones left
// out are counted in the next line written.
unsigned long refusalsLeftOut = 0;

}  // namespace

// The count of refusals left out, once there are any.
void admitLogLeftOut() {
    if (refusalsLeftOut > 0)
        msgPrintf(stderr, msgGet(MSG_MORE_REFUSED), refusalsLeftOut);
    refusalsLeftOut = 0;
}

namespace {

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
    admitLogLeftOut();
    fputs(text.c_str(), stderr);
}

// A connection that is not served is told why ("error" and the reason, an
// answer the runner reports) and closed. What it sent is read away first:
// a close with bytes unread would reset the connection, and the reason
// with it.
void refuse(int fd, const std::string& reason) {
    std::string line = daemonErrorLine(reason);
    ssize_t w = send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)w;
    char buf[4096];
    for (int i = 0; i < 16 && recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0; i++) {
    }
    close(fd);
}

// Refuses a connection for the reason why (a message line) and logs it.
void refuseLogged(int fd, const std::string& why) {
    logRefusal(why);
    refuse(fd, daemonWithoutNewline(why));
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
        daemonFatal(AT_ACCEPT);
    }
    // A connection that its process closed before it was taken, without a
    // word (a flood of connections, a runner that gave up), has no one to
    // serve or to tell: it ends at once, the cheapest refusal.
    char first;
    if (recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        logRefusal(daemonFormatted(MSG_NO_OWNER));
        close(fd);
        return true;
    }
    // Whatever a runner sends reaches the interpreter, which evaluates it
    // as this daemon's user: only that user's connections are served.
    PeerOwner owner;
    if (!peerOwnerOf(reinterpret_cast<sockaddr*>(&peer), reinterpret_cast<sockaddr*>(&listenAddr),
                     owner)) {
        refuseLogged(fd, daemonFormatted(MSG_NO_OWNER));
        return true;
    }
    if (owner.uid != geteuid()) {
        refuseLogged(fd, daemonFormatted(MSG_OTHER_USER, owner.uid, geteuid()));
        return true;
    }
    if (interpEnded) {
        // The runner that started this daemon learns why it cannot be served.
        refuse(fd, endReason);
        daemonShutdown(-1, 1);
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int id = relay.open();
    Conn c;
    c.fd = fd;
    c.peerInode = owner.inode;
    c.events = EPOLLIN;
    loopWatch(EPOLL_CTL_ADD, fd, static_cast<uint64_t>(id), EPOLLIN);
    conns.emplace(id, std::move(c));
    interpForwardRelay();
    return true;
}

}  // namespace

void admitSome() {
    for (int i = 0; i < acceptBatch && listenFd >= 0 && acceptOne(); i++) {
    }
}
