// Host variables of the Informix back-end: the binding of each run-time
// type, the lists of dynamic cursors and the type maps.
#include <gtest/gtest.h>

#include <cstring>

#include "sql/informix/ixback.h"
#include "tests/lib/child.h"
#include "tests/values/valuekit.h"

// Each field binds to an sqlvar entry with a C type code, a length (for DATETIME and INTERVAL the
// qualifier instead) and sqldata pointing at the field's own storage.
TEST(SqlVars, BindingOfEachType) {
    struct Case {
        valuekit::Val v;
        int sqltype;
        int32_t sqllen;
    };
    const int32_t yearToSecond = qualDtMake(14, DU_YEAR, DU_SECOND);
    Case cases[] = {
        {valuekit::chars("abc", 10), CFIXCHARTYPE, 10},  // CHAR(10): its storage less one
        {valuekit::typed(TY_VARCHAR, 11), CVCHARTYPE, 11},
        {valuekit::typed(TY_char, 5), CFIXCHARTYPE, 5},
        {valuekit::typed(TY_SMALLINT, 2), CSHORTTYPE, 2},
        {valuekit::integer(7), CLONGTYPE, 4},
        {valuekit::date(45000), CDATETYPE, 4},
        {valuekit::typed(TY_SMALLFLOAT, 4), CFLOATTYPE, 4},
        {valuekit::dbl(1.5), CDOUBLETYPE, 8},
        {valuekit::typed(TY_DECIMAL, 22, qualDecMake(10, 2)), CDECIMALTYPE, 22},
        {valuekit::typed(TY_MONEY, 22), CMONEYTYPE, 22},
        {valuekit::typed(TY_DATETIME, 24, yearToSecond), CDTIMETYPE, yearToSecond},
        {valuekit::typed(TY_INTERVAL, 24, QUAL_IV_DEFAULT), CINVTYPE, QUAL_IV_DEFAULT},
    };
    SqlVars vars;
    // setSize reserves the entries and each bindField takes the next one, so the entries follow
    // the order of the cases.
    vars.setSize(static_cast<int>(std::size(cases)));
    for (Case& c : cases)
        vars.bindField(&c.v.f);
    ASSERT_EQ(vars.count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); i++) {
        const sqlvar_struct& e = vars.da.sqlvar[i];
        EXPECT_EQ(e.sqltype, cases[i].sqltype) << i;
        EXPECT_EQ(e.sqllen, cases[i].sqllen) << i;
        EXPECT_EQ(e.sqldata, cases[i].v.f.data) << i;
    }
    // A DATETIME carries its qualifier in its value too.
    Datetime dt;
    std::memcpy(&dt, cases[10].v.store, sizeof dt);
    EXPECT_EQ(dt.qual, yearToSecond);
}

// A CHAR(9) (10 bytes of storage) binds as a fixed text of 9 characters.
TEST(SqlVars, CharLength) {
    // TY_CHAR drops one byte of its storage, so 10 bytes bind as a length of 9, while a TY_char of
    // 5 bytes binds as 5.
    valuekit::Val c = valuekit::typed(TY_CHAR, 10);
    SqlVars vars;
    vars.setSize(1);
    vars.bindField(&c.f);
    EXPECT_EQ(vars.da.sqlvar[0].sqltype, CFIXCHARTYPE);
    EXPECT_EQ(vars.da.sqlvar[0].sqllen, 9);
}

TEST(SqlVars, ByteWithoutLocatorGetsOne) {
    // A BYTE field whose locator has no body: bindField makes one and points sqldata at its loc
    // member, 64 bytes long.
    valuekit::Val b = valuekit::typed(TY_BYTE, sizeof(void*));
    ASSERT_EQ(b.f.d_Locator()->body, nullptr);
    SqlVars vars;
    vars.setSize(1);
    vars.bindField(&b.f);
    RLocator* body = b.f.d_Locator()->body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(vars.da.sqlvar[0].sqltype, SQLBYTES);
    EXPECT_EQ(vars.da.sqlvar[0].sqllen, 64);
    EXPECT_EQ(vars.da.sqlvar[0].sqldata, reinterpret_cast<char*>(&body->loc));
    EXPECT_STREQ(vars.getType(0), "BYTES");
    // The body made by the binding is released here through the locator.
    b.f.d_Locator()->locAutoFree();
}

TEST(SqlVars, SetSizeNeverShrinks) {
    // cNew counts the entry arrays made: shrinking to 3 and growing back to 8 reuses the first
    // array, and only 9 makes a second.
    uint32_t made = SqlVars::cNew;
    SqlVars vars;
    vars.setSize(8);
    vars.setSize(3);
    vars.setSize(8);
    EXPECT_EQ(vars.capacity, 8);
    EXPECT_EQ(SqlVars::cNew - made, 1u);
    vars.setSize(9);
    EXPECT_EQ(SqlVars::cNew - made, 2u);
}

// The value cells of a dynamic list go with the list: a later dynamic
// list does not take the cells of an earlier one away.
TEST(SqlVars, DynamicCellsMoveWithTheList) {
    // A described list of two columns: a CHAR of 12, and a MONEY whose sqllen carries its
    // precision and scale, (8,2).
    sqlvar_struct cols[2] = {};
    cols[0].sqltype = SQLCHAR;
    cols[0].sqllen = 12;
    cols[0].sqlname = const_cast<char*>("name");
    cols[1].sqltype = SQLMONEY;
    cols[1].sqllen = qualDecMake(8, 2);
    cols[1].sqlname = const_cast<char*>("price");
    sqlda described = {};
    described.sqld = 2;
    described.sqlvar = cols;

    // bindDynamic builds the list with its value cells in shared, and exchange hands the list to
    // first, leaving shared to be bound again.
    SqlVars shared, first, second;
    shared.setSize(2);
    shared.bindDynamic(&described);
    first.exchange(&shared);
    ASSERT_EQ(first.count(), 2);
    Field* v = first.getValue(0);
    char* firstCell = v->data;
    EXPECT_EQ(v->type->type, TY_char);
    EXPECT_EQ(v->type->len, 12);
    EXPECT_STREQ(first.getName(1), "price");
    EXPECT_STREQ(first.getType(1), "DECIMAL");  // MONEY comes back as DECIMAL

    // Binding shared again for second gives second its own cells; first's cell stays allocated, so
    // the write into it stays within live memory.
    shared.setSize(2);
    shared.bindDynamic(&described);
    second.exchange(&shared);
    std::memcpy(firstCell, "still mine  ", 12);  // ASan: the cell is alive
    EXPECT_EQ(first.getValue(0)->data, firstCell);
    EXPECT_NE(second.getValue(0)->data, firstCell);
    EXPECT_STREQ(second.getName(0), "name");
}

TEST(SqlVars, DescribedTypeMap) {
    struct Case {
        int sqltype;
        int32_t sqllen;
        Type type;
        int32_t len;
        const char* name;
    };
    // sqllen is read by type: SQLVCHAR's 30 | 4 << 8 (1054) maps to a VARCHAR of 31, MONEY's (8,2)
    // to a DECIMAL of 22 still named MONEY, and TEXT and BYTES to pointer-sized fields whatever
    // their 56.
    Case cases[] = {
        {SQLCHAR, 10, TY_char, 10, "CHAR"},
        {SQLNCHAR, 5, TY_char, 5, "CHAR"},
        {SQLSMINT, 2, TY_SMALLINT, 2, "SMALLINT"},
        {SQLSERIAL, 4, TY_INTEGER, 4, "INTEGER"},
        {SQLFLOAT, 8, TY_FLOAT, 8, "FLOAT"},
        {SQLSMFLOAT, 4, TY_SMALLFLOAT, 4, "SMALLFLOAT"},
        {SQLMONEY, qualDecMake(8, 2), TY_DECIMAL, 22, "MONEY"},
        {SQLDATE, 4, TY_DATE, 4, "DATE"},
        {SQLVCHAR, 30 | 4 << 8, TY_VARCHAR, 31, "VARCHAR"},
        {CVCHARTYPE, 31, TY_VARCHAR, 31, "VARCHAR"},
        {SQLTEXT, 56, TY_TEXT, static_cast<int32_t>(sizeof(void*)), "TEXT"},
        {SQLBYTES, 56, TY_BYTE, static_cast<int32_t>(sizeof(void*)), "BYTES"},
        {SQLINTERVAL, QUAL_IV_DEFAULT, TY_INTERVAL, 24, "INTERVAL"},
    };
    for (const Case& c : cases) {
        sqlvar_struct e = {};
        e.sqltype = static_cast<int16_t>(c.sqltype);
        e.sqllen = c.sqllen;
        const FieldType* t = sqlFieldType(e);
        EXPECT_EQ(t->type, c.type) << c.sqltype;
        EXPECT_EQ(t->len, c.len) << c.sqltype;
        EXPECT_STREQ(sqlEntryTypeName(e), c.name) << c.sqltype;
    }
}

// A described column of a type the back-end does not know stops the
// program with -1600.
TEST(SqlVars, UnknownTypeStops) {
    // runChild runs the lambda in a child process, so the stop shows up as exit code 255 with
    // -1600 in its error output.
    ChildResult r = runChild([] {
        sqlvar_struct e = {};
        e.sqltype = 99;
        sqlFieldType(e);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("-1600"), std::string::npos) << r.err;
}

TEST(SqlVars, OutOfRangeIsAnInternalError) {
    ChildResult r = runChild([] {
        SqlVars vars;
        vars.setSize(1);
        // With room for one entry but nothing bound, asking for value 0 is out of range.
        vars.getValue(0);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("ix_base"), std::string::npos) << r.err;
}
