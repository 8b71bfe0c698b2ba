// The owner of a connecting socket from the kernel's socket tables: rows
// written as the kernel writes them, and a real connection looked up in the
// live tables.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tools/daemon/peerowner.h"

namespace {

// Builds an endpoint from an IPv4 address and port through peerEndpoint, the same conversion a
// real socket address gets, so endpoints compare like for like.
PeerEndpoint v4(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    PeerEndpoint e;
    EXPECT_TRUE(peerEndpoint(reinterpret_cast<sockaddr*>(&a), e));
    return e;
}

// Every table below starts with this heading line, so the scan has to pass over it.
const std::string header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

// One row in the table's column layout. Only the local and remote addresses, the state, the uid
// and the inode vary; the other columns are fixed filler.
std::string row(const char* local, const char* remote, const char* state, const char* uid,
                const char* inode) {
    return std::string("   7: ") + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000 " + uid + "        0 " + inode +
           " 1 0000000000000000 20 4 30 10 -1\n";
}

}  // namespace

TEST(PeerOwner, TheConnectingSocketsRowGivesItsOwner) {
    // The runner at 127.0.0.1:55000 connected to the daemon at port 6400.
    PeerEndpoint peer = v4("127.0.0.1", 55000), local = v4("127.0.0.1", 6400);
    // The runner's and daemon's endpoints in the table's own form: hex address, a colon, then hex
    // port.
    const std::string runner = "0100007F:D6D8", daemon = "0100007F:1900";
    struct Case {
        const char* what;
        std::string table;
        bool v6;
        bool found;
        uid_t uid;
        unsigned long inode;
    } cases[] = {
        {"the runner's row", header + row(runner.c_str(), daemon.c_str(), "01", "1000", "4242"),
         false, true, 1000, 4242},
        {"the daemon's own end is not the runner's",
         header + row(daemon.c_str(), runner.c_str(), "01", "0", "1"), false, false, 0, 0},
        {"a closed (time-wait) row of the same pair is passed over",
         header + row(runner.c_str(), daemon.c_str(), "06", "0", "0") +
             row(runner.c_str(), daemon.c_str(), "01", "1001", "77"),
         false, true, 1001, 77},
        {"a listening row is no connection",
         header + row(runner.c_str(), "00000000:0000", "0A", "0", "5"), false, false, 0, 0},
        {"another port", header + row("0100007F:D6D9", daemon.c_str(), "01", "1000", "9"), false,
         false, 0, 0},
        {"an IPv6 socket with the IPv4 address mapped",
         header + row("0000000000000000FFFF00000100007F:D6D8",
                      "0000000000000000FFFF00000100007F:1900", "01", "65534", "31337"),
         true, true, 65534, 31337},
        {"damaged rows and a line without its newline",
         header + "garbage\n" + row("0100007Z:D6D8", daemon.c_str(), "01", "5", "5") +
             row(runner.c_str(), daemon.c_str(), "01", "12x", "5") + std::string(9000, 'x') + "\n" +
             row(runner.c_str(), daemon.c_str(), "01", "3", "8").substr(0, 120),
         false, true, 3, 8},
        {"a socket its process has closed (no inode, shown as root's)",
         header + row(runner.c_str(), daemon.c_str(), "04", "0", "0"), false, false, 0, 0},
        {"a row cut short",
         header + row(runner.c_str(), daemon.c_str(), "01", "3", "8").substr(0, 60), false, false,
         0, 0},
    };
    // A fresh owner for each case, so a case that finds nothing cannot show values from an earlier
    // one.
    for (const Case& c : cases) {
        PeerOwner owner{};
        // The flag selects the IPv6 table layout, whose rows hold a 32-digit address; the IPv4
        // endpoints must then match their mapped form, as the IPv6 case shows.
        bool found = peerOwnerScan(c.table.data(), c.table.size(), c.v6, peer, local, owner);
        EXPECT_EQ(found, c.found) << c.what;
        // Owner fields are compared only when both sides agree on a find; a wrong find is already
        // reported once by the line above.
        if (found && c.found) {
            EXPECT_EQ(owner.uid, c.uid) << c.what;
            EXPECT_EQ(owner.inode, c.inode) << c.what;
        }
    }
}

// A listener on the IPv4 loopback at a port of its own.
struct Listener {
    // Stays -1 until the constructor's socket call replaces it.
    int fd = -1;
    sockaddr_in address{};
    // The port in address starts at 0, so bind picks a free one, and getsockname writes it back
    // into address for connectFrom to use.
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &n) != 0 || listen(fd, 8) != 0)
            ADD_FAILURE() << "no listener";
    }
    // Closing the listener on destruction lets each test build its own without leaking
    // descriptors.
    ~Listener() { close(fd); }
    // A client socket of the family (an IPv6 one reaches the IPv4 address
    // mapped) connected to the listener.
    int connectFrom(int family) const {
        int c = socket(family, SOCK_STREAM, 0);
        int rc;
        // An IPv6 client reaches the IPv4-mapped form of the same port, so one listener serves
        // both families.
        if (family == AF_INET6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_port = address.sin_port;
            inet_pton(AF_INET6, "::ffff:127.0.0.1", &a.sin6_addr);
            rc = connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            rc = connect(c, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        EXPECT_EQ(rc, 0);
        return c;
    }
};

TEST(PeerOwner, ALiveConnectionIsFoundWithTheProcessThatHoldsIt) {
    Listener l;
    // Each family gets a fresh client and accepted socket from the same listener.
    for (int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "IPv4 client" : "IPv6 client, IPv4 mapped");
        int client = l.connectFrom(family);
        int accepted = accept(l.fd, nullptr, nullptr);
        ASSERT_GE(accepted, 0);

        // The diagnostics and the tables name the same socket.
        PeerOwner diag{}, tables{}, owner{};
        // The three lookups, by diagnostics, by tables and combined, must all succeed and agree on
        // uid and inode.
        ASSERT_EQ(peerOwnerDiag(accepted, diag), DiagLookup::Found);
        ASSERT_TRUE(peerOwnerTables(accepted, tables));
        ASSERT_TRUE(peerOwnerOf(accepted, owner));
        EXPECT_EQ(diag.uid, geteuid());
        EXPECT_EQ(diag.uid, tables.uid);
        EXPECT_EQ(diag.inode, tables.inode);
        EXPECT_EQ(owner.inode, diag.inode);
        // This process holds both ends, as it runs the listener too; its parent holds neither.
        EXPECT_TRUE(processHoldsSocket(getpid(), owner.inode));
        EXPECT_FALSE(processHoldsSocket(getppid(), owner.inode));
        // The accepted end is not the runner's end.
        PeerOwner other{};
        // Looked up from the client, the owner is the accepted end, whose inode differs from the
        // client's.
        EXPECT_TRUE(peerOwnerOf(client, other));
        EXPECT_NE(other.inode, owner.inode);
        close(client);
        // Once the client descriptor is closed, this process no longer holds that inode.
        EXPECT_FALSE(processHoldsSocket(getpid(), owner.inode));
        close(accepted);
    }
}

TEST(PeerOwner, AClientThatHasGoneHasNoOwner) {
    Listener l;
    // Closed with a reset (its socket is gone at once), and closed as usual:
    // its socket lingers, closing, without its process, and the kernel
    // shows it as root's; it is no one's.
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        int client = l.connectFrom(AF_INET);
        int accepted = accept(l.fd, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        if (reset) {
            // Lingering on with a zero timeout makes close send a reset instead of the usual
            // closing exchange.
            linger hard{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        close(client);
        PeerOwner owner{};
        // Whether reset or closed as usual, the diagnostics report Gone and neither the tables nor
        // the combined lookup find an owner.
        EXPECT_EQ(peerOwnerDiag(accepted, owner), DiagLookup::Gone);
        EXPECT_FALSE(peerOwnerTables(accepted, owner));
        EXPECT_FALSE(peerOwnerOf(accepted, owner));
        close(accepted);
    }
}

TEST(PeerOwner, AnotherUsersClientIsTheirs) {
    // Switching the child to another user needs root, so the test is skipped without it.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Listener l;
    // The pipe orders the steps: the parent accepts only after the child has written that it is
    // connected.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody (65534): connects, says so, and waits for the end of
        // the pipe's other direction (the test's close).
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        int c = l.connectFrom(AF_INET);
        char b = 1;
        if (write(ready[1], &b, 1) != 1)
            _exit(3);
        close(ready[1]);
        // The child blocks on its socket so it still holds it while the parent looks up the owner.
        if (read(c, &b, 1) < 0)
            _exit(4);
        _exit(0);
    }
    close(ready[1]);
    char b;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    int accepted = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    PeerOwner diag{}, tables{};
    EXPECT_EQ(peerOwnerDiag(accepted, diag), DiagLookup::Found);
    EXPECT_TRUE(peerOwnerTables(accepted, tables));
    EXPECT_EQ(diag.uid, 65534u);
    EXPECT_EQ(tables.uid, 65534u);
    // The connecting socket is held by the child, not by the test process.
    EXPECT_TRUE(processHoldsSocket(child, diag.inode));
    // Closing the accepted end makes the child's read return, so the child exits and waitpid does
    // not block.
    close(accepted);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(ready[0]);
}
