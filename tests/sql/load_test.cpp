// The LOAD file reader (logical lines, fields and escapes) and the exact
// number text of UNLOAD.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sql/sqlerrors.h"
#include "sql/sqlload.h"
#include "tests/values/valuekit.h"

namespace {

// The outcome of one call to next: rc 1 with the line's fields, or another code with no fields.
struct Read {
    int rc;
    std::vector<std::string> fields;
};

// Every line of the text, split.
std::vector<Read> readAll(const std::string& text, char delimiter = '|', long max = 0) {
    // fmemopen reads the text in place; the cast is needed only for its parameter type, as "r"
    // mode does not write.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::vector<Read> out;
    // A zero-length fmemopen buffer may be refused, so an empty text is read from an empty
    // temporary file instead.
    if (text.empty())
        f = std::tmpfile();
    // A max of 0 is the default; a positive max bounds the line length and yields
    // SQL_ERR_LOAD_LONG beyond it.
    LoadReader reader(f, delimiter, max);
    for (;;) {
        // next gives 1 for each logical line and 0 at the end; any other code is recorded once and
        // stops the reading.
        int rc = reader.next();
        if (rc != 1) {
            if (rc != 0)
                out.push_back({rc, {}});
            break;
        }
        Read r{1, {}};
        // The length of the logical line is taken before split.
        size_t length = reader.length();
        const std::vector<char*>& fields = reader.split();
        for (size_t i = 0; i < fields.size(); i++)
            r.fields.emplace_back(fields[i], reader.sizes()[i]);
        // A line of zero length is recorded as a marker so it differs from a line holding one
        // empty field.
        if (length == 0)
            r.fields = {"<empty line>"};
        out.push_back(r);
    }
    std::fclose(f);
    return out;
}

using Fields = std::vector<std::string>;

}  // namespace

TEST(LoadReader, LinesAndFields) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Fields> want;
    };
    // The final delimiter is optional, empty fields come back as empty strings, and a backslash
    // escapes the delimiter, a newline, a backslash or a NUL. Backslashes before a newline pair
    // up: with three, one pair gives "\" and the third escapes the newline, so "a\\\<newline>b" is
    // one line.
    Case cases[] = {
        {"final delimiter", "a|b|\n", {{"a", "b"}}},
        {"no final delimiter", "a|b\n", {{"a", "b"}}},
        {"NULLs", "||\n|x|\n", {{"", ""}, {"", "x"}}},
        {"escaped delimiter", "a\\|b|c|\n", {{"a|b", "c"}}},
        {"escaped newline joins the next line", "a\\\nb|c|\n", {{"a\nb", "c"}}},
        // An escaped backslash before the newline does not continue the
        // line, however many pairs there are.
        {"escaped backslash at the end", "a\\\\\nb\n", {{"a\\"}, {"b"}}},
        {"three backslashes continue", "a\\\\\\\nb|\n", {{"a\\\nb"}}},
        {"four backslashes end", "a\\\\\\\\\nb|\n", {{"a\\\\"}, {"b"}}},
        {"last line without a newline", "a|\nb|c", {{"a"}, {"b", "c"}}},
        {"an empty line", "a|\n\nb|\n", {{"a"}, {"<empty line>"}, {"b"}}},
        {"a backslash at the very end", "a\\", {{"a\\"}}},
        // NUL bytes are kept, escaped or not.
        {"a NUL inside a field", std::string("a\0b|c|\n", 7), {{std::string("a\0b", 3), "c"}}},
        {"an escaped NUL",
         std::string("\\\0|\0\n", 5),
         {{std::string(1, '\0'), std::string(1, '\0')}}},
        {"no lines", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<Read> got = readAll(c.text);
        std::vector<Fields> fields;
        for (const Read& r : got) {
            // Every read must be a line, never an error.
            EXPECT_EQ(r.rc, 1) << c.what;
            fields.push_back(r.fields);
        }
        EXPECT_EQ(fields, c.want) << c.what;
    }
}

TEST(LoadReader, LongLinesGrowAndTheLimitHolds) {
    std::string value(100000, 'x');
    // With no limit, a field of 100000 bytes is read whole and the next line is unaffected.
    std::vector<Read> got = readAll("1|" + value + "|\n2|y|\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].fields, (Fields{"1", value}));
    EXPECT_EQ(got[1].fields, (Fields{"2", "y"}));

    // With max 1000 the first line is too long; readAll stops at the error, so only the error is
    // recorded.
    got = readAll("1|" + value + "|\n2|y|\n", '|', 1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rc, SQL_ERR_LOAD_LONG);
}

TEST(LoadReader, OtherDelimiters) {
    // The backslash escapes whichever delimiter is in use.
    std::vector<Read> got = readAll("a,b\\,c,\n", ',');
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields, (Fields{"a", "b,c"}));
}

// Every digit of a number, in the general format, never an exponent.
TEST(UnloadNumber, Exact) {
    struct Case {
        const char* in;
        const char* want;
    };
    Case cases[] = {
        {"123456789012345678901234567890.12", "123456789012345678901234567890.12"},
        {"-0.000000000000000000000000000001", "-0.000000000000000000000000000001"},
        {"3", "3.0"},
        {"100", "100.0"},
        {"0.5", "0.5"},
        {"12.50", "12.5"},
        {"1e30", "1000000000000000000000000000000.0"},
        {"0", "0.0"},
    };
    for (const Case& c : cases) {
        // A floating decimal of 32 digits holds each input exactly.
        valuekit::Val d = valuekit::typed(TY_DECIMAL, 22, qualDecMake(32, DEC_FLOATING));
        ASSERT_EQ(d->assignChar(c.in), 0) << c.in;
        std::string out;
        // Whole numbers get ".0" ("3" gives "3.0"), trailing zeros are dropped and an exponent is
        // written out, so "1e30" gives 31 digits.
        ASSERT_TRUE(unloadNumberText(&d.f, out)) << c.in;
        EXPECT_EQ(out, c.want) << c.in;
    }
    valuekit::Val f = valuekit::dbl(0.1);
    std::string out;
    ASSERT_TRUE(unloadNumberText(&f.f, out));
    // The double 0.1 comes out as "0.1", not as its full binary digits.
    EXPECT_EQ(out, "0.1");
    valuekit::Val inf = valuekit::dbl(1.0 / 0.0);
    // Infinity has no number text, so the call fails.
    EXPECT_FALSE(unloadNumberText(&inf.f, out));
}
