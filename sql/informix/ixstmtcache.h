// Prepared statements, and the ones kept by their text: a text that comes
// again (two statements taking turns, a statement in a loop) is taken from
// the cache instead of being rewritten and prepared once more. The cache
// is bounded: beyond its size the statement used longest ago goes.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sql/informix/ixdialect.h"
#include "sql/informix/ixvalues.h"

// A prepared statement: the program's text, its rewriting and SQLite's
// statement, with the columns it returns.
struct IxPrepared {
    // What preparing the text gave, made again as a whole when the schema
    // moved (ixRenew swaps it at once, so no part stays finalised or stale).
    // The statements are IxPrepared's to finalise.
    struct State {
        IxStatement stmt;
        sqlite3_stmt* st = nullptr;
        std::vector<IxColumn> columns;  // without a hidden rowid
        // stmt.before, prepared once and stepped before each run: a statement
        // that finds its work done (IF NOT EXISTS) prepares to nothing, and
        // SQLite prepares it again by itself when the schema changed since.
        std::vector<sqlite3_stmt*> before;
        sqlite3_stmt* serialOf = nullptr;  // stmt.serialOf, prepared as before is
        // The statement reads or writes the database itself, not only
        // temporary tables (a report's sort table): it takes the database's
        // snapshot.
        bool usesMain = false;
    };
    std::string source;
    State state;
    // The cache's own: the hash of the source (0 when not yet known), and
    // the statements kept just after and before this one.
    size_t hash = 0;
    IxPrepared* newer = nullptr;
    IxPrepared* older = nullptr;

    IxPrepared() = default;
    IxPrepared(const IxPrepared&) = delete;
    IxPrepared& operator=(const IxPrepared&) = delete;
    ~IxPrepared() {
        sqlite3_finalize(state.st);
        sqlite3_finalize(state.serialOf);
        for (sqlite3_stmt* b : state.before)
            sqlite3_finalize(b);
    }
};

// The statements kept: Python's sqlite3 module keeps as many.
constexpr size_t IX_STATEMENT_CACHE = 128;

class IxStatementCache {
public:
    explicit IxStatementCache(size_t capacity = IX_STATEMENT_CACHE) : capacity_(capacity) {}
    IxStatementCache(const IxStatementCache&) = delete;
    IxStatementCache& operator=(const IxStatementCache&) = delete;

    // The hash under which a text is kept: a caller that prepares the
    // statement of a text not kept gives it the hash the look-up took
    // (IxPrepared::hash), so that keeping it does not read the text again.
    static size_t hashOf(std::string_view source);
    // The statement kept for source, taken out of the cache: the caller
    // has it to itself (a cursor steps it undisturbed) until it hands it
    // back. Null when none is kept.
    std::unique_ptr<IxPrepared> take(std::string_view source) {
        return take(source, hashOf(source));
    }
    std::unique_ptr<IxPrepared> take(std::string_view source, size_t hash);
    // Keeps p as the newest, reset and without bindings. Statements the
    // adapter carries out itself and statements that change the schema are
    // not kept, nor a second statement of a text already kept.
    void keep(std::unique_ptr<IxPrepared> p);
    // Finalizes every statement kept.
    void clear();
    size_t size() const { return byText_.size(); }

private:
    // A kept statement's text with its hash, pointing at its source.
    struct Key {
        std::string_view text;
        size_t hash;
        bool operator==(const Key& other) const { return text == other.text; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.hash; }
    };
    void unlink(IxPrepared* p);

    size_t capacity_;
    std::unordered_map<Key, std::unique_ptr<IxPrepared>, KeyHash> byText_;
    IxPrepared* newest_ = nullptr;
    IxPrepared* oldest_ = nullptr;
};
