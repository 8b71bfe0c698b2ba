// The program linker: which functions a program file names, the bytes it
// writes, and the ways a link fails without leaving a damaged file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "pcode/plink.h"
#include "runtime/ext.h"
#include "tests/lib/harness.h"

namespace {

using Row = std::tuple<std::string, std::string, int, int>;  // function, module, args, results

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a program file as the format lays it out: "Q&V", tag 2, a count,
// then per function two names and two 16-bit counts.
std::multiset<Row> directoryRows(const std::string& bytes) {
    size_t p = 0;
    auto u16 = [&] {
        unsigned v = static_cast<uint8_t>(bytes.at(p)) | static_cast<uint8_t>(bytes.at(p + 1)) << 8;
        p += 2;
        return v;
    };
    auto name = [&] {
        unsigned n = u16();
        EXPECT_EQ(bytes.at(p + n - 1), '\0');
        std::string s = bytes.substr(p, n - 1);
        p += n;
        return s;
    };
    EXPECT_EQ(bytes.substr(0, 4), std::string("Q&V\x02", 4));
    p = 4;
    unsigned count = u16();
    std::multiset<Row> rows;
    for (unsigned i = 0; i < count; i++) {
        std::string f = name();
        std::string m = name();
        int args = int16_t(u16());
        int rets = int16_t(u16());
        rows.insert({f, m, args, rets});
    }
    EXPECT_EQ(p, bytes.size()) << "bytes after the directory";
    return rows;
}

class PlinkTest : public PcodeTest {
protected:
    std::string savedCwd;

    void SetUp() override {
        PcodeTest::SetUp();
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        savedCwd = buf;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        PcodeTest::TearDown();
    }

    // pLink over files of dir; the loader error it ends with, or 0.
    int link(const char* out, std::vector<std::string> files) {
        std::vector<const char*> argv;
        for (const std::string& f : files)
            argv.push_back(f.c_str());
        try {
            EXPECT_EQ(pLink(out, int(argv.size()), argv.data()), 0);
        } catch (const LoadFailure& f) {
            failure = f;
            return f.number;
        }
        return 0;
    }
    LoadFailure failure{0, ""};

    // The names in dir, to see that a failed link leaves nothing behind.
    std::set<std::string> entries() {
        std::set<std::string> names;
        FILE* p = popen(("ls -A '" + dir + "'").c_str(), "r");
        char line[512];
        while (p && fgets(line, sizeof line, p)) {
            std::string s = line;
            names.insert(s.substr(0, s.size() - 1));
        }
        if (p)
            pclose(p);
        return names;
    }
};

const char* const mainModule = R"(
module main
  function P_main 0 0
    call0 helper 0
    ret
  end
  function local_only -1 1
    pushInt 1
    retAll 1
  end
end
)";

const char* const helperModule = R"(
module tools
  function helper 0 0
    pushCon "helper ran"
    call0 t_out
    call0 deeper 0
    ret
  end
  function unused 2 0
    ret
  end
end
module deep
  function deeper 0 0
    ret
  end
end
)";

const char* const strayModule = R"(
module stray
  function stray_fn 0 0
    call0 nowhere 0
    ret
  end
end
)";

TEST_F(PlinkTest, FromMainOnlyReachableModulesAreWrittenAndTheProgramRuns) {
    put("main.pzm", mainModule);
    put("tools.pzm", helperModule);
    put("stray.pzm", strayModule);
    ASSERT_EQ(link(nullptr, {"main.pzm", "tools.pzm", "stray.pzm"}), 0);
    // Named after P_main's module, in the current directory; the
    // unreachable module contributes nothing, a reachable module all its
    // functions; -1 is written as 0xFFFF.
    std::multiset<Row> want = {{"P_main", "main", 0, 0},
                               {"local_only", "main", -1, 1},
                               {"helper", "tools", 0, 0},
                               {"unused", "tools", 2, 0},
                               {"deeper", "deep", 0, 0}};
    EXPECT_EQ(directoryRows(readFile(dir + "/main.pzx")), want);
    // Rows in the order of the function list (the last loaded first).
    const char head[] =
        "Q&V\x02\x05\x00\x07\x00"
        "deeper\x00\x05\x00"
        "deep\x00\x00\x00\x00\x00";
    EXPECT_EQ(readFile(dir + "/main.pzx").substr(0, sizeof head - 1),
              std::string(head, sizeof head - 1));
    struct stat st;
    ASSERT_EQ(stat((dir + "/main.pzx").c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // The program file runs, its modules loaded from its directory on
    // demand.
    pcodeFreshState();
    testing::internal::CaptureStderr();
    Load::loadProgram("main.pzx");
    EXPECT_EQ(FunctionI::fLookup("P_main")->code, nullptr);
    fInterprete(FunctionI::fLookup("P_main"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "helper ran\n");
}

TEST_F(PlinkTest, WithoutMainEveryFunctionIsWrittenUnboundNamesAllowed) {
    put("tools.pzm", helperModule);
    put("stray.pzm", strayModule);
    testing::internal::CaptureStderr();
    ASSERT_EQ(link("lib.pzr", {"tools.pzm", "stray.pzm"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::multiset<Row> want = {{"helper", "tools", 0, 0},
                               {"unused", "tools", 2, 0},
                               {"deeper", "deep", 0, 0},
                               {"stray_fn", "stray", 0, 0}};
    EXPECT_EQ(directoryRows(readFile(dir + "/lib.pzr")), want);

    // A program file is input too: relinking it from P_main loads the
    // modules it names.
    pcodeFreshState();
    put("main.pzm", mainModule);
    ASSERT_EQ(link("again.pzx", {"lib.pzr", "main.pzm"}), 0);
    EXPECT_EQ(directoryRows(readFile(dir + "/again.pzx")).size(), 5u);
}

TEST_F(PlinkTest, FailuresEndTheLinkAndLeaveNoFile) {
    struct Case {
        const char* what;
        const char* listing;
        const char* out;
        int number;
        const char* texts;
    };
    const Case cases[] = {
        {"no P_main and no output name", helperModule, nullptr, -1338, "main"},
        {"a reachable name found nowhere",
         "module m\n function P_main 0 0\n  call0 nowhere 0\n  ret\n end\nend\n", nullptr, -1339,
         ""},
        {"a call with another argument count",
         "module m\n function P_main 0 0\n  call0 helper 1\n  ret\n end\n function helper 0 0\n  "
         "ret\n end\nend\n",
         "x.pzx", -5000, "m|m.helper(0,0)|helper(1,0)"},
        {"an output directory that does not exist",
         "module m\n function P_main 0 0\n  ret\n end\nend\n", "no/such/dir/x.pzx", -4448,
         "no/such/dir/x.pzx"},
        {"a program file naming a function its module lacks",
         "module m\n function P_main 0 0\n  call0 gone 0\n  ret\n end\nend\ndirectory\n  gone "
         "tools 0 0\nend\n",
         "x.pzx", -5007, "tools|gone"},
    };
    put("tools.pzm", helperModule);
    std::set<std::string> before = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pcodeFreshState();
        std::string file = put("case.pzm", c.listing);
        before.insert("case.pzm");
        testing::internal::CaptureStderr();
        EXPECT_EQ(link(c.out, {file}), c.number);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure.texts, c.texts);
        EXPECT_EQ(entries(), before);
        if (c.number == -1339) {
            EXPECT_THAT(err, testing::HasSubstr("nowhere"));
        }
    }
}

// 65535 functions fill the directory's count; one more cannot be written.
TEST_F(PlinkTest, TheFunctionCountMustFitSixteenBits) {
    for (int n : {65535, 65536}) {
        SCOPED_TRACE(n);
        pcodeFreshState();
        std::string listing = "module many\n";
        for (int i = 0; i < n; i++)
            listing += " function f" + std::to_string(i) + " 0 0\n  ret\n end\n";
        listing += "end\n";
        put("many.pzm", listing);
        unlink((dir + "/many.pzx").c_str());
        int r = link("many.pzx", {"many.pzm"});
        std::string bytes = readFile(dir + "/many.pzx");
        if (n == 65535) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(bytes.substr(4, 2), "\xff\xff");
            EXPECT_EQ(directoryRows(bytes).size(), 65535u);
        } else {
            EXPECT_EQ(r, PLINK_ERR_TOO_MANY);
            EXPECT_EQ(failure.texts, "many.pzx");
            EXPECT_EQ(bytes, "");
        }
    }
}

// The new file replaces the old one by name: a runner that mapped the old
// file keeps its bytes, and a write that fails leaves the old file whole.
TEST_F(PlinkTest, RewritingGoesThroughATemporaryFile) {
    put("main.pzm", mainModule);
    put("tools.pzm", helperModule);
    ASSERT_EQ(link("prog.pzx", {"main.pzm", "tools.pzm"}), 0);
    std::string first = readFile(dir + "/prog.pzx");
    int size = 0;
    char* mapped = mapFile((dir + "/prog.pzx").c_str(), size);
    ASSERT_NE(mapped, nullptr);

    pcodeFreshState();
    put("stray.pzm", strayModule);
    ASSERT_EQ(link("prog.pzx", {"stray.pzm"}), 0);
    EXPECT_NE(readFile(dir + "/prog.pzx"), first);
    EXPECT_EQ(std::string(mapped, size_t(size)), first);

    // A file size limit makes the write fail: an error, the old file kept,
    // no temporary left.
    std::string second = readFile(dir + "/prog.pzx");
    std::set<std::string> before = entries();
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 8;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    pcodeFreshState();
    int r = link("prog.pzx", {"main.pzm", "tools.pzm"});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, PLINK_ERR_WRITE);
    EXPECT_EQ(failure.texts, "prog.pzx");
    EXPECT_EQ(readFile(dir + "/prog.pzx"), second);
    EXPECT_EQ(entries(), before);
}

}  // namespace
