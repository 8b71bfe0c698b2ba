// Runtime error stops: the message -1314 with the source file and line,
// the status text, exit -1; the internal-error routine; status texts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/msg.h"
#include "pcode/glob.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "tests/lib/child.h"
#include "tools/tovrun/rtsinit.h"

static const std::string stage = TOV_STAGE_DIR;

// The runner's start-up in a child: messages, resources, handlers; the
// terminal's end is traced on the standard error, so the tests see that
// rtsExit ran, and when.
static void startRunner() {
    static char prog[] = "prog.pzx";
    static char* argv[] = {prog, nullptr};
    rtsInit(1, argv);
    // The exit handlers (the terminal's restore among them) run first.
    rtsAtExit([] { std::fputs("<terminal restored>\n", stderr); });
}

static std::string text(int n) {
    msgInit((stage + "/msg/tovrts.cmg").c_str());
    return msgGet(n);
}

static std::string format(int n, MsgArg a, MsgArg b = {}) {
    char buf[1024];
    MsgArg args[] = {a, b};
    msgFormat(buf, sizeof buf, text(n).c_str(), args, 2);
    return buf;
}

TEST(ErrorStop, RestoresTheScreenThenPrintsWhereAndWhy) {
    ChildResult r = runChild([] {
        startRunner();
        status = -1340;
        rts_errStop("orders", 42);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "<terminal restored>\n" + format(-1314, "orders.4gl", 42) +
                         "FORMS statement error number -1340.\n" + text(-1340));
}

TEST(ErrorStop, InternalErrorBecomesRuntimeError1910) {
    ChildResult r = runChild([] {
        startRunner();
        msgInternalError("r_flow", 169);
    });
    EXPECT_EQ(r.code, 255);
    // No p-code runs: the current source is unknown.
    EXPECT_EQ(r.err, "<terminal restored>\n" + format(-1314, "??.4gl", 0) +
                         "FORMS statement error number -1910.\n" + format(-1910, "r_flow(169)"));
}

TEST(ErrorStop, RunErrorStopsWithItsCode) {
    ChildResult r = runChild([] {
        startRunner();
        rtsSetFormMsg("detail");
        runError(-1326);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("FORMS statement error number -1326.\n"), std::string::npos) << r.err;
}

TEST(StatusText, ZeroIsEmptyAndTextsTakeOnlyTheDetail) {
    msgInit((stage + "/msg/tovrts.cmg").c_str());
    status = 0;
    EXPECT_STREQ(getMessage(), "");
    // A text with conversions beyond one "%s" must not read arguments that
    // are not there: -1310 asks for a text and a number.
    status = -1310;
    rtsSetFormMsg("mod");
    std::string got = getMessage();
    EXPECT_EQ(got.find("FORMS statement error number -1310.\n"), 0u);
    EXPECT_NE(got.find("mod"), std::string::npos);
    status = 0;
    rtsSetFormMsg(nullptr);
}

TEST(SourceName, ModuleNameWithExtension4gl) {
    struct Case {
        const char* module;
        const char* file;
    };
    for (Case c : {Case{"orders", "orders.4gl"}, Case{"orders.4gl", "orders.4gl"},
                   Case{"dir.d/mod", "dir.d/mod.4gl"}, Case{nullptr, "??.4gl"}})
        EXPECT_STREQ(rtsSourceName(c.module), c.file);
}
