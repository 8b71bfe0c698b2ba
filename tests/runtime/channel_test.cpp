// Channels: files, the standard streams and pipes to real commands; the
// record format on output and on input; the channel errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/channel.h"
#include "runtime/stack.h"
#include "tests/lib/child.h"
#include "tests/values/valuekit.h"

using valuekit::Val;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Every record of the text, read with the delimiter.
Records readAll(const std::string& text, char delimiter, size_t max = chaRecordMax) {
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    Records out;
    if (!in)
        return out;
    ChaRecord rec;
    int r;
    while ((r = chaReadRecord(in, delimiter, rec, max)) != 0) {
        std::vector<std::string> fields;
        if (r < 0)
            fields.push_back("<" + std::to_string(r) + ">");
        for (int i = 0; i < rec.count(); i++)
            fields.push_back(rec.field(i));
        out.push_back(fields);
    }
    std::fclose(in);
    return out;
}

// The text my_fputs writes for one record of the values.
std::string encode(const std::vector<std::string>& values, char delimiter) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    for (const std::string& v : values)
        my_fputs(v.c_str(), out, delimiter);
    std::fputc('\n', out);
    std::fclose(out);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

}  // namespace

class Channel : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = makeTempDir("cha");
        Stack::init();
        status = 0;
        // As in the runner: a command that has gone is a write error.
        std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        std::signal(SIGPIPE, SIG_DFL);
        system(("rm -rf " + dir).c_str());
    }

    static void call(int (*fn)(int), std::initializer_list<const char*> args) {
        for (const char* a : args)
            op_pushVal_char(a);
        fn(static_cast<int>(args.size()));
    }
    // Writes one record of the values to the channel.
    static void write(const char* channel, std::initializer_list<const char*> values) {
        op_pushVal_char(channel);
        for (const char* v : values)
            op_pushVal_char(v);
        op_genList(static_cast<int>(values.size()));
        channel_F_write(2);
    }
    // Reads one record into the variables; the builtin's result.
    static int read(const char* channel, std::initializer_list<Field*> vars) {
        op_pushVal_char(channel);
        for (Field* v : vars)
            op_pushV(v);
        op_genList(static_cast<int>(vars.size()));
        int before = stDepth();
        EXPECT_EQ(channel_F_read(2), 1);
        EXPECT_EQ(stDepth(), before - static_cast<int>(vars.size()) - 1);  // one result left
        int32_t got = -1;
        op_popArg_long(got);
        return got;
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

// Under a UTF-8 locale a channel on a terminal writes a character above
// 127 as UTF-8; the file opened on the channel after it (the same stream
// and descriptor again, most likely) gets the bytes as they are.
TEST_F(Channel, TerminalThenFileOnTheSameChannel) {
    std::string path = dir + "/after";
    ChildResult r = runChild([&path] {
        setenv("LC_ALL", "C.UTF-8", 1);
        int pty = posix_openpt(O_RDWR | O_NOCTTY);
        if (pty < 0 || grantpt(pty) != 0 || unlockpt(pty) != 0)
            std::exit(3);
        call(channel_F_set_delimiter, {"t", ""});
        for (int round = 0; round < 2; round++) {
            call(channel_F_open_file, {"t", ptsname(pty), "w"});
            write("t", {"S\xe3o"});
            call(channel_F_close, {"t"});
            char buf[64];
            ssize_t n = ::read(pty, buf, sizeof buf);
            std::fwrite(buf, 1, n > 0 ? static_cast<size_t>(n) : 0, stdout);
            call(channel_F_open_file, {"t", path.c_str(), round == 0 ? "w" : "a"});
            write("t", {"S\xe3o"});
            call(channel_F_close, {"t"});
        }
    });
    EXPECT_EQ(r.code, 0);
    // (the terminal's line discipline writes a new line as CR LF)
    EXPECT_EQ(r.out, "S\xc3\xa3o\r\nS\xc3\xa3o\r\n");
    EXPECT_EQ(readFile(path), "S\xe3o\nS\xe3o\n");
}

// The input side of the record format, one table row per rule.
TEST(ChannelRecord, ReadingSplitsUnescapesAndJoinsLines) {
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        Records want;
    };
    const std::string big(10000, 'b');
    const Case cases[] = {
        {"fields", "x|y|\n1|2|3|\n", '|', {{"x", "y"}, {"1", "2", "3"}}},
        {"no final delimiter", "x|y\n", '|', {{"x", "y"}}},
        {"empty fields", "|x||y|\n|\n", '|', {{"", "x", "", "y"}, {""}}},
        {"empty line has no field", "\n\nz|\n", '|', {{}, {}, {"z"}}},
        {"escaped delimiter and backslash", "a\\|b|c\\\\|\n", '|', {{"a|b", "c\\"}}},
        {"any escaped character", "\\q\\ |\n", '|', {{"q "}}},
        {"continuation lines",
         "one\\\ntwo|three\\\n\\\nfour|\nnext|\n",
         '|',
         {{"one\ntwo", "three\n\nfour"}, {"next"}}},
        {"last line without newline", "a|\nb|c", '|', {{"a"}, {"b", "c"}}},
        {"backslash at the very end", "a\\", '|', {{"a\\"}}},
        {"no delimiter: the line", "a|b c\\\\\n", '\0', {{"a|b c\\"}}},
        {"blank delimiter", "a b\\ c \n", ' ', {{"a", "b c"}}},
        {"long record is one record", big + "|" + big + "|\nz|\n", '|', {{big, big}, {"z"}}},
        {"carriage return stays", "a|\r\n", '|', {{"a", "\r"}}},
        {"delimiter with the high bit",
         "a\xa6"
         "b\\\xa6"
         "c\xa6\n",
         '\xa6',
         {{"a",
           "b\xa6"
           "c"}}},
        {"nothing at all", "", '|', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.text, c.delimiter), c.want) << c.name;
}

TEST(ChannelRecord, TooLongRecordIsReportedAndSkippedWhole) {
    // The limit counts the bytes as read; the record after goes on.
    std::string text = "12345|\n123456|\\\n789|\nok|\n";
    EXPECT_EQ(readAll(text, '|', 6), (Records{{"12345"}, {"<-2007>"}, {"ok"}}));
}

// No read takes more than the limit (an endless line from /dev/zero must
// not hold the program): each read of a record many times longer reports
// it once more, and the record after it is read whole.
TEST(ChannelRecord, EveryReadIsBounded) {
    std::string text = std::string(35, 'x') + "\\\n" + std::string(20, 'y') + "\nok|\n";
    FILE* in = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(in, nullptr);
    ChaRecord rec;
    std::vector<std::string> results;
    int r;
    long before = 0;
    // 58 bytes in all: 11 taken by the first read, 11 by each of the reads
    // that skip the rest, and the last skip ends in the record after it.
    while ((r = chaReadRecord(in, '|', rec, 10)) != 0) {
        results.push_back(r < 0 ? std::to_string(r) : rec.field(0));
        EXPECT_LE(std::ftell(in) - before, 11 + 4) << "one read took too much";
        before = std::ftell(in);
    }
    std::fclose(in);
    EXPECT_EQ(results,
              (std::vector<std::string>{"-2007", "-2007", "-2007", "-2007", "-2007", "ok"}));

    FILE* zero = std::fopen("/dev/zero", "r");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(chaReadRecord(zero, '|', rec, 1 << 16), CHA_ERR_TOO_LONG);
    EXPECT_EQ(chaReadRecord(zero, '|', rec, 1 << 16), CHA_ERR_TOO_LONG);
    std::fclose(zero);
}

// Whatever values are written, they read back as written (the written
// text is the clipped text of a value; NUL cannot be part of one).
TEST(ChannelRecord, WrittenValuesReadBack) {
    const std::vector<std::vector<std::string>> records = {
        {"plain", "with|bar", "back\\", "\\", "new\nline", "\n", ""},
        {"end with backslash\\"},
        {"tab\there", "caret^and blank "},
        {std::string(5000, 'x') + "|" + std::string(5000, '\\')},
    };
    // (A backslash or newline delimiter cannot be told from an escape.)
    for (char delimiter : {'|', ' ', '\t', '^', '\xa7', '\0'}) {
        for (const auto& values : records) {
            // Without a delimiter the values run together into one field.
            std::vector<std::string> want = values;
            if (delimiter == '\0') {
                std::string all;
                for (const std::string& v : values)
                    all += v;
                want = all.empty() ? std::vector<std::string>{} : std::vector<std::string>{all};
            }
            Records got = readAll(encode(values, delimiter), delimiter);
            ASSERT_EQ(got.size(), 1u) << int(delimiter);
            EXPECT_EQ(got[0], want) << "delimiter " << int(delimiter);
        }
    }
}

// A record {n SMALLINT, v VARCHAR(10)} and scalars of several types.
TEST_F(Channel, ReadIntoVariablesByType) {
    const Member members[] = {{0, &Field::FT_short, "n"}, {2, nullptr, "v"}};
    FieldType tVarchar{TY_VARCHAR, 11, 0, nullptr, nullptr};
    Member rows[] = {members[0], {2, &tVarchar, "v"}};
    FieldType tRec{TY_RECORD, 13, 2, nullptr, rows};
    alignas(16) char recStore[16] = {};
    Field rec[3];
    tRec.ftInitField(rec, recStore);

    std::string path = dir + "/in";
    writeFile(path,
              "42|abc|12.5|7|name|x\n"
              "|only\n"
              "\n"
              "last|line");
    call(channel_F_open_file, {"in", path.c_str(), "r"});
    Val i = valuekit::integer(0), c = valuekit::chars("", 5),
        d = valuekit::dec("0", qualDecMake(8, 2));
    EXPECT_EQ(read("in", {&i.f, &c.f, &d.f, &rec[0]}), 1);
    EXPECT_EQ(valuekit::show(i.f) + valuekit::show(c.f) + valuekit::show(d.f), "42[abc  ]12.5");
    EXPECT_EQ(valuekit::show(rec[1]) + valuekit::show(rec[2]), "7[name]");
    // Fewer fields than variables: the rest become NULL; an empty field
    // is NULL for a number.
    EXPECT_EQ(read("in", {&i.f, &c.f, &d.f, &rec[0]}), 1);
    EXPECT_EQ(valuekit::show(i.f) + valuekit::show(c.f) + valuekit::show(d.f), "NULL[only ]NULL");
    EXPECT_EQ(valuekit::show(rec[1]) + valuekit::show(rec[2]), "NULLNULL");
    EXPECT_EQ(read("in", {&c.f}), 1);
    EXPECT_EQ(valuekit::show(c.f), "NULL");
    // The last line without a newline is delivered, then the end.
    EXPECT_EQ(read("in", {&c.f, &i.f}), 1);
    EXPECT_EQ(valuekit::show(c.f), "[last ]");
    EXPECT_TRUE(TovChannel::getChannel("in")->flags & TovChannel::flagEof);
    EXPECT_EQ(read("in", {&c.f}), 0);
    EXPECT_EQ(valuekit::show(c.f), "[last ]");  // untouched at the end
    EXPECT_EQ(takeException(), "0 0");
    call(channel_F_close, {"in"});
    EXPECT_EQ(stDepth(), 0);
}

// A NUL byte read from the stream: a CHAR variable keeps it and what
// follows (its text is not cut short unseen); a VARCHAR, whose text ends at
// its first NUL, holds what comes before it.
TEST_F(Channel, NulByteOfAFieldKeptByChar) {
    std::string path = dir + "/nul";
    static const char line[] = "ab\0cd|x\0y|\n";
    writeFile(path, std::string(line, sizeof line - 1));
    call(channel_F_open_file, {"in", path.c_str(), "r"});
    Val c = valuekit::chars("", 8), v = valuekit::varchar("", 8);
    EXPECT_EQ(read("in", {&c.f, &v.f}), 1);
    EXPECT_EQ(std::string(c.f.data, 8), std::string("ab\0cd   ", 8));
    EXPECT_EQ(std::string(v.f.data), "x");
    EXPECT_EQ(takeException(), "0 0");
    call(channel_F_close, {"in"});
}

TEST_F(Channel, Errors) {
    struct Case {
        const char* path;
        const char* mode;
        const char* expect;
    };
    std::string missing = dir + "/no/dir/file";
    for (Case c : {Case{missing.c_str(), "w", "4 -2000"}, Case{missing.c_str(), "r", "4 -2000"},
                   Case{"/dev/null", "u", "4 -2001"}, Case{"", "x", "4 -2001"},
                   Case{"/dev/null", "", "4 -2001"}}) {
        call(channel_F_open_file, {"e", c.path, c.mode});
        EXPECT_EQ(takeException(), c.expect) << c.path << " " << c.mode;
    }
    for (Case c : {Case{"cat", "x", "4 -2003"}, Case{"cat", "", "4 -2003"},
                   Case{"", "r", "4 -2002"}, Case{"   ", "w", "4 -2002"}}) {
        call(channel_F_open_pipe, {"p", c.path, c.mode});
        EXPECT_EQ(takeException(), c.expect) << c.path << " " << c.mode;
    }
    write("never-opened", {"v"});
    EXPECT_EQ(takeException(), "4 -2004");
    Val v = valuekit::integer(5);
    EXPECT_EQ(read("never-opened", {&v.f}), 0);  // the error leaves FALSE
    EXPECT_EQ(takeException(), "4 -2006");
    EXPECT_EQ(valuekit::show(v.f), "5");
    // Output only: reading is an error too.
    call(channel_F_open_file, {"full", "/dev/full", "w"});
    EXPECT_EQ(read("full", {&v.f}), 0);
    EXPECT_EQ(takeException(), "4 -2006");
    write("full", {"v"});
    EXPECT_EQ(takeException(), "4 -2005");
    call(channel_F_close, {"full"});
    EXPECT_EQ(stDepth(), 0);
}

TEST_F(Channel, OverlongRecordRaisesAndReadingGoesOn) {
    std::string path = dir + "/big";
    writeFile(path, std::string(chaRecordMax + 1, 'x') + "\nnext|\n");
    call(channel_F_open_file, {"big", path.c_str(), "r"});
    Val c = valuekit::chars("before", 8);
    EXPECT_EQ(read("big", {&c.f}), 0);
    EXPECT_EQ(takeException(), "4 -2007");
    EXPECT_EQ(valuekit::show(c.f), "[before  ]");
    EXPECT_EQ(read("big", {&c.f}), 1);
    EXPECT_EQ(valuekit::show(c.f), "[next    ]");
    call(channel_F_close, {"big"});
}

// Pipes to and from real commands.
TEST_F(Channel, PipesToAndFromCommands) {
    // Records into sort; closing waits, so the file is complete at once.
    std::string sorted = dir + "/sorted";
    call(channel_F_open_pipe, {"s", ("sort > " + sorted).c_str(), "w"});
    EXPECT_EQ(takeException(), "0 0");
    for (const char* v : {"pear", "apple", "a|b", "fig"})
        write("s", {v, "1"});
    call(channel_F_close, {"s"});
    EXPECT_EQ(readFile(sorted), "a\\|b|1|\napple|1|\nfig|1|\npear|1|\n");

    // wc counts the lines, a continuation line included.
    std::string counted = dir + "/counted";
    call(channel_F_open_pipe, {"w", ("wc -l > " + counted).c_str(), "w"});
    write("w", {"one"});
    write("w", {"two\nlines"});
    call(channel_F_close, {"w"});
    EXPECT_EQ(readFile(counted), "3\n");

    // Reading a command's output, back through the same channel name.
    call(channel_F_open_pipe, {"s", ("sort -r " + sorted).c_str(), "r"});
    Val a = valuekit::varchar("", 20), b = valuekit::varchar("", 20);
    std::string got;
    while (read("s", {&a.f, &b.f}))
        got += valuekit::show(a.f) + valuekit::show(b.f) + ";";
    EXPECT_EQ(got, "[pear][1];[fig][1];[apple][1];[a|b][1];");
    call(channel_F_close, {"s"});

    // Both ways through cat: each record comes back as it was written.
    call(channel_F_open_pipe, {"cat", "cat", "u"});
    for (const char* v : {"x|y", "back\\slash", "multi\nline", "plain"}) {
        write("cat", {v, "z"});
        ASSERT_EQ(read("cat", {&a.f, &b.f}), 1);
        EXPECT_EQ(valuekit::show(a.f) + valuekit::show(b.f), "[" + std::string(v) + "][z]");
    }
    call(channel_F_close, {"cat"});
    EXPECT_EQ(takeException(), "0 0");
    EXPECT_EQ(stDepth(), 0);
}

TEST_F(Channel, ClosingEndsCommandsThatStillRun) {
    // yes never ends by itself; closing its pipe must not hang.
    call(channel_F_open_pipe, {"y", "yes", "r"});
    Val a = valuekit::varchar("", 5);
    EXPECT_EQ(read("y", {&a.f}), 1);
    EXPECT_EQ(valuekit::show(a.f), "[y]");
    pid_t pid = TovChannel::getChannel("y")->pid;
    ASSERT_GT(pid, 0);
    call(channel_F_close, {"y"});
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);  // already reaped
    // A command that has gone: writing fails instead of ending the program.
    call(channel_F_open_pipe, {"gone", "exit 0", "w"});
    pid = TovChannel::getChannel("gone")->pid;
    siginfo_t info;
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT),
              0);  // ended, not reaped
    write("gone", {"lost"});
    EXPECT_EQ(takeException(), "4 -2005");
    call(channel_F_close, {"gone"});
}

// Reopening replaces what was open: the old pipe is closed and waited for,
// the pipe state is forgotten, the standard streams stay open.
TEST_F(Channel, ReopeningClosesTheOldStreamOrPipe) {
    std::string first = dir + "/first", second = dir + "/second";
    call(channel_F_open_pipe, {"r", ("cat > " + first).c_str(), "w"});
    write("r", {"to first"});
    pid_t old = TovChannel::getChannel("r")->pid;
    call(channel_F_open_pipe, {"r", ("cat > " + second).c_str(), "w"});
    EXPECT_EQ(readFile(first), "to first|\n");
    EXPECT_EQ(waitpid(old, nullptr, WNOHANG), -1);
    // A file opened on a pipe channel ends the pipe the same way.
    write("r", {"to second"});
    old = TovChannel::getChannel("r")->pid;
    call(channel_F_open_file, {"r", first.c_str(), "a"});
    EXPECT_EQ(readFile(second), "to second|\n");
    EXPECT_EQ(waitpid(old, nullptr, WNOHANG), -1);
    EXPECT_EQ(TovChannel::getChannel("r")->flags & TovChannel::flagPipe, 0);
    EXPECT_EQ(TovChannel::getChannel("r")->pid, 0);
    write("r", {"appended"});
    call(channel_F_close, {"r"});
    EXPECT_EQ(readFile(first), "to first|\nappended|\n");
    EXPECT_EQ(takeException(), "0 0");

    // After a pipe, the channel used on the standard streams closes as a
    // file: standard input and output stay open.
    std::string typed = dir + "/typed";
    writeFile(typed, "typed\n");
    ChildResult r = runChild([&typed] {
        int in = open(typed.c_str(), O_RDONLY);
        dup2(in, 0);
        close(in);
        call(channel_F_open_pipe, {"p", "echo piped", "r"});
        Val v = valuekit::varchar("", 10);
        read("p", {&v.f});
        call(channel_F_close, {"p"});
        call(channel_F_open_file, {"p", "", "u"});
        write("p", {valuekit::show(v.f).c_str()});
        Val line = valuekit::varchar("", 10);
        read("p", {&line.f});
        call(channel_F_close, {"p"});
        std::printf("%s %s", valuekit::show(line.f).c_str(),
                    fcntl(0, F_GETFD) >= 0 ? "stdin open" : "stdin closed");
        std::fflush(stdout);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "[piped]|\n[typed] stdin open");
}

// Commands see no descriptor of the runner but their standard streams;
// files of channels are not inherited by other programs either.
TEST_F(Channel, NoDescriptorsLeakIntoCommands) {
    std::string path = dir + "/held";
    call(channel_F_open_file, {"held", path.c_str(), "w"});
    FILE* held = TovChannel::getChannel("held")->output;
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(fcntl(fileno(held), F_GETFD) & FD_CLOEXEC);
    int extra = open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(extra, 0);
    int high = fcntl(extra, F_DUPFD, 200);
    call(channel_F_open_pipe, {"fds", "ls /proc/$$/fd", "r"});
    Val fd = valuekit::varchar("", 10);
    std::string seen;
    while (read("fds", {&fd.f}))
        seen += valuekit::show(fd.f);
    call(channel_F_close, {"fds"});
    call(channel_F_close, {"held"});
    close(extra);
    close(high);
    EXPECT_EQ(seen, "[0][1][2]");
}
