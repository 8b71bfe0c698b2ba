/*
 * Checks the caret-separated record format. xwrite writes each argument, chosen by its format
 * letter, as one line whose fields are joined by '^', with '^' and '\' escaped by a backslash.
 * xread splits such a line back into the typed arguments. MemFile feeds text in through fmemopen,
 * and written captures output through open_memstream. The tests cover escapes, missing, extra and
 * empty fields, quoted S fields, long lines, numeric bounds, misuse that ends the program, and
 * in-place splitting by mystrtok.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/record.h"
#include "tests/lib/child.h"

namespace {

// A stream over a text (memory file).
struct MemFile {
    std::string text;
    FILE* f;
    explicit MemFile(const std::string& t) : text(t) {
        // fmemopen reads straight from text's buffer, so text must outlive f. The destructor body
        // closes f before the member text is destroyed.
        f = fmemopen(text.data(), text.size(), "r");
    }
    ~MemFile() { fclose(f); }
};

// Runs write on a growing memory stream and returns everything it wrote. buf and len are valid
// only after fclose flushes the stream, so the string is built after it and buf is then released
// with free.
std::string written(const std::function<void(FILE*)>& write) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    write(f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

TEST(RecordLines, EscapesRoundTrip) {
    const char* text = CSymbol::uniqueStr("a^b\\c");
    UniStr u = "x\\^y";
    int32_t d = -7;
    int16_t h = -300;
    uint16_t us = 65000;
    std::string line =
        written([&](FILE* f) { EXPECT_EQ(xwrite(f, "CUdhu", &text, &u, &d, &h, &us), 1); });
    // In the first field, 'a^b\c' becomes a\^b\\c because each '^' and '\' gets a leading
    // backslash. The second field, 'x\^y', becomes x\\\^y in the same way. Numbers are plain
    // decimal, and the record ends with one newline.
    EXPECT_EQ(line, "a\\^b\\\\c^x\\\\\\^y^-7^-300^65000\n");
    MemFile m(line);
    const char* t2 = nullptr;
    UniStr u2;
    int32_t d2 = 0;
    int16_t h2 = 0;
    uint16_t us2 = 0;
    // Returns 1 for each record read. The second call further down shows that it returns 0 at end
    // of input.
    EXPECT_EQ(xread(m.f, "CUdhu", &t2, &u2, &d2, &h2, &us2), 1);
    EXPECT_EQ(t2, text);  // interned: the same pointer
    EXPECT_TRUE(u2 == u);
    EXPECT_EQ(d2, -7);
    EXPECT_EQ(h2, -300);
    EXPECT_EQ(us2, 65000);
    EXPECT_EQ(xread(m.f, "CUdhu", &t2, &u2, &d2, &h2, &us2), 0);
}

TEST(RecordLines, MissingExtraAndEmptyFields) {
    struct Case {
        const char* input;
        const char* a;
        const char* b;
        int32_t n;
    };
    // Fields beyond the format are ignored. A missing or empty field leaves a UniStr null and a
    // number 0. n starts at -1 so each case shows that it is overwritten even when its field is
    // missing.
    const Case cases[] = {
        {"x^^5\n", "x", nullptr, 5},
        {"x\n", "x", nullptr, 0},
        {"x^y^12^extra^fields\n", "x", "y", 12},
        {"^^\n", nullptr, nullptr, 0},
        {"x^y^10", "x", "y", 10},              // last line without newline: nothing lost
        {"tail\\^\\", "tail^\\", nullptr, 0},  // a "\" at the very end stays
    };
    for (const Case& c : cases) {
        MemFile m(c.input);
        UniStr a, b;
        int32_t n = -1;
        ASSERT_EQ(xread(m.f, "UUd", &a, &b, &n), 1) << c.input;
        EXPECT_STREQ(a.get(), c.a) << c.input;
        EXPECT_STREQ(b.get(), c.b) << c.input;
        EXPECT_EQ(n, c.n) << c.input;
        EXPECT_EQ(xread(m.f, "UUd", &a, &b, &n), 0) << c.input;
    }
    // A line that starts with a NUL byte is read as one of empty fields.
    MemFile nul(std::string("\0^b^3\nx\n", 8));
    UniStr a = "keep";
    int32_t n = 9;
    // The NUL ends the line as C text, so the fields after it are lost. The read still consumes
    // through the newline, which is why the next read starts at x.
    EXPECT_EQ(xread(nul.f, "Ud", &a, &n), 1);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(xread(nul.f, "Ud", &a, &n), 1);
    EXPECT_STREQ(a.get(), "x");
}

TEST(RecordLines, QuotedFieldsWithS) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // With S, an outer quote pair is removed and inner quotes become blanks. A lone quote or an
    // empty quoted field gives null, and an unclosed quote only loses its opening quote.
    const Case cases[] = {
        {"\"a\"b\"c\"\n", "a b c"}, {"\"\n", nullptr},  // a lone quote
        {"\"\"\n", nullptr},        {"plain\n", "plain"}, {"\"open\n", "open"},
    };
    for (const Case& c : cases) {
        MemFile m(c.input);
        UniStr s;
        ASSERT_EQ(xread(m.f, "S", &s), 1) << c.input;
        EXPECT_STREQ(s.get(), c.expected) << c.input;
    }
}

TEST(RecordLines, LongLinesAreOneRecord) {
    std::string big(10000, 'z');
    // The 10000-byte field stays within RECORD_LINE_MAX, so the line is one record and the next
    // line follows it intact.
    MemFile m(big + "^1\nnext^2\n");
    UniStr a;
    int32_t n;
    ASSERT_EQ(xread(m.f, "Ud", &a, &n), 1);
    EXPECT_EQ(std::string(a.get()), big);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(xread(m.f, "Ud", &a, &n), 1);
    EXPECT_STREQ(a.get(), "next");
    // Beyond the limit: refused and skipped whole.
    MemFile huge(std::string(RECORD_LINE_MAX + 10, 'h') + "\nok^3\n");
    // A line longer than RECORD_LINE_MAX gives -1 and is skipped up to its newline, so the next
    // call reads ok^3.
    EXPECT_EQ(xread(huge.f, "Ud", &a, &n), -1);
    ASSERT_EQ(xread(huge.f, "Ud", &a, &n), 1);
    EXPECT_STREQ(a.get(), "ok");
}

TEST(RecordLines, NumbersAreBoundedAndTruncatedTo16Bits) {
    // d is clamped, so 99999999999 becomes INT32_MAX. h and u keep the low 16 bits: 70000 - 65536
    // = 4464, and -1 taken as 16 bits is 65535.
    MemFile m("99999999999^70000^-1\n");
    int32_t d;
    int16_t h;
    uint16_t u;
    ASSERT_EQ(xread(m.f, "dhu", &d, &h, &u), 1);
    EXPECT_EQ(d, INT32_MAX);
    EXPECT_EQ(h, 4464);
    EXPECT_EQ(u, 65535);
}

// Each misuse runs in a child because it writes an INTERNAL ERROR line to stderr and exits with
// status 255. The cases are a null argument, an unknown letter, a letter that disagrees with its
// argument, S given to xwrite, and a null pointer for d.
TEST(RecordLines, MisuseIsAnInternalError) {
    struct Case {
        std::function<void()> body;
        const char* err;
    };
    const Case cases[] = {
        {[] { xread(stdin, "U", static_cast<UniStr*>(nullptr)); },
         "INTERNAL ERROR:u_symbol(118).\n"},
        {[] {
             UniStr u;
             xread(stdin, "x", &u);
         },
         "INTERNAL ERROR:u_symbol(142).\n"},
        {[] {
             int32_t n;
             xread(stdin, "U", &n);  // letter and argument disagree
         },
         "INTERNAL ERROR:u_symbol(142).\n"},
        {[] {
             UniStr u;
             xwrite(stdout, "S", &u);
         },
         "INTERNAL ERROR:u_symbol(178).\n"},
        {[] { xwrite(stdout, "dd", static_cast<int32_t*>(nullptr)); },
         "INTERNAL ERROR:u_symbol(155).\n"},
    };
    for (const Case& c : cases) {
        ChildResult r = runChild(c.body);
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

// mystrtok keeps its position between calls the way strtok does, and nullptr continues the same
// buffer. Inside a field '\^' turns into '^', two carets in a row give an empty field, and past
// the end it keeps returning empty text rather than null.
TEST(RecordLines, MystrtokSplitsInPlace) {
    char line[] = "a\\^b^^c";
    EXPECT_STREQ(mystrtok(line), "a^b");
    EXPECT_STREQ(mystrtok(nullptr), "");
    EXPECT_STREQ(mystrtok(nullptr), "c");
    EXPECT_STREQ(mystrtok(nullptr), "");
    EXPECT_STREQ(mystrtok(nullptr), "");
}

}  // namespace
