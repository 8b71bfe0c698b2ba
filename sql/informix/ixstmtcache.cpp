#include "sql/informix/ixstmtcache.h"

#include <utility>

std::unique_ptr<IxPrepared> IxStatementCache::take(std::string_view source) {
    auto it = byText_.find(source);
    if (it == byText_.end())
        return nullptr;
    Entries::iterator entry = it->second;
    byText_.erase(it);
    std::unique_ptr<IxPrepared> p = std::move(*entry);
    entries_.erase(entry);
    return p;
}

void IxStatementCache::keep(std::unique_ptr<IxPrepared> p) {
    if (!p || !p->st || p->stmt.special != IxSpecial::None || p->stmt.ddl || capacity_ == 0 ||
        byText_.count(p->source) != 0)
        return;
    // A cursor may hand its statement back in the middle of its rows.
    sqlite3_reset(p->st);
    sqlite3_clear_bindings(p->st);
    if (byText_.size() >= capacity_) {
        byText_.erase(entries_.back()->source);
        entries_.pop_back();
    }
    entries_.push_front(std::move(p));
    byText_.emplace(entries_.front()->source, entries_.begin());
}

void IxStatementCache::clear() {
    byText_.clear();
    entries_.clear();
}
