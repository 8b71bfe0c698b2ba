// Channels: opening files and the standard streams, writing records.
#include <gtest/gtest.h>

#include <string>

#include "operators/arghelp.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/channel.h"
#include "runtime/stack.h"
#include "tests/runtime/child.h"

class Channel : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = makeTempDir("cha");
        Stack::init();
        status = 0;
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }

    static void call(int (*fn)(int), std::initializer_list<const char*> args) {
        for (const char* a : args) op_pushVal_char(a);
        fn(static_cast<int>(args.size()));
    }
    // Writes one record of the values to the channel.
    static void write(const char* channel, std::initializer_list<const char*> values) {
        op_pushVal_char(channel);
        for (const char* v : values) op_pushVal_char(v);
        op_genList(static_cast<int>(values.size()));
        channel_F_write(2);
    }
    static std::string takeException() {
        std::string s = std::to_string(exeptionClass) + " " + std::to_string(status);
        exeptionClass = 0;
        run = 0;
        status = 0;
        return s;
    }
};

TEST_F(Channel, RecordsWithDelimiterAfterEveryValueAndEscapes) {
    std::string path = dir + "/out";
    call(channel_F_open_file, {"c1", path.c_str(), "w"});
    EXPECT_EQ(takeException(), "0 0");
    write("c1", {"1", "a|b"});
    write("c1", {"back\\slash", "two\nlines  "});
    call(channel_F_set_delimiter, {"c1", ""});
    write("c1", {"x|", "y"});
    call(channel_F_set_delimiter, {"c1", " "});
    write("c1", {"p q", "r"});
    call(channel_F_close, {"c1"});
    EXPECT_EQ(takeException(), "0 0");
    EXPECT_EQ(readFile(path), "1|a\\|b|\nback\\\\slash|two\\\nlines|\nx|y\np\\ q r \n");
    // Reopened for appending, the channel goes on after the old records.
    call(channel_F_open_file, {"c1", path.c_str(), "a"});
    write("c1", {"more"});
    call(channel_F_close, {"c1"});
    EXPECT_EQ(readFile(path), "1|a\\|b|\nback\\\\slash|two\\\nlines|\nx|y\np\\ q r \nmore \n");
    EXPECT_EQ(stDepth(), 0);
}

TEST_F(Channel, StandardOutputWhenThePathIsEmpty) {
    ChildResult r = runChild([] {
        call(channel_F_open_file, {"out", "", "w"});
        call(channel_F_set_delimiter, {"out", ""});
        write("out", {"hi"});
        call(channel_F_close, {"out"});
        write("out", {"after close"});
        std::printf("[%d]", status);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "hi\n[-2004]");
}

TEST_F(Channel, Errors) {
    struct Case { const char* path; const char* mode; const char* expect; };
    std::string missing = dir + "/no/dir/file";
    for (Case c : {Case{missing.c_str(), "w", "4 -2000"}, Case{missing.c_str(), "r", "4 -2000"},
                   Case{"/dev/null", "u", "4 -2001"}, Case{"", "x", "4 -2001"}}) {
        call(channel_F_open_file, {"e", c.path, c.mode});
        EXPECT_EQ(takeException(), c.expect) << c.path << " " << c.mode;
    }
    write("never-opened", {"v"});
    EXPECT_EQ(takeException(), "4 -2004");
    call(channel_F_open_file, {"full", "/dev/full", "w"});
    write("full", {"v"});
    EXPECT_EQ(takeException(), "4 -2005");
    call(channel_F_close, {"full"});
    EXPECT_EQ(stDepth(), 0);
}
