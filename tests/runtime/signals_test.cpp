// Signals: the default handlers end the program through rtsExit (once),
// DEFER INTERRUPT and DEFER QUIT set the flags, SIGPIPE is ignored, and the
// diagnosis mode traps signals without catching the synchronous faults.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <string>
#include <thread>

#include "foundation/res.h"
#include "pcode/glob.h"
#include "runtime/dbenv.h"
#include "runtime/init.h"
#include "runtime/signals.h"
#include "tests/lib/child.h"
#include "tests/lib/procwait.h"
#include "tools/tovrun/rtsinit.h"

// Start-up of a runner in the child, with extra resources (a profile of
// its own) and rtsExit traced on the standard output.
static void startRunner(const std::string& resources = "") {
    if (!resources.empty()) {
        std::string path = makeTempDir("sig") + "/profile";
        writeFile(path, resources);
        setenv("TOVPROFILE", path.c_str(), 1);
    }
    static char prog[] = "prog";
    static char* argv[] = {prog, nullptr};
    rtsInit(1, argv);
    rtsAtExit([] {
        std::printf("<exit>");
        std::fflush(stdout);
    });
}

TEST(Signals, UndeferredSignalsEndWithStatusOneThroughRtsExitOnce) {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGURG}) {
        SCOPED_TRACE(sig);
        ChildResult r = runChild([sig] {
            startRunner();
            raise(sig);
            std::printf("<pending>");
            sigPoll();
            std::printf("<not stopped>");
        });
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "<pending><exit>");
    }
}

TEST(Signals, ABlockingReadIsBrokenByTheSignal) {
    ChildResult r = runChild([] {
        startRunner();
        int fds[2];
        if (pipe(fds) != 0)
            _exit(9);
        // The signal comes while the read waits.
        pid_t reader = gettid();
        std::thread([reader] {
            if (waitBlockedIn(reader, {sysRead}))
                tgkill(getpid(), reader, SIGTERM);
        }).detach();
        alarm(10);  // never hang the test
        char c;
        ssize_t n = read(fds[0], &c, 1);  // nothing is ever written
        std::printf("<read %d>", static_cast<int>(n));
        sigPoll();
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "<read -1><exit>");
}

TEST(Signals, DeferredInterruptAndQuitSetTheFlags) {
    ChildResult r = runChild([] {
        startRunner();
        static int sqlCancels = 0;
        dbBackOps.interrupt = [] { sqlCancels++; };
        rts_deferInterrupt(0);
        rts_deferQuit(0);
        raise(SIGINT);
        raise(SIGINT);
        raise(SIGQUIT);
        sigPoll();
        std::printf("int_flag=%d quit_flag=%d count=%d sql=%d flush=%d;", int_flag, quit_flag,
                    static_cast<int>(intrCount), sqlCancels, sigTakeFlushRequest());
        raise(SIGUSR1);  // the front end's interrupt also asks to flush its input
        int first = sigTakeFlushRequest();
        int second = sigTakeFlushRequest();
        std::printf("count=%d flush=%d flush=%d;", static_cast<int>(intrCount), first, second);
        raise(SIGTERM);  // not deferred
        sigPoll();
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "int_flag=1 quit_flag=1 count=2 sql=2 flush=0;count=3 flush=1 flush=0;<exit>");
}

TEST(Signals, DeferQuitLeavesInterruptStopping) {
    ChildResult r = runChild([] {
        startRunner();
        rts_deferQuit(0);
        raise(SIGQUIT);
        sigPoll();
        std::printf("quit_flag=%d;", quit_flag);
        raise(SIGINT);
        sigPoll();
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "quit_flag=1;<exit>");
}

TEST(Signals, PipeIsIgnored) {
    ChildResult r = runChild([] {
        startRunner();
        raise(SIGPIPE);
        sigPoll();
        std::printf("alive");
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "alive<exit>");
}

TEST(Signals, ExtraInterruptSignalFromResource) {
    ChildResult r = runChild([] {
        startRunner("tovrun.signalOOB = " + std::to_string(SIGUSR2) + "\n");
        raise(SIGUSR2);
        sigPoll();
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "<exit>");
}

TEST(Signals, TrapEveryMode) {
    ChildResult r = runChild([] {
        // The synchronous faults keep whatever handling they had (a
        // returning handler would re-run the faulting instruction for
        // ever); SIGPIPE stays ignored.
        const int kept[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
        struct sigaction before[4], after;
        for (int i = 0; i < 4; i++)
            sigaction(kept[i], nullptr, &before[i]);
        startRunner("tovrun.signalOOB = -1\n");
        raise(SIGHUP);
        raise(SIGINT);
        for (int i = 0; i < 4; i++) {
            sigaction(kept[i], nullptr, &after);
            std::printf("%s", after.sa_handler == before[i].sa_handler ? "k" : "changed");
        }
        sigaction(SIGPIPE, nullptr, &after);
        std::printf("%s;", after.sa_handler == SIG_IGN ? "i" : "not ignored");
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "kkkki;<exit>");
    EXPECT_EQ(r.err, "Enable trapping of signals\nReceived signal is " + std::to_string(SIGHUP) +
                         "\nReceived signal is " + std::to_string(SIGINT) + "\n");
}

TEST(Signals, ExitHandlerOnlyActsInTheRunnersOwnProcess) {
    ChildResult r = runChild([] {
        startRunner();
        pid_t child = fork();
        if (child == 0)
            std::exit(0);  // a forked child ending: no rtsExit
        int ws;
        waitpid(child, &ws, 0);
        std::printf("<child ended>");
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "<child ended><exit>");
}
