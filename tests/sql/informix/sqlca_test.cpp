// SQLCA of the Informix back-end: the builtins that read and write it,
// the warning codes, the error text, and the binding of the 4GL record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/msg.h"
#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "sql/informix/ixback.h"
#include "sql/sqlcabuiltins.h"
#include "tests/values/valuekit.h"

namespace {

// Each test starts from a zeroed sqlca with blank warning characters, and must leave the run-time
// stack empty again.
class SqlcaTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool once = (Stack::init(), true);
        (void)once;
        std::memset(&sqlca, 0, sizeof sqlca);
        // A blank, not a zero byte, is an unset warning position, so warnAll reads all eight
        // characters as they stand.
        std::memset(sqlca.sqlwarn, ' ', sizeof sqlca.sqlwarn);
    }
    void TearDown() override { EXPECT_EQ(stDepth(), 0); }
    // The arguments are pushed in order, position then character, and the builtin is given their
    // count, 2.
    static void setWarn(int i, const char* c) {
        op_pushVal_short(static_cast<int16_t>(i));
        op_pushVal_char(c);
        sql_F_setwarn(2);
    }
    static std::string warnAll() {
        sql_F_getwarnall(0);
        return op_popArg_text(TextWidth::Full);
    }
};

}  // namespace

TEST_F(SqlcaTest, WarningCharacters) {
    // Positions count from 1: setting 1 and 4 marks the first and fourth of the eight characters.
    setWarn(1, "W");
    setWarn(4, "W");
    EXPECT_EQ(warnAll(), "W  W    ");  // all eight characters
    op_pushVal_short(9);
    sql_F_getwarn(1);
    EXPECT_EQ(op_popArg_text(TextWidth::Full), " ");
    // getwarn2 takes a first and a last position: 3 to 2 gives an empty text, and 2 to 4 gives
    // characters two to four, "  W".
    op_pushVal_short(3);
    op_pushVal_short(2);
    sql_F_getwarn2(2);
    EXPECT_EQ(op_popArg_text(TextWidth::Full), "");
    op_pushVal_short(2);
    op_pushVal_short(4);
    sql_F_getwarn2(2);
    EXPECT_EQ(op_popArg_text(TextWidth::Full), "  W");
    // A short text: the positions after it become blanks.
    op_pushVal_char("WW");
    sql_F_setwarnall(1);
    EXPECT_EQ(warnAll(), "WW      ");
    op_pushVal_char("ABCDEFGHIJ");
    sql_F_setwarnall(1);
    EXPECT_EQ(warnAll(), "ABCDEFGH");
}

TEST_F(SqlcaTest, TextsAreCut) {
    // sqlerrm keeps 71 of the 80 characters and sqlerrp 7 of the 10; the zero left in sqlerrd[0]
    // shows nothing spilled past sqlerrp.
    std::string eighty(80, 'e');
    op_pushVal_char(eighty.c_str());
    sql_F_seterrm(1);
    sql_F_geterrm(0);
    EXPECT_EQ(op_popArg_text(TextWidth::Full), std::string(71, 'e'));
    op_pushVal_char("0123456789");
    sql_F_seterrp(1);
    sql_F_geterrp(0);
    EXPECT_EQ(op_popArg_text(TextWidth::Full), "0123456");
    EXPECT_EQ(sqlca.sqlerrd[0], 0);  // sqlerrp kept to its 8 bytes
    // seterrd takes an index then a value, geterrd returns it at that index, and index 9 reads as
    // 0.
    op_pushVal_short(3);
    op_pushVal_long(42);
    sql_F_seterrd(2);
    op_pushVal_short(3);
    sql_F_geterrd(1);
    int32_t n = 0;
    op_popArg_long(n);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(SqlBack::getErrd(9), 0);
    op_pushVal_long(-100);
    sql_F_setcode(1);
    EXPECT_EQ(SqlBack::getCode(), -100);
}

TEST_F(SqlcaTest, WarningCodes) {
    struct Case {
        const char* warn;
        int code;
    };
    // A W in the first position alone gives 0; with the second, fourth or sixth it gives -1374,
    // -1376 or -1378, with the seventh still 0.
    Case cases[] = {
        {"        ", 0}, {"W  W    ", -1376}, {"WW      ", -1374},
        {"W     W ", 0}, {" W      ", 0},     {"W    W  ", -1378},
    };
    for (const Case& c : cases) {
        std::memcpy(sqlca.sqlwarn, c.warn, 8);
        EXPECT_EQ(SqlBack::sqlWarning(), c.code) << c.warn;
    }
}

TEST_F(SqlcaTest, ErrorText) {
    // The catalog is loaded once, however often the test runs.
    static bool messages = msgInit(TOV_STAGE_DIR "/msg/tovrts.cmg") == 0;
    ASSERT_TRUE(messages);
    sqlca.sqlcode = -206;
    std::strcpy(sqlca.sqlerrm, "orders");
    // With sqlca holding -206 and "orders", -217 yields nullptr while -206 yields its text with
    // the name put in.
    EXPECT_EQ(SqlBack::getSqlMessage(-217), nullptr);
    EXPECT_EQ(std::string(SqlBack::getSqlMessage(-206)),
              "SQL statement error number -206.\nThe table orders is not in the database.\n");
    // A nonzero sqlerrd[1] adds a SYSTEM error line carrying that number.
    sqlca.sqlerrd[1] = 2;
    std::string text = SqlBack::getSqlMessage(-206);
    EXPECT_NE(text.find("SYSTEM error number 2.\n"), std::string::npos) << text;
    // An sqlerrm filled up to its terminator at index 71 must still give a message.
    std::memset(sqlca.sqlerrm, 'x', sizeof sqlca.sqlerrm);  // no terminator
    sqlca.sqlerrm[71] = 0;
    EXPECT_NE(SqlBack::getSqlMessage(-206), nullptr);
}

// The 4GL record SQLCA covers the 116 bytes exactly; no member writes past
// its own place.
TEST_F(SqlcaTest, BindingStaysInside) {
    const char* base = reinterpret_cast<const char*>(&sqlca);
    EXPECT_EQ(rts_sqlca[0].type->len, 116);
    int end = 0;
    // Each cell after the record's own must sit at its member's offset and start no earlier than
    // the previous one ends; the last must end at byte 116.
    for (int i = 1; i < SQLCA_CELLS; i++) {
        int offset = static_cast<int>(static_cast<const char*>(rts_sqlca[i].address) - base);
        EXPECT_EQ(offset, rts_sqlca[0].type->members[i - 1].offset) << i;
        EXPECT_GE(offset, end) << i;
        end = offset + rts_sqlca[i].type->len;
    }
    EXPECT_EQ(end, 116);
    // Cell 5 is sqlwarn: assigning ten W's stores eight, and the 77 set in sqlerrd[5] must
    // survive.
    Field warn = {static_cast<char*>(rts_sqlca[5].address), rts_sqlca[5].type};
    sqlca.sqlerrd[5] = 77;
    valuekit::Val long_text = valuekit::chars("WWWWWWWWWW", 10);
    ASSERT_EQ(warn.assign(&long_text.f), 0);
    EXPECT_EQ(std::string(sqlca.sqlwarn, 8), "WWWWWWWW");
    EXPECT_EQ(sqlca.sqlerrd[5], 77);
}
