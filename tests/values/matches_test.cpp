// MATCHES and LIKE: element rules, classes, escapes, trailing blanks, and
// the cost of pathological patterns.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "values/matches.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    int expected;  // 1 match, 0 no match
};

const MatchCase kMatchCases[] = {
    {"a*c", "abc", 1},
    {"a*c", "ac", 1},
    {"a*c", "abd", 0},
    {"a?c", "abc", 1},
    {"a?c", "ac", 0},
    {"?", "", 0},
    {"[a-c]x", "bx", 1},
    {"[^a-c]x", "bx", 0},
    {"[^a-c]x", "dx", 1},
    {"[a-c]x", "x", 0},
    // Trailing blanks of pattern and text do not count, inner ones do.
    {"abc ", "abc", 1},
    {"abc", "abc  ", 1},
    {"a c", "ac", 0},
    {"a?", "a ", 0},
    // Escapes: the next character is literal; a final escape is itself.
    {"\\*", "*", 1},
    {"\\*", "a", 0},
    {"\\*", "", 0},
    {"a\\?", "a?", 1},
    {"a\\?", "ab", 0},
    {"a\\", "a\\", 1},
    {"\\[a]", "[a]", 1},
    // `many` at the end and runs of it also match an empty rest.
    {"a**", "a", 1},
    {"a*", "a", 1},
    {"*", "", 1},
    {"**", "", 1},
    {"*a*", "a", 1},
    {"*a", "ba", 1},
    {"*ab", "aab", 1},
    {"*a*b", "xaxxb", 1},
    {"*a*b", "xaxx", 0},
    {"", "", 1},
    {"", "a", 0},
    {"a", "", 0},
    // Classes: first member may be "]"; "-" before "]" is a member;
    // a class without "]" never matches.
    {"[]]", "]", 1},
    {"[]a]", "a", 1},
    {"[^]]", "]", 0},
    {"[a-]", "-", 1},
    {"[a-]", "b", 0},
    {"[abc", "a", 0},
    {"*[abc", "xa", 0},
    {"[z-a]", "m", 0},
    {"[a-cx-z]", "y", 1},
    {"[?]", "?", 1},
    {"[?]", "a", 0},
    {"[*]", "x", 0}};

TEST(Matches, RulesTable) {
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' text '" + c.text + "'");
        EXPECT_EQ(matches(c.pattern, c.text, '\\', '?', '*'), c.expected);
        EXPECT_EQ(strmatch(c.pattern, c.text, '\\'), c.expected ? 0 : 1);
    }
}

TEST(Like, PercentAndUnderscore) {
    EXPECT_EQ(matches("a%", "a", '\\', '_', '%'), 1);
    EXPECT_EQ(matches("a%", "abc", '\\', '_', '%'), 1);
    EXPECT_EQ(matches("a_", "ab", '\\', '_', '%'), 1);
    EXPECT_EQ(matches("a_", "a", '\\', '_', '%'), 0);
    EXPECT_EQ(matches("%%", "", '\\', '_', '%'), 1);
    EXPECT_EQ(matches("a*", "abc", '\\', '_', '%'), 0);    // "*" is a literal in LIKE
    EXPECT_EQ(matches("[ab]%", "bz", '\\', '_', '%'), 1);  // classes work in LIKE too
    EXPECT_EQ(strlike("a\\%", "a%", '\\'), 0);
    EXPECT_EQ(strlike("a\\%", "ab", '\\'), 1);
    EXPECT_EQ(strlike("a!_", "a_", '!'), 0);  // an ESCAPE clause character
    EXPECT_EQ(strlike("a!_", "ab", '!'), 1);
}

TEST(Matches, NullPointersNeverMatch) {
    EXPECT_EQ(matches(nullptr, "a", '\\', '?', '*'), 0);
    EXPECT_EQ(matches("a", nullptr, '\\', '?', '*'), 0);
    EXPECT_EQ(strmatch(nullptr, nullptr, '\\'), 1);
}

TEST(Matches, SignedByteClassRanges) {
    // A byte above 0x7f compares as negative, so it lies below "a".
    EXPECT_EQ(matches("[\x80-a]", "\x90", '\\', '?', '*'), 1);
    EXPECT_EQ(matches("[a-\xff]", "b", '\\', '?', '*'), 0);
    EXPECT_EQ(matches("\xe9t\xe9", "\xe9t\xe9", '\\', '?', '*'), 1);
}

// Patterns that make a backtracking matcher exponential must stay fast.
TEST(Matches, PathologicalPatternsStayPolynomial) {
    std::string text(100, 'a');
    const std::string pats[] = {"*a*a*a*a*a*a*a*a*a*a*b", "a*a*a*a*a*a*a*a*a*a*a*a*a*a*?b",
                                "*?*?*?*?*?*?*?*?*?*?*?*?*b", std::string(50, '*') + "b"};
    auto start = std::chrono::steady_clock::now();
    for (const auto& p : pats) {
        EXPECT_EQ(matches(p.c_str(), text.c_str(), '\\', '?', '*'), 0) << p;
        std::string hit = text + "b";
        EXPECT_EQ(matches(p.c_str(), hit.c_str(), '\\', '?', '*'), 1) << p;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 1000);
}

}  // namespace
