/*
 * Rewrites the outer select list item by item and records, for each item, a result kind and any
 * DATE or DATETIME type. selectList walks the top level from k, cuts items at top-level commas and
 * at the first word that ends the list, renders each item through the Pass and copies the commas
 * back between them. describe parses each item, without its alias, with chain and fills
 * out.results and out.types in step, one entry per item. When any item is * or table.*, the column
 * count can't be known from the list, so both vectors are cleared and only out.sql remains.
 */
#include "sql/informix/ixarithpass.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace ixarith {

// --- the outer select list ----------------------------------------------------------------

void Pass::describe(const IxLevel& lv, size_t from, size_t to, bool named, IxArith& out) {
    Cursor c = cursor(lv, from, to);
    // An alias is not part of the expression: "a+1 AS x" drops two items and "a+1 x" drops one, so
    // chain sees only "a+1".
    if (named)
        c.sig.resize(c.sig.size() >= 2 && ixIsWord(c.at(c.sig.size() - 2)->text, "AS")
                         ? c.sig.size() - 2
                         : c.sig.size() - 1);
    int root = chain(c);
    // The item is described only when one tree covers it: "a b c" parses "a" and stops with pos
    // short of the end, so it gets Unknown.
    bool whole = root >= 0 && c.pos == c.sig.size();
    SqlColType t = whole ? typeOf(root) : UNKNOWN;
    out.results.push_back(whole ? resultOf(root) : IxResult::Unknown);
    // Only DATE and DATETIME kinds are kept as types; every other type becomes UNKNOWN here while
    // the result kind still records it.
    out.types.push_back(dateOrTime(t) ? t : UNKNOWN);
}

namespace {

// The words after a select list.
bool listEnd(const IxItem& it) {
    return oneOfWords(it, {"FROM", "INTO", "UNION", "INTERSECT", "EXCEPT", "ORDER", "GROUP",
                           "WHERE", "LIMIT", "HAVING", "WINDOW"});
}

// True when the select-list item [from, to) ends in a name of its own
// (expr AS name, expr name).
bool hasAlias(const IxLevel& lv, size_t from, size_t to) {
    std::vector<const IxItem*> sig;
    for (size_t k : lv.sig)
        if (k >= from && k < to)
            sig.push_back(&lv.items[k]);
    if (sig.size() < 2)
        return false;
    const IxItem& last = *sig.back();
    const IxItem& before = *sig[sig.size() - 2];
    // The last item must be a plain column-like operand without a dot, so "t.col" as the last word
    // is a column reference and never an alias.
    if (last.kind != IxItem::Operand || last.form != IxItem::Plain || last.column.empty() ||
        last.text.find('.') != std::string::npos)
        return false;
    // "expr AS name" or two operands side by side, as in "a b".
    return ixIsWord(before.text, "AS") || before.kind == IxItem::Operand;
}

// True for a select-list item of many columns: *, table.*
bool star(const IxLevel& lv, size_t from, size_t to) {
    size_t count = 0;
    bool alone = false;
    for (size_t k : lv.sig) {
        if (k < from || k >= to)
            continue;
        const std::string& t = lv.items[k].text;
        // Any item of kind Other ending in ".*" with something before the dot, such as "t.*",
        // makes the item a star at once.
        if (t.size() > 2 && lv.items[k].kind == IxItem::Other &&
            t.compare(t.size() - 2, 2, ".*") == 0)
            return true;
        // alone holds only while the first and single item is "*"; a second item resets it, so "*
        // x" is not a star.
        alone = ++count == 1 && t == "*";
    }
    return alone && count == 1;
}

// Strips surrounding whitespace and reports in tail how much trailing whitespace was cut: "  a+1 "
// gives "a+1" with tail 1.
std::string trimmed(const std::string& s, size_t& tail) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    tail = s.size() - b;
    return s.substr(a, b - a);
}

}  // namespace

size_t selectList(Pass& pass, const IxLevel& top, size_t k, IxArith& out) {
    bool known = true;
    size_t from = k;
    for (;; k++) {
        bool end = k >= top.items.size() || listEnd(top.items[k]);
        if (!end && !(top.items[k].kind == IxItem::Other && top.items[k].text == ","))
            continue;
        std::string before, after;
        if (from < k)
            before = pass.raw(top.items[from].first, top.items[k - 1].last);
        pass.render(top, from, k, Context(), after);
        bool named = hasAlias(top, from, k);
        // When rendering changed an unnamed item, the written text becomes its name so the column
        // heading stays as written. Rendered "  f(a) " for written "a" becomes "  f(a) AS " plus
        // the quoted "a" plus " ", keeping the rendered leading and trailing whitespace.
        if (after != before && !named) {
            size_t tail = 0, unused = 0;
            std::string name = trimmed(before, unused);
            std::string text = trimmed(after, tail);
            after = after.substr(0, after.size() - tail - text.size()) + text + " AS " +
                    ixQuoteName(name) + after.substr(after.size() - tail);
        }
        out.sql += after;
        known = known && !star(top, from, k);
        pass.describe(top, from, k, named, out);
        if (end)
            break;
        out.sql += top.items[k].text;
        from = k + 1;
    }
    if (!known) {
        out.results.clear();
        out.types.clear();
    }
    // Returns the index of the word that ended the list, or items.size() when the list runs to the
    // end.
    return k;
}

}  // namespace ixarith
