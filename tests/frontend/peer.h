// A front-end peer for the unit tests: the runner's link opened on one end
// of a socket pair, the test's end to read what the runner sent and to
// write answers, with the staged interface file's templates loaded.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"

// Both ends of a loopback TCP connection: the connecting one (owned by
// this process for SIGURG) and the accepted one.
inline void tcpPair(int sv[2]) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    sv[0] = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(sv[0], reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    sv[1] = accept(listener, nullptr, nullptr);
    ASSERT_GE(sv[1], 0);
    ::close(listener);
    fcntl(sv[0], F_SETOWN, getpid());
    int one = 1;
    setsockopt(sv[1], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

class Peer {
public:
    int runnerEnd = -1;
    int peerEnd = -1;

    // Opens the link in mode 1 on a fresh socket pair; tcp: on a loopback
    // TCP connection whose out-of-band byte raises SIGURG in this process,
    // as the daemon's does.
    void open(bool tcp = false) {
        // The templates, straight from the staged interface file: the
        // process's resource table stays as it was.
        static std::map<std::string, std::string> templates;
        if (templates.empty()) {
            std::ifstream f(std::string(TOV_STAGE_DIR) + "/etc/quant.res");
            std::stringstream text;
            text << f.rdbuf();
            std::string bytes = text.str();
            ResScanner scanner(
                [](const std::string& key, const char* value, size_t len, void* ctx) {
                    (*static_cast<std::map<std::string, std::string>*>(ctx))[key] =
                        std::string(value, len);
                },
                &templates);
            scanner.scan(bytes.data(), bytes.size());
        }
        for (int i = 0; i < giCmdCount; i++) {
            auto it = templates.find(giCmdName(static_cast<GiCmd>(i)));
            ASSERT_NE(it, templates.end());
            giSetCap(static_cast<GiCmd>(i), it->second.c_str());
        }
        int sv[2];
        if (tcp)
            tcpPair(sv);
        else
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        runnerEnd = sv[0];
        peerEnd = sv[1];
        Ui::gui = 1;
        Ui::taskId = 4711;
        Ui::windowId = 12;
        for (int i = 0; i < 256; i++)
            Ui::charTableIn[i] = Ui::charTableOut[i] = static_cast<unsigned char>(i);
        Ui::charTableOut[static_cast<unsigned char>('\n')] = ' ';
        linkOpen(runnerEnd, runnerEnd, true);
    }

    void close() {
        if (ifConnected)
            linkClose();  // closes the runner's end
        if (peerEnd >= 0)
            ::close(peerEnd);
        peerEnd = runnerEnd = -1;
        Ui::gui = 0;
    }

    // Everything the runner has sent so far (after flushing its buffer).
    std::string sent() {
        EXPECT_EQ(ms_flush(), 0);
        return received();
    }

    // The command lines sent so far, each without its newline.
    std::vector<std::string> sentLines() {
        std::vector<std::string> out;
        std::string text = sent();
        size_t at = 0;
        for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
            out.push_back(text.substr(at, nl - at));
        if (at < text.size())
            out.push_back(text.substr(at));
        return out;
    }

    // What has arrived from the runner (without touching its buffer: for a
    // peer thread beside the runner's).
    std::string received() {
        std::string out;
        char buf[65536];
        for (;;) {
            pollfd p{peerEnd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                break;
            ssize_t n = read(peerEnd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    // The front end's interrupt as the daemon sends it: one out-of-band
    // byte, after the answer bytes given (in the same segment).
    void interrupt(const std::string& before = "") {
        std::string bytes = before + '\0';
        ASSERT_EQ(send(peerEnd, bytes.data(), bytes.size(), MSG_OOB),
                  static_cast<ssize_t>(bytes.size()));
    }

    // Reads what the runner sends until a line that begins with text (or
    // 10 seconds passed); what was read. For a peer thread.
    std::string sentUntil(const std::string& text) {
        std::string out;
        for (int i = 0; i < 1000; i++) {
            out += received();
            size_t at = out.rfind("\n" + text);
            if (out.compare(0, text.size(), text) == 0 || at != std::string::npos)
                return out;
            usleep(10000);
        }
        return out;
    }

    // Writes answer bytes to the runner.
    void answer(const std::string& bytes) {
        ASSERT_EQ(write(peerEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};
