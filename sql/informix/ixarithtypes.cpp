/*
 * Works out, for the nodes that chain builds from an arithmetic expression, an SQL type (typeOf)
 * and a result kind (resultOf). Leaf types come from literal flags, from the columns_ map for
 * plain columns, from the TODAY form of date(), and from a function's type hook or result through
 * callee, which tries the adapter table before the SQLite list. typeOf caches each node's type
 * through its typed flag, so later calls, including those from resultOf and chainWith, reuse the
 * first answer. Chains fold their operand types left to right through step; '|' chains are
 * concatenations and always count as TEXT. allIntegers and divides are recursive tree tests that
 * changed and resultOf combine.
 */
#include "sql/informix/ixarithpass.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sql/informix/ixdates.h"

namespace ixarith {

namespace {

// SQLite's own functions whose result the pass knows; the adapter's
// functions come with their own table (ixfunctions.h).
struct Builtin {
    const char* name;
    IxResult result;
};
// Consulted only when ixFunction knows no adapter function of that name; a name in neither table
// keeps the result that a default-constructed Callee holds.
constexpr Builtin SQLITE_FUNCTIONS[] = {
    {"count", IxResult::Integer},   {"length", IxResult::Integer},    {"instr", IxResult::Integer},
    {"unicode", IxResult::Integer}, {"substr", IxResult::Text},       {"substring", IxResult::Text},
    {"upper", IxResult::Text},      {"lower", IxResult::Text},        {"trim", IxResult::Text},
    {"ltrim", IxResult::Text},      {"rtrim", IxResult::Text},        {"printf", IxResult::Text},
    {"format", IxResult::Text},     {"quote", IxResult::Text},        {"hex", IxResult::Text},
    {"char", IxResult::Text},       {"group_concat", IxResult::Text}, {"date", IxResult::Text},
    {"time", IxResult::Text},       {"datetime", IxResult::Text},     {"strftime", IxResult::Text},
    {"typeof", IxResult::Text},
};

// The type a result kind stands for, as an operand.
SqlColType resultType(IxResult r) {
    // Decimal and Number both stand for NUMBER as an operand.
    switch (r) {
        case IxResult::Integer:
            return INTEGER;
        case IxResult::Number:
        case IxResult::Decimal:
            return NUMBER;
        case IxResult::Text:
            return TEXT;
        case IxResult::Unknown:
            break;
    }
    return UNKNOWN;
}

}  // namespace

// The name of a call, lower case.
std::string callName(const IxItem& call) {
    // Trailing whitespace of the call's text is dropped before lower-casing, so "UPPER " looks up
    // "upper".
    size_t n = call.text.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(call.text[n - 1])))
        n--;
    return ixLower(call.text.substr(0, n));
}

Callee callee(const IxItem& call) {
    std::string name = callName(call);
    Callee c;
    if (const IxFunction* f = ixFunction(name)) {
        c.result = f->result;
        c.numericArgs = f->numericArgs;
        c.adapter = f;
        return c;
    }
    for (const Builtin& b : SQLITE_FUNCTIONS)
        if (name == b.name)
            c.result = b.result;
    return c;
}

// Only integer literals count; a negation or ~ is never all-integer, so -1 + 2 is false, and a
// concatenation is false even over integers.
bool Pass::allIntegers(int i) const {
    const Node& n = node(i);
    switch (n.kind) {
        case Node::Leaf:
            return n.item->integer;
        case Node::Neg:
        case Node::Tilde:
            return false;
        case Node::Chain:
            for (int o : n.operands)
                if (!allIntegers(o))
                    return false;
            return n.level != '|';
    }
    return false;
}

// Negation and ~ are looked through; a chain divides when it or any operand uses / or %, so 1 + (4
// / 2) is true.
bool Pass::divides(int i) const {
    const Node& n = node(i);
    if (n.kind == Node::Neg || n.kind == Node::Tilde)
        return divides(n.child);
    if (n.kind != Node::Chain)
        return false;
    for (const std::string& op : n.ops)
        if (op == "/" || op == "%")
            return true;
    for (int o : n.operands)
        if (divides(o))
            return true;
    return false;
}

// A leaf counts when it is an exact literal or carries literal text, a negation always counts, and
// a non-concatenation chain counts unless it is all integers without division: 1+2 is false, 7/2
// and a+1 (a a column) are true.
bool Pass::changed(int i) const {
    const Node& n = node(i);
    switch (n.kind) {
        case Node::Leaf:
            return n.item->exact || !n.literal.empty();
        case Node::Neg:
            return true;
        case Node::Tilde:
            return changed(n.child);
        case Node::Chain:
            return n.level != '|' && (!allIntegers(i) || divides(i));
    }
    return false;
}

// Concatenations never qualify; otherwise one operand whose typeOf satisfies is is enough.
bool Pass::chainWith(const Node& n, bool (*is)(const SqlColType&)) {
    if (n.level == '|')
        return false;
    for (int o : n.operands)
        if (is(typeOf(o)))
            return true;
    return false;
}

// The arguments of a call as written (its inner level split at the commas).
std::vector<std::string> Pass::arguments(const IxItem& call) const {
    std::vector<std::string> args;
    if (!call.inner)
        return args;
    const IxLevel& lv = *call.inner;
    // first == SIZE_MAX marks an argument with no items yet, so "f(a,,b)" yields "a", "" and "b",
    // and a trailing comma yields a last empty argument.
    size_t first = SIZE_MAX, last = 0;
    auto flush = [&] {
        args.push_back(first == SIZE_MAX ? std::string() : raw(first, last));
        first = SIZE_MAX;
    };
    for (size_t k : lv.sig) {
        const IxItem& it = lv.items[k];
        if (it.kind == IxItem::Other && it.text == ",") {
            flush();
            continue;
        }
        if (first == SIZE_MAX)
            first = it.first;
        last = it.last;
    }
    // A call without arguments yields an empty vector, not one empty argument.
    if (!lv.sig.empty())
        flush();
    return args;
}

// What a leaf gives, as far as the statement tells.
SqlColType Pass::leafType(const IxItem& it) {
    // The literal flags are checked before the column lookup; a column that is not in columns_ is
    // UNKNOWN.
    if (it.integer)
        return INTEGER;
    if (it.exact)
        return NUMBER;
    if (it.string)
        return TEXT;
    if (it.form == IxItem::Plain && !it.column.empty()) {
        auto c = columns_.find(it.column);
        return c == columns_.end() ? UNKNOWN : c->second.type;
    }
    if (it.form != IxItem::Call)
        return UNKNOWN;
    if (callName(it) == "date") {
        // Blanks are removed and the text lower-cased before comparing with IX_TODAY_SQL, so
        // spacing and case variants of the same written call match.
        std::string written = raw(it.first, it.last);
        written.erase(std::remove(written.begin(), written.end(), ' '), written.end());
        if (ixLower(written) == IX_TODAY_SQL)
            return DATE;
    }
    Callee f = callee(it);
    if (!f.adapter || !f.adapter->type)
        return resultType(f.result);
    // The adapter's type hook works from the written argument texts; a negative type means it
    // could not decide.
    SqlColType t = f.adapter->type(arguments(it));
    if (t.type < 0 && (callName(it) == "units_add" || callName(it) == "units_sub")) {
        // v plus or minus n UNITS q has v's type (conversion)
        t = firstArgumentType(it);
        if (t.type != SQLDATE && t.type != SQLDTIME)
            t = UNKNOWN;
    }
    return t;
}

// The type of the first argument of a call.
SqlColType Pass::firstArgumentType(const IxItem& call) {
    if (!call.inner)
        return UNKNOWN;
    const IxLevel& lv = *call.inner;
    // Only the items up to the first top-level comma form the cursor, and the type counts only
    // when chain consumes all of them.
    Cursor c{lv, {}, 0};
    for (size_t k : lv.sig) {
        if (lv.items[k].kind == IxItem::Other && lv.items[k].text == ",")
            break;
        c.sig.push_back(k);
    }
    int root = chain(c);
    return root >= 0 && c.pos == c.sig.size() ? typeOf(root) : UNKNOWN;
}

SqlColType Pass::typeOf(int i) {
    // The reference stays valid through the recursive calls below only as long as they don't grow
    // nodes_.
    Node& n = nodes_[static_cast<size_t>(i)];
    if (n.typed)
        return n.type;
    SqlColType t = UNKNOWN;
    switch (n.kind) {
        case Node::Leaf:
            t = leafType(*n.item);
            break;
        case Node::Neg:
            t = typeOf(n.child);
            // A negated DATE or DATETIME has no meaningful type.
            t = dateOrTime(t) ? UNKNOWN : t;
            break;
        case Node::Tilde:
            t = INTEGER;
            break;
        case Node::Chain:
            if (n.level == '|') {
                t = TEXT;
                break;
            }
            t = typeOf(n.operands[0]);
            for (size_t k = 1; k < n.operands.size(); k++)
                t = step(n.ops[k - 1][0], t, typeOf(n.operands[k]));
            break;
    }
    n.typed = true;
    n.type = t;
    return t;
}

IxResult Pass::resultOf(int i) {
    const Node& n = node(i);
    switch (n.kind) {
        case Node::Leaf: {
            const IxItem& it = *n.item;
            if (it.integer)
                return IxResult::Integer;
            if (it.exact)
                return IxResult::Decimal;
            if (it.string)
                return IxResult::Text;
            if (it.form != IxItem::Call || dateOrTime(typeOf(i)))
                return IxResult::Unknown;  // a DATE ... of the types, TODAY among them
            return callee(it).result;
        }
        case Node::Neg: {
            IxResult r = resultOf(n.child);
            // Negation keeps Integer and Decimal; anything else, Text and Unknown included,
            // becomes Number.
            return r == IxResult::Integer || r == IxResult::Decimal ? r : IxResult::Number;
        }
        case Node::Tilde:
            return IxResult::Integer;
        case Node::Chain:
            if (n.level == '|')
                return IxResult::Text;
            if (dateChain(n))  // DATE - DATE an INTEGER, the others by their types
                return typeOf(i).type == SQLINT ? IxResult::Integer : IxResult::Unknown;
            if (divides(i))
                return IxResult::Decimal;
            // Division wins over integers: 7/2 is Decimal, 1+2 Integer, and 1+2.5 Number because
            // 2.5 is an exact literal, not an integer.
            return allIntegers(i) ? IxResult::Integer : IxResult::Number;
    }
    return IxResult::Unknown;
}

}  // namespace ixarith
