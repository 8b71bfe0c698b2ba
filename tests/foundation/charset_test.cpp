// ISO 8859-1 and UTF-8: the one encoder and decoder, the user's locale,
// text written to terminals and to files, and sources saved as UTF-8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/charset.h"
#include "tests/lib/child.h"

namespace {

std::string encoded(unsigned char c, int (*encode)(unsigned char, char*)) {
    char b[2];
    return std::string(b, static_cast<size_t>(encode(c, b)));
}

// Every ISO 8859-1 character against the standard's own arithmetic, and
// back through the decoder.
TEST(Charset, EveryLatin1CharacterEncodesAndDecodes) {
    for (int c = 0; c < 256; c++) {
        std::string want = c < 0x80 ? std::string(1, static_cast<char>(c))
                                    : std::string{static_cast<char>(0xC0 | (c >> 6)),
                                                  static_cast<char>(0x80 | (c & 0x3F))};
        std::string got = encoded(static_cast<unsigned char>(c), utf8Encode);
        ASSERT_EQ(got, want) << c;
        uint32_t cp = 0;
        ASSERT_EQ(utf8Decode(reinterpret_cast<const unsigned char*>(got.data()), got.size(), &cp),
                  static_cast<int>(got.size()));
        ASSERT_EQ(cp, static_cast<uint32_t>(c));
    }
    EXPECT_EQ(encoded(0xE9, utf8Encode), "\xc3\xa9");
    // A terminal would obey the C1 controls: they go as one "?".
    EXPECT_EQ(encoded(0x9B, utf8TermEncode), "?");
    EXPECT_EQ(encoded(0xA0, utf8TermEncode), "\xc2\xa0");
    EXPECT_EQ(encoded('A', utf8TermEncode), "A");
    std::string out = "x";
    utf8FromLatin1("S\xe3o", 3, out);
    EXPECT_EQ(out, "xS\xc3\xa3o");
}

TEST(Charset, DecoderResults) {
    struct Case {
        std::string bytes;
        int result;
        uint32_t cp;
    } cases[] = {
        {"A", 1, 'A'},
        {"\xc3\xa7x", 2, 0xE7},
        {"\xe2\x82\xac", 3, 0x20AC},
        {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"", 0, 0},      // nothing yet
        {"\xc3", 0, 0},  // the beginning of a longer sequence
        {"\xe2\x82", 0, 0},
        {"\xf0\x9f\x98", 0, 0},
        {"\xa9", -1, 0},      // a continuation byte alone
        {"\xc0\xaf", -1, 0},  // overlong forms
        {"\xc1\xbf", -1, 0},
        {"\xe0\x80\xaf", -1, 0},
        {"\xf0\x80\x80\xaf", -1, 0},
        {"\xed\xa0\x80", -1, 0},      // a surrogate
        {"\xf4\x90\x80\x80", -1, 0},  // beyond U+10FFFF
        {"\xf5\x80", -1, 0},
        {"\xff", -1, 0},
        {"\xc3x", -1, 0},  // a sequence broken by another byte
        {"\xe2\x82x", -1, 0},
    };
    for (const Case& c : cases) {
        uint32_t cp = 0;
        int r =
            utf8Decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &cp);
        EXPECT_EQ(r, c.result) << testing::PrintToString(c.bytes);
        if (r > 0) {
            EXPECT_EQ(cp, c.cp) << testing::PrintToString(c.bytes);
        }
    }
}

// The codeset of the locale the environment names, read without changing
// the program's own locale (number formats and character classes of the
// run-time stay those of "C").
TEST(Charset, TheLocaleIsOnlyRead) {
    ChildResult r = runChild([] {
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        struct Case {
            const char* all;
            const char* lang;
        } cases[] = {{"C.UTF-8", nullptr}, {"C", "C.UTF-8"},   {nullptr, "C.UTF-8"},
                     {"C", nullptr},       {nullptr, nullptr}, {"xx_YY.nothing", nullptr}};
        for (const Case& c : cases) {
            c.all ? setenv("LC_ALL", c.all, 1) : unsetenv("LC_ALL");
            c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
            std::printf("%d", charsetLocaleIsUtf8() ? 1 : 0);
        }
        std::printf(" %s %s", setlocale(LC_CTYPE, nullptr), setlocale(LC_NUMERIC, nullptr));
    });
    EXPECT_EQ(r.out, "101000 C C");
}

// Text to a terminal of a UTF-8 locale goes as UTF-8; to a pipe or a file
// and in any other locale the bytes go as they are.
TEST(Charset, WritesToTerminalsFilesAndPipes) {
    auto written = [](const char* locale, bool terminal) {
        ChildResult r = runChild([&] {
            setenv("LC_ALL", locale, 1);
            int reader = -1, writer = -1;
            if (terminal) {
                reader = posix_openpt(O_RDWR | O_NOCTTY);
                if (reader < 0 || grantpt(reader) != 0 || unlockpt(reader) != 0)
                    std::exit(3);
                writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
            } else {
                int p[2];
                if (pipe(p) != 0)
                    std::exit(3);
                reader = p[0];
                writer = p[1];
            }
            FILE* f = fdopen(writer, "w");
            if (f == nullptr || !charsetPuts(f, "S\xe3o \x9b!") || std::fflush(f) != 0)
                std::exit(4);
            char buf[64];
            ssize_t n = read(reader, buf, sizeof buf);
            std::fwrite(buf, 1, n > 0 ? static_cast<size_t>(n) : 0, stdout);
        });
        return r.out;
    };
    EXPECT_EQ(written("C.UTF-8", true), "S\xc3\xa3o ?!");
    EXPECT_EQ(written("C.UTF-8", false), "S\xe3o \x9b!");
    EXPECT_EQ(written("C", true), "S\xe3o \x9b!");
}

TEST(Charset, SourcesSavedAsUtf8) {
    struct Case {
        const char* name;
        std::string in;
        CharsetSource result;
        std::string out;
        int line;
        uint32_t cp;
    } cases[] = {
        {"ASCII", "a\nb\n", CS_AS_IS, "a\nb\n", 0, 0},
        {"ISO 8859-1", "Endere\xe7o\nS\xe3o\n", CS_AS_IS, "Endere\xe7o\nS\xe3o\n", 0, 0},
        {"UTF-8", "Endere\xc3\xa7o\nS\xc3\xa3o \xc3\xbf\n", CS_FROM_UTF8,
         "Endere\xe7o\nS\xe3o \xff\n", 0, 0},
        {"byte-order mark", "\xef\xbb\xbf.1\nx\n", CS_FROM_UTF8, ".1\nx\n", 0, 0},
        {"mark and letters", "\xef\xbb\xbf\xc3\xa9", CS_FROM_UTF8, "\xe9", 0, 0},
        {"UTF-8, then a byte that is not", "\xc3\xa7\n\xe7\n", CS_AS_IS, "\xc3\xa7\n\xe7\n", 0, 0},
        {"beyond ISO 8859-1", "a\n\xc3\xa7\n\xe2\x82\xac \xf0\x9f\x98\x80\n", CS_OUTSIDE,
         "a\n\xc3\xa7\n\xe2\x82\xac \xf0\x9f\x98\x80\n", 3, 0x20AC},
        {"NUL bytes", std::string("\xc3\xa9\0z", 4), CS_FROM_UTF8, std::string("\xe9\0z", 3), 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        int line = 0;
        uint32_t cp = 0;
        EXPECT_EQ(charsetSourceToLatin1(text, &line, &cp), c.result) << c.name;
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(cp, c.cp) << c.name;
    }
}

}  // namespace
