// The adapter's functions stand in one table per module, which the
// registration on a connection and the arithmetic pass both read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <utility>

#include "sql/informix/ixfunctions.h"
#include "sql/informix/ixvalues.h"

// Every row is a function of the connection, with its argument count, and
// the pass reads a floating decimal column through dec_num exactly in the
// arguments of the rows that say so.
TEST(Functions, OneTableForTheConnectionAndThePass) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(ixRegister(db), SQLITE_OK);
    std::set<std::pair<std::string, int>> registered;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "select name, narg from pragma_function_list", -1, &st, nullptr),
        SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        registered.insert(
            {reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    const IxColumnTypes floating = {{"x", {{SQLDECIMAL, 0x1002}, true}}};
    size_t rows = 0;
    for (std::span<const IxFunction> table : {ixExactFunctions(), ixDateFunctions()}) {
        for (const IxFunction& f : table) {
            rows++;
            EXPECT_TRUE(registered.count({f.name, f.args})) << f.name << "/" << f.args;
            EXPECT_EQ(ixFunction(f.name)->numericArgs, f.numericArgs) << f.name;
            std::string call = std::string(f.name) + (f.args == 2 ? "(x, 1)" : "(x)");
            bool exact = ixExactArith("select " + call + " from t", floating)
                             .sql.find(std::string(f.name) + "(dec_num(x)") != std::string::npos;
            EXPECT_EQ(exact, f.numericArgs) << call;
        }
    }
    EXPECT_GT(rows, 0u);
}
