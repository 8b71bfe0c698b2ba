// A fresh database of the SQLite back-end per test, statements run through
// the adapter, and what the sqlite3 shell reads back from the file: the
// independent reader of what was stored.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sql/informix/ixback.h"
#include "tests/lib/child.h"
#include "tests/lib/needtools.h"
#include "tests/values/valuekit.h"
#include "values/date.h"

class IxDatabaseTest : public ::testing::Test {
protected:
    std::string dir, db;

    // The prefix of the temporary directory names the test's group.
    virtual const char* dirPrefix() const { return "ixdb"; }

    void SetUp() override {
        setenv("INFORMIXDIR", "/usr/quant", 0);
        setDbdate("MDY4/", nullptr);
        dir = makeTempDir(dirPrefix());
        db = dir + "/t";
        ASSERT_EQ(SqlBack::execute(("create database " + db).c_str(), nullptr), 0);
    }
    void TearDown() override { SqlBack::sqlexit(); }

    static int exec(const std::string& sql) { return SqlBack::execute(sql.c_str(), nullptr); }

    // What the sqlite3 shell prints for a query ("|" between columns, a
    // line per row, the last newline dropped).
    std::string shell(const std::string& sql) {
        std::string cmd = "sqlite3 -batch '" + db + ".db' \"" + sql + "\" 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        if (p)
            pclose(p);
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};
