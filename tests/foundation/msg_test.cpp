/*
 * Tests the message catalog and the diagnostics built on it. A fixture writes a .cmg file with
 * cmgBytes and loads it with msgInit. msgGet and its variants then look up texts, falling back to
 * the negated number and then to an "Unknown error message" text. HelpFile must refuse damaged
 * files outright. Other tests cover i2a's ring of result buffers, msgFormat checking each
 * conversion against typed MsgArg values, the exact stderr text and exit status of each diagnostic
 * form run in a child, the internal-error hook, and trace output gated by the tovdebug resource
 * level.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/helpfile.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "tests/foundation/cmgfile.h"
#include "tests/lib/child.h"

namespace {

class MsgTest : public ::testing::Test {
protected:
    std::string dir = makeTempDir("foundation");
    std::string cmg = dir + "/test.cmg";

    void TearDown() override { std::filesystem::remove_all(dir); }

    // An ASSERT inside this helper ends only the helper, not the calling test.
    void open(const std::vector<CmgEntry>& entries) {
        writeFile(cmg, cmgBytes(entries));
        ASSERT_EQ(msgInit(cmg.c_str()), 0);
    }
};

TEST_F(MsgTest, LookupFallsBackToNegatedNumberThenUnknownText) {
    open({{-1300, "minus 1300\n"}, {7, "plus 7\n"}, {-7, "minus 7\n"}});
    // 1300 is absent, so the lookup falls back to -1300.
    EXPECT_STREQ(msgGet(1300), "minus 1300\n");
    EXPECT_STREQ(msgGet(-1300), "minus 1300\n");
    EXPECT_STREQ(msgGet(7), "plus 7\n");  // n itself comes before -n
    EXPECT_STREQ(msgGet(-7), "minus 7\n");
    EXPECT_STREQ(msgGet(1301), "Unknown error message 1301.\n");
    // INT_MIN has no positive counterpart, but the unknown text still prints it in full.
    EXPECT_STREQ(msgGet(INT_MIN), "Unknown error message -2147483648.\n");
    EXPECT_STREQ(msgGet(70000), "Unknown error message 70000.\n");  // beyond the 16-bit numbers
}

TEST_F(MsgTest, MissingFileGivesUnknownTextForEveryNumber) {
    // A missing file makes msgInit return -1, and every later lookup gives the unknown text.
    EXPECT_EQ(msgInit((dir + "/absent.cmg").c_str()), -1);
    EXPECT_STREQ(msgGet(-1300), "Unknown error message -1300.\n");
}

TEST_F(MsgTest, DuplicateNumbersYieldTheFirstInIndexOrder) {
    // Unsorted index: walked in order.
    open({{5, "second\n"}, {3, "first\n"}, {3, "other\n"}});
    EXPECT_STREQ(msgGet(3), "first\n");
    // Sorted index with duplicates: the first of them too.
    open({{1, "a\n"}, {3, "first\n"}, {3, "other\n"}, {3, "third\n"}, {9, "z\n"}});
    EXPECT_STREQ(msgGet(3), "first\n");
    EXPECT_STREQ(msgGet(9), "z\n");
    EXPECT_STREQ(msgGet(1), "a\n");
}

TEST_F(MsgTest, NonlRemovesOnlyOneTrailingNewline) {
    // Only one newline is removed: "two\n\n" keeps one, and texts without a newline, including the
    // empty one, are unchanged.
    open({{1, "two\n\n"}, {2, "none"}, {3, ""}});
    EXPECT_STREQ(msgGetNonl(1), "two\n");
    EXPECT_STREQ(msgGetNonl(2), "none");
    EXPECT_STREQ(msgGetNonl(3), "");
}

TEST_F(MsgTest, LongestTextSurvivesNonl) {
    // MSG_MAX_TEXT - 1 x's plus the newline fill the maximum, and a text of exactly MSG_MAX_TEXT
    // characters with no newline comes back at full length.
    std::string longest(MSG_MAX_TEXT - 1, 'x');
    open({{1, longest + "\n"}, {2, std::string(MSG_MAX_TEXT, 'y')}});
    EXPECT_EQ(std::string(msgGetNonl(1)), longest);
    EXPECT_EQ(strlen(msgGetNonl(2)), MSG_MAX_TEXT);
}

TEST_F(MsgTest, SystemTextFallsBackToErrorText) {
    open({{-2, "own text for 2\n"}});
    // The sign is ignored: system error 2 uses catalog entry -2, and -13 falls back to
    // strerror(13) plus a newline. 99999 has no text at all and gives just "\n".
    EXPECT_STREQ(msgGetSystem(2), "own text for 2\n");
    EXPECT_EQ(std::string(msgGetSystem(-13)), std::string(strerror(13)) + "\n");
    EXPECT_STREQ(msgGetSystem(99999), "\n");  // no system text for it
}

// A damaged or hostile file is refused when opened; no text is read from
// outside the file or from an earlier lookup.
TEST_F(MsgTest, DamagedFilesAreRefused) {
    // The offsets used below follow the layout: a 4-byte entry count, then 8-byte index entries
    // holding the number, length and offset, and then the texts.
    std::string good = cmgBytes({{1, "one\n"}, {2, "two\n"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string beyond = good;
    beyond[4 + 8 + 4 + 3] = static_cast<char>(0x7F);  // offset of entry 2 past the end
    std::string tooLong = good;
    tooLong[4 + 2 + 1] = static_cast<char>(0xF0);  // length of entry 1 past the end
    std::string bigCount = good;
    // Truncated to the header and two index entries, the announced third entry lies beyond the
    // file.
    bigCount[3] = 3;  // three entries announced, two present plus texts
    const Case cases[] = {
        {"empty", ""},
        {"short header", std::string("\0\0\0", 3)},
        {"short index", good.substr(0, 4 + 8 + 3)},
        {"offset beyond the end", beyond},
        {"length beyond the end", tooLong},
        {"count beyond the index", bigCount.substr(0, 4 + 16)},
    };
    for (const Case& c : cases) {
        // A good catalog is loaded first, so a refused file must also drop the earlier text
        // instead of leaving it visible.
        open({{1, "stale\n"}});
        ASSERT_STREQ(msgGet(1), "stale\n");
        writeFile(cmg, c.bytes);
        HelpFile hf;
        EXPECT_EQ(hf.hfOpen(cmg.c_str()), -1) << c.what;
        EXPECT_EQ(hf.hfCount, 0) << c.what;
        EXPECT_EQ(hf.hfRead(1), -1) << c.what;
        EXPECT_EQ(msgInit(cmg.c_str()), -1) << c.what;
        EXPECT_STREQ(msgGet(1), "Unknown error message 1.\n") << c.what;
    }
}

TEST_F(MsgTest, TextTruncatedAfterOpeningIsNotReadStale) {
    // The first text is larger than any stream buffer, so the second one
    // is really read from the file after it shrank.
    std::string first(100000, 'a');
    writeFile(cmg, cmgBytes({{1, first}, {2, "second text\n"}}));
    HelpFile hf;
    ASSERT_EQ(hf.hfOpen(cmg.c_str()), 0);
    ASSERT_EQ(hf.hfRead(3), -1);
    // The cut keeps the header, the index, the first text with one byte after it and only 5 bytes
    // of the second text, so reading entry 2 fails and leaves hfText empty.
    std::filesystem::resize_file(cmg, 4 + 16 + first.size() + 1 + 5);
    EXPECT_EQ(hf.hfRead(2), -1);
    EXPECT_STREQ(hf.hfText, "");
    EXPECT_EQ(hf.hfRead(3), -1);  // absent key: buffer unchanged
}

TEST(I2a, TenResultsStayValidAndExtremesFit) {
    // i2a cycles through ten buffers: ten results stay distinct, and the eleventh call overwrites
    // the first one.
    const char* r[11];
    for (int i = 0; i < 10; i++)
        r[i] = i2a(i == 0 ? INT_MIN : i == 1 ? INT_MAX : i * 11);
    EXPECT_STREQ(r[0], "-2147483648");
    EXPECT_STREQ(r[1], "2147483647");
    EXPECT_STREQ(r[9], "99");
    std::set<const char*> distinct(r, r + 10);
    EXPECT_EQ(distinct.size(), 10u);
    r[10] = i2a(-5);
    EXPECT_EQ(r[10], r[0]);  // the eleventh call reuses the first buffer
    EXPECT_STREQ(r[0], "-5");
}

struct FormatCase {
    const char* fmt;
    std::vector<MsgArg> args;
    const char* expected;
};

// The table includes worked cases: %hd of 70000 gives 70000 - 65536 = 4464, and %hhd of 300 gives
// 300 - 256 = 44. A * takes the width or precision from the next argument. %n and unknown
// conversions consume no argument, which is why "%y%d" still prints 9.
TEST(MsgFormat, ConversionsAreCheckedAgainstTheirArguments) {
    const FormatCase cases[] = {
        {"plain", {}, "plain"},
        {"%d-%s-%c", {42, "x", 'y'}, "42-x-y"},
        {"[%5d|%-4s|%05.1f]", {7, "ab", 3.14159}, "[    7|ab  |003.1]"},
        {"%x %X %o %u", {255, 255, 8, 9u}, "ff FF 10 9"},
        {"%x", {-1}, "ffffffff"},  // an int reads as unsigned int
        {"%hd %hhd", {70000, 300}, "4464 44"},
        {"%ld %lld %zu", {1L << 40, -(1LL << 40), size_t{5}}, "1099511627776 -1099511627776 5"},
        {"%*d|%-*d|%.*s", {4, 1, 3, 2, 2, "abcd"}, "   1|2  |ab"},
        {"100%% sure", {}, "100% sure"},
        // Missing arguments: the conversion stays as written.
        {"%d and %s", {1}, "1 and %s"},
        {"%s", {}, "%s"},
        // Arguments of another kind print in their own form.
        {"%s", {12}, "12"},
        {"%d", {"text"}, "text"},
        {"%5s|", {-3}, "   -3|"},
        {"%d", {2.9}, "2"},
        {"%.2f", {3}, "3.00"},
        {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
        // Nothing is ever written through %n; unknown conversions stay.
        {"a%nb", {5}, "ab"},
        {"%k %", {1}, "%k %"},
        {"%y%d", {9}, "%y9"},
    };
    for (const FormatCase& c : cases) {
        char out[200];
        // The count returned is the full length of the output, checked against strlen.
        size_t n =
            msgFormat(out, sizeof out, c.fmt, c.args.data(), static_cast<int>(c.args.size()));
        EXPECT_STREQ(out, c.expected) << c.fmt;
        EXPECT_EQ(n, strlen(c.expected)) << c.fmt;
    }
}

TEST(MsgFormat, OutputIsBoundedAndHugeWidthsAreCapped) {
    char out[8];
    MsgArg a[] = {"abcdefghij"};
    // Like snprintf, the return value is the length wanted (11), while out holds only 7 characters
    // and the terminator.
    EXPECT_EQ(msgFormat(out, sizeof out, "%s!", a, 1), 11u);
    EXPECT_STREQ(out, "abcdefg");
    MsgArg n[] = {1};
    std::string big(10000, '\0');
    // The huge width is capped, so the output is 4096 characters.
    size_t len = msgFormat(big.data(), big.size(), "%999999999999d", n, 1);
    EXPECT_EQ(len, 4096u);
    // A null buffer of size 0 still yields the length wanted.
    EXPECT_EQ(msgFormat(nullptr, 0, "%d", n, 1), 1u);
}

// Diagnostics: exact texts on the standard error and exit statuses.
class DiagnosticTest : public MsgTest {
protected:
    // Entry -5 has no trailing newline, yet the located error below ends with one.
    void SetUp() override {
        open({{-100, "Value %d of %s.\n"},
              {-2, "No such file here.\n"},
              {-5, "At %s line %d: %s %d"}});
    }
};

TEST_F(DiagnosticTest, ErrorFormsEndWithMinusOneWarningFormsGoOn) {
    struct Case {
        const char* what;
        std::function<void()> body;
        int status;
        const char* err;
    };
    // msgWarning and msgError print the number as given, and 100 finds -100 through the fallback.
    // Error forms exit with -1, seen as 255. The system forms add system error 2's catalog text or
    // strerror(errno). msgLocError passes the location's file and then its line as the first two
    // arguments.
    const Case cases[] = {
        {"message", [] { msgMessage(-100, 3, "x"); }, 0, "Value 3 of x.\n"},
        {"warning", [] { msgWarning(100, 3, "x"); }, 0, "ERROR(100):Value 3 of x.\n"},
        {"error", [] { msgError(-100, 4, "y"); }, 255, "ERROR(-100):Value 4 of y.\n"},
        {"sys warning", [] { msgSysWarning(-100, 2, 5, "z"); }, 0,
         "SYS ERROR(-100,2):No such file here.\n\nValue 5 of z.\n"},
        {"sys error",
         [] {
             errno = ENOENT;
             msgSysError(-100, 6, "w");
         },
         255, "SYS ERROR(-100):No such file or directory\nValue 6 of w.\n"},
        {"located error",
         [] {
             msgLocError(-5, MsgLocation{12, "f.per"}, "bad", 9);
         },
         255, "ERROR(-5):At f.per line 12: bad 9\n"},
        {"unknown number", [] { msgError(-4711); }, 255,
         "ERROR(-4711):Unknown error message -4711.\n"},
        {"display", [] { ErrorDisplay("%s=%d\n", "n", 5); }, 0, "n=5\n"},
    };
    for (const Case& c : cases) {
        // Each case runs in a child because the error forms end the process.
        ChildResult r = runChild(c.body);
        EXPECT_EQ(r.code, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST_F(DiagnosticTest, TextArgumentFromAnEarlierLookupSurvives) {
    // The text from msgGet(-2) is still intact while entry -100 is looked up and formatted.
    ChildResult r = runChild([] { msgWarning(-100, 1, msgGet(-2)); });
    EXPECT_EQ(r.err, "ERROR(-100):Value 1 of No such file here.\n.\n");
}

TEST(InternalError, DefaultHookPrintsAndEndsWithMinusOne) {
    ChildResult r = runChild([] { msgInternalError("u_alloc", 26); });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "INTERNAL ERROR:u_alloc(26).\n");
}

TEST(InternalError, ReplacedHookIsCalledAndNeverReturnsToTheCaller) {
    static std::string seen;
    ChildResult r = runChild([] {
        // The replacement hook returns, but msgInternalError still ends with status 255, and "went
        // on" is never printed.
        msgInternalError = [](const char* file, int line) {
            fprintf(stderr, "hook %s %d\n", file, line);  // and returns
        };
        msgInternalError("r_op", 7);
        fprintf(stderr, "went on\n");
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "hook r_op 7\n");
}

TEST(Trace, TovdebugFollowsTheResourceLevel) {
    struct Case {
        const char* resources;
        bool printed;
    };
    const Case cases[] = {{"", false},
                          {"tovrun.tovdebug = 1", false},
                          {"tovrun.tovdebug = 2", true},
                          {"tovrun.tovdebug = 3", true}};
    for (const Case& c : cases) {
        ChildResult r = runChild([&] {
            // tovdebug at level 2 prints only when the resource level is 2 or higher, while
            // tovstderr at level 9 prints in every case here, even with no resources.
            Res::resLoadText(c.resources, strlen(c.resources));
            tovdebug(2, "trace %d\n", 5);
            tovstderr(9, "always\n");
        });
        EXPECT_EQ(r.err, std::string(c.printed ? "trace 5\n" : "") + "always\n") << c.resources;
    }
}

}  // namespace
