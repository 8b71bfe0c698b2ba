// The runner's start-up fills every seam through which a floor calls a
// higher one (the optional slots, empty at start, pass the check), and the
// check names a required slot left empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/file.h"
#include "pcode/interp.h"
#include "runtime/dbenv.h"
#include "runtime/run.h"
#include "runtime/status.h"
#include "screen/window.h"
#include "tests/lib/child.h"
#include "tools/tovrun/rtsinit.h"
#include "tools/tovrun/seams.h"
#include "values/field.h"

namespace {

// rtsInit in a child with an empty profile, then body; what it printed.
ChildResult afterStartUp(void (*body)()) {
    return runChild([body] {
        std::string profile = makeTempDir("seams") + "/profile";
        writeFile(profile, "");
        setenv("TOVPROFILE", profile.c_str(), 1);
        static char prog[] = "prog.pzx";
        static char* argv[] = {prog, nullptr};
        rtsInit(1, argv);
        body();
        std::fflush(stdout);
        std::_Exit(0);
    });
}

TEST(Seams, TheStartUpFillsEverySlot) {
    ChildResult r = afterStartUp([] {
        const char* empty = rtsEmptySeam();
        std::printf("%s", empty ? empty : "none empty");
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "none empty");
}

TEST(Seams, AnEmptySlotIsNamed) {
    // Each slot emptied alone after a full installation, those whose
    // caller falls back on a default of its own too (the check sees the
    // slot, not the fallback).
    ChildResult r = afterStartUp([] {
        void (*const emptying[])() = {
            [] { wndDialogOps.menuDisplay = nullptr; },  [] { repOps.setOperation = nullptr; },
            [] { fieldOps.runError = nullptr; },         [] { fieldOps.handleFree = nullptr; },
            [] { rtsProgram.reportFunction = nullptr; }, [] { rtsProgram.raise = nullptr; },
            [] { rtsScreenOps.release = nullptr; },      [] { fileOps.interrupted = nullptr; },
            [] { dbBackOps.parameter = nullptr; },       [] { rtsScreenOps.showStop = nullptr; },
        };
        for (auto empty : emptying) {
            rtsInstallSeams();
            empty();
            std::printf("%s;", rtsEmptySeam());
        }
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "wndDialogOps.menuDisplay;repOps.setOperation;fieldOps.runError;fieldOps.handleFree;"
              "rtsProgram.reportFunction;rtsProgram.raise;rtsScreenOps.release;fileOps.interrupted;"
              "dbBackOps.parameter;rtsScreenOps.showStop;");
}

}  // namespace
