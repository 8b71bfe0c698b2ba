// Who is at the other end of a local TCP connection. A TCP socket carries
// no credentials, but the kernel's socket tables (/proc/net/tcp and
// /proc/net/tcp6) list every socket with its addresses, its owner's uid and
// its inode: the connecting socket is the row whose own address is the
// peer's and whose remote address is the accepting end's. The inode then
// ties the socket to the processes that hold it.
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

// The owner of the socket that connected to the accepted socket fd, from
// both tables. False when it cannot be found (the peer has gone).
bool peerOwnerOf(int fd, PeerOwner& out);

// True when process pid holds the socket of that inode open.
bool processHoldsSocket(pid_t pid, unsigned long inode);
