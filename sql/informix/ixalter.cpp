// ALTER TABLE taken apart into the changes the adapter makes by rebuilding
// the table, the INDEX statements under the indexes' own names, RENAME,
// and the stored CREATE TABLE texts the rebuild reads and writes again.

#include "sql/informix/ixstatements.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/sqltypes.h"

namespace {

using Tok = IxTok;

constexpr const char* INDEX_PREFIX = "idx#";

// The declared type of a column definition [from, to) (the name first),
// type -1 when it is not one of ours.
SqlColType declaredType(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                        size_t to) {
    size_t end = from + 1;
    while (end < to && !ixConstraintStart(toks, sig, end) &&
           !ixIsWord(toks[sig[end]], "CONSTRAINT") && !ixIsWord(toks[sig[end]], "BEFORE") &&
           !ixIsWord(toks[sig[end]], "COLLATE")) {
        if (ixIsPunct(toks[sig[end]], "("))
            end = ixClosing(toks, sig, end);
        end++;
    }
    SqlColType t{-1, 0};
    std::string phrase = ixTypeText(toks, sig, from + 1, std::min(end, to));
    if (!sqlParseDeclType(phrase.c_str(), t))
        t = {-1, 0};
    return t;
}

// A column definition of ALTER TABLE ADD or MODIFY [from, to).
bool alterColumn(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 IxAlter::Kind kind, IxStatement& out) {
    if (from >= to || (toks[sig[from]].kind != Tok::Word && toks[sig[from]].kind != Tok::Quoted))
        return false;
    IxAlter a{kind, ixPlainName(toks[sig[from]]), "", "", {-1, 0}};
    if (kind == IxAlter::AddColumn && to >= from + 3 && ixIsWord(toks[sig[to - 2]], "BEFORE")) {
        a.before = ixPlainName(toks[sig[to - 1]]);
        to -= 2;
    }
    a.type = declaredType(toks, sig, from, to);
    std::string serialStart;
    ixTypePhrase(toks, sig, from + 1, to, true, serialStart);
    ixConstraints(toks, sig, from + 1, to);
    a.definition = ixSpanText(toks, sig, from, to, true);
    out.alter.push_back(std::move(a));
    return true;
}

// A table constraint of ALTER TABLE ADD CONSTRAINT [from, to).
bool alterConstraint(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                     IxStatement& out) {
    if (from >= to)
        return false;
    ixConstraints(toks, sig, from, to);
    out.alter.push_back(
        {IxAlter::AddConstraint, "", ixSpanText(toks, sig, from, to, true), "", {-1, 0}});
    return true;
}

// The parts of a clause after its words: a parenthesised list, or the rest
// as one part.
std::vector<std::pair<size_t, size_t>> clauseParts(const std::vector<Tok>& toks,
                                                   const std::vector<size_t>& sig, size_t k,
                                                   size_t end) {
    if (k < end && ixIsPunct(toks[sig[k]], "(")) {
        size_t close = 0;
        auto parts = ixElements(toks, sig, k, close);
        if (close + 1 == end)
            return parts;
    }
    return {{k, end}};
}

// An attached database's table or index ("schema.name"): the schema apart,
// into schema; false, name as it was, for the current database's.
bool splitSchema(std::string& name, std::string& schema) {
    std::string_view attached = ixAttachedSchema(name);
    if (attached.empty())
        return false;
    schema = attached;
    name.erase(0, schema.size() + 1);
    return true;
}

// ALTER TABLE t clause, ...: false when a clause is not one the adapter
// carries out (SQLite gets the text as written).
bool alterTable(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    size_t k = 2;
    if (k >= sig.size())
        return false;
    out.table = ixTableName(toks, sig, k);
    if (out.table.size() >= 2 && out.table[0] == '"')
        out.table = out.table.substr(1, out.table.size() - 2);
    splitSchema(out.table, out.schema);  // another database's table
    size_t end = sig.size();
    while (end > k && ixIsPunct(toks[sig[end - 1]], ";"))
        end--;
    // The clauses, split at the commas outside parentheses.
    std::vector<std::pair<size_t, size_t>> clauses;
    size_t from = k;
    for (size_t j = k; j < end; j++) {
        if (ixIsPunct(toks[sig[j]], "("))
            j = ixClosing(toks, sig, j);
        else if (ixIsPunct(toks[sig[j]], ",")) {
            clauses.push_back({from, j});
            from = j + 1;
        }
    }
    clauses.push_back({from, end});
    for (auto [a, b] : clauses) {
        if (a >= b)
            return false;
        size_t c = a + 1;
        if (word(a, "ADD") && word(c, "CONSTRAINT")) {
            // ADD CONSTRAINT n UNIQUE (...): the name in front, as SQLite has it.
            bool nameFirst = c + 2 < b && !ixConstraintStart(toks, sig, c + 1) &&
                             !ixIsPunct(toks[sig[c + 1]], "(");
            auto parts = nameFirst ? std::vector<std::pair<size_t, size_t>>{{c, b}}
                                   : clauseParts(toks, sig, c + 1, b);
            for (auto [f, t] : parts)
                if (!alterConstraint(toks, sig, f, t, out))
                    return false;
        } else if (word(a, "DROP") && word(c, "CONSTRAINT")) {
            for (auto [f, t] : clauseParts(toks, sig, c + 1, b)) {
                if (t != f + 1)
                    return false;
                out.alter.push_back(
                    {IxAlter::DropConstraint, ixPlainName(toks[sig[f]]), "", "", {-1, 0}});
            }
        } else if ((word(a, "ADD") || word(a, "DROP")) &&
                   (word(c, "ROWIDS") || word(c, "CRCOLS")) && b == c + 1) {
            // Storage of the server's own: nothing to do.
        } else if ((word(a, "MODIFY") && word(c, "NEXT")) || (word(a, "LOCK") && word(c, "MODE"))) {
            // Extent sizes and lock granularity: nothing to do.
        } else if (word(a, "ADD") || word(a, "MODIFY")) {
            if (word(c, "COLUMN"))
                c++;
            IxAlter::Kind kind = word(a, "ADD") ? IxAlter::AddColumn : IxAlter::ModifyColumn;
            for (auto [f, t] : clauseParts(toks, sig, c, b))
                if (!alterColumn(toks, sig, f, t, kind, out))
                    return false;
        } else if (word(a, "DROP")) {
            if (word(c, "COLUMN"))
                c++;
            for (auto [f, t] : clauseParts(toks, sig, c, b)) {
                if (t != f + 1)
                    return false;
                out.alter.push_back(
                    {IxAlter::DropColumn, ixPlainName(toks[sig[f]]), "", "", {-1, 0}});
            }
        } else {
            return false;
        }
    }
    out.special = IxSpecial::AlterTable;
    return true;
}

// CREATE [UNIQUE|DISTINCT] [CLUSTER] INDEX [owner.]i ON t (...) [storage]:
// the index under its stored name, the words SQLite does not know dropped.
bool createIndex(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    size_t k = 1;
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (word(k, "UNIQUE") || word(k, "DISTINCT"))
        toks[sig[k++]].out = "UNIQUE";
    if (word(k, "CLUSTER")) {
        ixClear(toks, sig, k, k + 1);
        k++;
    }
    if (!word(k, "INDEX") || k + 3 >= sig.size())
        return false;
    k++;
    if (word(k, "IF") && word(k + 1, "NOT") && word(k + 2, "EXISTS")) {
        out.ifExists = true;
        k += 3;
    }
    size_t nameAt = k;
    if (k + 2 < sig.size() && ixIsPunct(toks[sig[k + 1]], ".")) {
        ixClear(toks, sig, k, k + 2);
        nameAt = k + 2;
    }
    out.index = ixPlainName(toks[sig[nameAt]]);
    toks[sig[nameAt]].out = ixQuoteName(ixIndexName(out.index));
    k = nameAt + 1;
    if (!word(k, "ON") || k + 1 >= sig.size())
        return false;
    k++;
    ixTableName(toks, sig, k);
    out.table = ixPlainName(toks[sig[k - 1]]);
    if (splitSchema(out.table, out.schema)) {
        // Another database's table: SQLite takes the schema on the index's
        // name, the table's alone.
        toks[sig[nameAt]].out = ixQuoteName(out.schema) + "." + toks[sig[nameAt]].out;
        toks[sig[k - 1]].out = ixQuoteName(out.table);
    }
    if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
        size_t close = ixClosing(toks, sig, k);
        // USING, IN dbspace, FILLFACTOR ...: the server's storage.
        if (close + 1 < sig.size())
            ixClear(toks, sig, close + 1, sig.size());
    }
    out.special = IxSpecial::CreateIndex;
    return true;
}

}  // namespace

bool ixSchemaStatement(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    if (word(0, "ALTER") && word(1, "TABLE"))
        return alterTable(toks, sig, out);
    if (word(0, "ALTER") && word(1, "INDEX") && sig.size() >= 4 &&
        word(sig.size() - 1, "CLUSTER")) {
        out.special = IxSpecial::Ignored;
        return true;
    }
    if (word(0, "CREATE"))
        return createIndex(toks, sig, out);
    if (word(0, "DROP") && word(1, "INDEX") && sig.size() >= 3) {
        out.ifExists = word(2, "IF") && word(3, "EXISTS") && sig.size() >= 5;
        size_t k = sig.size() - 1;
        while (k > 2 && ixIsPunct(toks[sig[k]], ";"))
            k--;
        out.index = ixPlainName(toks[sig[k]]);
        splitSchema(out.index, out.schema);  // another database's index
        out.special = IxSpecial::DropIndex;
        return true;
    }
    if (word(0, "RENAME") && word(1, "TABLE") && sig.size() == 5 && word(3, "TO")) {
        toks[sig[0]].out = "ALTER";
        toks[sig[3]].out = "RENAME TO";
        return true;
    }
    if (word(0, "RENAME") && word(1, "COLUMN") && sig.size() == 7 && ixIsPunct(toks[sig[3]], ".") &&
        word(5, "TO")) {
        // RENAME COLUMN t.a TO b
        toks[sig[0]].out = "ALTER";
        toks[sig[1]].out = "TABLE";
        toks[sig[3]].out = " RENAME COLUMN ";
        return true;
    }
    return false;
}

std::string ixIndexName(const std::string& name) { return INDEX_PREFIX + ixLower(name); }

bool ixParseTable(const std::string& sql, IxTableDef& def) {
    def = IxTableDef();
    std::vector<Tok> toks = ixTokens(sql);
    std::vector<size_t> sig = ixSignificant(toks);
    size_t open = 0;
    while (open < sig.size() && !ixIsPunct(toks[sig[open]], "("))
        open++;
    if (open >= sig.size())
        return false;
    size_t close = 0;
    auto elems = ixElements(toks, sig, open, close);
    if (close >= sig.size())
        return false;
    for (size_t i = 0; i < sig[open]; i++)
        def.head += toks[i].text;
    for (size_t i = sig[close] + 1; i < toks.size(); i++)
        def.tail += toks[i].text;
    for (auto [from, to] : elems) {
        IxTableDef::Element e;
        const Tok& head = toks[sig[from]];
        e.column =
            !(ixIsWord(head, "CONSTRAINT") || ixIsWord(head, "PRIMARY") ||
              ixIsWord(head, "UNIQUE") || ixIsWord(head, "CHECK") || ixIsWord(head, "FOREIGN"));
        e.text = ixSpanText(toks, sig, from, to);
        if (e.column) {
            e.name = ixPlainName(head);
        } else {
            for (size_t k = from; k < to && !ixIsWord(toks[sig[k]], "REFERENCES"); k++)
                if (toks[sig[k]].kind == Tok::Word || toks[sig[k]].kind == Tok::Quoted)
                    e.columns.push_back(ixPlainName(toks[sig[k]]));
        }
        def.elements.push_back(std::move(e));
    }
    return true;
}

std::string ixPrimaryAsUnique(const std::string& constraint) {
    std::vector<Tok> toks = ixTokens(constraint);
    std::vector<size_t> sig = ixSignificant(toks);
    size_t k = !sig.empty() && ixIsWord(toks[sig[0]], "CONSTRAINT") ? 2 : 0;
    if (k + 1 >= sig.size() || !ixIsWord(toks[sig[k]], "PRIMARY") ||
        !ixIsWord(toks[sig[k + 1]], "KEY"))
        return constraint;
    toks[sig[k]].out = "UNIQUE";
    ixClear(toks, sig, k + 1, k + 2);
    return ixWritten(toks);
}

bool ixDropColumnConstraint(std::string& column, const std::string& name) {
    std::vector<Tok> toks = ixTokens(column);
    std::vector<size_t> sig = ixSignificant(toks);
    for (size_t k = 1; k + 1 < sig.size(); k++) {
        if (ixIsPunct(toks[sig[k]], "(")) {
            k = ixClosing(toks, sig, k);
            continue;
        }
        if (!ixIsWord(toks[sig[k]], "CONSTRAINT") || ixPlainName(toks[sig[k + 1]]) != name)
            continue;
        // The named constraint runs up to the next constraint after its own words.
        size_t end = k + 3;
        while (end < sig.size()) {
            if (ixIsPunct(toks[sig[end]], "(")) {
                end = ixClosing(toks, sig, end) + 1;
                continue;
            }
            if (ixIsWord(toks[sig[end]], "CONSTRAINT") ||
                (ixConstraintStart(toks, sig, end) && !ixIsWord(toks[sig[end]], "NULL")))
                break;
            end++;
        }
        ixClear(toks, sig, k, end);
        column = ixWritten(toks);
        return true;
    }
    return false;
}
