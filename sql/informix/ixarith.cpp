// The arithmetic of a statement text carried into the exact functions
// (ixexact.h). The text is SQLite's already: single-quoted strings,
// double-quoted names, comments gone.
//
//   a + b, a - b, a * b, a / b, -a      dec_add(a, b) ... dec_neg(a)
//                                       (a, b not both integer literals)
//   1.5, 1e3, 12345678901234567890      '1.5' ... (a text, kept exact)
//   - 1.5                               '-1.5'
//
// A result next to a comparison is CAST(... AS TEXT) COLLATE decimal, so
// that the other side is compared with it as a decimal; elsewhere it
// carries the collation decimal, for ORDER BY, GROUP BY, MIN and MAX.
// A chain next to an operator that binds tighter than + and * (||, ->,
// COLLATE), or holding %, stays as written.
#include <strings.h>
#include <cctype>
#include <string>
#include <vector>

#include "sql/informix/ixexact.h"
#include "sql/informix/ixlex.h"

namespace {

// Words that are never an operand of arithmetic.
bool keyword(const std::string& w) {
    static const char* const words[] = {
        "ABORT",     "ALL",       "AND",    "ANY",     "AS",     "ASC",       "BETWEEN",  "BY",
        "CASE",      "COLLATE",   "CROSS",  "DEFAULT", "DELETE", "DESC",      "DISTINCT", "DO",
        "ELSE",      "END",       "ESCAPE", "EXCEPT",  "EXISTS", "FAIL",      "FILTER",   "FIRST",
        "FROM",      "GLOB",      "GROUP",  "HAVING",  "IGNORE", "IN",        "INDEXED",  "INNER",
        "INSERT",    "INTERSECT", "INTO",   "IS",      "ISNULL", "JOIN",      "LAST",     "LEFT",
        "LIKE",      "LIMIT",     "MATCH",  "NATURAL", "NOT",    "NOTNULL",   "NULLS",    "OFFSET",
        "ON",        "OR",        "ORDER",  "OUTER",   "OVER",   "PARTITION", "REGEXP",   "REPLACE",
        "RETURNING", "RIGHT",     "SELECT", "SET",     "SOME",   "THEN",      "UNION",    "UNIQUE",
        "UPDATE",    "USING",     "VALUES", "WHEN",    "WHERE",  "WINDOW",    "WITH",
    };
    for (const char* k : words)
        if (strcasecmp(w.c_str(), k) == 0)
            return true;
    return false;
}

bool isWord(const std::string& t, const char* w) { return strcasecmp(t.c_str(), w) == 0; }

struct Item {
    enum Kind { Space, Operand, Op, Other } kind;
    std::string text;
    bool callable = false;  // a bare name: "(" after it makes a call
    bool integer = false;   // an integer literal
    bool exact = false;     // a number literal turned into a text
};

// A number literal SQLite would read inexactly: a fraction, an exponent or
// more than 18 digits.
bool inexactNumber(const std::string& t) {
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return false;
    size_t digits = 0;
    for (char c : t) {
        if (c == '.' || c == 'e' || c == 'E')
            return true;
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits++;
    }
    return digits > 18;
}

std::string rewrite(const std::vector<IxToken>& lx, size_t lo, size_t hi, bool update = false);

size_t closing(const std::vector<IxToken>& lx, size_t k, size_t hi) {
    int depth = 0;
    for (; k < hi; k++) {
        if (lx[k].kind != IxToken::Punct)
            continue;
        if (lx[k].text == "(")
            depth++;
        else if (lx[k].text == ")" && --depth == 0)
            return k;
    }
    return hi;
}

// The END closing the CASE at k, or hi.
size_t caseEnd(const std::vector<IxToken>& lx, size_t k, size_t hi) {
    int depth = 0;
    for (; k < hi; k++) {
        if (lx[k].kind != IxToken::Word)
            continue;
        if (isWord(lx[k].text, "CASE"))
            depth++;
        else if (isWord(lx[k].text, "END") && --depth == 0)
            return k;
    }
    return hi;
}

std::vector<Item> items(const std::vector<IxToken>& lx, size_t lo, size_t hi) {
    std::vector<Item> out;
    auto lastSignificant = [&]() -> Item* {
        for (size_t k = out.size(); k > 0; k--)
            if (out[k - 1].kind != Item::Space)
                return &out[k - 1];
        return nullptr;
    };
    for (size_t i = lo; i < hi;) {
        const IxToken& t = lx[i];
        switch (t.kind) {
            case IxToken::Space:
            case IxToken::Comment:
                out.push_back({Item::Space, t.text});
                i++;
                break;
            case IxToken::String:
            case IxToken::Quoted:
            case IxToken::Name:
            case IxToken::Param:
                out.push_back({Item::Operand, t.text});
                i++;
                break;
            case IxToken::Number: {
                Item it{Item::Operand, t.text};
                if (inexactNumber(t.text)) {
                    it.text = "'" + t.text + "'";
                    it.exact = true;
                } else {
                    it.integer = true;
                }
                out.push_back(it);
                i++;
                break;
            }
            case IxToken::Word: {
                if (isWord(t.text, "CASE")) {
                    // CASE ... END is an operand; its inside is rewritten.
                    size_t end = caseEnd(lx, i, hi);
                    std::string text = t.text + rewrite(lx, i + 1, end);
                    if (end < hi)
                        text += lx[end].text;
                    out.push_back({Item::Operand, text});
                    i = end < hi ? end + 1 : hi;
                    break;
                }
                // A dotted name: table.column, table.*
                std::string text = t.text;
                bool star = false;
                i++;
                while (i + 1 < hi && lx[i].text == "." &&
                       (lx[i + 1].kind == IxToken::Word || lx[i + 1].kind == IxToken::Quoted ||
                        lx[i + 1].kind == IxToken::Name || lx[i + 1].text == "*")) {
                    star = lx[i + 1].text == "*";
                    text += "." + lx[i + 1].text;
                    i += 2;
                }
                bool dotted = text.size() != t.text.size();
                if (star || (!dotted && keyword(t.text) && !isWord(t.text, "CAST")))
                    out.push_back({Item::Other, text});
                else
                    out.push_back({Item::Operand, text, !dotted});
                break;
            }
            case IxToken::Punct: {
                if (t.text == "(") {
                    size_t close = closing(lx, i, hi);
                    std::string text =
                        "(" + rewrite(lx, i + 1, close) + (close < hi ? ")" : std::string());
                    i = close < hi ? close + 1 : hi;
                    Item* prev = lastSignificant();
                    if (prev && prev->kind == Item::Operand && prev->callable) {
                        // A call: the name, the blanks and the arguments.
                        while (out.back().kind == Item::Space) {
                            std::string blank = out.back().text;
                            out.pop_back();
                            out.back().text += blank;
                        }
                        out.back().text += text;
                        out.back().callable = false;
                    } else {
                        out.push_back({Item::Operand, text});
                    }
                    break;
                }
                const std::string& p = t.text;
                bool op = p == "+" || p == "-" || p == "*" || p == "/" || p == "%";
                out.push_back({op ? Item::Op : Item::Other, p});
                i++;
                break;
            }
        }
    }
    return out;
}

// An expression tree over the significant items.
struct Node {
    char op = 0;  // 0 a leaf, 'n' negation, else + - * / %
    int left = -1, right = -1;
    std::string text;  // a leaf's text
    bool integer = false, exact = false;
};

class Chain {
public:
    Chain(const std::vector<Item>& items, const std::vector<size_t>& sig)
        : items_(items), sig_(sig) {}

    // Parses a chain from sig[k]; the root or -1, end past its last item.
    int parse(size_t k, size_t& end) {
        nodes_.clear();
        pos_ = k;
        int root = additive();
        end = pos_;
        return root;
    }
    const Node& node(int i) const { return nodes_[static_cast<size_t>(i)]; }
    bool hasOp(int i, char op) const {
        const Node& n = node(i);
        return n.op == op || (n.left >= 0 && hasOp(n.left, op)) ||
               (n.right >= 0 && hasOp(n.right, op));
    }
    bool allIntegers(int i) const {
        const Node& n = node(i);
        if (n.op == 0)
            return n.integer;
        return allIntegers(n.left) && (n.right < 0 || allIntegers(n.right));
    }
    std::string render(int i) const {
        const Node& n = node(i);
        switch (n.op) {
            case 0:
                return n.text;
            case 'n':
                return "dec_neg(" + render(n.left) + ")";
            default: {
                const char* name = n.op == '+'   ? "dec_add("
                                   : n.op == '-' ? "dec_sub("
                                   : n.op == '*' ? "dec_mul("
                                                 : "dec_div(";
                return name + render(n.left) + ", " + render(n.right) + ")";
            }
        }
    }

private:
    const Item* at(size_t k) const { return k < sig_.size() ? &items_[sig_[k]] : nullptr; }
    bool opAt(size_t k, const char* ops) const {
        const Item* it = at(k);
        return it && it->kind == Item::Op && it->text.size() == 1 &&
               std::string(ops).find(it->text[0]) != std::string::npos;
    }
    int add(Node n) {
        nodes_.push_back(std::move(n));
        return static_cast<int>(nodes_.size()) - 1;
    }
    int unary() {
        if (opAt(pos_, "+-")) {
            char sign = at(pos_)->text[0];
            pos_++;
            int child = unary();
            if (child < 0 || sign == '+')
                return child;
            Node& c = nodes_[static_cast<size_t>(child)];
            if (c.op == 0 && c.exact) {
                c.text = c.text[1] == '-' ? "'" + c.text.substr(2) : "'-" + c.text.substr(1);
                return child;
            }
            if (c.op == 0 && c.integer) {
                c.text = "-" + c.text;
                return child;
            }
            return add({'n', child, -1, "", false, false});
        }
        const Item* it = at(pos_);
        if (!it || it->kind != Item::Operand)
            return -1;
        pos_++;
        return add({0, -1, -1, it->text, it->integer, it->exact});
    }
    int binary(const char* ops, int (Chain::*operand)()) {
        int left = (this->*operand)();
        while (left >= 0 && opAt(pos_, ops)) {
            char op = at(pos_)->text[0];
            pos_++;
            int right = (this->*operand)();
            if (right < 0)
                return -1;
            left = add({op, left, right, "", false, false});
        }
        return left;
    }
    int multiplicative() { return binary("*/%", &Chain::unary); }
    int additive() { return binary("+-", &Chain::multiplicative); }

    const std::vector<Item>& items_;
    const std::vector<size_t>& sig_;
    std::vector<Node> nodes_;
    size_t pos_ = 0;
};

bool comparison(const Item* it) {
    if (!it)
        return false;
    static const char* const ops[] = {"=", "==", "<", ">", "<=", ">=", "<>", "!="};
    if (it->kind == Item::Other)
        for (const char* op : ops)
            if (it->text == op)
                return true;
    return isWord(it->text, "BETWEEN") || isWord(it->text, "IN");
}

bool bindsTighter(const Item* it) {
    return it && (it->text == "||" || it->text == "->" || isWord(it->text, "COLLATE"));
}

// "column =" of UPDATE's SET: an assignment, not a comparison.
bool assignment(const std::vector<Item>& its, const std::vector<size_t>& sig, size_t k) {
    return k >= 2 && its[sig[k]].text == "=" && its[sig[k - 1]].kind == Item::Operand &&
           (isWord(its[sig[k - 2]].text, "SET") || its[sig[k - 2]].text == ",");
}

std::string rewrite(const std::vector<IxToken>& lx, size_t lo, size_t hi, bool update) {
    std::vector<Item> its = items(lx, lo, hi);
    std::vector<size_t> sig;
    for (size_t i = 0; i < its.size(); i++)
        if (its[i].kind != Item::Space)
            sig.push_back(i);
    auto at = [&](size_t k) { return k < sig.size() ? &its[sig[k]] : nullptr; };
    Chain chain(its, sig);
    std::string out;
    size_t emitted = 0;  // items before this one are written
    for (size_t k = 0; k < sig.size();) {
        const Item& it = its[sig[k]];
        bool unaryStart = it.kind == Item::Op && (it.text == "-" || it.text == "+") &&
                          (k == 0 || at(k - 1)->kind != Item::Operand);
        size_t end = k + 1;
        int root = -1;
        if (it.kind == Item::Operand || unaryStart)
            root = chain.parse(k, end);
        bool plainLeaf = root >= 0 && chain.node(root).op == 0;
        bool changed = root >= 0 && (plainLeaf ? chain.node(root).exact || unaryStart
                                               : !chain.allIntegers(root));
        if (!changed || chain.hasOp(root, '%') || (k > 0 && bindsTighter(at(k - 1))) ||
            bindsTighter(at(end))) {
            // As written (an exact literal still becomes a text).
            k = root >= 0 && !plainLeaf ? end : k + 1;
            continue;
        }
        for (; emitted < sig[k]; emitted++)
            out += its[emitted].text;
        std::string text = chain.render(root);
        bool compared =
            (k > 0 && comparison(at(k - 1)) && !(update && assignment(its, sig, k - 1))) ||
            comparison(at(end));
        if (compared)
            text = "CAST(" + text + " AS TEXT) COLLATE decimal";
        else if (!plainLeaf)
            text = "(" + text + " COLLATE decimal)";
        out += text;
        emitted = sig[end - 1] + 1;
        k = end;
    }
    for (; emitted < its.size(); emitted++)
        out += its[emitted].text;
    return out;
}

// The words after a select list.
bool listEnd(const std::string& w) {
    static const char* const words[] = {"FROM",  "INTO",  "UNION", "INTERSECT", "EXCEPT", "ORDER",
                                        "GROUP", "WHERE", "LIMIT", "HAVING",    "WINDOW"};
    for (const char* k : words)
        if (isWord(w, k))
            return true;
    return false;
}

size_t nextSignificant(const std::vector<IxToken>& lx, size_t k) {
    while (k < lx.size() && ixBlank(lx[k]))
        k++;
    return k;
}

// True when a select-list item [from, to) ends in a name of its own
// (expr AS name, expr name).
bool hasAlias(const std::vector<IxToken>& lx, size_t from, size_t to) {
    std::vector<size_t> sig;
    for (size_t k = from; k < to; k++)
        if (!ixBlank(lx[k]))
            sig.push_back(k);
    if (sig.size() < 2)
        return false;
    const IxToken& last = lx[sig.back()];
    const IxToken& before = lx[sig[sig.size() - 2]];
    if (last.kind != IxToken::Quoted && last.kind != IxToken::Name &&
        (last.kind != IxToken::Word || keyword(last.text)))
        return false;
    if (before.kind == IxToken::Word && isWord(before.text, "AS"))
        return true;
    return (before.kind == IxToken::Word && !keyword(before.text)) ||
           before.kind == IxToken::Quoted || before.kind == IxToken::Name ||
           before.kind == IxToken::Number || before.kind == IxToken::String || before.text == ")";
}

// False when the text has nothing this pass rewrites: no sign of an
// operator outside strings, no number with a fraction, an exponent or more
// than 18 digits. A quick look over the characters that may say true for
// a text without either (a sign in a quoted name, a digit before an "e" in
// a word).
bool mayCompute(const std::string& sql) {
    size_t digits = 0;
    for (size_t i = 0; i < sql.size(); i++) {
        char c = sql[i];
        if (c == '\'') {
            size_t close = sql.find('\'', i + 1);
            if (close == std::string::npos)
                return true;
            i = close;  // a doubled quote inside opens the next string at once
            digits = 0;
            continue;
        }
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%')
            return true;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (++digits > 18)
                return true;
            continue;
        }
        if ((c == '.' && (digits > 0 || (i + 1 < sql.size() &&
                                         std::isdigit(static_cast<unsigned char>(sql[i + 1]))))) ||
            ((c == 'e' || c == 'E') && digits > 0))
            return true;
        digits = 0;
    }
    return false;
}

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

std::string ixExactArith(const std::string& sql) {
    // Most statements have nothing to rewrite.
    if (!mayCompute(sql))
        return sql;
    std::vector<IxToken> lx = ixTokenize(sql);
    // The items of the outer select list keep the names they are written
    // with: an item whose text changed is named after its old text.
    size_t k = nextSignificant(lx, 0);
    if (k < lx.size() && lx[k].kind == IxToken::Word && isWord(lx[k].text, "UPDATE"))
        return rewrite(lx, 0, lx.size(), true);
    if (k >= lx.size() || lx[k].kind != IxToken::Word || !isWord(lx[k].text, "SELECT"))
        return rewrite(lx, 0, lx.size());
    k = nextSignificant(lx, k + 1);
    while (k < lx.size() && lx[k].kind == IxToken::Word &&
           (isWord(lx[k].text, "DISTINCT") || isWord(lx[k].text, "ALL") ||
            isWord(lx[k].text, "UNIQUE")))
        k = nextSignificant(lx, k + 1);
    std::string out = rewrite(lx, 0, k);
    size_t from = k;
    int depth = 0;
    for (;; k++) {
        bool end =
            k >= lx.size() || (depth == 0 && lx[k].kind == IxToken::Word && listEnd(lx[k].text));
        if (end || (depth == 0 && lx[k].text == ",")) {
            std::string before;
            for (size_t j = from; j < k; j++)
                before += lx[j].text;
            std::string after = rewrite(lx, from, k);
            if (after != before && !hasAlias(lx, from, k)) {
                size_t tail = 0, unused = 0;
                std::string name = trimmed(before, unused);
                std::string text = trimmed(after, tail);
                after = after.substr(0, after.size() - tail - text.size()) + text + " AS " +
                        ixQuoteName(name) + after.substr(after.size() - tail);
            }
            out += after;
            if (end)
                break;
            out += lx[k].text;
            from = k + 1;
        } else if (lx[k].text == "(") {
            depth++;
        } else if (lx[k].text == ")") {
            depth--;
        }
    }
    return out + rewrite(lx, k, lx.size());
}
