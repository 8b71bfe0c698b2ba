/*
 * Loads schema files of caret-separated records (table, column, type word, length word) into a
 * SqlDatabase. It checks the resulting table and column lists, how type and length words are
 * split, the .val and .att attribute files read with a schema of the same base name, include
 * ranges turned into range strings, and how bad files end a load. Schema writes every file into
 * its own temporary directory, and column looks a column up by table and column name.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/sqlschema.h"
#include "tests/lib/child.h"

namespace {

class Schema : public ::testing::Test {
protected:
    std::string dir = makeTempDir("schema");
    std::string write(const char* name, const std::string& text) {
        std::string path = dir + "/" + name;
        writeFile(path, text);
        return path;
    }
};

// Returns null when either the table or the column is not found.
SqlColumn* column(SqlDatabase& db, const char* table, const char* name) {
    SqlTable* t = taLookup(db.tables, Ident(table));
    return t != nullptr ? coLookup(t->columns, Ident(name)) : nullptr;
}

TEST_F(Schema, TablesFollowTheRecordsInFileOrder) {
    // A record extends a table only when the record before it named the same table, so the
    // sequence a, b, a gives three tables. The two final a records both go to the third table.
    std::string sch = write("db.sch", "a^x^0^10\nb^y^2^4\na^z^13^0x0\na^w^1^2");
    SqlDatabase db(Ident("db"));
    ASSERT_EQ(db.sdLoad(sch.c_str()), 0);
    std::string layout;
    for (SqlTable* t = db.tables; t != nullptr; t = t->next) {
        layout += std::string(t->name.get()) + ":";
        for (SqlColumn* c = t->columns; c != nullptr; c = c->next)
            layout += std::string(c->name.get()) + " ";
    }
    // A, B, A gives three tables; the last record, without a newline, is
    // read whole.
    EXPECT_EQ(layout, "a:x b:y a:z w ");
    // The length word 2 of the unterminated last record lands on w, the second column of the third
    // table.
    EXPECT_EQ(db.tables->next->next->columns->next->length, 2u);
}

TEST_F(Schema, TypeWordAndLengths) {
    std::string sch = write("t.sch",
                            "t^price^5^2562\nt^cash^8^4098\nt^name^256^20\nt^v^13^5130\n"
                            "t^n^15^7\nt^nv^16^300\nt^id^262^4\nt^d^7^4\n");
    SqlDatabase db(Ident("t"));
    ASSERT_EQ(db.sdLoad(sch.c_str()), 0);
    SqlColumn* price = column(db, "t", "price");
    // The high byte of the length word is the decimal length, 10, and the low byte is the
    // precision, 2. A decimal column reports no char length.
    EXPECT_EQ(price->decLength(), 10);  // length word 0x0A02
    EXPECT_EQ(price->decPrec(), 2);
    EXPECT_EQ(price->charLength(), 0);
    // 4098 is 0x1002, so the high byte gives a decimal length of 16.
    EXPECT_EQ(column(db, "t", "cash")->decLength(), 16);
    SqlColumn* name = column(db, "t", "name");
    EXPECT_EQ(name->type, SQL_CHAR);
    EXPECT_EQ(name->flags, SQL_FLAG_NOT_NULL);  // the high byte, in place
    EXPECT_EQ(name->charLength(), 20);
    EXPECT_EQ(column(db, "t", "v")->charLength(), 10);  // VARCHAR: low byte
    EXPECT_EQ(column(db, "t", "n")->charLength(), 7);
    // 300 is 0x12C, so NVARCHAR, like VARCHAR, keeps only the low byte, which gives 44.
    EXPECT_EQ(column(db, "t", "nv")->charLength(), 44);
    EXPECT_EQ(column(db, "t", "id")->type, SQL_SERIAL);
    // Type 7 reports a decimal length of 0 even though its length word is 4.
    EXPECT_EQ(column(db, "t", "d")->decLength(), 0);
    // sqlTypeName gives a generated SqlType<n> for a number that has no name, and null past 16,
    // the last type.
    EXPECT_STREQ(sqlTypeName(6), "INTEGER");
    EXPECT_STREQ(sqlTypeName(9), "SqlType9");
    EXPECT_STREQ(sqlTypeName(16), "NVARCHAR");
    EXPECT_EQ(sqlTypeName(17), nullptr);
}

// s.val and s.att share the schema's base name and are read by sdLoad along with it. Records
// naming a column or table that does not exist do not make the load fail.
TEST_F(Schema, AttributeFiles) {
    std::string sch = write("s.sch", "t^a^0^5\nt^b^1^2\n");
    write("s.val",
          "t^a^INCLUDE^1 TO 5\n"
          "t^a^INCLUDE^10\n"
          "t^a^DEFAULT^\"x\"\n"
          "t^a^COMMENTS^say \"hi\"\n"
          "t^a^SHIFT^UP\n"
          "t^a^PICTURE^AA\n"
          "t^a^AUTONEXT^YES\n"
          "t^a^VERIFY^YES\n"
          "t^a^VERIFY^yes\n"  // exactly "YES" sets it; anything else clears
          "t^a^include^9\n"   // names are compared as written
          "t^nope^DEFAULT^1\n"
          "zz^a^DEFAULT^1\n");
    write("s.att",
          "t^a^0^3^Y^n^1^x^\"##.#\"^y\n"
          "t^b^0^-32768^no^yes^0^x^^y\n"
          "t^missing^0^1^Y^Y^Y^x^f^y\n");
    SqlDatabase db(Ident("s"));
    ASSERT_EQ(db.sdLoad(sch.c_str()), 0);
    const ColVal& a = column(db, "t", "a")->attr;
    // Both INCLUDE records are kept and joined with ' ,'. The lowercase include record is not
    // taken as INCLUDE.
    EXPECT_STREQ(a.include.get(), "1 TO 5 ,10");
    EXPECT_STREQ(a.defaultValue.get(), "x");
    EXPECT_STREQ(a.comments.get(), "say  hi");  // the outer quote goes, inner ones become blanks
    EXPECT_STREQ(a.shift.get(), "UP");
    EXPECT_STREQ(a.picture.get(), "AA");
    EXPECT_EQ(a.flags, ColVal::FLAG_AUTONEXT);
    // The fourth field of the .att record gives the low bits. The Y and 1 in later fields each add
    // their own flag bit, and the n adds none.
    EXPECT_EQ(a.attribute, 3 | 0x10 | 0x08);
    EXPECT_STREQ(a.format.get(), "##.#");
    const ColVal& b = column(db, "t", "b")->attr;
    // -32768 taken as 16 bits is 0x8000, and b's yes adds 0x20. An empty format field leaves
    // format null.
    EXPECT_EQ(b.attribute, 0x8000 | 0x20);
    EXPECT_TRUE(b.format.isNull());
    std::string range;
    // getRangeStr turns 'a TO b' into a:b and separates include items with '|'.
    EXPECT_EQ(column(db, "t", "a")->getRangeStr(range), 0);
    EXPECT_EQ(range, "1:5|10");
}

TEST_F(Schema, RangeStrings) {
    struct Case {
        const char* include;
        int result;
        const char* range;
    };
    // getRangeStr returns 0 with the range text, or -4416 when the include text does not parse.
    // Quoted items get '|', ':' and '\' escaped with a backslash, NULL gives an empty item, and an
    // unclosed quote takes the rest of the text.
    const Case cases[] = {
        {"1 TO 5 , 10", 0, "1:5|10"},
        {"\"ab\", NULL", 0, "ab|"},
        {"null, 2.5 to 7", 0, "|2.5:7"},
        {"NULL", 0, "|"},  // NULL alone still admits NULL
        {"\"a|b\", \"c:d\\\"", 0, "a\\|b|c\\:d\\\\"},
        {"\"open", 0, "open"},
        {"", 0, ""},
        {"TO 5", -4416, nullptr},
        {"1 TO TO 5", -4416, nullptr},
        {"Tom", -4416, nullptr},
        {"1 - 2", -4416, nullptr},
    };
    SqlDatabase db(Ident("r"));
    SqlTable* t = new SqlTable(&db, Ident("t"));
    SqlColumn* c = new SqlColumn(t, Ident("c"), SQL_CHAR, 10, 0);
    for (const Case& k : cases) {
        c->attr.include = Ident(k.include);
        std::string out;
        EXPECT_EQ(c->getRangeStr(out), k.result) << k.include;
        if (k.range != nullptr) {
            EXPECT_EQ(out, k.range) << k.include;
        }
    }
    // An unset include clears out to empty rather than leaving its old text.
    c->attr.include = Ident();
    std::string out = "old";
    EXPECT_EQ(c->getRangeStr(out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(Schema, BadFilesEndTheProgram) {
    std::string bad = write("bad.sch", "t^a^17^1\n");
    SqlDatabase db(Ident("bad"));
    // sdLoad reports a type word past the last type (17) or an unopenable file as a return code.
    // The constructor that takes a file ends the program instead, as the child runs below show.
    EXPECT_EQ(db.sdLoad(bad.c_str()), SqlDatabase::LOAD_BAD_TYPE);
    SqlDatabase none(Ident("none"));
    EXPECT_EQ(none.sdLoad((dir + "/none.sch").c_str()), SqlDatabase::LOAD_CANNOT_OPEN);
    struct Case {
        std::string file;
        const char* err;
    };
    const Case cases[] = {{bad, "ERROR(-7001):"},
                          {dir + "/none.sch", "INTERNAL ERROR:u_dtbase(186).\n"}};
    for (const Case& c : cases) {
        ChildResult r = runChild([&] { SqlDatabase db(Ident("x"), c.file.c_str()); });
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
    // A refused load keeps the table, column and type word it refused.
    EXPECT_EQ(db.badTable + "." + db.badColumn, "t.a");
    EXPECT_EQ(db.badType, 17);
}

TEST(SchemaWords, IsTrue) {
    EXPECT_TRUE(isTrue(Ident("Yes")));
    EXPECT_TRUE(isTrue(Ident("y")));
    EXPECT_TRUE(isTrue(Ident("1")));
    EXPECT_FALSE(isTrue(Ident("no")));
    // A null Ident counts as false.
    EXPECT_FALSE(isTrue(Ident()));
}

}  // namespace
