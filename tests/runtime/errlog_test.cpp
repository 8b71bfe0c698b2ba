// The error log: STARTLOG, ERRORLOG and the entries of runtime errors.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/msg.h"
#include "foundation/res.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/errlog.h"
#include "runtime/errors.h"
#include "tests/lib/child.h"
#include "values/date.h"

static const std::string stage = TOV_STAGE_DIR;

// 15 March 2024, 10:20:30 local time.
static void fixedClock(struct timespec* now) {
    // The tm fields count years from 1900 and months from 0, so 124 and 2 give 2024 and March;
    // tm_isdst of -1 lets mktime work out daylight saving, so the clock reads 10:20:30 local time
    // in any season.
    struct tm t = {};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    now->tv_sec = mktime(&t);
    now->tv_nsec = 0;
}

class ErrorLog : public ::testing::Test {
protected:
    std::string dir;
    std::string stamp;

    void SetUp() override {
        dir = makeTempDir("log");
        msgInit((stage + "/msg/tovrts.cmg").c_str());
        // Every entry's time stamp then comes from fixedClock, so the expected text can be built
        // once.
        dateSetClock(fixedClock);
        // The DMY4/ setting makes the date read 15/03/2024, which matches the date text passed to
        // message -1311 below.
        setDbdate("DMY4/", nullptr);
        char buf[128];
        MsgArg args[] = {"15/03/2024", "10:20:30"};
        // The expected prefix of each entry is message -1311 filled with the fixed date and time,
        // so the tests follow the message file's layout instead of copying it.
        msgFormat(buf, sizeof buf, msgGet(-1311), args, 2);
        stamp = buf;
        // A status left by an earlier test would otherwise change what rts_errLog writes or what
        // takeException reports.
        status = 0;
    }
    void TearDown() override {
        dateSetClock(nullptr);
        // Points the log at a file inside the temporary directory before the directory is removed,
        // so no test leaves /dev/full or a failed path as the open log for the next one.
        startLog((dir + "/closing").c_str());
        system(("rm -rf " + dir).c_str());
    }
    // The pending exception as "class code", cleared.
    static std::string takeException() {
        // Clearing exeptionClass and run means the next check starts with no pending exception.
        std::string s = std::to_string(exeptionClass) + " " + std::to_string(status);
        exeptionClass = 0;
        run = 0;
        return s;
    }
};

TEST_F(ErrorLog, EntriesAreAppendedWithATimeStamp) {
    std::string path = dir + "/errors.log";
    // The earlier line survives, which shows that startLog appends to an existing file.
    writeFile(path, "earlier\n");
    ASSERT_EQ(startLog(path.c_str()), 0);
    errorLog("first entry");
    // An empty entry still gets its stamp and a newline.
    errorLog("");
    EXPECT_EQ(readFile(path), "earlier\n" + stamp + "first entry\n" + stamp + "\n");
}

TEST_F(ErrorLog, RuntimeErrorEntryNamesSourceAndStatus) {
    std::string path = dir + "/errors.log";
    ASSERT_EQ(startLog(path.c_str()), 0);
    status = -1340;
    // The entry is the stamp, then message -1310 with the module name plus ".4gl" and the line,
    // then getMessage() for the current status.
    rts_errLog("orders", 17);
    char head[256];
    MsgArg args[] = {"orders.4gl", 17};
    msgFormat(head, sizeof head, msgGet(-1310), args, 2);
    EXPECT_EQ(readFile(path), stamp + head + getMessage());
}

TEST_F(ErrorLog, SqlWarningsAreLoggedOnlyWhenAsked) {
    std::string path = dir + "/errors.log";
    ASSERT_EQ(startLog(path.c_str()), 0);
    for (int code : {-1378, -1374}) {
        status = code;
        rts_errLog("m", 1);
    }
    EXPECT_EQ(readFile(path), "");
    const char res[] = "tovrun.warning.logfile = 1\n";
    // The resource is loaded only in the child, so the parent keeps logging without it; the child
    // still writes to the log opened before it started.
    ChildResult r = runChild([&] {
        Res::resLoadText(res, sizeof res - 1);
        status = -1376;
        rts_errLog("m", 1);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(readFile(path).find("FORMS statement error number -1376."), std::string::npos);
}

TEST_F(ErrorLog, FailuresAreReported) {
    // A log that cannot be opened is an error (and no log is open after it).
    std::string bad = dir + "/no/such/dir/errors.log";
    // The failed open returns -1341, and the errorLog that follows raises class 4 with status
    // -1340.
    EXPECT_EQ(startLog(bad.c_str()), -1341);
    errorLog("lost");
    EXPECT_EQ(takeException(), "4 -1340");
    // A write that fails is an error too.
    ASSERT_EQ(startLog("/dev/full"), 0);
    errorLog("does not fit");
    EXPECT_EQ(takeException(), "4 -1342");
}
