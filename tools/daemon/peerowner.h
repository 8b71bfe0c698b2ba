// Who is at the other end of a local TCP connection. A TCP socket carries
// no credentials, but the kernel knows every socket with its addresses, its
// owner's uid and its inode: the connecting socket is the one whose own
// address is the peer's and whose remote address is the accepting end's.
// It is asked for that one socket through its socket diagnostics (a
// netlink query by the connection's addresses and ports); where those
// cannot be used, the socket tables (/proc/net/tcp and /proc/net/tcp6) are
// read row by row. The inode then ties the socket to the processes that
// hold it. A socket that its process has already closed has no inode and
// shows as root's: it has no owner (its connection is not served).
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// An endpoint as the tables show it: an IPv6 address (IPv4 as ::ffff:a.b.c.d)
// and a port.
struct PeerEndpoint {
    uint8_t addr[16];
    uint16_t port;
};

// The owner and inode of the connecting socket.
struct PeerOwner {
    uid_t uid;
    unsigned long inode;
};

// An accepted connection's endpoint from a socket address (AF_INET or
// AF_INET6); false for any other family.
bool peerEndpoint(const sockaddr* address, PeerEndpoint& out);

// Scans one socket table (the text of /proc/net/tcp, or of tcp6 when v6) for
// the socket whose own address is peer and whose remote address is local;
// listening and closed (time-wait) rows are passed over. False when none.
bool peerOwnerScan(const char* table, size_t n, bool v6, const PeerEndpoint& peer,
                   const PeerEndpoint& local, PeerOwner& out);

// The result of asking the socket diagnostics.
enum class DiagLookup {
    Found,        // the connecting socket, live
    Gone,         // no live socket at that address (the peer has closed)
    Unavailable,  // the diagnostics cannot be asked or answer otherwise
};

// The owner of the socket that connected to the accepted socket fd, asked
// of the socket diagnostics in one query.
DiagLookup peerOwnerDiag(int fd, PeerOwner& out);

// The same from both socket tables. False when it cannot be found.
bool peerOwnerTables(int fd, PeerOwner& out);

// The owner of the socket that connected to the accepted socket fd: from
// the diagnostics, once they have found a socket known to exist (the
// accepting end of the first connection asked for), else from the tables.
// False when it cannot be found (the peer has gone).
bool peerOwnerOf(int fd, PeerOwner& out);
// The same for a connection whose ends are known (the peer's address from
// accept, the local one the listener's), without asking the socket.
bool peerOwnerOf(const sockaddr* peer, const sockaddr* local, PeerOwner& out);

// True when process pid holds the socket of that inode open.
bool processHoldsSocket(pid_t pid, unsigned long inode);
