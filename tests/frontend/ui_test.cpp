// Start-up of the front end: the command table, the resource files in their
// order, the interface file and the interface mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "runtime/progenv.h"
#include "tests/lib/child.h"

// The staged install tree that supplies the interface file and the message file.
static const std::string stageDir = TOV_STAGE_DIR;

TEST(GiCmd, NumbersAndNamesAgreeBothWays) {
    struct Row {
        int number;
        const char* name;
    };
    // Corners of the command table as the wire protocol numbers them.
    const Row rows[] = {{0, "ButtonCreate"},   {12, "ClearToEol"},       {22, "GuiConfig"},
                        {23, "GuiConnect"},    {24, "GuiScriptVersion"}, {46, "Retrieve"},
                        {55, "TaskConfigure"}, {61, "ScreenTitle"},      {62, "ScreenSize"},
                        {67, "ReportEnd"},     {68, "TaskWait"}};
    for (const Row& r : rows) {
        EXPECT_STREQ(giCmdName(static_cast<GiCmd>(r.number)), r.name);
        EXPECT_EQ(giCmdLookup(r.name), r.number);
    }
    // Every command number must survive a round trip through its name and back.
    for (int i = 0; i < giCmdCount; i++)
        EXPECT_EQ(giCmdLookup(giCmdName(static_cast<GiCmd>(i))), i);
    // Lookup needs the exact name: a trailing blank or a null name gives -1, and number 69, one
    // past TaskWait's 68, has no name.
    EXPECT_EQ(giCmdLookup("WindowOpen "), -1);
    EXPECT_EQ(giCmdLookup(nullptr), -1);
    EXPECT_EQ(giCmdName(static_cast<GiCmd>(69)), nullptr);
}

// An install tree of its own: etc/ with a profile and an interface file,
// and the staged message file, so fatal errors print their texts.
class StartupTree : public ::testing::Test {
protected:
    // A fresh temporary directory per test, removed again in TearDown.
    std::string top;
    // The staged interface file's text, kept so that cases can restore it or write a changed copy.
    std::string ifaceText;

    void SetUp() override {
        top = makeTempDir("ui");
        ASSERT_EQ(system(("mkdir -p " + top + "/etc " + top + "/msg").c_str()), 0);
        ASSERT_EQ(
            symlink((stageDir + "/msg/tovrts.cmg").c_str(), (top + "/msg/tovrts.cmg").c_str()), 0);
        ifaceText = readFile(stageDir + "/etc/quant.res");
        ASSERT_FALSE(ifaceText.empty());
        // The profile sets a.key and b.key so that files read later can be seen overriding single
        // keys.
        writeFile(top + "/etc/tovprofile", "a.key = \"profile\"\nb.key = \"profile\"\n");
        writeFile(top + "/etc/quant.res", ifaceText);
    }
    void TearDown() override { system(("rm -rf " + top).c_str()); }

    // In the child: the install directory, resource directory and messages
    // of this tree, then giInit for the program "prog".
    void start() const {
        // TOVDIR is set before setTopDir is handed that variable's name.
        setenv("TOVDIR", top.c_str(), 1);
        File::setTopDir("TOVDIR", "/usr/quant");
        rtsSetResDir((top + "/etc").c_str());
        rtsSetProgName("/some/dir/prog.pzx");
        // The messages are loaded before giInit, so that a fatal error during start-up can print
        // its text.
        msgInit((top + "/msg/tovrts.cmg").c_str());
        giInit();
    }
};

TEST_F(StartupTree, StagedInterfaceFileHasEveryTemplate) {
    // Runs in a child process, since a start-up error ends the process. Only missing templates are
    // printed, so the expected output is the script line alone.
    ChildResult r = runChild([&] {
        start();
        for (int i = 0; i < giCmdCount; i++) {
            const char* t = giGetCap(static_cast<GiCmd>(i));
            if (!t)
                std::printf("missing %s\n", giCmdName(static_cast<GiCmd>(i)));
        }
        std::printf("script %s\n", tclScriptName);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "script " + top + "/etc/quant.tcl\n");
}

TEST_F(StartupTree, LaterFilesOverrideEarlierOnesKeyByKey) {
    std::string own = top + "/own.res";
    std::string perProgram = top + "/defaults";
    ASSERT_EQ(mkdir(perProgram.c_str(), 0700), 0);
    // Read after the profile, this file overrides b.key and adds c.key; its tovrun.defaults begins
    // with a variable, which is expanded to the per-program directory.
    writeFile(own, "b.key = \"own\"\nc.key = \"own\"\ntovrun.defaults = \"$TOV_TEST_DEFAULTS\"\n");
    // Named "prog" after the program /some/dir/prog.pzx, this file overrides c.key, and its script
    // name is resolved inside the tree's etc directory.
    writeFile(perProgram + "/prog", "c.key = \"program\"\ntovrun.scriptName = \"other.tcl\"\n");
    ChildResult r = runChild([&] {
        setenv("TOVPROFILE", own.c_str(), 1);
        setenv("TOV_TEST_DEFAULTS", perProgram.c_str(), 1);
        start();
        std::printf("%s %s %s %s\n", Res::resGet("a.key"), Res::resGet("b.key"),
                    Res::resGet("c.key"), tclScriptName);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "profile own program " + top + "/etc/other.tcl\n");
}

TEST_F(StartupTree, MissingPerProgramFileIsNoError) {
    std::string perProgram = top + "/defaults";
    ASSERT_EQ(mkdir(perProgram.c_str(), 0700), 0);
    // The defaults directory exists but holds no file for "prog"; start-up must still exit with 0.
    writeFile(top + "/etc/tovprofile", "tovrun.defaults = \"" + perProgram + "\"\n");
    ChildResult r = runChild([&] { start(); });
    EXPECT_EQ(r.code, 0) << r.err;
}

// Each fatal start-up error: exit status 255 and its numbered message.
TEST_F(StartupTree, FatalErrorsNameWhatIsMissing) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string expect;
    };
    const std::string etc = top + "/etc";
    const Case cases[] = {
        {"no profile", [&] { unlink((etc + "/tovprofile").c_str()); }, "SYS ERROR(-1903):"},
        {"TOVPROFILE unreadable", [&] { setenv("TOVPROFILE", (top + "/nothing").c_str(), 1); },
         "SYS ERROR(-1904):"},
        {"defaults directory missing",
         [&] { writeFile(etc + "/tovprofile", "tovrun.defaults = \"" + top + "/nodir\"\n"); },
         "SYS ERROR(-1905):"},
        {"no interface file",
         [&] { writeFile(etc + "/tovprofile", "tovrun.interface = \"none.res\"\n"); },
         "SYS ERROR(-1900):"},
        {"wrong version",
         [&] { writeFile(etc + "/quant.res", ifaceText + "ResVersion = \"2.0\"\n"); },
         "ERROR(-1902):"},
        {"a template missing",
         [&] {
             std::string t = ifaceText;
             // at points to the newline before TaskWait. Erasing from at + 1 with a length running
             // up to the next newline removes the whole "TaskWait = ..." line together with its
             // own line end.
             size_t at = t.find("\nTaskWait = ");
             t.erase(at + 1, t.find('\n', at + 1) - at);
             writeFile(etc + "/quant.res", t);
         },
         "ERROR(-1901):"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty profile and the unchanged interface file, so what one
        // case changed does not carry into the next.
        writeFile(etc + "/tovprofile", "");
        writeFile(etc + "/quant.res", ifaceText);
        ChildResult r = runChild([&] {
            // Unset in the child, so that only the case that sets TOVPROFILE has it.
            unsetenv("TOVPROFILE");
            c.prepare();
            start();
        });
        EXPECT_EQ(r.code, 255);
        // The message must open the error output, and the next check shows that its number was
        // found in the message file.
        EXPECT_EQ(r.err.find(c.expect), 0u) << r.err;
        EXPECT_EQ(r.err.find("Unknown error message"), std::string::npos) << r.err;
        if (std::string(c.what) == "a template missing") {
            EXPECT_NE(r.err.find("TaskWait"), std::string::npos) << r.err;
        }
        if (std::string(c.what) == "wrong version") {
            EXPECT_NE(r.err.find(etc + "/quant.res"), std::string::npos) << r.err;
        }
    }
}

// Only a leading $NAME up to the first slash is expanded; an unset variable or a $ later in the
// text leaves the text as it is, and "$TOV_TEST_HOME/" loses its trailing slash.
TEST(GiExpandDefaults, LeadingVariableUpToFirstSlash) {
    setenv("TOV_TEST_HOME", "/h/u", 1);
    unsetenv("TOV_TEST_UNSET");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"$TOV_TEST_HOME/rc/x", "/h/u/rc/x"},
        {"$TOV_TEST_HOME", "/h/u"},
        {"$TOV_TEST_HOME/", "/h/u"},
        {"$TOV_TEST_UNSET/rc", "$TOV_TEST_UNSET/rc"},
        {"/plain/$TOV_TEST_HOME", "/plain/$TOV_TEST_HOME"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(giExpandDefaults(c.in), c.out) << c.in;
}

TEST(InitGui, TablesIdsAndMode) {
    ChildResult r = runChild([] {
        uiFillChar = '_';
        setenv("TOVWINDOWID", "77", 1);
        // Mode "2" and window id 77 are taken as given and the task id is the process id. The
        // output table prints '\n' as a blank and entry 25 as the fill character '_', while the
        // input table keeps '\n' as 10.
        Ui::initGui("2");
        std::printf("%d %d %d %c %c %d\n", Ui::gui, Ui::windowId, Ui::taskId == getpid(),
                    Ui::charTableOut['\n'], Ui::charTableOut[25], Ui::charTableIn['\n']);
        struct Case {
            const char* env;
            const char* mode;
        };
        // A window id of 0, junk or a negative number falls back to the process id. A null mode
        // gives mode 0, "1" gives 1, and "9" gives 0.
        for (Case c : {Case{"0", nullptr}, Case{"junk", "1"}, Case{"-5", "9"}}) {
            setenv("TOVWINDOWID", c.env, 1);
            Ui::initGui(c.mode);
            std::printf("%d %d\n", Ui::gui, Ui::windowId == getpid());
        }
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2 77 1   _ 10\n0 1\n1 1\n0 1\n");
}

TEST(InitGui, CharacterTableFromResource) {
    std::string top = makeTempDir("ct");
    ASSERT_EQ(mkdir((top + "/etc").c_str(), 0700), 0);
    // The first 256 bytes are the input table and the next 256 the output table: input 'a' is 255
    // - 97 = 158, and output 'a' is 97 ^ 0x20 = 65.
    std::string table(512, '\0');
    for (int i = 0; i < 256; i++) {
        table[i] = static_cast<char>(255 - i);
        table[256 + i] = static_cast<char>(i ^ 0x20);
    }
    writeFile(top + "/etc/mine.ct", table);
    // One byte too short to hold both tables; this file and the FIFO must both end the process
    // with -1906.
    writeFile(top + "/etc/short.ct", table.substr(0, 511));
    // A FIFO in the table's place must be refused at once, not block.
    ASSERT_EQ(mkfifo((top + "/etc/fifo.ct").c_str(), 0600), 0);
    for (const char* name : {"mine", "short", "fifo"}) {
        ChildResult r = runChild([&] {
            setenv("TOVDIR", top.c_str(), 1);
            File::setTopDir("TOVDIR", "/usr/quant");
            msgInit((stageDir + "/msg/tovrts.cmg").c_str());
            std::string res = std::string("gui.chartable = \"") + name + "\"\n";
            Res::resLoadText(res.data(), res.size());
            Ui::initGui(nullptr);
            std::printf("%d %d %d\n", Ui::charTableIn['a'], Ui::charTableOut['a'],
                        Ui::charTableOut[25]);
        });
        if (std::string(name) == "mine") {
            EXPECT_EQ(r.code, 0) << r.err;
            // Output entry 25 reads 32, not the file's 25 ^ 0x20 = 57, so that entry is set after
            // the table is loaded.
            EXPECT_EQ(r.out, "158 65 32\n");
        } else {
            EXPECT_EQ(r.code, 255);
            EXPECT_EQ(r.err.find("SYS ERROR(-1906):"), 0u) << r.err;
        }
    }
    // Removes the temporary tree, since this test has no fixture to do it.
    system(("rm -rf " + top).c_str());
}
