#include "tools/daemon/peerowner.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Row states that are not a live connection's socket.
constexpr unsigned stateTimeWait = 0x06;
constexpr unsigned stateListen = 0x0A;
// A row is about 150 bytes; a longer line is no row of these tables.
constexpr size_t rowMax = 4096;

bool hexValue(const char* p, size_t n, unsigned long& out) {
    if (n == 0 || n > 16)
        return false;
    unsigned long v = 0;
    for (size_t i = 0; i < n; i++) {
        char c = p[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (d < 0)
            return false;
        v = v << 4 | static_cast<unsigned>(d);
    }
    out = v;
    return true;
}

// "ADDRESS:PORT" of a table: the address as 32-bit words in the kernel's
// own byte order (one word for IPv4, four for IPv6), the port in hex.
bool parseEndpoint(const char* p, size_t n, bool v6, PeerEndpoint& out) {
    size_t words = v6 ? 4 : 1;
    if (n != words * 8 + 5 || p[words * 8] != ':')
        return false;
    uint8_t bytes[16];
    for (size_t w = 0; w < words; w++) {
        unsigned long v;
        if (!hexValue(p + w * 8, 8, v))
            return false;
        uint32_t word = static_cast<uint32_t>(v);
        std::memcpy(bytes + w * 4, &word, 4);
    }
    unsigned long port;
    if (!hexValue(p + words * 8 + 1, 4, port))
        return false;
    if (v6) {
        std::memcpy(out.addr, bytes, 16);
    } else {
        std::memset(out.addr, 0, 10);
        out.addr[10] = out.addr[11] = 0xFF;
        std::memcpy(out.addr + 12, bytes, 4);
    }
    out.port = static_cast<uint16_t>(port);
    return true;
}

bool sameEndpoint(const PeerEndpoint& a, const PeerEndpoint& b) {
    return a.port == b.port && std::memcmp(a.addr, b.addr, 16) == 0;
}

// One row: "sl: local remote state tx:rx tr:when retransmits uid timeout
// inode ...". True when it is the connecting socket.
bool scanRow(const char* line, size_t n, bool v6, const PeerEndpoint& peer,
             const PeerEndpoint& local, PeerOwner& out) {
    const char* field[10];
    size_t len[10];
    size_t count = 0, i = 0;
    while (count < 10) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            i++;
        if (i == n)
            return false;
        size_t start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            i++;
        field[count] = line + start;
        len[count] = i - start;
        count++;
    }
    PeerEndpoint own, remote;
    unsigned long state, uid, inode;
    if (!parseEndpoint(field[1], len[1], v6, own) || !parseEndpoint(field[2], len[2], v6, remote) ||
        !hexValue(field[3], len[3], state) || state == stateTimeWait || state == stateListen)
        return false;
    if (!sameEndpoint(own, peer) || !sameEndpoint(remote, local))
        return false;
    // The uid and the inode are decimal.
    auto decimal = [](const char* p, size_t m, unsigned long& v) {
        if (m == 0 || m > 19)
            return false;
        v = 0;
        for (size_t k = 0; k < m; k++) {
            if (p[k] < '0' || p[k] > '9')
                return false;
            v = v * 10 + static_cast<unsigned>(p[k] - '0');
        }
        return true;
    };
    if (!decimal(field[7], len[7], uid) || !decimal(field[9], len[9], inode))
        return false;
    out.uid = static_cast<uid_t>(uid);
    out.inode = inode;
    return true;
}

// Feeds a table's text line by line (any line longer than a row is passed
// over), across the pieces in which it is read.
class TableScan {
public:
    TableScan(bool v6, const PeerEndpoint& peer, const PeerEndpoint& local)
        : v6(v6), peer(peer), local(local) {}

    // True once the row is found.
    bool feed(const char* data, size_t n) {
        while (n > 0) {
            const char* nl = static_cast<const char*>(std::memchr(data, '\n', n));
            size_t seg = nl ? static_cast<size_t>(nl - data) : n;
            if (tooLong || line.size() + seg > rowMax) {
                tooLong = true;
                line.clear();
            } else {
                line.append(data, seg);
            }
            if (!nl)
                return false;
            if (!tooLong && scanRow(line.data(), line.size(), v6, peer, local, owner))
                return true;
            line.clear();
            tooLong = false;
            data = nl + 1;
            n -= seg + 1;
        }
        return false;
    }
    bool finish() {
        return !tooLong && !line.empty() &&
               scanRow(line.data(), line.size(), v6, peer, local, owner);
    }

    PeerOwner owner{};

private:
    bool v6;
    const PeerEndpoint& peer;
    const PeerEndpoint& local;
    std::string line;
    bool tooLong = false;
};

bool scanFile(const char* path, bool v6, const PeerEndpoint& peer, const PeerEndpoint& local,
              PeerOwner& out) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    TableScan scan(v6, peer, local);
    char buf[65536];
    bool found = false;
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            found = r == 0 && scan.finish();
            break;
        }
        if (scan.feed(buf, static_cast<size_t>(r))) {
            found = true;
            break;
        }
    }
    close(fd);
    if (found)
        out = scan.owner;
    return found;
}

}  // namespace

bool peerEndpoint(const sockaddr* address, PeerEndpoint& out) {
    if (address->sa_family == AF_INET) {
        sockaddr_in a;
        std::memcpy(&a, address, sizeof a);
        std::memset(out.addr, 0, 10);
        out.addr[10] = out.addr[11] = 0xFF;
        std::memcpy(out.addr + 12, &a.sin_addr, 4);
        out.port = ntohs(a.sin_port);
        return true;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 a;
        std::memcpy(&a, address, sizeof a);
        std::memcpy(out.addr, &a.sin6_addr, 16);
        out.port = ntohs(a.sin6_port);
        return true;
    }
    return false;
}

bool peerOwnerScan(const char* table, size_t n, bool v6, const PeerEndpoint& peer,
                   const PeerEndpoint& local, PeerOwner& out) {
    TableScan scan(v6, peer, local);
    if (!scan.feed(table, n) && !scan.finish())
        return false;
    out = scan.owner;
    return true;
}

bool peerOwnerOf(int fd, PeerOwner& out) {
    sockaddr_storage p, l;
    socklen_t pn = sizeof p, ln = sizeof l;
    PeerEndpoint peer, local;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&p), &pn) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&l), &ln) != 0 ||
        !peerEndpoint(reinterpret_cast<sockaddr*>(&p), peer) ||
        !peerEndpoint(reinterpret_cast<sockaddr*>(&l), local))
        return false;
    // An IPv4 client is in the first table, a client on an IPv6 socket
    // (an IPv4 address mapped) in the second.
    return scanFile("/proc/net/tcp", false, peer, local, out) ||
           scanFile("/proc/net/tcp6", true, peer, local, out);
}

bool processHoldsSocket(pid_t pid, unsigned long inode) {
    char dir[64];
    std::snprintf(dir, sizeof dir, "/proc/%d/fd", static_cast<int>(pid));
    int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    char want[64];
    int wantLen = std::snprintf(want, sizeof want, "socket:[%lu]", inode);
    bool found = false;
    char target[64];
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return false;
    }
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        ssize_t r = readlinkat(dfd, e->d_name, target, sizeof target);
        if (r == wantLen && std::memcmp(target, want, static_cast<size_t>(r)) == 0) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}
