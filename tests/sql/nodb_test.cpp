// The SQL builtins over the null back-end: the common road from a result
// to status and an exception class, host-variable lists, SQLCA reading as
// zeros and blanks, and DField.
#include <gtest/gtest.h>

#include <string>

#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "values/dfield.h"
#include "sql/sqlback.h"
#include "sql/sqlcabuiltins.h"
#include "sql/sqlcursor.h"
#include "sql/sqlload.h"
#include "sql/sqlstmt.h"
#include "tests/values/valuekit.h"

namespace {

class NullBackEnd : public ::testing::Test {
protected:
    // The stack is set up once per process, and the status globals are reset before each test.
    void SetUp() override {
        static bool once = (Stack::init(), true);
        (void)once;
        clear();
    }
    // Every test must leave the argument stack empty.
    void TearDown() override { EXPECT_EQ(stDepth(), 0); }
    static void clear() {
        exeptionClass = 0;
        run = 0;
        status = 0;
        warning = 0;
    }
};

}  // namespace

// The null back-end fails every statement with -1700 and the error class, while begin, commit and
// rollback succeed; clear() after each failure lets the next check start from zero.
TEST_F(NullBackEnd, StatementsFailAndTransactionsSucceed) {
    op_pushVal_char("select 1");
    op_pushVal_short(0);
    op_pushVal_short(0);
    // The argument is the count of values pushed before the call.
    sql_F_select(3);
    EXPECT_EQ(status, -1700);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    clear();

    op_pushVal_char("shop");
    op_pushVal_short(1);
    op_pushVal_short(0);
    sql_F_database(3);
    EXPECT_EQ(status, -1700);
    clear();

    sql_F_beginwork(0);
    sql_F_commitwork(0);
    sql_F_rollbackwork(0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(exeptionClass, 0);

    op_pushVal_char("x.unl");
    op_pushVal_char("");
    op_pushVal_char("insert into t");
    sql_F_load(3);
    EXPECT_EQ(status, -1700);
    clear();
}

// A fetch treats 100 as not found and any other positive code but 150 as an error; every other
// statement fails only on a negative code. Code 150 is success for both.
TEST_F(NullBackEnd, TheCommonRoad) {
    struct Case {
        int rc;
        int fetchClass, fetchStatus;  // SELECT INTO and FETCH
        int otherClass, otherStatus;  // every other statement
    };
    Case cases[] = {
        {0, 0, 0, 0, 0},
        {100, EXC_NOTFOUND, 100, 0, 0},
        {-239, EXC_ERROR, -239, EXC_ERROR, -239},
        {42, EXC_ERROR, 42, 0, 0},
        {150, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        clear();
        sqlDoneFetch(c.rc);
        EXPECT_EQ(exeptionClass, c.fetchClass) << c.rc;
        EXPECT_EQ(status, c.fetchStatus) << c.rc;
        clear();
        sqlDone(c.rc);
        EXPECT_EQ(exeptionClass, c.otherClass) << c.rc;
        EXPECT_EQ(status, c.otherStatus) << c.rc;
    }
    clear();
}

TEST_F(NullBackEnd, HostVariableListsPushTheirCount) {
    valuekit::Val a = valuekit::integer(1), b = valuekit::integer(2), c = valuekit::integer(3);
    struct Case {
        int skip;
        int want;
    };
    // The skip value and the count pushed back: 0 gives 3, 2 gives 2, and 4 or -1 give all 3.
    for (Case k : {Case{0, 3}, Case{2, 2}, Case{4, 3}, Case{-1, 3}}) {
        op_pushVal_short(static_cast<int16_t>(k.skip));
        op_pushV(&a.f);
        op_pushV(&b.f);
        op_pushV(&c.f);
        // The three pushed variables become one list, which usevarsexcept takes with the skip
        // value as its two arguments before pushing the count it keeps.
        op_genList(3);
        sql_F_usevarsexcept(2);
        int16_t n = 0;
        op_popArg_short(n);
        EXPECT_EQ(n, k.want) << k.skip;
    }
    op_pushV(&a.f);
    sql_F_intovars(1);
    int16_t n = 0;
    op_popArg_short(n);
    EXPECT_EQ(n, 1);
}

// With no database, the SQLCA reads as code 0, an empty message and zero error words; setting a
// code and reading the count leave status at 0.
TEST_F(NullBackEnd, SqlcaReadsZerosAndBlanks) {
    sql_F_getcode(0);
    int32_t code = -1;
    op_popArg_long(code);
    EXPECT_EQ(code, 0);
    sql_F_geterrm(0);
    EXPECT_EQ(op_popArg_text(), "");
    op_pushVal_short(3);
    sql_F_geterrd(1);
    op_popArg_long(code);
    EXPECT_EQ(code, 0);
    op_pushVal_char("x");
    sql_F_setcode(1);
    sql_F_getsqlcount(0);
    int16_t count = -1;
    op_popArg_short(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(status, 0);
}

// A cursor variable holds its cursor from the first use on; an object of
// another class is an internal error.
TEST_F(NullBackEnd, CursorVariables) {
    // The first idToCursor makes a cursor, which becomes Cursor::first; the second returns the
    // same one. cursorReleaseAll brings the count back to 0.
    valuekit::Val var = valuekit::typed(TY_ObjectP, sizeof(void*));
    Cursor* c = idToCursor(&var.f);
    EXPECT_EQ(idToCursor(&var.f), c);
    EXPECT_EQ(Cursor::first, c);
    EXPECT_EQ(cursorCount(), 1);
    cursorReleaseAll();
    EXPECT_EQ(cursorCount(), 0);
}

TEST(DField, CloneAndCounts) {
    // The counters are compared as differences, since other tests may have made cells before.
    uint32_t made = PoolCounted<DField>::cNew, gone = PoolCounted<DField>::cDelete;
    {
        // A cell on the stack is not counted; only the one made with new and deleted below is, so
        // each counter rises by exactly 1.
        DField cell;
        EXPECT_EQ(cell.type->type, TY_DECIMAL);
        EXPECT_TRUE(cell.isNull());
        valuekit::Val v = valuekit::chars("abc", 10);
        // A fresh cell is DECIMAL(12,0), so it rejects the text "abc" until clone gives it the
        // text's type.
        ASSERT_EQ(cell.assign(&v.f), -1213);  // a DECIMAL(12,0) until cloned
        cell.clone(&v.f);
        EXPECT_EQ(cell.type->type, TY_CHAR);
        EXPECT_EQ(cell.type->len, 11);
        // The clone has a type of its own, not the value's.
        EXPECT_NE(cell.type, v.f.type);
        EXPECT_TRUE(cell.isNull());  // the type, not the value
        ASSERT_EQ(cell.assign(&v.f), 0);
        EXPECT_EQ(valuekit::show(cell), valuekit::show(v.f));
        auto* heap = new DField;
        delete heap;
    }
    EXPECT_EQ(PoolCounted<DField>::cNew - made, 1u);
    EXPECT_EQ(PoolCounted<DField>::cDelete - gone, 1u);
}
