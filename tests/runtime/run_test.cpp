// RUN, RUN RETURNING, RUN WITHOUT WAITING and EXIT PROGRAM.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "runtime/arghelp.h"
#include "runtime/progenv.h"
#include "runtime/run.h"
#include "runtime/stack.h"
#include "tests/lib/child.h"

class Run : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = makeTempDir("run");
        Stack::init();
        rtsSetWindowId(4711);
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }

    // Waits (at most 5 s) until the file exists; its content.
    std::string waitFor(const std::string& path) {
        for (int i = 0; i < 500 && access(path.c_str(), F_OK) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readFile(path);
    }
};

TEST_F(Run, WaitStatusAndWindowId) {
    EXPECT_EQ(tovRun("exit 3", 0), 3 * 256);
    EXPECT_EQ(tovRun("true", 0), 0);
    EXPECT_EQ(tovRun(("echo $TOVWINDOWID > " + dir + "/id").c_str(), 0), 0);
    EXPECT_EQ(readFile(dir + "/id"), "4711\n");
    EXPECT_EQ(tovRun(("echo $TOVWINDOWID > " + dir + "/bg; touch " + dir + "/done").c_str(), 1), 0);
    waitFor(dir + "/done");
    EXPECT_EQ(readFile(dir + "/bg"), "0\n");
}

TEST_F(Run, ReturningAssignsTheWaitStatus) {
    int32_t x = 0;
    Field var{reinterpret_cast<char*>(&x), &Field::FT_long};
    op_pushVal_char("exit 3");  // the command, then the variable on top
    op_pushV(&var);
    ASSERT_EQ(rts_runReturning(2), 0);
    EXPECT_EQ(x, 768);
    EXPECT_EQ(stDepth(), 0);
}

// WITHOUT WAITING passes the command through one shell, exactly as RUN
// does: quotes, dollars, backslashes and a trailing backslash included.
TEST_F(Run, WithoutWaitingHasTheSameCommandLineAsRun) {
    std::string args = "\"a\\\"b\" '$HOME' 'c\\d' `echo e` x\\";
    tovRun(("exec > " + dir + "/fg; printf '[%s]' " + args).c_str(), 0);
    tovRun(("exec > " + dir + "/bg.tmp; trap 'mv " + dir + "/bg.tmp " + dir +
            "/bg' EXIT; printf '[%s]' " + args)
               .c_str(),
           1);
    std::string fg = readFile(dir + "/fg");
    EXPECT_EQ(fg, "[a\"b][$HOME][c\\d][e][x\\]");
    EXPECT_EQ(waitFor(dir + "/bg"), fg);
}

TEST_F(Run, WithoutWaitingDoesNotWaitNorTakeTheInput) {
    auto start = std::chrono::steady_clock::now();
    // With the runner's own input the cat would wait for ever.
    ASSERT_EQ(
        tovRun(("sleep 1; cat > " + dir + "/in.tmp; mv " + dir + "/in.tmp " + dir + "/in").c_str(),
               1),
        0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(waitFor(dir + "/in"), "");
}

TEST_F(Run, ChildrenStartWithDefaultPipeSignal) {
    // The runner ignores SIGPIPE; its children must not inherit that, or a
    // pipeline's producer complains about a broken pipe.
    ChildResult r = runChild([&] {
        signal(SIGPIPE, SIG_IGN);
        tovRun("yes | head -1 > /dev/null", 0);
        tovRun(("yes | head -1 > /dev/null; touch " + dir + "/done").c_str(), 1);
        waitFor(dir + "/done");
        struct sigaction sa;
        sigaction(SIGPIPE, nullptr, &sa);
        std::printf("%s", sa.sa_handler == SIG_IGN ? "ignored" : "caught");
    });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "ignored");
}

TEST_F(Run, BuiltinsCheckTheirArgumentCount) {
    struct Case {
        int (*fn)(int);
        int nargs;
        const char* where;
    };
    for (Case c :
         {Case{rts_run, 2, "r_flow(169)"}, Case{rts_runReturning, 1, "r_flow(173)"},
          Case{rts_runWithoutWaiting, 0, "r_flow(179)"}, Case{rts_exitProgram, 2, "r_flow(184)"}}) {
        ChildResult r = runChild([&] { c.fn(c.nargs); });
        EXPECT_EQ(r.code, 255);
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
}

TEST_F(Run, ExitProgramEndsWithItsCode) {
    ChildResult r = runChild([] {
        op_pushVal_short(3);
        rts_exitProgram(1);
    });
    EXPECT_EQ(r.code, 3);
}
