// The VFS whose temporary database is in memory: a temporary table many
// times larger than its cache keeps its rows through commits, rollbacks
// and a file that shrinks, while the main database is a file as usual.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "sql/informix/ixtempvfs.h"
#include "tests/lib/child.h"

namespace {

std::string answer(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); i++)
            out += std::string(i ? "|" : "") +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    sqlite3_finalize(st);
    return out;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

TEST(TempVfs, TemporaryTablesLargerThanTheirCache) {
    ASSERT_NE(ixTempVfs(), nullptr);
    std::string path = makeTempDir("tempvfs") + "/t.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, ixTempVfs()),
        SQLITE_OK);
    ASSERT_EQ(exec(db,
                   "PRAGMA temp.auto_vacuum = FULL; PRAGMA temp.cache_size = 10; create table m "
                   "(a); insert into m values (1);"
                   "create temp table t (a integer, b text)"),
              SQLITE_OK);
    // A row per transaction, 1000 rows of 500 bytes: far beyond ten pages.
    for (int i = 1; i <= 1000; i++) {
        std::string sql = "insert into t values (" + std::to_string(i) + ", printf('%500d', " +
                          std::to_string(i) + "))";
        ASSERT_EQ(exec(db, sql.c_str()), SQLITE_OK);
    }
    EXPECT_EQ(answer(db, "select count(*), sum(a), sum(length(b)) from t"), "1000|500500|500000");
    ASSERT_EQ(exec(db, "begin; delete from t where a > 10; update t set a = -a; rollback"),
              SQLITE_OK);
    EXPECT_EQ(answer(db, "select count(*), sum(a), min(a) from t"), "1000|500500|1");
    // Smaller again: the file shrinks (auto_vacuum), what is left reads back.
    int before = std::stoi(answer(db, "pragma temp.page_count"));
    ASSERT_EQ(exec(db, "delete from t where a > 100"), SQLITE_OK);
    EXPECT_LT(std::stoi(answer(db, "pragma temp.page_count")) * 5, before);
    EXPECT_EQ(answer(db, "select count(*), sum(a), max(trim(b)) from t"), "100|5050|99");
    sqlite3_close_v2(db);
    // The main database is the file as ever.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(answer(db, "select a from m"), "1");
    sqlite3_close_v2(db);
}
