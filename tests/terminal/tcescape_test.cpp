// The escape decoder shared by the termcap reader and the sequence
// language: where the two dialects part, each keeps its own reading.
#include <gtest/gtest.h>

#include <cstring>

#include "terminal/tcescape.h"

namespace {

TEST(TcEscape, DialectsPartOnlyWhereTheyDiffer) {
    struct Case {
        const char* text;
        char termcap;     // the byte in a termcap value
        int termcapUsed;  // characters the escape takes there
        char sequence;    // the byte in the sequence language
        int sequenceUsed;
    } cases[] = {
        {"^A", 1, 2, 1, 2},         {"^?", 0x1F, 2, 127, 2},  {"\\E", 27, 2, 27, 2},
        {"\\101x", 'A', 4, 'A', 4}, {"\\0012", 1, 4, 1, 4},  // at most three digits
        {"\\18", 1, 2, 8 + 8, 3},  // 8 ends a termcap number; the sequence language reads it in
                                   // base 8
        {"\\a", 7, 2, '\\', 1},    // the sequence language knows no \a: "\" and then "a"
        {"\\V", 11, 2, '\\', 1},    {"\\n", 10, 2, 10, 2},    {"\\q", 'q', 2, '\\', 1},
        {"\\\\", '\\', 2, '\\', 2}, {"\\:", ':', 2, '\\', 1},
    };
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        TcEscape t = tcDecodeEscape(c.text, end, TcDialect::termcap);
        EXPECT_EQ(t.byte, c.termcap) << c.text;
        EXPECT_EQ(t.next - c.text, c.termcapUsed) << c.text;
        TcEscape s = tcDecodeEscape(c.text, end, TcDialect::sequence);
        EXPECT_EQ(s.byte, c.sequence) << c.text;
        EXPECT_EQ(s.next - c.text, c.sequenceUsed) << c.text;
    }
}

TEST(TcEscape, DigitsStopAtTheEndGiven) {
    // A value cut inside its number: the digits behind end are not read.
    const char* text = "\\1234";
    TcEscape e = tcDecodeEscape(text, text + 3, TcDialect::termcap);
    EXPECT_EQ(e.byte, 012);
    EXPECT_EQ(e.next, text + 3);
}

}  // namespace
