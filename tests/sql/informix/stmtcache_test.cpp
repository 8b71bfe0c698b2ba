// The statements kept by their text: taken out while in use, handed back
// clean, bounded by the one used longest ago.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "sql/informix/ixstmtcache.h"

namespace {

class StatementCache : public ::testing::Test {
protected:
    sqlite3* db = nullptr;

    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table t (a integer); insert into t values (1), (2)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override { sqlite3_close_v2(db); }

    // A statement of text as the adapter prepares one.
    std::unique_ptr<IxPrepared> prepared(const std::string& text) {
        auto p = std::make_unique<IxPrepared>();
        p->source = text;
        EXPECT_EQ(sqlite3_prepare_v2(db, text.c_str(), -1, &p->state.st, nullptr), SQLITE_OK);
        return p;
    }
};

}  // namespace

TEST_F(StatementCache, TakenOutWhileInUse) {
    IxStatementCache cache;
    EXPECT_EQ(cache.take("select a from t"), nullptr);
    auto p = prepared("select a from t");
    IxPrepared* kept = p.get();
    cache.keep(std::move(p));
    EXPECT_EQ(cache.size(), 1u);
    std::unique_ptr<IxPrepared> taken = cache.take("select a from t");
    EXPECT_EQ(taken.get(), kept);
    // While one has it, nobody else gets it.
    EXPECT_EQ(cache.take("select a from t"), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(StatementCache, HandedBackResetAndUnbound) {
    IxStatementCache cache;
    auto p = prepared("select a, ?1 from t order by a");
    sqlite3_bind_int(p->state.st, 1, 42);
    ASSERT_EQ(sqlite3_step(p->state.st), SQLITE_ROW);  // in the middle of its rows
    cache.keep(std::move(p));
    p = cache.take("select a, ?1 from t order by a");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sqlite3_stmt_busy(p->state.st), 0);
    ASSERT_EQ(sqlite3_step(p->state.st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(p->state.st, 0), 1);  // from the first row again
    EXPECT_EQ(sqlite3_column_type(p->state.st, 1), SQLITE_NULL);
}

TEST_F(StatementCache, TheOneUsedLongestAgoGoes) {
    IxStatementCache cache(2);
    cache.keep(prepared("select 1"));
    cache.keep(prepared("select 2"));
    // Used again: the newest now.
    cache.keep(cache.take("select 1"));
    cache.keep(prepared("select 3"));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.take("select 2"), nullptr);
    EXPECT_NE(cache.take("select 1"), nullptr);
    EXPECT_NE(cache.take("select 3"), nullptr);
}

// Statements taken, handed back and kept in any order: the cache holds
// the ones a list of the texts by last use says it holds.
TEST_F(StatementCache, KeepsTheNewestAgainstAModel) {
    const size_t capacity = 3;
    IxStatementCache cache(capacity);
    std::deque<std::string> model;  // kept, the newest first
    std::map<std::string, std::unique_ptr<IxPrepared>> taken;
    std::mt19937 rng(11);
    for (int step = 0; step < 2000; step++) {
        std::string text = "select " + std::to_string(rng() % 6);
        auto in = std::find(model.begin(), model.end(), text);
        if (rng() % 2) {
            std::unique_ptr<IxPrepared> p = cache.take(text);
            ASSERT_EQ(p != nullptr, in != model.end()) << step;
            if (p) {
                model.erase(in);
                taken[text] = std::move(p);
            }
            continue;
        }
        // Hand back the one taken, else keep a new one.
        std::unique_ptr<IxPrepared> p = taken.count(text) ? std::move(taken[text]) : nullptr;
        taken.erase(text);
        if (!p)
            p = prepared(text);
        cache.keep(std::move(p));
        if (in == model.end()) {
            model.push_front(text);
            if (model.size() > capacity)
                model.pop_back();
        }
        ASSERT_EQ(cache.size(), model.size()) << step;
    }
}

TEST_F(StatementCache, NotKept) {
    struct Case {
        const char* what;
        void (*mark)(IxPrepared&);
    } cases[] = {
        {"a statement of the adapter's own",
         [](IxPrepared& p) { p.state.stmt.special = IxSpecial::BeginWork; }},
        {"a schema change", [](IxPrepared& p) { p.state.stmt.ddl = true; }},
        {"no statement",
         [](IxPrepared& p) {
             sqlite3_finalize(p.state.st);
             p.state.st = nullptr;
         }},
    };
    for (const Case& c : cases) {
        IxStatementCache cache;
        auto p = prepared("select a from t");
        c.mark(*p);
        cache.keep(std::move(p));
        EXPECT_EQ(cache.size(), 0u) << c.what;
    }
    // A second statement of a text kept goes (finalized), the first stays.
    IxStatementCache cache;
    auto first = prepared("select a from t");
    IxPrepared* kept = first.get();
    cache.keep(std::move(first));
    cache.keep(prepared("select a from t"));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.take("select a from t").get(), kept);
}

TEST_F(StatementCache, ClearFinalizesEverything) {
    IxStatementCache cache;
    cache.keep(prepared("select 1"));
    cache.keep(prepared("select 2"));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    // Every statement is finalized: the connection closes at once.
    EXPECT_EQ(sqlite3_next_stmt(db, nullptr), nullptr);
}
