/*
 * Keeps prepared statements in a hash map keyed by their text and on a doubly linked list ordered
 * from newest to oldest. take removes a statement from both; keep puts it back at the newest end
 * and, when the cache is full, destroys the oldest. Each key views the kept statement's own
 * source, so a statement must leave the map before its source is gone.
 */
#include "sql/informix/ixstmtcache.h"

#include <functional>
#include <utility>

size_t IxStatementCache::hashOf(std::string_view source) {
    size_t h = std::hash<std::string_view>()(source);
    return h != 0 ? h : 1;  // 0 marks a statement not yet hashed
}

// Detaches p, updating newest_ or oldest_ when p sits at an end of the list.
void IxStatementCache::unlink(IxPrepared* p) {
    (p->newer ? p->newer->older : newest_) = p->older;
    (p->older ? p->older->newer : oldest_) = p->newer;
    p->newer = p->older = nullptr;
}

std::unique_ptr<IxPrepared> IxStatementCache::take(std::string_view source, size_t hash) {
    auto it = byText_.find(Key{source, hash});
    if (it == byText_.end())
        return nullptr;
    std::unique_ptr<IxPrepared> p = std::move(it->second);
    byText_.erase(it);
    unlink(p.get());
    return p;
}

void IxStatementCache::keep(std::unique_ptr<IxPrepared> p) {
    if (!p || !p->state.st || p->state.stmt.special != IxSpecial::None || p->state.stmt.ddl ||
        capacity_ == 0)
        return;
    if (p->hash == 0)
        p->hash = hashOf(p->source);
    Key key{p->source, p->hash};
    // The duplicate goes out of scope here, and its destructor finalises its statements.
    if (byText_.count(key) != 0)
        return;
    // A cursor may hand its statement back in the middle of its rows.
    sqlite3_reset(p->state.st);
    sqlite3_clear_bindings(p->state.st);
    if (byText_.size() >= capacity_) {
        IxPrepared* oldest = oldest_;
        unlink(oldest);
        // Erasing the entry destroys the oldest statement and finalises it.
        byText_.erase(byText_.find(Key{oldest->source, oldest->hash}));
    }
    IxPrepared* kept = p.get();
    kept->older = newest_;
    (newest_ ? newest_->newer : oldest_) = kept;
    newest_ = kept;
    byText_.emplace(key, std::move(p));
}

void IxStatementCache::clear() {
    byText_.clear();
    newest_ = oldest_ = nullptr;
}
