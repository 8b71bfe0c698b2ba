// The peer of the display daemon's scale benchmark: a TCP server on the
// IPv4 loopback that answers every line of every connection with the line
// itself, through epoll, in one thread; what any server of many clients
// costs without relaying to an interpreter or asking who a client is.
// Prints its port, then serves until it is killed.
//   relay_epoll_echo [PORT]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

struct Client {
    std::string in;   // after the last newline
    std::string out;  // not yet written
};

void add(int ep, int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
}

void change(int ep, int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(ep, EPOLL_CTL_MOD, fd, &ev);
}

// Writes what waits; false when the client has gone.
bool flush(int ep, int fd, Client& c) {
    while (!c.out.empty()) {
        ssize_t n = send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            change(ep, fd, EPOLLIN | EPOLLOUT);
            return true;
        }
        if (n <= 0)
            return false;
        c.out.erase(0, static_cast<size_t>(n));
    }
    change(ep, fd, EPOLLIN);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0));
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener, SOMAXCONN) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("%d\n", ntohs(a.sin_port));
    std::fflush(stdout);
    int ep = epoll_create1(EPOLL_CLOEXEC);
    add(ep, listener, EPOLLIN);
    std::unordered_map<int, Client> clients;
    epoll_event events[256];
    char buf[65536];
    for (;;) {
        int n = epoll_wait(ep, events, 256, -1);
        for (int i = 0; i < n; i++) {
            int fd = events[i].data.fd;
            if (fd == listener) {
                for (int k = 0; k < 64; k++) {
                    int c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c < 0)
                        break;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    clients[c];
                    add(ep, c, EPOLLIN);
                }
                continue;
            }
            auto it = clients.find(fd);
            if (it == clients.end())
                continue;
            Client& c = it->second;
            bool alive = true;
            if (events[i].events & EPOLLOUT)
                alive = flush(ep, fd, c);
            if (alive && events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                ssize_t r = recv(fd, buf, sizeof buf, 0);
                if (r > 0) {
                    c.in.append(buf, static_cast<size_t>(r));
                    size_t end = c.in.rfind('\n');
                    if (end != std::string::npos) {
                        c.out.append(c.in, 0, end + 1);
                        c.in.erase(0, end + 1);
                        alive = flush(ep, fd, c);
                    }
                } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                    alive = false;
                }
            }
            if (!alive) {
                close(fd);
                clients.erase(it);
            }
        }
    }
}
