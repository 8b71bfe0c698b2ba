// SLEEP: the seconds waited on the terminal and outside window mode; in
// window mode, from the resource "Sleep.minTime" on, the labels of
// "Sleep.defKeys" shown on the front end while it waits, refreshed first
// under "gui.local.edit", and a failing refresh raised with no wait.
#include <gmock/gmock.h>

#include <sys/socket.h>
#include <chrono>

#include <cstdlib>

#include "dialogkit.h"
#include "dialogs/sleep.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void resources(const std::string& text) { Res::resLoadText(text.data(), text.size()); }

class SleepTest : public DialogTest {
protected:
    void TearDown() override {
        resources(
            "Sleep.defKeys = \"\"\nSleep.minTime = 0\ngui.local.edit = 0\nkey.f1.text = \"\"\n");
        KeyVal::init();
        DialogTest::TearDown();
    }
    // SLEEP n; the time it took.
    Clock::duration sleepFor(const Operand& seconds) {
        auto start = Clock::now();
        call(rts_sleep, seconds);
        return Clock::now() - start;
    }
};

TEST_F(SleepTest, WaitsTheSecondsGivenInEitherMode) {
    resources("Sleep.defKeys = \"F1\"\n");
    uint32_t objects = PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete;
    for (int windowMode : {0, 1}) {
        Ui::uiWindowMode = windowMode;
        for (Operand o : {Sm("0"), Sm("-5"), Sm(nullptr)})
            EXPECT_LT(sleepFor(o), milliseconds(200)) << windowMode;
        EXPECT_GE(sleepFor(Sm("1")), milliseconds(990)) << windowMode;
        EXPECT_EQ(status, 0);
    }
    // The dialog that carried the labels is gone.
    EXPECT_EQ(PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete, objects);
    EXPECT_EQ(OnkeyList::okList, nullptr);
    try {
        call(rts_sleep, Sm("1"), Sm("1"));
        ADD_FAILURE() << "no internal error";
    } catch (const InternalError& e) {
        EXPECT_STREQ(e.what(), "r_sys:73");
    }
}

class SleepFrontEnd : public WithPeer<SleepTest> {
protected:
    void SetUp() override {
        WithPeer::SetUp();
        connected();
    }
};

TEST_F(SleepFrontEnd, TheLabelsFromTheLeastTimeOn) {
    resources(
        "Sleep.defKeys = \"F1, nosuch, F2\"\nkey.f1.text = \"Help\"\nSleep.minTime = 2\n"
        "gui.local.edit = 1\n");
    KeyVal::init();
    // Below the least time: no dialog, nothing sent.
    EXPECT_GE(sleepFor(Sm("1")), milliseconds(990));
    EXPECT_THAT(sentLines(), ElementsAre());
    // From it on the labels reach the front end before the wait ends (the
    // refresh flushed them), and the wait is whole.
    EXPECT_GE(sleepFor(Sm("2")), milliseconds(1990));
    EXPECT_EQ(status, 0);
    std::string arrived = peer.received();
    EXPECT_EQ(arrived, "ButtonFrameCreate\nButtonCreate F2 \"\"\nButtonCreate F1 \"Help\"\n");
    // Each SLEEP has a dialog of its own, whose labels are sent afresh.
    resources("gui.local.edit = 0\nSleep.minTime = 0\n");
    sleepFor(Sm("0"));
    EXPECT_THAT(sentLines(), ElementsAre("ButtonFrameCreate", "ButtonCreate F2 \"\"",
                                         "ButtonCreate F1 \"Help\""));
}

TEST_F(SleepFrontEnd, AFailingRefreshIsRaisedAndThereIsNoWait) {
    resources("Sleep.defKeys = \"F1\"\ngui.local.edit = 1\n");
    KeyVal::init();
    // A failure of the link is remembered for the rest of the run: the
    // case runs in a child of its own.
    EXPECT_EXIT(
        {
            // (The parent holds the descriptor too: the socket is shut.)
            ::shutdown(peer.peerEnd, SHUT_RDWR);
            auto took = sleepFor(Sm("3"));
            bool ok =
                status == UI_ERR_SEND && exeptionClass == EXC_ERROR && took < milliseconds(1000);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
