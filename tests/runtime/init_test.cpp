// Runtime start-up: program identity, environment from resources, the
// settings taken from the environment, the message file, and rtsExit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "runtime/init.h"
#include "tests/lib/child.h"
#include "tools/tovrun/rtsinit.h"
#include "values/date.h"
#include "values/field.h"
#include "values/mydec.h"

// Starts a runner in the child with a profile of its own (resources).
static void startWith(const std::string& resources, int argc = 0, char** argv = nullptr) {
    // A fresh directory per call keeps each child's profile apart; TOVPROFILE makes rtsInit read
    // this file.
    std::string path = makeTempDir("init") + "/profile";
    writeFile(path, resources);
    setenv("TOVPROFILE", path.c_str(), 1);
    // Static storage keeps argv valid for the rest of the child, whatever rtsInit keeps of it.
    static char prog[] = "/apps/bin/orders.pzx";
    static char* def[] = {prog, nullptr};
    // Without an argv, argc is forced to 1 whatever was passed.
    if (!argv) {
        argc = 1;
        argv = def;
    }
    rtsInit(argc, argv);
}

TEST(RtsInit, ProgramIdentityArgumentsAndResourceDirectory) {
    // The interface file comes from TOVRESDIR, the profile from the install
    // directory's etc.
    std::string resDir = makeTempDir("resdir");
    // The copy of the stage file with one added resource shows that it was read from TOVRESDIR
    // when resGetNum returns 1 for it.
    writeFile(resDir + "/quant.res",
              readFile(std::string(TOV_STAGE_DIR) + "/etc/quant.res") + "res.dir.used = 1\n");
    ChildResult r = runChild([&] {
        setenv("TOVRESDIR", resDir.c_str(), 1);
        static char a0[] = "dir/orders.pzx", a1[] = "one", a2[] = "";
        static char* argv[] = {a0, a1, a2, nullptr};
        startWith("", 3, argv);
        std::printf("%s %d [%s] [%s] [%s] %d %d %d %d\n", rtsProgName(), rtsNumArgs(), rtsArgVal(0),
                    rtsArgVal(1), rtsArgVal(2), rtsArgVal(3) == nullptr, rtsPid() == getpid(),
                    rtsResDir() == resDir, Res::resGetNum("res.dir.used"));
    });
    EXPECT_EQ(r.code, 0) << r.err;
    // "dir/orders.pzx" gives the name "orders", with the directory and extension dropped;
    // rtsNumArgs counts the 2 arguments after argv[0]; rtsArgVal(0) is the full argv[0]; the empty
    // argument stays empty; index 3 is past the end and gives null.
    EXPECT_EQ(r.out, "orders 2 [dir/orders.pzx] [one] [] 1 1 1 1\n");
    std::system(("rm -rf " + resDir).c_str());
}

TEST(RtsInit, EnvironmentFromResources) {
    ChildResult r = runChild([] {
        setenv("TOV_T_KEEP", "process", 1);
        setenv("TOV_T_OVER", "process", 1);
        setenv("TOV_T_DB", "process", 1);
        unsetenv("TOV_T_NEW");
        startWith(
            "tovrun.setenv.0 = \"TOV_T_OVER=resource\"\n"
            "tovrun.setenv.99 = \"TOV_T_99=yes\"\n"
            "tovrun.setenv.100 = \"TOV_T_100=yes\"\n"
            "tovrun.defaultenv.0 = \"TOV_T_KEEP=default\"\n"
            "tovrun.defaultenv.99 = \"TOV_T_NEW=default\"\n"
            "tovrun.database.listvar = \" TOV_T_DB\tTOV_T_DB2\n\"\n"
            "tovrun.setenv.1 = \"TOV_T_DB=resource\"\n"
            "tovrun.defaultenv.1 = \"TOV_T_DB=default\"\n"
            "tovrun.defaultenv.2 = \"TOV_T_DB2=default\"\n");
        for (const char* n : {"TOV_T_OVER", "TOV_T_99", "TOV_T_100", "TOV_T_KEEP", "TOV_T_NEW",
                              "TOV_T_DB", "TOV_T_DB2"}) {
            const char* v = std::getenv(n);
            std::printf("%s=%s\n", n, v ? v : "(unset)");
        }
    });
    EXPECT_EQ(r.code, 0) << r.err;
    // setenv entries replace process values (TOV_T_OVER, TOV_T_DB); entry 99 is taken but 100 is
    // not; defaultenv entries only fill unset names, so TOV_T_KEEP keeps "process" while TOV_T_NEW
    // and TOV_T_DB2 get "default".
    EXPECT_EQ(r.out,
              "TOV_T_OVER=resource\nTOV_T_99=yes\nTOV_T_100=(unset)\nTOV_T_KEEP=process\n"
              "TOV_T_NEW=default\nTOV_T_DB=resource\nTOV_T_DB2=default\n");
}

TEST(RtsInit, EnvironmentResourceErrors) {
    // An entry without '=' stops start-up with exit 255, and the error names both the resource and
    // its value.
    ChildResult bad = runChild([] { startWith("tovrun.setenv.7 = \"NO_EQUALS\"\n"); });
    EXPECT_EQ(bad.code, 255);
    EXPECT_EQ(bad.err.find("ERROR(-6103):"), 0u) << bad.err;
    EXPECT_NE(bad.err.find("tovrun.setenv.7"), std::string::npos);
    EXPECT_NE(bad.err.find("NO_EQUALS"), std::string::npos);

    // A put that fails is a warning; start-up goes on.
    ChildResult warn = runChild([] {
        // A leading '=' gives an empty name; the child still prints and exits 0, and its standard
        // error starts with -6104.
        startWith("tovrun.setenv.0 = \"=nameless\"\n");
        std::printf("started");
    });
    EXPECT_EQ(warn.code, 0);
    EXPECT_EQ(warn.out, "started");
    EXPECT_EQ(warn.err.find("ERROR(-6104):"), 0u) << warn.err;
}

TEST(RtsInit, SettingsFromTheEnvironment) {
    struct Case {
        const char* dbdate;
        const char* format;
    };
    // DBDATE gives the order, the year digits and the separator, with '/' when none is given;
    // "MMY4/" and an unset DBDATE both end up as mm/dd/yyyy.
    for (Case c :
         {Case{"DMY2-", "dd-mm-yy"}, Case{"Y4MD.", "yyyy.mm.dd"}, Case{"MDY4", "mm/dd/yyyy"},
          Case{"MMY4/", "mm/dd/yyyy"}, Case{nullptr, "mm/dd/yyyy"}}) {
        ChildResult r = runChild([&] {
            if (c.dbdate)
                setenv("DBDATE", c.dbdate, 1);
            else
                unsetenv("DBDATE");
            // Only the first character of DBDELIMITER is used, so ";x" gives ';'.
            setenv("DBDELIMITER", ";x", 1);
            // DBPATH becomes the help path unchanged, and the form path has the stage's lib
            // directory added after it.
            setenv("DBPATH", "/forms:/more", 1);
            // "DM," gives the front text "DM", "." between thousands and "," before decimals,
            // printed together as "DM.,".
            setenv("DBMONEY", "DM,", 1);
            // DBFORMAT is unset so a value inherited from the parent cannot change the printed
            // number format.
            unsetenv("DBFORMAT");
            // The resources set arrayIgnoreRangeError to 1 and the fill character to '_', which
            // also shows up in Ui::charTableOut[25].
            startWith("tovrun.arrayIgnoreRangeError = 1\nDialog.fillChar = \"_\"\n");
            std::printf("%s %c %s %s %d %c %c %s%s%s", dateFormat, defaultDelimiter, rtsHelpPath(),
                        rtsFormPath(), arrayIgnoreRangeError, uiFillChar, Ui::charTableOut[25],
                        MyDec::format.frontText, MyDec::format.thousandsText,
                        MyDec::format.decimalText);
        });
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.format) + " ; /forms:/more /forms:/more:" + TOV_STAGE_DIR +
                             "/lib 1 _ _ DM.,");
    }
}

TEST(RtsInit, MissingMessageFileIsAnInternalError) {
    std::string top = makeTempDir("nomsg");
    ChildResult r = runChild([&] {
        // TOVDIR names an empty directory, so there is no msg/tovrts.cmg, and the internal error
        // is printed without message texts.
        setenv("TOVDIR", top.c_str(), 1);
        startWith("");
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err,
              "Can not open msg file '" + top + "/msg/tovrts.cmg'\nINTERNAL ERROR:r_init(372).\n");
    // rmdir is enough because the profile lives in a different temporary directory.
    rmdir(top.c_str());
}

TEST(RtsInit, ExitRunsOnceAtProcessEnd) {
    ChildResult r = runChild([] {
        startWith("");
        rtsAtExit([] { std::fputs("<exit>", stderr); });
        // The second rtsExit runs no handler, and neither does the exit handler at std::exit, so
        // "<exit>" appears only once.
        rtsExit();
        rtsExit();
        std::exit(0);  // the exit handler finds it done
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "<exit>");
}
