// The runner's start-up fills every seam through which a floor calls a
// higher one, and the check names a slot left empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pcode/interp.h"
#include "screen/window.h"
#include "tests/lib/child.h"
#include "tools/tovrun/rtsinit.h"
#include "tools/tovrun/seams.h"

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
    ChildResult r = afterStartUp([] {
        wndDialogOps.menuDisplay = nullptr;
        std::printf("%s;", rtsEmptySeam());
        repSetOpProc = nullptr;
        std::printf("%s", rtsEmptySeam());
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wndDialogOps;repSetOpProc");
}

}  // namespace
