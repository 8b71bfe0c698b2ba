// A front-end peer for the unit tests: the runner's link opened on one end
// of a socket pair, the test's end to read what the runner sent and to
// write answers, with the staged interface file's templates loaded.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"

class Peer {
public:
    int runnerEnd = -1;
    int peerEnd = -1;

    // Opens the link in mode 1 on a fresh socket pair.
    void open() {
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

    // Writes answer bytes to the runner.
    void answer(const std::string& bytes) {
        ASSERT_EQ(write(peerEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};
