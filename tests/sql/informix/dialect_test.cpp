// The statement texts of 4GL programs rewritten for SQLite, and WHERE
// CURRENT OF naming the back-end's cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/res.h"
#include "sql/informix/ixback.h"
#include "sql/informix/ixdialect.h"
#include "sql/informix/ixserial.h"
#include "sql/informix/ixvalues.h"
#include "values/date.h"

namespace {

// A catalogue of three tables: orders (id serial, name char(10), amount
// decimal(10,2), day date) made by a program; visits (at datetime hour to
// minute, who char(8)); and legacy (id serial(100), amount decimal(30,2),
// note char(5)) made by the sqlite3 shell: its serial not numbered by
// SQLite, its decimals held as floating point. The current database is
// shop.
IxCatalog fakeCatalog() {
    IxCatalog c;
    c.table = [](const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
        serial = -1;
        if (table == "visits") {
            columns = {{"at", {SQLDTIME, 0x0468}}, {"who", {SQLCHAR, 8}}};  // HOUR TO MINUTE
            return true;
        }
        if (table == "legacy") {
            columns = {{"id", {SQLSERIAL, 4}, false, 100},
                       {"amount", {SQLDECIMAL, 30 << 8 | 2}, true, 0},
                       {"note", {SQLCHAR, 5}, false, 0}};
            return true;
        }
        if (table != "orders" && table != "db#stock.orders")  // (the other database's, attached)
            return false;
        columns = {{"id", {SQLSERIAL, 4}},
                   {"name", {SQLCHAR, 10}},
                   {"amount", {SQLDECIMAL, 10 << 8 | 2}},
                   {"day", {SQLDATE, 4}}};
        serial = 0;
        return true;
    };
    c.literal = ixLiteral;
    c.database = [] { return std::string("/data/Shop@srv"); };
    c.attach = [](const std::string& db, std::string& schema) {
        schema = db == "stock" ? "db#stock" : db;
        return db == "stock" ? 0 : -329;
    };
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
        {"update t set a = 1 where current = of",
         "update t set a = 1 where strftime('%Y-%m-%d %H:%M:%f','now','localtime') = \"of\""},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.sql, c.out) << c.in;
        EXPECT_EQ(s.error, 0) << c.in;
    }
}

// Statements that each step of the rewrite acts on, beside ones that look
// alike but hold none of its words or signs: a point, an e or a long
// number inside or outside a string, an owner or a database, the server's
// words, time literals, the adapter's own UPDATE STATISTICS, a keyword as a
// name, a literal cut or refused by its column.
TEST(Dialect, EveryStepOnItsOwnWords) {
    struct Case {
        const char* in;
        const char* out;
        int error;
    } cases[] = {
        {"insert into orders values (0, 'a.b', 2, '03/07/2024')",
         "insert into orders values (NULL, 'a.b', '2', '2024-03-07')", 0},
        {"insert into orders values (0, 'abcdefghijklmn', -12.300, '2024-03-07')",
         "insert into orders values (NULL, 'abcdefghij', '-12.3', '2024-03-07')", 0},
        {"insert into orders values (0, 'it''s   ', 007, today)",
         "insert into orders values (NULL, 'it''s', '7', extend(date('now','localtime'), 2052, "
         "-1))",
         0},
        {"insert into orders (name, amount) values ({ a.note } \"x\", 1e3)",
         "insert into orders (name, amount) values (  'x', '1000')", 0},
        {"update orders set name = 'x' where id = 12345678901234567890",
         "update orders set name = 'x' where id = CAST('12345678901234567890' AS TEXT) COLLATE "
         "decimal",
         0},
        {"update orders set amount = amount + 1 where name = '(case)'",
         "update orders set amount = dec_fit((dec_add(amount, 1) COLLATE decimal), 5, 2562) where "
         "name = '(case)'",
         0},
        {"update orders set name = user, day = today where name matches 'a*'",
         "update orders set name = user(), day = extend(date('now','localtime'), 2052, -1) where "
         "name MATCH 'a*'",
         0},
        {"update statistics for table orders", "", 0},
        {"update orders set amount = 99999999.99 where id = 1",
         "update orders set amount = '99999999.99' where id = 1", 0},
        {"update orders set amount = 100000000 where id = 1",
         "update orders set amount = 100000000 where id = 1", -1226},
        {"delete from shop:informix.orders where \"owner\".orders.id = 1",
         "delete from orders where orders.id = 1", 0},
        {"insert into 'informix'.orders (name) values (nvl(?, 'n'))",
         "insert into orders (name) values (ifnull(?, 'n'))", 0},
        {"select name[1,3], decode(id, 1, 'a', 'b') from orders where day < today",
         "select substr(name, 1, 3), CASE (id) WHEN ( 1) THEN ( 'a') ELSE ( 'b') END from orders "
         "where day < date('now','localtime')",
         0},
        {"select extend(day, year to minute) from orders",
         "select extend(day, 3080, -1) from orders", 0},
        {"insert into visits values (current hour to minute, 'w')",
         "insert into visits values (extend(strftime('%H:%M','now','localtime'), 1128, 0), 'w')",
         0},
        {"insert into visits values (datetime (10:30) hour to minute, user)",
         "insert into visits values ('10:30', user())", 0},
        {"select * from orders where amount > 1.5",
         "select * from orders where amount > CAST('1.5' AS TEXT) COLLATE decimal", 0},
        {"select count(*) from orders", "select count(*) from orders", 0},
        {"create table group (order integer, from date)",
         "create table \"group\" (\"order\" integer, \"from\" date)", 0},
        {"insert into legacy values (0, 2.5, 'n')",
         "insert into legacy values (coalesce(0, 0), dec_fit('2.5', 5, 7682, 'amount'), 'n')", 0},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.sql, c.out) << c.in;
        EXPECT_EQ(s.error, c.error) << c.in;
    }
}

TEST(Dialect, Notes) {
    IxStatement s = rewrite("create table orders (id serial(100), name char(10))");
    ASSERT_EQ(s.after.size(), 1u);
    EXPECT_EQ(s.after[0],
              "INSERT INTO sqlite_sequence(name, seq) SELECT 'orders', 99 WHERE NOT EXISTS "
              "(SELECT 1 FROM sqlite_sequence WHERE name = 'orders')");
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
        {"create database stock in dbs1 with buffered log", IxSpecial::CreateDatabase, "stock"},
        {"create database stock with log mode ansi nlscase insensitive", IxSpecial::CreateDatabase,
         "stock"},
        {"create database /data/stock@srv in dbs1", IxSpecial::CreateDatabase, "/data/stock@srv"},
        {"close database", IxSpecial::CloseDatabase, ""},
        {"drop database old", IxSpecial::DropDatabase, "old"},
        {"set lock mode to wait 3", IxSpecial::LockMode, ""},
        {"set isolation to dirty read", IxSpecial::Ignored, ""},
        {"lock table t in exclusive mode", IxSpecial::Ignored, ""},
        {"update statistics", IxSpecial::Ignored, ""},
        {"begin work", IxSpecial::BeginWork, ""},
        {"begin work without replication", IxSpecial::BeginWork, ""},
        {"rollback work", IxSpecial::RollbackWork, ""},
    };
    for (const Special& sp : specials) {
        s = rewrite(sp.text);
        EXPECT_EQ(s.special, sp.special) << sp.text;
        EXPECT_EQ(s.name, sp.name) << sp.text;
        EXPECT_EQ(s.error, 0) << sp.text;
    }
    for (const char* plain : {"begin transaction", "commit", "end transaction", "rollback"})
        EXPECT_EQ(rewrite(plain).special, IxSpecial::None) << plain;
    EXPECT_TRUE(rewrite("database shop exclusive").exclusive);
    EXPECT_EQ(rewrite("set lock mode to wait 3").lockWait, 3);
    EXPECT_EQ(rewrite("set lock mode to wait").lockWait, -1);
    EXPECT_EQ(rewrite("set lock mode to not wait").lockWait, 0);
}

// The statements of users and privileges, roles and deferred constraints
// change nothing; each is accepted only as the server writes it, as are the
// options of the DATABASE statements.
TEST(Dialect, StatementsThatChangeNothing) {
    const char* const accepted[] = {
        "grant select on orders to public",
        "GRANT SELECT (id, name), UPDATE (amount) ON 'informix'.orders TO joe, \"ann\" "
        "AS informix WITH GRANT OPTION",
        "revoke all on \"informix\".orders from \"public\" as \"informix\"",
        "grant dba to joe",
        "grant resource to joe",
        "revoke connect from public",
        "grant execute on procedure p (integer) to public",
        "grant usage on language spl to public",
        "grant usage on type t to joe",
        "create role clerk",
        "grant clerk to joe",
        "grant default role clerk to public",
        "revoke clerk from joe",
        "set role clerk",
        "set role none",
        "drop role clerk",
        "set constraints all deferred",
        "set constraints c1, c2 immediate",
    };
    for (const char* text : accepted) {
        IxStatement s = rewrite(text);
        EXPECT_EQ(s.special, IxSpecial::Ignored) << text;
        EXPECT_EQ(s.error, 0) << text;
    }
    struct Refused {
        const char* text;
        const char* errorText;  // the words up to the first one not taken
    };
    const Refused refused[] = {
        {"grant select on orders", "grant select on orders"},
        {"revoke all on orders to joe", "revoke all on orders to joe"},
        {"create role", "create role"},
        {"set constraints all", "set constraints all"},
        {"create database stock in dbs1 with buffered", "create database stock in"},
        {"database shop junk", "database shop junk"},
        {"drop database old now", "drop database old now"},
        {"begin work now", "begin work now"},
    };
    for (const Refused& r : refused) {
        IxStatement s = rewrite(r.text);
        EXPECT_EQ(s.error, -201) << r.text;
        EXPECT_EQ(s.errorText, r.errorText) << r.text;
    }
}

// Names as the server takes them: owners in any quotes, the current
// database before a table, SQLite's keywords as table and column names.
TEST(Dialect, Names) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"create table 'informix'.t (a integer)", "create table t (a integer)"},
        {"insert into 'informix'.orders (name) values ('x')",
         "insert into orders (name) values ('x')"},
        {"select a from 'own'.t, \"own\".u x, own.v where t.a = x.b",
         "select a from t, u x, v where t.a = x.b"},
        {"select * from shop:t, shop:own.u, SHOP@srv:'own'.v", "select * from t, u, v"},
        {"create table group (id serial, order integer, from integer, default char(1))",
         "create table \"group\" (id INTEGER PRIMARY KEY AUTOINCREMENT, \"order\" integer, "
         "\"from\" integer, \"default\" char(1))"},
        {"create table t (order serial8, key integer)",
         "create table t (\"order\" INTEGER PRIMARY KEY AUTOINCREMENT, \"key\" integer)"},
        {"insert into group (order, from) values (1, 2)",
         "insert into \"group\" (\"order\", \"from\") values (1, 2)"},
        {"select order, t.from from t where default = 'x' order by order desc",
         "select \"order\", t.\"from\" from t where \"default\" = 'x' order by \"order\" desc"},
        {"update group set order = 1, from = order + 1 where group.default is null",
         "update \"group\" set \"order\" = 1, \"from\" = (dec_add(\"order\", 1) COLLATE decimal) "
         "where \"group\".\"default\" is null"},
        {"create unique index i on group (order, from desc)",
         "create UNIQUE index \"idx#i\" on \"group\" (\"order\", \"from\" desc)"},
        {"alter table t add (to integer), drop from, modify (default char(2))", ""},
        {"select a as order from t group by a", "select a as \"order\" from t group by a"},
        {"select a from t where a in (select b from u order by b) order by a",
         "select a from t where a in (select b from u order by b) order by a"},
        {"select count(distinct a) from t where not exists (select 1 from u) and a is not null",
         "select count(distinct a) from t where not exists (select 1 from u) and a is not null"},
        {"select case when a = 1 then 'x' else 'y' end from t",
         "select case when a = 1 then 'x' else 'y' end from t"},
        {"insert or replace into t values (1)", "insert or replace into t values (1)"},
        {"create table t (a byte in table, b integer references u (id) on delete cascade)",
         "create table t (a byte , b integer references u (id) on delete cascade)"},
        {"drop table if exists own.t", "drop table if exists t"},
        {"create table if not exists t (id serial)",
         "create table if not exists t (id INTEGER PRIMARY KEY AUTOINCREMENT)"},
        {"create raw table t (a integer)", "create  table t (a integer)"},
        {"create standard table t (a integer) in dbs1", "create  table t (a integer) "},
        {"create index if not exists i on t (a)", "create index if not exists \"idx#i\" on t (a)"},
        {"truncate table own.t", "DELETE FROM t"},
        {"truncate t drop storage keep statistics", "DELETE FROM t "},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.error, 0) << c.in;
        if (*c.out) {
            EXPECT_EQ(s.sql, c.out) << c.in;
        }
    }
    IxStatement s = rewrite("alter table t add (to integer), drop from, modify (default char(2))");
    ASSERT_EQ(s.alter.size(), 3u);
    EXPECT_EQ(s.alter[0].definition, "\"to\" integer");
    EXPECT_EQ(s.alter[1].name, "from");
    EXPECT_EQ(s.alter[2].definition, "\"default\" char(2)");
    s = rewrite("alter table t add constraint unique (a) constraint own.u_a");
    ASSERT_EQ(s.alter.size(), 1u);
    EXPECT_EQ(s.alter[0].definition, "CONSTRAINT u_a unique (a) ");
    s = rewrite("create index if not exists i on t (a)");
    EXPECT_TRUE(s.ifExists);
    EXPECT_EQ(s.special, IxSpecial::CreateIndex);
    s = rewrite("drop index if exists i");
    EXPECT_TRUE(s.ifExists);
    EXPECT_EQ(s.index, "i");
}

// A table of another database is that database's, attached under a schema
// of its own: its columns give the values their stored forms as the
// current database's do. A database that does not open, and statements
// other than SELECT, INSERT, UPDATE and DELETE, are errors that name it.
TEST(Dialect, OtherDatabases) {
    // Each statement as it is written on the current database's table, and
    // on the other database's under each way of naming it.
    const char* const statements[] = {
        "select * from %s",
        "select a from %s o, t where o.id = t.id",
        "insert into %s values (0, 'x', 1.5, '12/31/2025')",
        "insert into %s (name, day) values (?, ?)",
        "update %s set day = '01/02/2025', amount = ? where orders.day < '12/31/2025'",
        "delete from %s where id = 1",
    };
    const char* const names[] = {"stock:orders", "stock@srv:orders", "stock:informix.orders",
                                 "stock:\"informix\".orders"};
    auto with = [](const char* statement, const std::string& table) {
        std::string text = statement;
        return text.replace(text.find("%s"), 2, table);
    };
    for (const char* statement : statements)
        for (const char* name : names) {
            IxStatement plain = rewrite(with(statement, "orders"));
            IxStatement other = rewrite(with(statement, name));
            std::string want = plain.sql;
            want.replace(want.find("orders"), 6, "\"db#stock\".\"orders\"");
            EXPECT_EQ(other.error, 0) << other.errorText;
            EXPECT_EQ(other.sql, want);
            EXPECT_EQ(other.serialParam, plain.serialParam) << other.sql;
            ASSERT_EQ(other.paramTypes.size(), plain.paramTypes.size()) << other.sql;
            for (size_t i = 0; i < plain.paramTypes.size(); i++)
                EXPECT_EQ(other.paramTypes[i].type, plain.paramTypes[i].type) << other.sql;
        }
    // The current database's name goes, whatever the case.
    EXPECT_EQ(rewrite("select a from SHOP:t, stock:u").sql, "select a from t, \"db#stock\".\"u\"");
    struct Refused {
        const char* in;
        int error;
        const char* text;
    };
    // The tables that CREATE TABLE, DROP TABLE and CREATE INDEX name, and
    // DROP INDEX's index, in the other database: the columns' types as the
    // current database's, the index under its stored name with the schema.
    struct Schema {
        const char* in;
        const char* sql;
        const char* table;  // CREATE INDEX's and ALTER's, DROP INDEX's index
        const char* schema;
    };
    const Schema schemas[] = {
        {"create table shop:t (a int)", "create table t (a int)", "", ""},
        {"drop table stock:t", "drop table \"db#stock\".\"t\"", "", ""},
        {"create unique index i on stock:t (a)",
         "create UNIQUE index \"db#stock\".\"idx#i\" on \"t\" (a)", "t", "db#stock"},
        {"create cluster index i on stock:informix.t (a, b)",
         "create  index \"db#stock\".\"idx#i\" on \"t\" (a, b)", "t", "db#stock"},
        {"create index i on shop:t (a)", "create index \"idx#i\" on t (a)", "t", ""},
        {"alter table stock:informix.t add (b int), modify (a char(4))", "", "t", "db#stock"},
        {"alter table shop:t add (b int)", "", "t", ""},
        {"drop index stock:i", "", "i", "db#stock"},
        {"drop index if exists stock@srv:informix.i", "", "i", "db#stock"},
        {"drop index shop:i", "", "i", ""},
    };
    for (const Schema& c : schemas) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.error, 0) << c.in << ": " << s.errorText;
        if (*c.sql) {
            EXPECT_EQ(s.sql, c.sql) << c.in;
        }
        EXPECT_EQ(s.schema, c.schema) << c.in;
        if (s.special == IxSpecial::CreateIndex || s.special == IxSpecial::AlterTable) {
            EXPECT_EQ(s.table, c.table) << c.in;
        } else if (s.special == IxSpecial::DropIndex) {
            EXPECT_EQ(s.index, c.table) << c.in;
        }
    }
    // The columns' types as the current database's table has them.
    for (const char* created : {"create table %s (id serial, a decimal(8,2), d date, m money)",
                                "create raw table %s (id serial(10), a char(4), "
                                "primary key (a), unique (id)) with no log"}) {
        std::string want = rewrite(with(created, "made")).sql;
        want.replace(want.find("made"), 4, "\"db#stock\".\"made\"");
        for (const char* name : names) {
            std::string table = name;
            table.replace(table.find("orders"), 6, "made");
            IxStatement s = rewrite(with(created, table));
            EXPECT_EQ(s.error, 0) << s.errorText;
            EXPECT_EQ(s.sql, want);
        }
    }
    // A serial from 10 numbers on from there in the other database's counter.
    IxStatement serial = rewrite("create table stock:t (id serial(10), a int)");
    ASSERT_EQ(serial.after.size(), 1u);
    EXPECT_EQ(serial.after[0],
              "INSERT INTO \"db#stock\".sqlite_sequence(name, seq) SELECT 't', 9 WHERE NOT "
              "EXISTS (SELECT 1 FROM \"db#stock\".sqlite_sequence WHERE name = 't')");
    const Refused refused[] = {
        {"select * from nowhere:t", -329, "nowhere"},
        {"insert into nowhere@srv:t values (1)", -329, "nowhere"},
        {"create table nowhere:t (a int)", -329, "nowhere"},
        {"drop index nowhere:i", -329, "nowhere"},
        {"create temp table stock:t (a int)", -201,
         "only tables and their indexes reach another database (stock:t)"},
        {"create view v as select * from stock:t", -201,
         "only tables and their indexes reach another database (stock:t)"},
        {"create view stock:v as select * from t", -201,
         "only tables and their indexes reach another database (stock:v)"},
        {"drop view stock:v", -201,
         "only tables and their indexes reach another database (stock:v)"},
    };
    for (const Refused& r : refused) {
        IxStatement s = rewrite(r.in);
        EXPECT_EQ(s.error, r.error) << r.in;
        EXPECT_EQ(s.errorText, r.text) << r.in;
    }
}

// The server's words inside statements, written as SQLite's expressions
// and the adapter's functions (units and qualifiers by their codes:
// DAY 4, MINUTE 8; YEAR TO DAY 2052, YEAR TO MINUTE 3080, YEAR TO
// FRACTION(3) 4365, HOUR TO MINUTE 1128; a DATETIME next to an operator
// goes with its type word, YEAR TO FRACTION(3) 1117450).
TEST(Dialect, ServerWords) {
    const std::string now = "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";
    const std::string today = "date('now','localtime')";
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        // CURRENT alone where a value stands, or added to; elsewhere a name
        {"insert into t values (current, 1)", "insert into t values (" + now + ", 1)"},
        {"update t set current = current where a < current",
         "update t set \"current\" = " + now + " where a < " + now},
        {"select current, a from t where current of = 1",
         "select current, a from t where current of = 1"},
        {"delete from t where current of c1", "delete from t WHERE rowid = ?"},
        {"select current + 5 units minute from t",
         "select units_add(dec_time(" + now + ", 1117450) , 5 , 8, 4365) from t"},
        // USER where a value stands, and as a DEFAULT
        {"select user from t where who = user", "select user from t where who = user()"},
        {"create table t (who char(8) default user)",
         "create table t (who char(8) default (user()))"},
        // EXTEND, with the qualifier of the value where the statement tells it
        {"select extend(day, year to minute), extend(x) from orders",
         "select extend(day, 3080, -1), extend(x, 4365, 0) from orders"},
        {"select extend(v.at, year to minute) from visits v where v.at > extend(current, hour "
         "to minute)",
         "select extend(v.at, 3080, 1128) from visits v where v.at > extend(" + now +
             ", 1128, 4365)"},
        {"select extend(x, nonsense) from t", "select extend(x, nonsense) from t"},
        // n UNITS q alone, added and taken away, one after the other
        {"select 5 units day, ? units minute from t", "select units(5 , 4), units(? , 8) from t"},
        {"select day + 1 units day, day - (n) units month from orders",
         "select units_add(day , 1 , 4, -1), units_sub(day , (n) , 2, -1) from orders"},
        // (the second step reads what the first gives as the DATE it is, -1;
        // the column keeps the name of the step's text)
        {"select today + 1 units day + 2 units minute from t",
         "select units_add(units_add(" + today +
             " , 1 , 4, -1) , 2 , 8, -1) AS \"units_add(units_add(" + today +
             " , 1 , 4, -1) , 2 , 8, 0)\" from t"},
        {"select a from t where t.b > today - 7 units day",
         "select a from t where t.b > units_sub(" + today + " , 7 , 4, -1)"},
        // substrings, NVL, DECODE
        {"select name[1,3], o.name[2] from orders o where name[4, 5] = 'ab'",
         "select substr(name, 1, 3), substr(o.name, 2, 1) from orders o where substr(name, 4, "
         "2) = 'ab'"},
        {"select name[3,1] from orders", "select name[3,1] from orders"},
        {"select nvl(name, 'none') from orders", "select ifnull(name, 'none') from orders"},
        {"select decode(?, 1, 'one', 2, 'two', 'many') from t",
         "select CASE (?) WHEN ( 1) THEN ( 'one') WHEN ( 2) THEN ( 'two') ELSE ( 'many') END "
         "from t"},
        {"select decode(a, 1) from t", "select decode(a, 1) from t"},
        // DATE and DATETIME columns take values as a 4GL assignment does,
        // from the type the value has where the statement tells it (TODAY
        // a DATE, -1), else from its text (0)
        {"insert into visits (at, who) values (current, user)",
         "insert into visits (at, who) values (extend(" + now + ", 1128, 0), user())"},
        {"update orders set day = today, name = user where day < mdy(1, 2, 2024)",
         "update orders set day = extend(" + today +
             ", 2052, -1), name = user() where day < "
             "mdy(1, 2, 2024)"},
        {"update orders set day = NULL", "update orders set day = NULL"},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.sql, c.out) << c.in;
        EXPECT_EQ(s.error, 0) << c.in;
    }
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

// A table made outside the program: values stored into its floating-point
// decimals are checked by dec_fit against what SQLite keeps, computed with
// through dec_num; its serial is numbered by a trigger of the
// connection's own, 0 given where the column list leaves it out.
TEST(Dialect, TablesMadeOutside) {
    const std::string fit = ", 5, " + std::to_string(30 << 8 | 2) + ", 'amount')";
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"insert into legacy values (0, 1.005, 'x')",
         "insert into legacy values (coalesce(0, 0), dec_fit('1.01'" + fit + ", 'x')"},
        {"insert into legacy (note, amount) values (?, ?)",
         "insert into legacy (note, amount, \"id\") values (?, dec_fit(?" + fit + ", 0)"},
        {"update legacy set amount = amount * 2 where note = 'a'",
         "update legacy set amount = dec_fit((dec_mul(dec_num(amount), 2) COLLATE decimal)" + fit +
             " where note = 'a'"},
        {"select sum(amount), amount + 1 from legacy l where amount > 1.5",
         "select sum(dec_num(amount)) AS \"sum(amount)\", (dec_add(dec_num(amount), 1) COLLATE "
         "decimal) AS \"amount + 1\" from legacy l where amount > CAST('1.5' AS TEXT) COLLATE "
         "decimal"},
        // Another table of the statement has an amount that is no floating
        // point: read as written.
        {"insert into legacy (amount) select amount / 3 from orders",
         "insert into legacy (amount) select dec_fit((dec_div(amount, 3) COLLATE decimal)" + fit +
             " from orders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewrite(c.in).sql, c.out) << c.in;
    IxStatement s = rewrite("insert into legacy (note) values ('n')");
    ASSERT_EQ(s.before.size(), 1u);
    EXPECT_EQ(s.before[0], ixSerialTrigger("legacy", "id", 100));
    EXPECT_EQ(s.serialOf, "SELECT \"id\" FROM \"legacy\" WHERE rowid = last_insert_rowid()");
    EXPECT_TRUE(rewrite("insert into orders (name) values ('n')").before.empty());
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

// Constraint names after their constraint, DISTINCT, DEFAULT TODAY, the
// index names and RENAME, rewritten for SQLite.
TEST(Dialect, SchemaRewrites) {
    struct Case {
        const char* in;
        const char* out;
    };
    Case cases[] = {
        {"create table t (a integer not null constraint nn_a, b char(3),"
         " unique (b) constraint u_b, c integer check (c > 0) constraint ck_c)",
         "create table t (a integer CONSTRAINT nn_a not null , b char(3),"
         " CONSTRAINT u_b unique (b) , c integer CONSTRAINT ck_c check (c > 0) )"},
        {"create table t (a integer, distinct (a), d date default today)",
         "create table t (a integer, UNIQUE (a), d date default (date('now','localtime')))"},
        {"create table t (a integer, constraint pk primary key (a))",
         "create table t (a integer, constraint pk primary key (a))"},
        {"create table t (id serial primary key constraint pk_t, b char(1))",
         "create table t (id INTEGER PRIMARY KEY AUTOINCREMENT  , b char(1))"},
        {"create index cliente on cliente (nome)",
         "create index \"idx#cliente\" on cliente (nome)"},
        {"CREATE DISTINCT CLUSTER INDEX own.Ix1 ON own.t (a DESC, b) USING btree IN dbs1",
         "CREATE UNIQUE  INDEX \"idx#ix1\" ON t (a DESC, b) "},
        {"create table t (a integer, b byte in table, c text in blobs1) in dbs1 extent size 16"
         " next size 16 lock mode row",
         "create table t (a integer, b byte , c text ) "},
        {"create table t (a integer) lock mode (page);", "create table t (a integer) ;"},
        {"create table t (a integer check (a in (1, 2))) without rowid",
         "create table t (a integer check (a in (1, 2))) without rowid"},
        {"create table \"informix\".t (a integer references informix.u (id), b decimal(5,2))",
         "create table t (a integer references u (id), b TEXT DECIMAL(5,2) COLLATE decimal)"},
        {"create index i on informix.t (a)", "create index \"idx#i\" on t (a)"},
        {"select t.a, x.b from informix.t, u x join own.v on x.b = v.b where t.a = main.b",
         "select t.a, x.b from t, u x join v on x.b = v.b where t.a = main.b"},
        {"update own.t set a = 1", "update t set a = 1"},
        {"rename table t to u", "ALTER table t RENAME TO u"},
        {"rename column t.a to b", "ALTER TABLE t RENAME COLUMN a to b"},
        {"select * from t where ts > datetime (2024-03-07 10:30:15) year to second",
         "select * from t where ts > '2024-03-07 10:30:15'"},
        {"select * from t where d = datetime(2024-03) year to month and i < interval (5) day to "
         "day",
         "select * from t where d = '2024-03' and i < '  5'"},
        {"select datetime('now') from t", "select datetime('now') from t"},
        {"select current, current year to second, current hour to minute from t",
         "select current, strftime('%Y-%m-%d %H:%M:%S','now','localtime'), "
         "strftime('%H:%M','now','localtime') from t"},
        {"create table t (a datetime year to fraction(3) default current)",
         "create table t (a \"DATETIME YEAR TO FRACTION(3)\" default "
         "(strftime('%Y-%m-%d %H:%M:%f','now','localtime')))"},
        {"select current second to fraction(2), current year to fraction(5) from t",
         "select substr(strftime('%f','now','localtime'), 1, 5), "
         "(strftime('%Y-%m-%d %H:%M:%f','now','localtime') || '00') from t"},
        {"select current hour to fraction(1) from t",
         "select substr(strftime('%H:%M:%f','now','localtime'), 1, 10) from t"},
        {"create table t (a datetime year to second default current year to second)",
         "create table t (a \"DATETIME YEAR TO SECOND\" default "
         "(strftime('%Y-%m-%d %H:%M:%S','now','localtime')))"},
        {"delete from t where current of c1", "delete from t WHERE rowid = ?"},
        {"select * from t where a = datetime (10:30:15.123) hour to fraction(3)"
         " or b = interval(-5 10) day to hour",
         "select * from t where a = '10:30:15.123' or b = ' -5 10'"},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.sql, c.out) << c.in;
        EXPECT_EQ(s.error, 0) << c.in;
    }
    // A literal that is not a value of its qualifier is the conversion error.
    EXPECT_LT(rewrite("select * from t where ts > datetime (2024-13-07) year to day").error, 0);
    // A literal goes to its column's stored form like a quoted one.
    EXPECT_EQ(rewrite("insert into orders (day) values (datetime (2024-03-07) year to day)").sql,
              "insert into orders (day) values ('2024-03-07')");

    IxStatement s = rewrite("create index cliente on cliente (nome)");
    EXPECT_EQ(s.special, IxSpecial::CreateIndex);
    EXPECT_EQ(s.index, "cliente");
    EXPECT_EQ(s.table, "cliente");
    s = rewrite("drop index Own.Cliente");
    EXPECT_EQ(s.special, IxSpecial::DropIndex);
    EXPECT_EQ(s.index, "cliente");
    EXPECT_EQ(rewrite("alter index i to not cluster").special, IxSpecial::Ignored);
}

// ALTER TABLE: the changes of each clause, column definitions and
// constraints in SQLite's words.
TEST(Dialect, AlterTable) {
    struct Change {
        IxAlter::Kind kind;
        const char* name;
        const char* definition;
        const char* before;
    };
    struct Case {
        const char* in;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"alter table cliente add constraint primary key (id) constraint pk_cliente",
         {{IxAlter::AddConstraint, "", "CONSTRAINT pk_cliente primary key (id) ", ""}}},
        {"ALTER TABLE t ADD CONSTRAINT (UNIQUE (a, b), CHECK (a > 0) CONSTRAINT ck,"
         " FOREIGN KEY (c) REFERENCES u (id) CONSTRAINT fk)",
         {{IxAlter::AddConstraint, "", "UNIQUE (a, b)", ""},
          {IxAlter::AddConstraint, "", "CONSTRAINT ck CHECK (a > 0) ", ""},
          {IxAlter::AddConstraint, "", "CONSTRAINT fk FOREIGN KEY (c) REFERENCES u (id) ", ""}}},
        {"alter table t add constraint u_a unique (a)",
         {{IxAlter::AddConstraint, "", "constraint u_a unique (a)", ""}}},
        {"alter table t add (d decimal(10,2) default 0 not null, e char(3) before b)",
         {{IxAlter::AddColumn, "d", "d TEXT DECIMAL(10,2) COLLATE decimal default 0 not null", ""},
          {IxAlter::AddColumn, "e", "e char(3)", "b"}}},
        {"alter table t add f datetime year to second",
         {{IxAlter::AddColumn, "f", "f \"DATETIME YEAR TO SECOND\"", ""}}},
        {"alter table t drop (a, B)",
         {{IxAlter::DropColumn, "a", "", ""}, {IxAlter::DropColumn, "b", "", ""}}},
        {"alter table t modify (a char(20) not null), drop constraint (u_a, ck), lock mode (row)",
         {{IxAlter::ModifyColumn, "a", "a char(20) not null", ""},
          {IxAlter::DropConstraint, "u_a", "", ""},
          {IxAlter::DropConstraint, "ck", "", ""}}},
        {"alter table t modify next size 64", {}},
    };
    for (const Case& c : cases) {
        IxStatement s = rewrite(c.in);
        EXPECT_EQ(s.special, IxSpecial::AlterTable) << c.in;
        ASSERT_EQ(s.alter.size(), c.changes.size()) << c.in;
        for (size_t i = 0; i < c.changes.size(); i++) {
            EXPECT_EQ(s.alter[i].kind, c.changes[i].kind) << c.in;
            EXPECT_EQ(s.alter[i].name, c.changes[i].name) << c.in;
            EXPECT_EQ(s.alter[i].definition, c.changes[i].definition) << c.in;
            EXPECT_EQ(s.alter[i].before, c.changes[i].before) << c.in;
        }
    }
    EXPECT_EQ(rewrite("alter table orders modify (amount decimal(5,1))").alter[0].type.type,
              SQLDECIMAL);
    // A clause the adapter does not know goes to SQLite as written.
    EXPECT_EQ(rewrite("alter table t rename to u").special, IxSpecial::None);
}

// Stored CREATE TABLE texts taken apart for a rebuild.
TEST(Dialect, StoredTables) {
    IxTableDef def;
    ASSERT_TRUE(
        ixParseTable("CREATE TABLE \"T\" (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " \"Name\" char(10) CONSTRAINT nn NOT NULL DEFAULT 'x',"
                     " CONSTRAINT u UNIQUE (name), FOREIGN KEY (id) REFERENCES o (name))"
                     " WITHOUT ROWID",
                     def));
    EXPECT_EQ(def.head, "CREATE TABLE \"T\" ");
    EXPECT_EQ(def.tail, " WITHOUT ROWID");
    ASSERT_EQ(def.elements.size(), 4u);
    EXPECT_TRUE(def.elements[1].column);
    EXPECT_EQ(def.elements[1].name, "name");
    EXPECT_EQ(def.elements[1].text, "\"Name\" char(10) CONSTRAINT nn NOT NULL DEFAULT 'x'");
    EXPECT_FALSE(def.elements[2].column);
    EXPECT_EQ(def.elements[3].columns, (std::vector<std::string>{"foreign", "key", "id"}));

    std::string column = def.elements[1].text;
    EXPECT_TRUE(ixDropColumnConstraint(column, "nn"));
    EXPECT_EQ(column, "\"Name\" char(10)  DEFAULT 'x'");
    EXPECT_FALSE(ixDropColumnConstraint(column, "nn"));

    EXPECT_EQ(ixPrimaryAsUnique("CONSTRAINT pk PRIMARY KEY (a)"), "CONSTRAINT pk UNIQUE  (a)");
    EXPECT_EQ(ixPrimaryAsUnique("CHECK (a > 0)"), "CHECK (a > 0)");
}

// What SQLite cannot carry out in any form is refused before the text is
// split into statements; the statements it can stay.
TEST(Dialect, Refused) {
    const char* const refused[] = {
        "create procedure p() insert into t values (1); end procedure",
        "CREATE DBA PROCEDURE p()",
        "create function f() returning int external name 'f.so' language c",
        "execute procedure p()",
        "drop function f",
        "create trigger tr insert on t for each row (execute procedure p())",
        "create explicit cast (int as money2)",
        "drop row type r restrict",
        "create primary access_method am ()",
    };
    for (const char* text : refused) {
        std::string why;
        EXPECT_TRUE(ixRefused(text, why)) << text;
        EXPECT_NE(why.find(" are not available ("), std::string::npos) << why;
    }
    const char* const taken[] = {
        "create trigger tr after insert on t begin insert into log values (new.a); end",
        "create distinct index i on t (a)",
        "create table procedure (a integer)",
        "drop table type",
        "select execute from t",
        "create private synonym s for t",
        "drop synonym s",
        "",
    };
    for (const char* text : taken) {
        std::string why;
        EXPECT_FALSE(ixRefused(text, why)) << text;
    }
}

// INSERT, UPDATE and DELETE through a view of one table are written on the
// table: the view's columns as the view computes them, its condition added.
TEST(Dialect, ThroughViews) {
    IxCatalog c = fakeCatalog();
    c.view = [](const std::string& name, std::string& sql) {
        static const std::map<std::string, std::string> views = {
            {"big",
             "create view big (num, who, twice) as select id, o.name, amount * 2 from "
             "orders o where amount > 100"},
            {"everything", "CREATE VIEW everything AS SELECT * FROM orders"},
            {"sums", "create view sums as select name, sum(amount) s from orders group by name"},
            {"pairs", "create view pairs as select o.id, p.id from orders o, orders p"},
        };
        auto it = views.find(name);
        if (it == views.end())
            return false;
        sql = it->second;
        return true;
    };
    struct Case {
        const char* in;
        const char* out;  // "" when refused
        int error;
    };
    const Case cases[] = {
        {"insert into big (who, num) values ('x', 5)",
         "insert into \"orders\" (\"name\", \"id\") values ('x', 5)", 0},
        {"insert into big values (?, ?, 1)", "", -6370},
        {"update big set who = 'y' where twice > 300 and num = ?",
         "update \"orders\" AS \"o\" set \"name\" = 'y' WHERE (amount > 100) AND ( "
         "CAST(dec_mul(amount, 2) AS TEXT) COLLATE decimal > 300 and (id) = ?)",
         0},
        {"delete from big", "delete from \"orders\" AS \"o\" WHERE amount > 100", 0},
        {"update big set nosuch = 1", "", -217},
        {"insert into everything (name) values ('z')",
         "insert into \"orders\" (\"name\") values ('z')", 0},
        {"delete from sums where name = 'x'", "delete from sums where name = 'x'", 0},
        // The view's name after a comment, after an owner, in capitals; a
        // double-quoted text is a string, no name.
        {"delete from \"big\"", "delete from 'big'", 0},
        {"delete {all} from big", "delete   from \"orders\" AS \"o\" WHERE amount > 100", 0},
        {"delete from informix.big", "delete from \"orders\" AS \"o\" WHERE amount > 100", 0},
        {"delete from 'informix'.big", "delete from \"orders\" AS \"o\" WHERE amount > 100", 0},
        {"update BIG set who = 'y'",
         "update \"orders\" AS \"o\" set \"name\" = 'y' WHERE amount > 100", 0},
        {"delete from pairs", "delete from pairs", 0},
    };
    for (const Case& k : cases) {
        IxStatement s;
        ixRewrite(k.in, s, c);
        EXPECT_EQ(s.error, k.error) << k.in;
        if (k.error == 0) {
            EXPECT_EQ(s.sql, k.out) << k.in;
        }
    }
}

// A synonym is a view of its whole table, marked as one; DROP SYNONYM
// drops only such a view; the names are written as a view's.
TEST(Dialect, Synonyms) {
    IxCatalog c = fakeCatalog();
    // The views' columns are those of orders.
    c.table = [orders = c.table](const std::string& table, std::vector<IxTableColumn>& columns,
                                 int& serial) {
        bool view = table == "big" || table == "clients" || table == "bigs";
        return orders(view ? std::string("orders") : table, columns, serial);
    };
    c.view = [](const std::string& name, std::string& sql) {
        if (name == "big")
            sql = "create view big as select * from orders where amount > 100";
        else if (name == "clients")
            sql = "CREATE VIEW clients AS /* synonym */ SELECT * FROM orders";
        else if (name == "bigs")  // a synonym of the view big
            sql = "CREATE VIEW bigs AS /* synonym */ SELECT * FROM \"big\"";
        else
            return false;
        return true;
    };
    struct Case {
        const char* in;
        const char* out;  // the text SQLite gets, or the error's parameter
        int error;
    };
    const Case cases[] = {
        {"create synonym clients for orders",
         "CREATE VIEW clients AS /* synonym */ SELECT * FROM orders", 0},
        {"CREATE PUBLIC SYNONYM informix.clients FOR 'informix'.orders",
         "CREATE VIEW clients AS /* synonym */ SELECT * FROM orders", 0},
        {"create private synonym \"tov\".c FOR shop@srv:informix.orders",
         "CREATE VIEW c AS /* synonym */ SELECT * FROM orders", 0},
        {"create synonym group for big", "CREATE VIEW \"group\" AS /* synonym */ SELECT * FROM big",
         0},
        {"create synonym s for stock:orders",
         "only tables and their indexes reach another database (stock:orders)", -201},
        {"create synonym s for nosuch", "nosuch", -206},
        {"create synonym s for orders where id = 1",
         "a synonym is written CREATE SYNONYM name FOR table", -201},
        {"create synonym s", "a synonym is written CREATE SYNONYM name FOR table", -201},
        // Statements through a synonym act on its table, through a view
        // that it names too.
        {"insert into clients (name) values ('x')",
         "insert into \"orders\" (\"name\") values ('x')", 0},
        {"delete from bigs where id = 1",
         "delete from \"orders\" WHERE (amount > 100) AND ( ((\"id\")) = 1)", 0},
        {"update bigs set name = 'y'", "update \"orders\" set \"name\" = 'y' WHERE amount > 100",
         0},
        {"insert into bigs values (0, 'z', 5, null)",
         "insert into \"orders\" (\"id\", \"name\", \"amount\", \"day\") values (NULL, 'z', '5', "
         "null)",
         0},
        {"drop synonym clients", "DROP VIEW clients", 0},
        {"DROP SYNONYM 'informix'.Clients", "DROP VIEW Clients", 0},
        {"drop synonym if exists nosuch", "DROP VIEW IF EXISTS nosuch", 0},
        {"drop synonym if exists informix.clients", "DROP VIEW IF EXISTS clients", 0},
        {"drop synonym if exists", "a synonym is written DROP SYNONYM name", -201},
        {"drop synonym orders", "orders is a table, not a synonym", -201},
        {"drop synonym big", "big is a view, not a synonym", -201},
        {"drop synonym nosuch", "nosuch", -206},
        {"drop synonym", "a synonym is written DROP SYNONYM name", -201},
    };
    for (const Case& k : cases) {
        IxStatement s;
        ixRewrite(k.in, s, c);
        EXPECT_EQ(s.error, k.error) << k.in;
        EXPECT_EQ(k.error == 0 ? s.sql : s.errorText, k.out) << k.in;
        if (k.error == 0) {
            std::string_view made(k.out);
            EXPECT_EQ(s.ddl, made.starts_with("CREATE") || made.starts_with("DROP")) << k.in;
        }
    }
}

// What a program sees of a rewrite: the text SQLite gets and the notes
// the adapter acts on.
std::string seen(const IxStatement& s) {
    std::string notes = s.sql + " | kind " + std::to_string(s.kind) + " error " +
                        std::to_string(s.error) + " " + s.errorText + " params " +
                        std::to_string(s.params) + " serial " + s.serialOf;
    for (const std::string& b : s.before)
        notes += " | " + b;
    return notes;
}

// Statements rewritten one after another (each reads into the room the one
// before left) come out as each does rewritten alone, in a thread of its
// own: longer and shorter ones, long strings, comments, steps that drop or
// replace tokens, and a statement too long for its room to be kept.
TEST(Dialect, EachStatementAsIfAlone) {
    std::string many = "select a from t where b in (0";
    for (int i = 1; i < 1500; i++)
        many += ", " + std::to_string(i);
    many += ")";
    const std::string texts[] = {
        many,
        "insert into orders values (0, 'a name longer than the column', 1.5, '01/02/2024')",
        "select a {c} from t -- the end",
        "insert into orders (name) values ('x')",
        "update orders set name = \"it's\" where id = 1",
        "select a from t where d < today",
        "delete from informix.orders where id = ?",
        "select a from t where at > datetime (10:30) hour to minute",
        "insert into legacy (amount) values (2.555)",
        many,
        "select 1 from t",
    };
    auto alone = [](const std::string& text) {
        std::string notes;
        std::thread([&] { notes = seen(rewrite(text)); }).join();
        return notes;
    };
    for (bool backwards : {false, true})
        for (size_t i = 0; i < std::size(texts); i++) {
            const std::string& text = texts[backwards ? std::size(texts) - 1 - i : i];
            EXPECT_EQ(seen(rewrite(text)), alone(text)) << text;
        }
}

// A catalog may rewrite a statement of its own while a rewrite asks it:
// neither changes the other.
TEST(Dialect, ACatalogThatRewritesWhileAsked) {
    const std::string inner = "update orders set name = 'x', amount = 2.5 where id = 1";
    const std::string outer = "insert into orders values (0, 'a name', 1.5, '01/02/2024')";
    IxCatalog c = fakeCatalog();
    std::string innerSeen;
    c.table = [&](const std::string& name, std::vector<IxTableColumn>& columns, int& serial) {
        IxStatement s;
        ixRewrite(inner, s, fakeCatalog());
        innerSeen = seen(s);
        return fakeCatalog().table(name, columns, serial);
    };
    setDbdate("MDY4/", nullptr);
    IxStatement s;
    ixRewrite(outer, s, c);
    EXPECT_EQ(seen(s), seen(rewrite(outer)));
    EXPECT_EQ(innerSeen, seen(rewrite(inner)));
}

// A DATETIME or INTERVAL literal, or CURRENT, next to an operator goes to
// the arithmetic with its type word (HOUR TO MINUTE 288778, YEAR TO DAY
// 525322, DAY(2) TO DAY 148494); elsewhere, and in a schema statement, it
// stays its stored text.
TEST(Dialect, TimeValuesNextToOperators) {
    const std::string day = "strftime('%Y-%m-%d','now','localtime')";
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"select at - datetime (10:00) hour to minute from visits",
         "select dec_time(at, 288778, '-', dec_time('10:00', 288778), 288778) AS \"at - "
         "dec_time('10:00', 288778)\" from visits"},
        {"select id from orders where day > current year to day - interval (7) day to day",
         "select id from orders where day > dec_time(dec_time(" + day +
             ", 525322), 525322, '-', dec_time('  7', 148494), 148494)"},
        {"select id from orders where day > datetime (2024-03-07) year to day",
         "select id from orders where day > '2024-03-07'"},
        {"create table u (a datetime year to day default current year to day, "
         "b date check (b > 1 - 2))",
         "create table u (a \"DATETIME YEAR TO DAY\" default (" + day +
             "), b date check (b > 1 - 2))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewrite(c.in).sql, c.out) << c.in;
}

// Each table a statement names is asked of the catalog once, however many
// steps read its columns (EXTEND, the values, the arithmetic); the next
// statement asks again and reads its own tables, not those kept from the
// one before.
TEST(Dialect, EachTableIsAskedOncePerStatement) {
    IxCatalog c = fakeCatalog();
    std::map<std::string, int> asked;
    c.table = [&](const std::string& name, std::vector<IxTableColumn>& columns, int& serial) {
        asked[name]++;
        return fakeCatalog().table(name, columns, serial);
    };
    setDbdate("MDY4/", nullptr);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        // (amount: floating point in legacy only, so read as written)
        {"select extend(at, hour to minute), note, amount * 2 from visits, legacy l, orders o",
         "select extend(at, 1128, 1128), note, (dec_mul(amount, 2) COLLATE decimal) AS \"amount * "
         "2\" from visits, legacy l, orders o"},
        {"select amount * 2 from legacy",
         "select (dec_mul(dec_num(amount), 2) COLLATE decimal) AS \"amount * 2\" from legacy"},
        {"select amount * 2 from orders",
         "select (dec_mul(amount, 2) COLLATE decimal) AS \"amount * 2\" from orders"},
        {"insert into legacy (amount) select amount / 3 from orders",
         "insert into legacy (amount) select dec_fit((dec_div(amount, 3) COLLATE decimal), 5, "
         "7682, "
         "'amount') from orders"},
    };
    for (const Case& k : cases) {
        asked.clear();
        IxStatement s;
        ixRewrite(k.in, s, c);
        EXPECT_EQ(s.sql, k.out) << k.in;
        EXPECT_FALSE(asked.empty()) << k.in;
        for (const auto& [name, times] : asked)
            EXPECT_EQ(times, 1) << k.in << ": " << name;
    }
}
