// Declared column types read into SQL type codes and length words, and
// written back.
#include <gtest/gtest.h>

#include "sql/sqltypes.h"
#include "values/field.h"

// VARCHAR keeps its maximum in the low byte, capped at 255, and its minimum in the next, so
// "varchar(300, 4)" gives 255 | 4 << 8 = 1279. DECIMAL defaults to precision 16 with no fixed
// scale (255), MONEY to scale 2, and BIGINT becomes DECIMAL(19,0).
TEST(SqlTypes, DeclaredTypes) {
    struct Case {
        const char* decl;
        int type;
        int32_t length;
    };
    // Fourteen digits: four of year and two each for month, day, hour, minute and second. Likewise
    // HOUR TO FRACTION(3) is 2 + 2 + 2 + 3 = 9, and DAY TO HOUR is 4.
    const int32_t yearToSecond = qualDtMake(14, DU_YEAR, DU_SECOND);
    Case cases[] = {
        {"CHAR(10)", SQLCHAR, 10},
        {"char", SQLCHAR, 1},
        {"cChar(5)", SQLCHAR, 5},
        {"NCHAR(5)", SQLNCHAR, 5},
        {"VARCHAR(20)", SQLVCHAR, 20},
        {"varchar(300, 4)", SQLVCHAR, 255 | 4 << 8},
        {"CHARACTER VARYING(12)", SQLVCHAR, 12},
        {"SMALLINT", SQLSMINT, 2},
        {"integer", SQLINT, 4},
        {"INT", SQLINT, 4},
        {"SERIAL", SQLSERIAL, 4},
        {"SERIAL(100)", SQLSERIAL, 4},
        {"FLOAT", SQLFLOAT, 8},
        {"DOUBLE PRECISION", SQLFLOAT, 8},
        {"SMALLFLOAT", SQLSMFLOAT, 4},
        {"REAL", SQLSMFLOAT, 4},
        {"DECIMAL(10,2)", SQLDECIMAL, 10 << 8 | 2},
        {"decimal(10)", SQLDECIMAL, 10 << 8 | 255},
        {"DECIMAL", SQLDECIMAL, 16 << 8 | 255},
        {"TEXT DECIMAL(32,4)", SQLDECIMAL, 32 << 8 | 4},
        {"NUMERIC(5,5)", SQLDECIMAL, 5 << 8 | 5},
        {"MONEY", SQLMONEY, 16 << 8 | 2},
        {"MONEY(8)", SQLMONEY, 8 << 8 | 2},
        {"TEXT MONEY(12,2)", SQLMONEY, 12 << 8 | 2},
        {"DATE", SQLDATE, 4},
        {"DATETIME YEAR TO SECOND", SQLDTIME, yearToSecond},
        {"datetime year to day", SQLDTIME, QUAL_DT_YEAR_TO_DAY},
        {"DATETIME HOUR TO FRACTION(3)", SQLDTIME, qualDtMake(9, DU_HOUR, DU_FRACTION3)},
        {"INTERVAL DAY(9) TO FRACTION(3)", SQLINTERVAL, QUAL_IV_DEFAULT},
        {"INTERVAL DAY TO HOUR", SQLINTERVAL, qualDtMake(4, DU_DAY, DU_HOUR)},
        {"INTERVAL YEAR TO MONTH", SQLINTERVAL, qualDtMake(6, DU_YEAR, DU_MONTH)},
        {"BYTE", SQLBYTES, 56},
        {"BLOB", SQLBYTES, 56},
        {"TEXT", SQLTEXT, 56},
        {"BIGINT", SQLDECIMAL, 19 << 8},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows up a parse that leaves a field unset.
        SqlColType t{-1, -1};
        ASSERT_TRUE(sqlParseDeclType(c.decl, t)) << c.decl;
        EXPECT_EQ(t.type, c.type) << c.decl;
        EXPECT_EQ(t.length, c.length) << c.decl;
    }
    // Rejected: unknown or empty types, zero length, a precision of 40, a scale above the
    // precision, qualifiers missing, reversed or spanning YEAR TO DAY, trailing words, and VARCHAR
    // without its length.
    for (const char* bad :
         {"", "WIDGET", "CHAR(0)", "DECIMAL(40)", "DECIMAL(5,6)", "DATETIME",
          "DATETIME SECOND TO YEAR", "INTERVAL YEAR TO DAY", "INTERVAL FRACTION TO FRACTION(3)",
          "INTERVAL", "CHAR(10) x", "VARCHAR"}) {
        SqlColType t{-1, -1};
        EXPECT_FALSE(sqlParseDeclType(bad, t)) << bad;
    }
    SqlColType t{-1, -1};
    // A null declaration fails rather than parsing.
    EXPECT_FALSE(sqlParseDeclType(nullptr, t));
}

// The text of a type reads back as the same type.
TEST(SqlTypes, TextRoundTrip) {
    // Each type's text must parse back to the same code and length word.
    SqlColType types[] = {
        {SQLCHAR, 10},
        {SQLVCHAR, 30 | 5 << 8},
        {SQLDECIMAL, 10 << 8 | 2},
        {SQLDECIMAL, 20 << 8 | 255},
        {SQLMONEY, 12 << 8 | 4},
        {SQLDTIME, qualDtMake(14, DU_YEAR, DU_SECOND)},
        {SQLINTERVAL, QUAL_IV_DEFAULT},
        {SQLDATE, 4},
        {SQLBYTES, 56},
    };
    for (const SqlColType& t : types) {
        std::string text = sqlDeclText(t);
        SqlColType back{-1, -1};
        ASSERT_TRUE(sqlParseDeclType(text.c_str(), back)) << text;
        EXPECT_EQ(back.type, t.type) << text;
        EXPECT_EQ(back.length, t.length) << text;
    }
    // The texts themselves are fixed, not only their round trip.
    EXPECT_EQ(sqlDeclText({SQLDTIME, qualDtMake(14, DU_YEAR, DU_SECOND)}),
              "DATETIME YEAR TO SECOND");
    EXPECT_EQ(sqlDeclText({SQLDECIMAL, 10 << 8 | 2}), "DECIMAL(10,2)");
}
