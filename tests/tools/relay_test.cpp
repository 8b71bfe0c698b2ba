// The daemon's relay on the interpreter's lines that speak to the daemon
// itself: the exit request and the count of windows the front end shows.
// Anything that is not exactly such a line is an answer (routed by its id)
// or dropped.
#include <gtest/gtest.h>

#include <string>

#include "tools/daemon/relay.h"

TEST(Relay, TheFrontEndsOwnLines) {
    struct Case {
        const char* line;
        int kind;  // -1: no action
        int id;
        long value;
    } cases[] = {
        {"DAEMON_HOLD 2 7", Relay::Action::Hold, 7, 2},
        {"DAEMON_HOLD 0 0", Relay::Action::Hold, 0, 0},
        {"DAEMON_HOLD 0 1", Relay::Action::Hold, 1, 0},
        {"DAEMON_HOLD 999999999 123456789", Relay::Action::Hold, 123456789, 999999999},
        {"DAEMON_HOLD 1", -1, 0, 0},
        {"DAEMON_HOLD 1 2 3", -1, 0, 0},
        {"DAEMON_HOLD x 2", -1, 0, 0},
        {"DAEMON_HOLD  1 2", -1, 0, 0},
        {"DAEMON_HOLD 1 2 ", -1, 0, 0},
        {"DAEMON_HOLD 1234567890 1", -1, 0, 0},
        {"DAEMON_EXIT 00001234", Relay::Action::Exit, 0, 1234},
        {"DAEMON_EXIT 12x", -1, 0, 0},
        // An answer to connection 1 (open) is routed, to 2 (not open) dropped.
        {"1 DAEMON_HOLD 0 1", Relay::Action::Write, 1, 0},
        {"2 ok", -1, 0, 0},
    };
    for (const Case& c : cases) {
        Relay relay;
        relay.open();
        std::string line = std::string(c.line) + "\n";
        relay.output(line.data(), line.size());
        if (c.kind < 0) {
            EXPECT_TRUE(relay.actions.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(relay.actions.size(), 1u) << c.line;
        const Relay::Action& a = relay.actions[0];
        EXPECT_EQ(a.kind, c.kind) << c.line;
        EXPECT_EQ(a.id, c.id) << c.line;
        if (a.kind == Relay::Action::Write)
            EXPECT_EQ(a.text, std::string(c.line + 2) + "\n") << c.line;
        else
            EXPECT_EQ(a.pid, c.value) << c.line;
    }
}

TEST(Relay, TheIdsGivenSoFar) {
    Relay relay;
    EXPECT_EQ(relay.lastOpened(), 0);
    relay.open();
    int second = relay.open();
    relay.close(second);
    EXPECT_EQ(relay.lastOpened(), 2);
    EXPECT_EQ(relay.toInterp, "sockOpen 1\nsockOpen 2\nsockSelect 2\nsockClose 2\n");
}
