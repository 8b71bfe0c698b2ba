// The C-function interface: pops convert the top value to C types, pushes
// leave values of the right type, and the fatal-error exit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/cfunc.h"
#include "runtime/stack.h"
#include "tests/lib/child.h"
#include "tests/values/valuekit.h"

using valuekit::Val;

// Each test starts on a fresh value stack and must pop every value it pushes, because TearDown
// checks that the depth is back to 0; push puts the Val's field on the stack.
class CFunc : public ::testing::Test {
protected:
    void SetUp() override { Stack::init(); }
    void TearDown() override { EXPECT_EQ(stDepth(), 0); }
    static void push(Val& v) { op_pushV(&v.f); }
};

TEST_F(CFunc, IntegerPopsCheckTheirRange) {
    // Each value is popped three times: as int16_t, as int32_t and as int. popint is held to the
    // same return code and result as poplong.
    struct Case {
        Val value;
        int wantShort, shortRc;
        int32_t wantLong;
        int longRc;
    };
    // 40000 does not fit an int16_t, so only popshort fails (-1214) while poplong gives 40000. 3e9
    // is past the int32_t range as well, so popshort returns -1214 and poplong -1215. "abc" gives
    // -1213 from all three.
    Case cases[] = {
        {valuekit::integer(12), 12, 0, 12, 0},           {valuekit::chars(" -7", 5), -7, 0, -7, 0},
        {valuekit::integer(40000), 0, -1214, 40000, 0},  {valuekit::dbl(3e9), 0, -1214, 0, -1215},
        {valuekit::chars("abc", 5), 0, -1213, 0, -1213},
    };
    for (Case& c : cases) {
        int16_t s = 0;
        int32_t l = 0;
        int i = 0;
        // The value is pushed again before each pop because each pop takes it off the stack.
        push(c.value);
        int rs = popshort(&s);
        push(c.value);
        int rl = poplong(&l);
        push(c.value);
        int ri = popint(&i);
        EXPECT_EQ(rs, c.shortRc) << valuekit::show(c.value.f);
        EXPECT_EQ(rl, c.longRc) << valuekit::show(c.value.f);
        EXPECT_EQ(ri, c.longRc);
        if (c.shortRc == 0) {
            EXPECT_EQ(s, c.wantShort);
        }
        if (c.longRc == 0) {
            EXPECT_EQ(l, c.wantLong);
            EXPECT_EQ(i, c.wantLong);
        }
    }
}

TEST_F(CFunc, FloatDecimalAndDatePops) {
    Val null = valuekit::nullOf(TY_FLOAT, 8), half = valuekit::chars("2.5", 4);
    float f = -1;
    double d = -1;
    // A NULL pops as zero into both float and double; f and d start at -1 so that a pop which
    // leaves them unwritten shows up.
    push(null);
    popflo(&f);
    push(null);
    popdub(&d);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(d, 0.0);
    push(half);
    popflo(&f);
    push(half);
    popdub(&d);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(d, 2.5);

    decimal dec{};
    Val amount = valuekit::chars("-123.45", 10);
    push(amount);
    EXPECT_EQ(popdec(&dec), 0);
    EXPECT_EQ(valuekit::decText(dec), "-123.45");
    Val bad = valuekit::chars("12x", 5);
    push(bad);
    // popdec gives a nonzero code for text that is not wholly a number, such as "12x".
    EXPECT_NE(popdec(&dec), 0);

    int32_t day = 0;
    Val date = valuekit::date(45000);
    push(date);
    popdate(&day);
    EXPECT_EQ(day, 45000);

    // The qualifier is set first, then the value converted to it.
    Datetime dt{};
    // A YEAR TO MINUTE value popped with a YEAR TO DAY qualifier loses its time of day: 2024-02-29
    // 10:11 comes back as 2024-02-29, shown through a value of the target qualifier.
    Val stamp = valuekit::datetime(qualDtMake(12, DU_YEAR, DU_MINUTE), "2024-02-29 10:11");
    push(stamp);
    EXPECT_EQ(popdtime(&dt, QUAL_DT_YEAR_TO_DAY), 0);
    EXPECT_EQ(dt.qual, QUAL_DT_YEAR_TO_DAY);
    Val back = valuekit::typed(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY);
    std::memcpy(back.store, &dt, sizeof dt);
    EXPECT_EQ(valuekit::show(back.f), "2024-02-29");
}

// Text pops never write past the caller's buffer.
TEST_F(CFunc, TextPopsStayInTheBuffer) {
    struct Case {
        const char* what;
        Val value;
        bool padded;  // popquote, else popvchar
        int length;
        std::string want;  // the bytes up to and with the NUL
    };
    // popquote pads with spaces to length - 1 bytes and ends with a NUL, so length 5 gives "ab"
    // and two spaces, and length 1 gives only the NUL. popvchar keeps a CHAR at its stored width
    // (6 gives "abc" and three spaces) cut to the buffer, and keeps a VARCHAR without padding.
    Case cases[] = {
        {"two letters padded", valuekit::chars("ab", 10), true, 5, std::string("ab  \0", 5)},
        {"cut to the buffer", valuekit::chars("abcdefgh", 10), true, 4, std::string("abc\0", 4)},
        {"one byte", valuekit::chars("ab", 3), true, 1, std::string("\0", 1)},
        {"number padded", valuekit::integer(42), true, 6, std::string("42   \0", 6)},
        {"stored width", valuekit::chars("abc", 6), false, 10, std::string("abc   \0", 7)},
        {"stored width cut", valuekit::chars("abc", 21), false, 5, std::string("abc \0", 5)},
        {"varchar", valuekit::varchar("xy", 30), false, 8, std::string("xy\0", 3)},
        {"varchar cut", valuekit::varchar("abcdefghij", 30), false, 4, std::string("abc\0", 4)},
        {"null", valuekit::nullOf(TY_INTEGER, 4), true, 5, std::string("\0", 1)},
    };
    for (Case& c : cases) {
        char buf[40];
        // The '#' fill makes any byte written at or after buf + length show in the second check.
        std::memset(buf, '#', sizeof buf);
        push(c.value);
        if (c.padded)
            popquote(buf, c.length);
        else
            popvchar(buf, c.length);
        EXPECT_EQ(std::string(buf, c.want.size()), c.want) << c.what;
        EXPECT_EQ(std::string(buf + c.length, sizeof buf - c.length),
                  std::string(sizeof buf - c.length, '#'))
            << c.what << ": written past the buffer";
    }
}

TEST_F(CFunc, PushesLeaveTypedValues) {
    decimal dec = valuekit::decOf("9.75");
    float f = 1.5f;
    double d = -0.25;
    Datetime dt{};
    Val stamp = valuekit::datetime(QUAL_DT_YEAR_TO_DAY, "2000-01-31");
    std::memcpy(&dt, stamp.store, sizeof dt);
    // Fifteen values are pushed. The loop below pops from the top, so it walks want from its last
    // row back to its first, which is the order of the pushes.
    pushdate(730);
    pushdec(&dec);
    pushint(-5);
    pushlong(2147483647);
    // 70000 - 65536 = 4464, the value the SMALLINT shows.
    pushshort(70000);  // the low 16 bits
    pushflo(&f);
    pushdub(&d);
    pushdtime(&dt);
    retdate(1);
    retdec(&dec);
    retint(7);
    retlong(-8);
    retshort(-2);
    retflo(&f);
    retdub(&d);
    const std::pair<Type, const char*> want[] = {
        {TY_DATE, "730"},           {TY_DECIMAL, "9.75"},        {TY_INTEGER, "-5"},
        {TY_INTEGER, "2147483647"}, {TY_SMALLINT, "4464"},       {TY_SMALLFLOAT, "1.5"},
        {TY_FLOAT, "-0.25"},        {TY_DATETIME, "2000-01-31"}, {TY_DATE, "1"},
        {TY_DECIMAL, "9.75"},       {TY_INTEGER, "7"},           {TY_INTEGER, "-8"},
        {TY_SMALLINT, "-2"},        {TY_SMALLFLOAT, "1.5"},      {TY_FLOAT, "-0.25"},
    };
    const int n = sizeof want / sizeof want[0];
    ASSERT_EQ(stDepth(), n);
    for (int i = n - 1; i >= 0; i--) {
        Field* f = stack->cur;
        EXPECT_EQ(f->type->type, want[i].first) << i;
        EXPECT_EQ(valuekit::show(*f), want[i].second) << i;
        stDecr();
    }
}

// pushquote and pushvchar push the caller's buffer itself; retquote and
// retvchar push a copy.
TEST_F(CFunc, TextPushesInPlaceOrCopied) {
    char buf[] = "abcdef";
    pushquote(buf, 3);
    pushvchar(buf + 3, 3);
    retquote(buf);
    // Values are read from the top down and each is prepended, so seen lists them in push order.
    // The two in-place pushes show the letters changed after the push, the copied buf still reads
    // "abcdef", and the null pointer gives an empty text.
    retvchar(nullptr);
    buf[0] = 'X';
    buf[3] = 'Y';
    std::string seen;
    for (int i = 0; i < 4; i++) {
        seen = std::string(stack->cur->tmpChar(1)) + ";" + seen;
        stDecr();
    }
    EXPECT_EQ(seen, "Xbc;Yef;abcdef;;");
}

TEST(CFuncExit, PoppingMoreThanPushedIsAnInternalError) {
    // The second poplong finds the stack empty, which ends the child with status 255 and the
    // internal-error text.
    ChildResult r = runChild([] {
        Stack::init();
        pushint(1);
        int32_t a, b;
        poplong(&a);
        poplong(&b);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "INTERNAL ERROR:r_stack(124).\n");
}

TEST(CFuncExit, FatalErrorPrintsPositionAndMessages) {
    std::string cmg = std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg";
    ASSERT_EQ(msgInit(cmg.c_str()), 0);
    // The expected standard error is built from the same catalog: the position and number, then
    // messages -1312 and -1314 filled with the number and the position, then the text of -2004.
    char want[2048];
    MsgArg n(-2004), where[] = {"user.c", 31};
    size_t len = std::snprintf(want, sizeof want, "user.c(31):-2004\n");
    len += msgFormat(want + len, sizeof want - len, msgGet(-1312), &n, 1);
    len += msgFormat(want + len, sizeof want - len, msgGet(-1314), where, 2);
    std::snprintf(want + len, sizeof want - len, "%s", msgGet(-2004));
    ChildResult r = runChild([] {
        std::printf("before");
        tov_fatal("user.c", 31, -2004);
    });
    EXPECT_EQ(r.code, 255);
    // "before" still reaches standard output, so what was printed before the fatal error is
    // written out.
    EXPECT_EQ(r.out, "before");
    EXPECT_EQ(r.err, want);
}
