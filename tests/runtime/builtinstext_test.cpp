// MATCHES and LIKE, ASCII and LENGTH through the value stack; the
// argument-count check of the builtins.
#include <gmock/gmock.h>

#include "runtime/builtinsdate.h"
#include "runtime/builtinssys.h"
#include "runtime/builtinstext.h"
#include "tests/operators/opkit.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

struct PatternCase {
    int (*fn)(int);
    Operand value, pattern;
    const char* escape;  // null: the builtin without ESCAPE
    const char* result;  // "1", "0" or null (NULL)
};

// MATCHES uses *, ? and [a-c] with backslash quoting; LIKE uses % and _ and treats * literally. A
// NULL value or pattern gives NULL, and the NOT forms invert 1 and 0 but keep NULL.
TEST_F(OpTest, MatchesAndLike) {
    const PatternCase cases[] = {
        {rts_matches, Ch(5, "abc"), Txt("a*"), nullptr, "1"},
        {rts_matches, Vc(5, "abc"), Txt("a?c"), nullptr, "1"},
        {rts_matches, Ch(8, "ac"), Ch(8, "a?c"), nullptr, "0"},
        {rts_matches, Ch(5, "bx"), Txt("[a-c]x"), nullptr, "1"},
        {rts_matches, Txt("*"), Txt("\\*"), nullptr, "1"},
        {rts_matches, Txt("a"), Txt("\\*"), nullptr, "0"},
        {rts_matches, Ch(5, nullptr), Txt("*"), nullptr, nullptr},
        {rts_matches, Txt("abc"), Ch(3, nullptr), nullptr, nullptr},
        {rts_notMatches, Txt("abc"), Txt("a*"), nullptr, "0"},
        {rts_notMatches, Txt("abc"), Txt("b*"), nullptr, "1"},
        {rts_notMatches, Vc(3, nullptr), Txt("b*"), nullptr, nullptr},
        {rts_matchesEsc, Txt("a*"), Txt("a!*"), "!", "1"},
        {rts_matchesEsc, Txt("ab"), Txt("a!*"), "!", "0"},
        {rts_notMatchesEsc, Txt("ab"), Txt("a!*"), "!", "1"},
        // Numbers are matched as their text.
        {rts_matches, In("1234"), Txt("12*"), nullptr, "1"},
        {rts_like, Txt("abc"), Txt("a%"), nullptr, "1"},
        {rts_like, Txt("a"), Txt("a_"), nullptr, "0"},
        {rts_like, Txt("a*"), Txt("a*"), nullptr, "1"},
        {rts_notLike, Txt("ab"), Txt("a_"), nullptr, "0"},
        {rts_likeEsc, Txt("a%"), Txt("a#%"), "#", "1"},
        {rts_likeEsc, Txt("ab"), Txt("a#%"), "#", "0"},
        {rts_notLikeEsc, Txt("ab"), Txt("a#%"), "#", "1"},
        {rts_notLikeEsc, Txt("ab"), Ch(2, nullptr), "#", nullptr},
    };
    for (const PatternCase& c : cases) {
        // An escape Var is always built but only passed for the ESCAPE rows.
        Var v(c.value), p(c.pattern), e(Txt(c.escape ? c.escape : ""));
        Outcome o = c.escape ? builtin(c.fn, v, p, e) : builtin(c.fn, v, p);
        SCOPED_TRACE(std::string(c.value.text ? c.value.text : "NULL") + " / " +
                     (c.pattern.text ? c.pattern.text : "NULL"));
        EXPECT_EQ(o.type, TY_SMALLINT);
        EXPECT_TRUE(valueIs(o, c.result));
    }
}

// Code 0 gives a single blank and 255 the byte 0xff. A code above 255 or a negative one gives
// NULL, and a CHAR text is converted first.
TEST_F(OpTest, AsciiGivesOneCharacterOrNull) {
    struct Case {
        Operand code;
        const char* text;
    } cases[] = {
        {Sm("65"), "A"},     {Sm("0"), " "},         {In("255"), "\xff"}, {In("321"), nullptr},
        {Sm("-1"), nullptr}, {Sm(nullptr), nullptr}, {Ch(3, "97"), "a"},
    };
    for (const Case& c : cases) {
        Var v(c.code);
        Outcome o = builtin(rts_ascii, v);
        EXPECT_TRUE(valueIs(o, c.text)) << (c.code.text ? c.code.text : "NULL");
        // The result's declared length is 1, or 0 for a NULL result.
        EXPECT_EQ(o.f->type->len, c.text ? 1 : 0);
    }
}

// Trailing blanks are not counted but leading ones are, and a NULL gives 0, not NULL. Other types
// count their text, such as 6 for -12345 and 10 for a DATE.
TEST_F(OpTest, LengthWithoutTrailingBlanks) {
    struct Case {
        Operand v;
        const char* length;
    } cases[] = {
        {Ch(10, "abc"), "3"},      {Ch(10, " a "), "2"}, {Vc(10, "ab  "), "2"},
        {Ch(10, nullptr), "0"},    {Ch(4, "    "), "0"}, {Txt("xyz"), "3"},
        {In("-12345"), "6"},       {In(nullptr), "0"},   {Dec("1.5", 8, 2), "4"},
        {Dat("2024-03-07"), "10"},
    };
    for (const Case& c : cases) {
        Var v(c.v);
        Outcome o = builtin(length, v);
        // The result type is INTEGER even when the argument is NULL.
        EXPECT_EQ(o.type, TY_INTEGER);
        EXPECT_TRUE(valueIs(o, c.length)) << (c.v.text ? c.v.text : "NULL");
    }
}

// A call with another argument count than the builtin takes is an
// impossible state: the internal-error hook with the source and line.
TEST_F(OpTest, WrongArgumentCountsAreInternalErrors) {
    // Each row pairs a builtin with an argument count it does not take.
    struct Case {
        int (*fn)(int);
        int nargs;
        const char* where;
    } cases[] = {
        {rts_matches, 3, "r_tov(36)"}, {rts_likeEsc, 2, "r_tov(43)"}, {rts_ascii, 0, "r_tov(46)"},
        {rts_mdy, 2, "r_tov(60)"},     {rts_units, 1, "r_tov(87)"},   {length, 2, "r_sys(46)"},
        {arg_val, 0, "r_sys(94)"},
    };
    // Nothing is pushed: the expected exit text is the count check's location, so the check fires
    // before any argument is read from the empty stack.
    for (const Case& c : cases)
        EXPECT_EXIT(c.fn(c.nargs), ExitedWithCode(255), HasSubstr(c.where));
}

}  // namespace
