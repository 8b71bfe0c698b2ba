// The owner of a connecting socket from the kernel's socket tables: rows
// written as the kernel writes them, and a real connection looked up in the
// live tables.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tools/daemon/peerowner.h"

namespace {

PeerEndpoint v4(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    PeerEndpoint e;
    EXPECT_TRUE(peerEndpoint(reinterpret_cast<sockaddr*>(&a), e));
    return e;
}

const std::string header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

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
        {"a row cut short",
         header + row(runner.c_str(), daemon.c_str(), "01", "3", "8").substr(0, 60), false, false,
         0, 0},
    };
    for (const Case& c : cases) {
        PeerOwner owner{};
        bool found = peerOwnerScan(c.table.data(), c.table.size(), c.v6, peer, local, owner);
        EXPECT_EQ(found, c.found) << c.what;
        if (found && c.found) {
            EXPECT_EQ(owner.uid, c.uid) << c.what;
            EXPECT_EQ(owner.inode, c.inode) << c.what;
        }
    }
}

TEST(PeerOwner, ALiveConnectionIsFoundWithTheProcessThatHoldsIt) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);

    PeerOwner owner{};
    ASSERT_TRUE(peerOwnerOf(accepted, owner));
    EXPECT_EQ(owner.uid, geteuid());
    EXPECT_TRUE(processHoldsSocket(getpid(), owner.inode));
    EXPECT_FALSE(processHoldsSocket(getppid(), owner.inode));
    // The accepted end is not the runner's end.
    PeerOwner other{};
    EXPECT_TRUE(peerOwnerOf(client, other));
    EXPECT_NE(other.inode, owner.inode);
    close(client);
    EXPECT_FALSE(processHoldsSocket(getpid(), owner.inode));
    close(accepted);
    close(listener);
}
