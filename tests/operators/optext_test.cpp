// Text operators and builtins: CLIPPED, SPACES, COLUMN, USING,
// substrings as values and as assignment targets, UPSHIFT and DOWNSHIFT,
// assignment of a comma list, screen-array references.
#include <gmock/gmock.h>

#include "operators/opcommon.h"
#include "operators/optext.h"
#include "tests/operators/opkit.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Texts of every kind come back as TY_char with trailing blanks cut and leading ones kept. An
// all-blank text becomes NULL just like a NULL one, while numbers pass through with their own type
// and value.
TEST_F(OpTest, ClippedRewritesTextsAndLeavesOtherValues) {
    struct Case {
        Operand v;
        int type;
        const char* value;
    } cases[] = {
        {Ch(5, "ab"), TY_char, "ab"},       {Ch(5, "  a"), TY_char, "  a"},
        {Vc(8, "ab  "), TY_char, "ab"},     {Txt("x "), TY_char, "x"},
        {Ch(5, "     "), TY_char, nullptr}, {Ch(5, nullptr), TY_char, nullptr},
        {In("42"), TY_INTEGER, "42"},       {Dec("1.5"), TY_DECIMAL, "1.5"},
    };
    for (const Case& c : cases) {
        Var v(c.v);
        Outcome o = oper(OPR_Op1Clipp, v);
        EXPECT_EQ(o.type, c.type) << c.v.text;
        EXPECT_TRUE(valueIs(o, c.value)) << c.v.text;
    }
}

// A count of zero, a negative count or NULL yields NULL rather than an empty text.
TEST_F(OpTest, SpacesMakesThatManyBlanks) {
    struct Case {
        Operand n;
        const char* value;
    } cases[] = {{Sm("3"), "   "},
                 {In("1"), " "},
                 {Sm("-3"), nullptr},
                 {In("0"), nullptr},
                 {In(nullptr), nullptr}};
    for (const Case& c : cases) {
        Var v(c.n);
        EXPECT_TRUE(valueIs(oper(OPR_Op1Spaces, v), c.value)) << (c.n.text ? c.n.text : "NULL");
    }
    // The largest INTEGER is capped, giving exactly OP_SPACES_MAX blanks.
    Var huge(In("2147483647"));
    Outcome o = oper(OPR_Op1Spaces, huge);
    EXPECT_EQ(o.text, std::string(OP_SPACES_MAX, ' '));
}

// COLUMN reads the CHAR "12" as the number 12 and pushes a new TY_Column value holding it as an
// int32, with a format length of 12.
TEST_F(OpTest, ColumnTurnsTheValueIntoAColumnPosition) {
    Var v(Ch(3, "12"));
    op_pushV(v.f());
    rts_Op1Column();
    Field* f = stPop();
    EXPECT_EQ(f->type->type, TY_Column);
    EXPECT_EQ(fieldLoad<int32_t>(f->data), 12);
    EXPECT_EQ(f->formatLen(), 12);
    // The variable itself is untouched.
    EXPECT_EQ(v.f()->type->type, TY_CHAR);
}

// Each result is TY_char of the picture's width: 123456 cannot fit the three integer places of
// "###.##" and becomes six asterisks, and NULL becomes six blanks for "##&.&&".
TEST_F(OpTest, UsingFormatsByThePicture) {
    struct Case {
        Operand v;
        const char* picture;
        const char* value;
    } cases[] = {
        {Dec("1234.5"), "$$$,$$#.##", " $1,234.50"},
        {In("5"), "$$$,$$#.##", "     $5.00"},
        {In("-12"), "((((#)", "  (12)"},
        {Sm("12"), "<<<<&", "12"},
        {Fl("123456"), "###.##", "******"},
        {Ch(8, "-5"), "---#", "  -5"},
        {In(nullptr), "##&.&&", "      "},
        {Dat("2024-03-07"), "dd/mm/yyyy", "07/03/2024"},
    };
    for (const Case& c : cases) {
        Var v(c.v), p(Txt(c.picture));
        Outcome o = oper(OPR_Op2Using, v, p);
        EXPECT_EQ(o.type, TY_char);
        EXPECT_EQ(o.text, c.value) << c.picture;
    }
}

// One substring case: i and j are SMALLINT texts, and value is the expected text, null for NULL.
struct Substring {
    Operand text;
    const char* i;
    const char* j;  // null: [i]
    const char* value;
};

// CHAR counts its blank padding, so [3,5] of CHAR(5) "ab" is three blanks. VARCHAR ends at its
// stored text, so [3,5] of "ab" is NULL and [2,5] is cut to "b".
TEST_F(OpTest, SubstringsAsValues) {
    const Substring cases[] = {
        {Ch(3, "abc"), "2", "3", "bc"},
        {Ch(3, "abc"), "1", nullptr, "a"},
        {Ch(5, "ab"), "3", "5", "   "},
        {Vc(10, "ab"), "3", "5", nullptr},
        {Vc(10, "ab"), "2", "5", "b"},
        {Vc(10, "abcdef"), "2", "4", "bcd"},
        // A NULL text has no characters to read.
        {Ch(3, nullptr), "1", "3", nullptr},
        {Ch(3, nullptr), "2", nullptr, nullptr},
    };
    for (const Substring& c : cases) {
        // For the one-index form j repeats i only so that the variable exists; OPR_OpSubStr1 never
        // receives it.
        Var v(c.text), i(Sm(c.i)), j(Sm(c.j ? c.j : c.i));
        Outcome o = c.j ? oper(OPR_OpSubStr2, v, i, j) : oper(OPR_OpSubStr1, v, i);
        SCOPED_TRACE(std::string(c.text.text ? c.text.text : "NULL") + "[" + c.i + "," +
                     (c.j ? c.j : "") + "]");
        EXPECT_EQ(o.type, TY_char);
        EXPECT_TRUE(valueIs(o, c.value));
        // The result type's length equals the length of the text taken, and is 0 for NULL.
        EXPECT_EQ(o.f->type->len, c.value ? int(strlen(c.value)) : 0);
    }
}

// Each case must end the process with code 255 and a message containing "substring": an index of 0
// or below, an end past CHAR(3), an end before the start, and index 11 of a VARCHAR(10).
TEST_F(OpTest, SubstringsOutsideTheTextStop) {
    const Substring stops[] = {
        {Ch(3, "abc"), "0", nullptr, "substring"}, {Ch(3, "abc"), "2", "4", "substring"},
        {Ch(3, "abc"), "3", "2", "substring"},     {Vc(10, "ab"), "11", nullptr, "substring"},
        {Ch(3, "abc"), "-1", "2", "substring"},
    };
    for (const Substring& s : stops) {
        Var v(s.text), i(Sm(s.i)), j(Sm(s.j ? s.j : s.i));
        if (s.j)
            EXPECT_EXIT(oper(OPR_OpSubStr2, v, i, j), ExitedWithCode(255), HasSubstr(s.value))
                << s.i;
        else
            EXPECT_EXIT(oper(OPR_OpSubStr1Left, v, i), ExitedWithCode(255), HasSubstr(s.value))
                << s.i;
    }
    Var number(In("12345")), one(Sm("1"));
    EXPECT_EXIT(oper(OPR_OpSubStr1, number, one), ExitedWithCode(255), HasSubstr("cannot be used"));
}

// LET v[i,j] = value through the assignable form and the assignment.
TEST_F(OpTest, SubstringsAsAssignmentTargets) {
    struct Case {
        Operand var;
        const char* i;
        const char* j;
        Operand source;
        const char* after;  // the variable's text afterwards
    } cases[] = {
        {Ch(5, "abcde"), "2", "3", Txt("XY"), "aXYde"},
        {Ch(5, "abcde"), "2", "4", Txt("X"), "aX  e"},
        {Ch(5, nullptr), "4", "4", Txt("z"), "   z "},
        {Vc(8, "ab"), "4", "5", Txt("xy"), "ab xy"},
        {Vc(8, "abcdefgh"), "1", "1", In("7"), "7bcdefgh"},
    };
    // rts_OpSubStr2Left replaces the variable and both indexes with one TY_sChar target; op_AssF
    // then takes target and source, so the stack ends empty. A short source is padded with blanks
    // across the slice, as "X" into [2,4] gives "aX  e", and a NULL CHAR or the gap before a
    // VARCHAR slice fills with blanks.
    for (const Case& c : cases) {
        Var var(c.var), i(Sm(c.i)), j(Sm(c.j)), src(c.source);
        op_pushV(var.f());
        op_pushV(i.f());
        op_pushV(j.f());
        rts_OpSubStr2Left();
        ASSERT_EQ(stack->cur->type->type, TY_sChar);
        op_pushV(src.f());
        op_AssF();
        EXPECT_EQ(stDepth(), 0);
        EXPECT_EQ(std::string(var.f()->tmpChar(1)), c.after) << c.after;
    }
}

// Each builtin is called with one argument and must report one result. CHAR(5) "ab" upshifts over
// its whole width to "AB   ", and NULL stays NULL.
TEST_F(OpTest, ShiftsMapTheWholeWidthByteByByte) {
    struct Case {
        int (*builtin)(int);
        Operand v;
        const char* value;
    } cases[] = {
        {upshift, Ch(5, "ab"), "AB   "},
        {downshift, Vc(9, "MiXeD 1"), "mixed 1"},
        // Bytes above 127 are no letters of the C mapping and stay.
        {upshift, Txt("\xe9t\xc9"), "\xe9T\xc9"},
        {downshift, Txt("\xff\x80Z"), "\xff\x80z"},
        {upshift, Ch(3, nullptr), nullptr},
    };
    for (const Case& c : cases) {
        Var v(c.v);
        clearException();
        op_pushV(v.f());
        EXPECT_EQ(c.builtin(1), 1);
        Outcome o = take();
        EXPECT_TRUE(valueIs(o, c.value)) << c.v.text;
        EXPECT_EQ(stDepth(), 0);
    }
}

// LET target = a, b, c: the values as DISPLAY shows them, cut to the
// target's width.
TEST_F(OpTest, CommaListAssignment) {
    struct Case {
        Operand target;
        std::vector<Operand> values;
        const char* after;
    } cases[] = {
        {Ch(16, ""), {Ch(3, "ab"), In("5"), Txt("x")}, "ab           5x "},
        {Vc(16, ""), {Txt("n="), Sm("-3")}, "n=    -3"},
        {Ch(4, ""), {Txt("abc"), Txt("def")}, "abcd"},
        {Vc(4, "old"), {Ch(2, nullptr)}, "  "},
    };
    for (const Case& c : cases) {
        Var target(c.target);
        std::vector<std::unique_ptr<Var>> values;
        // The target goes under the values, and rts_doCat(2) is given two entries: the target and
        // what op_genList built from the n values. In the first case CHAR(3) "ab" takes 3 columns
        // and INTEGER 5 takes 11 right-aligned, so 3 + 11 + 1 = 15, padded to CHAR(16). In the
        // second case SMALLINT -3 takes 6, and the VARCHAR gets no padding.
        op_pushV(target.f());
        for (const Operand& o : c.values) {
            values.push_back(std::make_unique<Var>(o));
            op_pushV(values.back()->f());
        }
        op_genList(int(c.values.size()));
        EXPECT_EQ(rts_doCat(2), 0);
        EXPECT_EQ(stDepth(), 0);
        EXPECT_EQ(std::string(target.f()->tmpChar(1)), c.after);
    }
}

TEST_F(OpTest, ScreenArrayLineReference) {
    Var name(Txt("sa")), line(Sm("3"));
    op_pushV(name.f());
    op_pushV(line.f());
    EXPECT_EQ(rts_opScrArr(2), 1);
    Field* f = stPop();
    ASSERT_EQ(f->type->type, TY_ScrFld);
    EXPECT_STREQ(f->the_SF()->name, "sa");
    EXPECT_EQ(f->the_SF()->index, 2);
    // A name held in a variable outlives the variable's later changes.
    Var held(Ch(8, "scr"));
    op_pushV(held.f());
    op_pushV(line.f());
    rts_opScrArr(2);
    SF* sf = stPop()->the_SF();
    ASSERT_EQ(held.f()->assignChar("other"), 0);
    EXPECT_STREQ(sf->name, "scr");
}

}  // namespace
