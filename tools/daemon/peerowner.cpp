#include "tools/daemon/peerowner.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Socket states that are not a live connection's socket.
constexpr unsigned stateTimeWait = 0x06;
constexpr unsigned stateClose = 0x07;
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
    // A socket that its process has already closed has no inode, and the
    // kernel shows it as root's: it is no one's.
    if (!decimal(field[7], len[7], uid) || !decimal(field[9], len[9], inode) || inode == 0)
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

namespace {

// The two ends of an accepted connection and the family of its socket.
struct Ends {
    PeerEndpoint peer;
    PeerEndpoint local;
    int family;
};

bool endsOf(const sockaddr* peer, const sockaddr* local, Ends& out) {
    if (!peerEndpoint(peer, out.peer) || !peerEndpoint(local, out.local))
        return false;
    out.family = local->sa_family;
    return true;
}

bool endsOf(int fd, Ends& out) {
    sockaddr_storage p, l;
    socklen_t pn = sizeof p, ln = sizeof l;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&p), &pn) == 0 &&
           getsockname(fd, reinterpret_cast<sockaddr*>(&l), &ln) == 0 &&
           endsOf(reinterpret_cast<sockaddr*>(&p), reinterpret_cast<sockaddr*>(&l), out);
}

bool isMapped(const uint8_t* a) {
    static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(a, prefix, 12) == 0;
}

// An address of a diagnostics message in the tables' form: IPv4 mapped.
void diagAddress(const inet_diag_msg& m, const __be32* words, uint8_t* out) {
    if (m.idiag_family == AF_INET) {
        std::memset(out, 0, 10);
        out[10] = out[11] = 0xFF;
        std::memcpy(out + 12, words, 4);
    } else {
        std::memcpy(out, words, 16);
    }
}

// The netlink socket of the diagnostics: opened on first use; -1 when it
// cannot be.
int diagSocket() {
    static int fd = -2;
    if (fd == -2)
        fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    return fd;
}

// Asks for the TCP socket whose own end is own and whose remote end is
// remote, of the family given.
DiagLookup diagQuery(int family, const PeerEndpoint& own, const PeerEndpoint& remote,
                     inet_diag_msg& reply) {
    int fd = diagSocket();
    if (fd < 0)
        return DiagLookup::Unavailable;
    if (family == AF_INET && (!isMapped(own.addr) || !isMapped(remote.addr)))
        return DiagLookup::Unavailable;
    static uint32_t seq = 0;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request;
    std::memset(&request, 0, sizeof request);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = ++seq;
    request.body.sdiag_family = static_cast<uint8_t>(family);
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_sport = htons(own.port);
    request.body.id.idiag_dport = htons(remote.port);
    if (family == AF_INET) {
        std::memcpy(request.body.id.idiag_src, own.addr + 12, 4);
        std::memcpy(request.body.id.idiag_dst, remote.addr + 12, 4);
    } else {
        std::memcpy(request.body.id.idiag_src, own.addr, 16);
        std::memcpy(request.body.id.idiag_dst, remote.addr, 16);
    }
    request.body.id.idiag_cookie[0] = request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel;
    std::memset(&kernel, 0, sizeof kernel);
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                      sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof request))
        return DiagLookup::Unavailable;
    // The kernel answers before the send returns; an answer to an older
    // question (none is expected) is passed over.
    alignas(nlmsghdr) char buf[8192];
    for (int tries = 0; tries < 8; tries++) {
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return DiagLookup::Unavailable;
        size_t left = static_cast<size_t>(n);
        for (nlmsghdr* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != request.header.nlmsg_seq)
                continue;
            if (h->nlmsg_type == NLMSG_ERROR) {
                if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                    return DiagLookup::Unavailable;
                int error = -static_cast<nlmsgerr*>(NLMSG_DATA(h))->error;
                return error == ENOENT ? DiagLookup::Gone : DiagLookup::Unavailable;
            }
            if (h->nlmsg_type == NLMSG_DONE)
                return DiagLookup::Gone;
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return DiagLookup::Unavailable;
            std::memcpy(&reply, NLMSG_DATA(h), sizeof reply);
            return DiagLookup::Found;
        }
    }
    return DiagLookup::Unavailable;
}

// The socket the kernel found, when it is the live one asked for: a lookup
// by address may also give a socket that has closed (time-wait) or one
// that listens at the own end's port.
bool diagMatches(const inet_diag_msg& m, const PeerEndpoint& own, const PeerEndpoint& remote) {
    if (m.idiag_family != AF_INET && m.idiag_family != AF_INET6)
        return false;
    if (m.idiag_state == stateTimeWait || m.idiag_state == stateListen ||
        m.idiag_state == stateClose)
        return false;
    PeerEndpoint src, dst;
    diagAddress(m, m.id.idiag_src, src.addr);
    diagAddress(m, m.id.idiag_dst, dst.addr);
    src.port = ntohs(m.id.idiag_sport);
    dst.port = ntohs(m.id.idiag_dport);
    return sameEndpoint(src, own) && sameEndpoint(dst, remote);
}

DiagLookup diagOwner(const Ends& e, const PeerEndpoint& own, const PeerEndpoint& remote,
                     PeerOwner& out) {
    inet_diag_msg m;
    DiagLookup r = diagQuery(e.family, own, remote, m);
    if (r != DiagLookup::Found)
        return r;
    // Closed by its process (no inode; shown as root's): gone as well.
    if (!diagMatches(m, own, remote) || m.idiag_inode == 0)
        return DiagLookup::Gone;
    out.uid = static_cast<uid_t>(m.idiag_uid);
    out.inode = m.idiag_inode;
    return DiagLookup::Found;
}

// An IPv4 client is in the first table, a client on an IPv6 socket (an
// IPv4 address mapped) in the second.
bool tablesOwner(const Ends& e, PeerOwner& out) {
    return scanFile("/proc/net/tcp", false, e.peer, e.local, out) ||
           scanFile("/proc/net/tcp6", true, e.peer, e.local, out);
}

bool ownerOf(const Ends& e, PeerOwner& out) {
    // Whether the diagnostics answer is settled once, by asking them for
    // the accepting end, which exists while the connection is open: a
    // kernel without them (or without their TCP part) says "no such
    // socket" as it says it for a client that has gone.
    static enum { Unknown, Usable, Unusable } diag = Unknown;
    if (diag == Unknown) {
        PeerOwner self;
        diag = diagOwner(e, e.local, e.peer, self) == DiagLookup::Found ? Usable : Unusable;
    }
    if (diag == Usable) {
        switch (diagOwner(e, e.peer, e.local, out)) {
            case DiagLookup::Found:
                return true;
            case DiagLookup::Gone:
                return false;
            case DiagLookup::Unavailable:
                break;
        }
    }
    return tablesOwner(e, out);
}

}  // namespace

DiagLookup peerOwnerDiag(int fd, PeerOwner& out) {
    Ends e;
    if (!endsOf(fd, e))
        return DiagLookup::Gone;
    return diagOwner(e, e.peer, e.local, out);
}

bool peerOwnerTables(int fd, PeerOwner& out) {
    Ends e;
    return endsOf(fd, e) && tablesOwner(e, out);
}

bool peerOwnerOf(int fd, PeerOwner& out) {
    Ends e;
    return endsOf(fd, e) && ownerOf(e, out);
}

bool peerOwnerOf(const sockaddr* peer, const sockaddr* local, PeerOwner& out) {
    Ends e;
    return endsOf(peer, local, e) && ownerOf(e, out);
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
