// The statement texts of 4GL programs rewritten for SQLite, and WHERE
// CURRENT OF naming the back-end's cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/res.h"
#include "sql/informix/ixback.h"
#include "sql/informix/ixdialect.h"
#include "sql/informix/ixvalues.h"
#include "values/date.h"

namespace {

// A catalogue of one table: orders (id serial, name char(10), amount
// decimal(10,2), day date).
IxCatalog fakeCatalog() {
    IxCatalog c;
    c.table = [](const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
        if (table != "orders")
            return false;
        columns = {{"id", {SQLSERIAL, 4}},
                   {"name", {SQLCHAR, 10}},
                   {"amount", {SQLDECIMAL, 10 << 8 | 2}},
                   {"day", {SQLDATE, 4}}};
        serial = 0;
        return true;
    };
    c.literal = ixLiteral;
    return c;
}

IxStatement rewrite(const std::string& text) {
    setDbdate("MDY4/", nullptr);
    IxStatement s;
    ixRewrite(text, s, fakeCatalog());
    return s;
}

}  // namespace

TEST(Dialect, Rewrites) {
    struct Case {
        const char* in;
        const char* out;
    };
    Case cases[] = {
        {"select a from t where b matches \"x*\"", "select a from t where b MATCH 'x*'"},
        {"select a from t where b not matches ? escape '!'",
         "select a from t where b not MATCH ? escape '!'"},
        {"select a {a comment} from t", "select a   from t"},
        {"select \"it's\" from t", "select 'it''s' from t"},
        {"select a from t where d < today", "select a from t where d < date('now','localtime')"},
        {"select today(x) from t", "select today(x) from t"},
        {"create table t (a decimal(10,2), b money, c datetime year to second,"
         " d interval day(3) to hour, e char(5), f dec)",
         "create table t (a TEXT DECIMAL(10,2) COLLATE decimal, b TEXT MONEY(16,2) COLLATE decimal,"
         " c \"DATETIME YEAR TO SECOND\", d \"INTERVAL DAY(3) TO HOUR\", e char(5),"
         " f TEXT DECIMAL(16) COLLATE decimal)"},
        {"create temp table t_r0(par0 DECIMAL(16,2),par1 char(5)) with no log",
         "create temp table t_r0(par0 TEXT DECIMAL(16,2) COLLATE decimal,par1 char(5)) "},
        {"create table t (id serial not null, code char(3) primary key)",
         "create table t (id INTEGER PRIMARY KEY AUTOINCREMENT not null, code char(3) UNIQUE )"},
        {"create table t (id serial primary key, n serial)",
         "create table t (id INTEGER PRIMARY KEY AUTOINCREMENT , n serial)"},
        {"select a, b from t where a > 1 for update of b",
         "select a, b , rowid from t where a > 1 "},
        {"select * from t for read only", "select * from t "},
        {"update t set a = ? where current of cu7", "update t set a = ? WHERE rowid = ?"},
        {"delete from t  where  current  of  cu7  ", "delete from t  WHERE rowid = ?  "},
        {"update t set a = 1 where current = of", "update t set a = 1 where current = of"},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.sql, c.out) << c.in;
        EXPECT_EQ(s.error, 0) << c.in;
    }
}

TEST(Dialect, Notes) {
    IxStatement s = rewrite("create table orders (id serial(100), name char(10))");
    ASSERT_EQ(s.after.size(), 1u);
    EXPECT_EQ(s.after[0], "INSERT INTO sqlite_sequence(name, seq) VALUES('orders', 99)");
    EXPECT_TRUE(s.ddl);

    s = rewrite("select a from t for update");
    EXPECT_TRUE(s.hiddenRowid);
    EXPECT_EQ(s.kind, SQ_SELECT);

    s = rewrite("update t set a = ? where current of Cu1");
    EXPECT_EQ(s.currentOf, "Cu1");
    EXPECT_EQ(s.params, 1);
    EXPECT_EQ(s.kind, SQ_UPDATE);

    struct Special {
        const char* text;
        IxSpecial special;
        const char* name;
    };
    Special specials[] = {
        {"database shop", IxSpecial::Database, "shop"},
        {"DATABASE /data/shop@srv EXCLUSIVE", IxSpecial::Database, "/data/shop@srv"},
        {"create database \"new one\" with log", IxSpecial::CreateDatabase, "new one"},
        {"close database", IxSpecial::CloseDatabase, ""},
        {"drop database old", IxSpecial::DropDatabase, "old"},
        {"set lock mode to wait 3", IxSpecial::LockMode, ""},
        {"set isolation to dirty read", IxSpecial::Ignored, ""},
        {"lock table t in exclusive mode", IxSpecial::Ignored, ""},
        {"update statistics", IxSpecial::Ignored, ""},
        {"begin work", IxSpecial::BeginWork, ""},
        {"rollback work", IxSpecial::RollbackWork, ""},
    };
    for (const Special& sp : specials) {
        s = rewrite(sp.text);
        EXPECT_EQ(s.special, sp.special) << sp.text;
        EXPECT_EQ(s.name, sp.name) << sp.text;
    }
    for (const char* plain : {"begin transaction", "commit", "end transaction", "rollback"})
        EXPECT_EQ(rewrite(plain).special, IxSpecial::None) << plain;
    EXPECT_TRUE(rewrite("database shop exclusive").exclusive);
    EXPECT_EQ(rewrite("set lock mode to wait 3").lockWait, 3);
    EXPECT_EQ(rewrite("set lock mode to wait").lockWait, -1);
    EXPECT_EQ(rewrite("set lock mode to not wait").lockWait, 0);
}

// Values stored into known columns: the serial's 0 becomes NULL, literals
// take their column's stored form, parameters note their column.
TEST(Dialect, ValuesOfColumns) {
    IxStatement s = rewrite("insert into orders values (0, 'ab   ', 12.345, '03/07/2024')");
    EXPECT_EQ(s.sql, "insert into orders values (NULL, 'ab', '12.35', '2024-03-07')");
    s = rewrite("insert into orders (amount, id, day) values (?, ?, ?)");
    EXPECT_EQ(s.serialParam, 2);
    ASSERT_EQ(s.paramTypes.size(), 3u);
    EXPECT_EQ(s.paramTypes[0].type, SQLDECIMAL);
    EXPECT_EQ(s.paramTypes[2].type, SQLDATE);
    s = rewrite("update orders set (name, day) = (?, '2024-01-02') where id = ?");
    EXPECT_EQ(s.paramTypes[0].type, SQLCHAR);
    EXPECT_EQ(s.paramTypes[1].type, -1);
    EXPECT_EQ(s.sql, "update orders set (name, day) = (?, '2024-01-02') where id = ?");
    s = rewrite("update orders set amount = 1.005, name = ? where day = '03/07/2024'");
    EXPECT_EQ(s.sql, "update orders set amount = '1.01', name = ? where day = '03/07/2024'");
    EXPECT_EQ(s.paramTypes[0].type, SQLCHAR);
    s = rewrite("insert into orders (day) values ('not a date')");
    EXPECT_NE(s.error, 0);
    s = rewrite("insert into other values (0, 'x')");
    EXPECT_EQ(s.sql, "insert into other values (0, 'x')");
}

// One statement per text: a semicolon inside quotes or comments is part of
// the statement; after the statement's semicolon only blanks and comments.
TEST(Dialect, OneStatementPerText) {
    struct Case {
        const char* text;
        bool single;
        const char* statement;
    };
    const Case cases[] = {
        {"insert into t values (1)", true, "insert into t values (1)"},
        {"insert into t values (1);", true, "insert into t values (1)"},
        {"insert into t values (';') ;  \n", true, "insert into t values (';') "},
        {"insert into t values (\"a;b\") -- x;y\n", true,
         "insert into t values (\"a;b\") -- x;y\n"},
        {"insert into t values (1); { done } /* ; */ -- ;", true, "insert into t values (1)"},
        {"insert into t values (1); drop table t", false, ""},
        {"insert into t values (1);;", false, ""},
        {"begin work; drop table t", false, ""},
        {"; drop table t", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        std::string statement = "?";
        EXPECT_EQ(ixSingle(c.text, statement), c.single) << c.text;
        if (c.single) {
            EXPECT_EQ(statement, c.statement) << c.text;
        }
    }
}

// WHERE CURRENT OF a cursor names the cursor the program declared in the
// same source file; an unknown name is sent lower-cased.
TEST(PatchCmd, CursorNames) {
    setenv("INFORMIXDIR", "/usr/quant", 0);
    Cursor mine;
    mine.sc->newId("upd");
    std::string backEnd = mine.sc->backEnd();
    EXPECT_EQ(backEnd.rfind("cu", 0), 0u);
    struct Case {
        std::string in;
        std::string out;
    };
    Case cases[] = {
        {"update t set a = 1 where current of UPD",
         "update t set a = 1 where current of " + backEnd},
        {"delete from t WHERE Current OF upd   ", "delete from t WHERE Current OF " + backEnd},
        {"update t set a = 1 where current of Other", "update t set a = 1 where current of other"},
        {"update t set a = 1 current of upd", "update t set a = 1 current of upd"},
        {"update t set a = 1 where of upd", "update t set a = 1 where of upd"},
        {"select 1", "select 1"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(patchCmd(c.in.c_str())), c.out) << c.in;
}

// With global cursor names the name toward the database is the 4GL name
// itself, from whatever source file.
TEST(PatchCmd, GlobalNames) {
    setenv("INFORMIXDIR", "/usr/quant", 0);
    std::string on = "tovrun.cursor.global = 1\n";
    Res::resLoadText(on.data(), on.size());
    Cursor c;
    c.sc->newId("shared");
    EXPECT_STREQ(c.sc->backEnd(), "shared");
    EXPECT_EQ(c.sc->identity, "shared");
    EXPECT_STREQ(patchCmd("delete from t where current of SHARED"),
                 "delete from t where current of shared");
    std::string off = "tovrun.cursor.global = 0\n";
    Res::resLoadText(off.data(), off.size());
    EXPECT_EQ(std::string(c.sc->backEnd()).rfind("cu", 0), 0u);
}
