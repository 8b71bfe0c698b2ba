// ALTER TABLE rebuilds its table with what depends on it: the indexes and
// triggers are read from the schema, an index that uses a dropped column
// goes with it, and a read of the schema that fails fails the statement
// with nothing changed. The sqlite3 shell reads the file back.
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "sql/informix/ixdialect.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixschema.h"
#include "sql/informix/ixvalues.h"
#include "tests/sql/informix/ixdbtest.h"

namespace {

class Rebuild : public IxDatabaseTest {
protected:
    const char* dirPrefix() const override { return "rebuild"; }

    std::string schema() {
        return shell(
            "select name from sqlite_master where type in ('index', 'trigger') and sql is not "
            "null order by name");
    }
};

// Another database's table (stock:t, its file found along DBPATH) is
// rebuilt in its own file: its indexes and triggers made again there,
// nothing in the current database.
TEST_F(Rebuild, AnotherDatabasesTable) {
    TOV_NEED("sqlite3");  // makes the other database, reads both files back
    std::string current = db;
    db = dir + "/stock";
    shell(
        "create table t (id integer primary key autoincrement, a text, b integer); create table "
        "log (x integer); create index part on t (b) where b > 0; create trigger tr after insert "
        "on t begin insert into log values (new.b); end");
    setenv("DBPATH", dir.c_str(), 1);
    ASSERT_EQ(exec("create index ia on stock:t (a)"), 0);
    ASSERT_EQ(exec("insert into stock:t (a, b) values ('x', 1)"), 0);
    EXPECT_EQ(exec("alter table stock:t add (c integer before b), modify (a char(4))"), 0);
    EXPECT_EQ(schema(), "idx#ia\npart\ntr");
    EXPECT_EQ(shell("select group_concat(name) from pragma_table_info('t')"), "id,a,c,b");
    EXPECT_EQ(exec("insert into stock:t (a, b) values ('y', 2)"), 0);
    EXPECT_EQ(shell("select id, a, c, b from t order by id; select x from log"),
              "1|x||1\n2|y||2\n1\n2");
    EXPECT_EQ(exec("alter table stock:t drop (a)"), 0);
    EXPECT_EQ(schema(), "part\ntr");
    unsetenv("DBPATH");
    db = current;
    EXPECT_EQ(shell("select count(*) from sqlite_master"), "0");
}

// The indexes that use a dropped column (as a key, in an expression, in the
// condition of a partial index) go with it; the others and the triggers stay.
TEST_F(Rebuild, DependentsFromTheSchema) {
    TOV_NEED("sqlite3");  // makes objects outside the program, reads the file back
    ASSERT_EQ(exec("create table t (id serial, a char(10), b integer, c integer)"), 0);
    ASSERT_EQ(exec("insert into t (a, b, c) values ('x', 1, 2)"), 0);
    ASSERT_EQ(exec("create index ia on t (a)"), 0);
    ASSERT_EQ(exec("create index ibc on t (b, c)"), 0);
    ASSERT_EQ(exec("create index ilow on t (lower(a))"), 0);
    // Made outside the program: a partial index, a trigger.
    shell("create index part on t (c) where b > 0");
    shell(
        "create table log (x integer); create trigger tr after insert on t begin insert into "
        "log values (new.c); end");
    ASSERT_EQ(schema(), "idx#ia\nidx#ibc\nidx#ilow\npart\ntr");
    EXPECT_EQ(exec("alter table t drop (b)"), 0);
    EXPECT_EQ(schema(), "idx#ia\nidx#ilow\ntr");
    EXPECT_EQ(exec("alter table t drop (a)"), 0);
    EXPECT_EQ(schema(), "tr");
    EXPECT_EQ(shell("select id, c from t"), "1|2");
    // The trigger works on the table it was made again for.
    EXPECT_EQ(exec("insert into t (c) values (7)"), 0);
    EXPECT_EQ(shell("select x from log"), "7");
}

// A read of what the table takes with it that fails (here refused by an
// authorizer: the table's indexes and triggers, its serial counter) fails
// the ALTER TABLE; the table keeps its columns, rows and index.
TEST_F(Rebuild, AFailedReadChangesNothing) {
    TOV_NEED("sqlite3");  // reads the file back
    ASSERT_EQ(exec("create table t (id serial, b integer)"), 0);
    ASSERT_EQ(exec("insert into t (b) values (5)"), 0);
    ASSERT_EQ(exec("create index ib on t (b)"), 0);
    struct Denied {
        const char* table;
        const char* column;
    };
    static const Denied denied[] = {{"sqlite_master", "tbl_name"}, {"sqlite_sequence", "seq"}};
    for (const Denied& d : denied) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2((db + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(ixRegister(raw), SQLITE_OK);
        sqlite3_set_authorizer(
            raw,
            [](void* arg, int action, const char* table, const char* column, const char*,
               const char*) {
                const Denied* no = static_cast<const Denied*>(arg);
                return action == SQLITE_READ && table && column &&
                               std::strcmp(table, no->table) == 0 &&
                               std::strcmp(column, no->column) == 0
                           ? SQLITE_DENY
                           : SQLITE_OK;
            },
            const_cast<Denied*>(&d));
        IxStatement s;
        ixRewrite("alter table t add (c integer)", s, IxCatalog());
        ASSERT_EQ(s.special, IxSpecial::AlterTable);
        EXPECT_EQ(ixSchema(raw, s), IX_ERR_OTHER) << d.table;
        EXPECT_TRUE(sqlite3_get_autocommit(raw)) << d.table;
        sqlite3_close(raw);
        EXPECT_EQ(shell("select group_concat(name) from pragma_table_info('t')"), "id,b")
            << d.table;
        EXPECT_EQ(schema(), "idx#ib") << d.table;
        EXPECT_EQ(shell("select id, b from t"), "1|5") << d.table;
    }
}

}  // namespace
