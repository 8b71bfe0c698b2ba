#include "sql/informix/ixarith.h"

#include <strings.h>
#include <array>
#include <cctype>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"

namespace {

// --- chains of operators ----------------------------------------------------------------

struct Node {
    enum Kind { Leaf, Neg, Tilde, Chain } kind = Leaf;
    const IxItem* item = nullptr;  // Leaf
    std::string literal;           // Leaf: a number literal with its sign, when it has one
    int child = -1;                // Neg, Tilde
    char level = 0;                // Chain: '+' additive, '*' multiplicative, '|' ||, ->
    std::vector<int> operands;     // Chain
    std::vector<std::string> ops;  // Chain: the operator before each operand after the first
};

// What a context asks of the items it renders.
struct Context {
    bool update = false;       // the top level of an UPDATE: "column =" assigns
    bool numericArgs = false;  // the arguments of sum, round ...: floating columns exact
};

// The names of the numeric functions whose arguments read floating
// columns exactly, and what the functions of a select item give.
struct Function {
    const char* name;
    IxResult result;
    bool numericArgs;
};
constexpr Function FUNCTIONS[] = {
    {"sum", IxResult::Number, true},       {"total", IxResult::Number, true},
    {"avg", IxResult::Number, true},       {"round", IxResult::Number, true},
    {"trunc", IxResult::Number, true},     {"abs", IxResult::Number, true},
    {"mod", IxResult::Number, true},       {"count", IxResult::Integer, false},
    {"length", IxResult::Integer, false},  {"instr", IxResult::Integer, false},
    {"unicode", IxResult::Integer, false}, {"substr", IxResult::Text, false},
    {"substring", IxResult::Text, false},  {"upper", IxResult::Text, false},
    {"lower", IxResult::Text, false},      {"trim", IxResult::Text, false},
    {"ltrim", IxResult::Text, false},      {"rtrim", IxResult::Text, false},
    {"printf", IxResult::Text, false},     {"format", IxResult::Text, false},
    {"quote", IxResult::Text, false},      {"hex", IxResult::Text, false},
    {"char", IxResult::Text, false},       {"group_concat", IxResult::Text, false},
    {"date", IxResult::Text, false},       {"time", IxResult::Text, false},
    {"datetime", IxResult::Text, false},   {"strftime", IxResult::Text, false},
    {"typeof", IxResult::Text, false},
};

const Function* function(const IxItem& call) {
    size_t n = call.text.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(call.text[n - 1])))
        n--;
    std::string name = ixLower(call.text.substr(0, n));
    for (const Function& f : FUNCTIONS)
        if (name == f.name)
            return &f;
    return nullptr;
}

// name(...) of a chain: its first operand, then `group` arguments for
// each further operand (the operand, or the operator and the operand). A
// call takes at most CALL_ARGUMENTS arguments (SQLite takes 127): a longer
// chain is cut into calls that take the call before as their first
// operand.
constexpr size_t CALL_ARGUMENTS = 100;

std::string callText(const char* name, const std::vector<std::string>& args, size_t group) {
    std::string acc = args[0];
    size_t i = 1;
    do {
        std::string call = std::string(name) + "(" + acc;
        for (size_t n = 1; i < args.size() && n + group <= CALL_ARGUMENTS; n += group)
            for (size_t g = 0; g < group && i < args.size(); g++)
                call += ", " + args[i++];
        acc = call + ")";
    } while (i < args.size());
    return acc;
}

// The function of a chain of one operator.
const char* chainFunction(const std::string& op) {
    return op == "+"   ? "dec_add"
           : op == "-" ? "dec_sub"
           : op == "*" ? "dec_mul"
           : op == "/" ? "dec_div"
                       : "dec_mod";
}

bool comparison(const IxItem* it) {
    if (!it || it->kind != IxItem::Other)
        return false;
    static const char* const ops[] = {"=", "==", "<", ">", "<=", ">=", "<>", "!="};
    for (const char* op : ops)
        if (it->text == op)
            return true;
    return ixIsWord(it->text, "BETWEEN") || ixIsWord(it->text, "IN");
}

// The words after which parentheses belong to the statement, not to an
// expression: IN (...), VALUES (...), EXISTS (...) ...
bool syntaxBefore(const IxItem& it) {
    static const char* const words[] = {"IN", "VALUES", "EXISTS", "OVER", "FILTER", "AS", "USING"};
    if (it.kind != IxItem::Other)
        return false;
    for (const char* w : words)
        if (ixIsWord(it.text, w))
            return true;
    return false;
}

class Pass {
public:
    Pass(const std::vector<IxToken>& lx, const IxFloatingColumns& floating)
        : lx_(lx), floating_(floating) {}
    bool tooDeep = false;

    void render(const IxLevel& lv, size_t from, size_t to, Context ctx, std::string& out);
    std::string raw(size_t first, size_t last) const {
        std::string s;
        for (size_t i = first; i < last; i++)
            s += lx_[i].text;
        return s;
    }
    // What the items [from, to) of a level give, without a name after them.
    IxResult result(const IxLevel& lv, size_t from, size_t to, bool named);

private:
    const std::vector<IxToken>& lx_;
    const IxFloatingColumns& floating_;
    // A deque: a node stays where it is while rendering it adds others.
    std::deque<Node> nodes_;

    // The parser of a chain over the significant items of one level.
    struct Cursor {
        const IxLevel& lv;
        std::vector<size_t> sig;  // of the range
        size_t pos;
        const IxItem* at(size_t k) const { return k < sig.size() ? &lv.items[sig[k]] : nullptr; }
    };

    const Node& node(int i) const { return nodes_[static_cast<size_t>(i)]; }
    int add(Node n) {
        nodes_.push_back(std::move(n));
        return static_cast<int>(nodes_.size()) - 1;
    }

    // The operators of a precedence level: '+' + -, '*' * / %, '|' || ->,
    // 's' the signs.
    static bool opAt(const Cursor& c, char level) {
        const IxItem* it = c.at(c.pos);
        if (!it || it->kind != IxItem::Op)
            return false;
        const std::string& t = it->text;
        switch (level) {
            case '+':
                return t == "+" || t == "-";
            case '*':
                return t == "*" || t == "/" || t == "%";
            case '|':
                return t == "||" || t == "->";
            default:
                return t == "+" || t == "-" || t == "~";
        }
    }

    int chain(Cursor& c) { return level(c, '+'); }
    // One precedence level: + -, then * / %, then || ->, then the signs.
    int level(Cursor& c, char which) {
        auto operand = [&]() {
            return which == '+' ? level(c, '*') : which == '*' ? level(c, '|') : unary(c);
        };
        int first = operand();
        if (first < 0 || !opAt(c, which))
            return first;
        Node n;
        n.kind = Node::Chain;
        n.level = which;
        n.operands.push_back(first);
        while (opAt(c, which)) {
            std::string op = c.at(c.pos)->text;
            size_t back = c.pos++;
            int next = operand();
            if (next < 0) {
                c.pos = back;  // the operator belongs to what follows
                break;
            }
            n.ops.push_back(op);
            n.operands.push_back(next);
        }
        return n.operands.size() == 1 ? first : add(std::move(n));
    }

    int unary(Cursor& c) {
        std::string signs;
        while (opAt(c, 's')) {
            signs += c.at(c.pos++)->text;
            if (signs.size() > static_cast<size_t>(IX_ARITH_DEPTH)) {
                tooDeep = true;
                return -1;
            }
        }
        int operand = primary(c);
        if (operand < 0)
            return -1;
        for (size_t k = signs.size(); k-- > 0;) {
            if (signs[k] == '+')
                continue;  // a plus sign changes nothing
            Node& o = nodes_[static_cast<size_t>(operand)];
            if (signs[k] == '-' && o.kind == Node::Leaf && (o.item->integer || o.item->exact)) {
                o.literal = negated(literalText(o));
                continue;
            }
            Node n;
            n.kind = signs[k] == '-' ? Node::Neg : Node::Tilde;
            n.child = operand;
            operand = add(std::move(n));
        }
        return operand;
    }

    // An operand; parentheses around one expression are seen through.
    int primary(Cursor& c) {
        const IxItem* it = c.at(c.pos);
        if (!it || it->kind != IxItem::Operand)
            return -1;
        bool syntax = c.pos > 0 && syntaxBefore(*c.at(c.pos - 1));
        c.pos++;
        if (it->form == IxItem::Group && it->inner && !it->close.empty() && !syntax) {
            Cursor inside{*it->inner, it->inner->sig, 0};
            int root = chain(inside);
            if (root >= 0 && inside.pos == inside.sig.size())
                return root;
        }
        Node n;
        n.item = it;
        return add(std::move(n));
    }

    static std::string literalText(const Node& n) {
        return n.literal.empty() ? n.item->text : n.literal;
    }
    // -x of a number literal as written ("5", "'1.5'").
    static std::string negated(const std::string& t) {
        if (!t.empty() && t[0] == '\'')
            return t.size() > 1 && t[1] == '-' ? "'" + t.substr(2) : "'-" + t.substr(1);
        return !t.empty() && t[0] == '-' ? t.substr(1) : "-" + t;
    }

    bool literal(const Node& n) const {
        return n.kind == Node::Leaf && (n.item->integer || n.item->exact);
    }
    bool floatingLeaf(const Node& n) const {
        return n.kind == Node::Leaf && n.item->form == IxItem::Plain && !n.item->column.empty() &&
               floating_.count(n.item->column) > 0;
    }
    bool allIntegers(int i) const {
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
    bool divides(int i) const {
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
    // True when the node is not SQLite's own: arithmetic that is not of
    // integer literals alone, a quotient, a negation, an exact literal.
    bool changed(int i) const {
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

    std::string item(const IxItem& it) {
        std::string out;
        renderItem(it, out);
        return out;
    }
    void renderItem(const IxItem& it, std::string& out) {
        if (!it.inner) {
            out += it.text;
            return;
        }
        Context ctx;
        if (it.form == IxItem::Call) {
            const Function* f = function(it);
            ctx.numericArgs = f && f->numericArgs;
        }
        out += it.form == IxItem::Group ? "(" : it.form == IxItem::Call ? it.text + "(" : it.text;
        render(*it.inner, 0, it.inner->items.size(), ctx, out);
        out += it.close;
    }

    // The node as an operand of a call.
    std::string arg(int i) {
        const Node& n = node(i);
        switch (n.kind) {
            case Node::Leaf:
                if (floatingLeaf(n))
                    return "dec_num(" + n.item->text + ")";
                return n.item->form == IxItem::Plain ? literalText(n) : item(*n.item);
            case Node::Neg:
                return "dec_neg(" + arg(n.child) + ")";
            case Node::Tilde:
                return "~" + arg(n.child);
            case Node::Chain:
                return chainText(n);
        }
        return std::string();
    }
    // A chain of one operator is that operator's call over its operands;
    // another, dec_calc with the operators between the operands.
    std::string chainText(const Node& n) {
        std::vector<std::string> args{arg(n.operands[0])};
        if (n.level == '|') {
            for (size_t k = 1; k < n.operands.size(); k++)
                args[0] += " " + n.ops[k - 1] + " " + arg(n.operands[k]);
            return args[0];
        }
        bool mixed = false;
        for (const std::string& op : n.ops)
            mixed = mixed || op != n.ops[0];
        for (size_t k = 1; k < n.operands.size(); k++) {
            if (mixed)
                args.push_back("'" + n.ops[k - 1] + "'");
            args.push_back(arg(n.operands[k]));
        }
        return mixed ? callText("dec_calc", args, 2) : callText(chainFunction(n.ops[0]), args, 1);
    }

    static bool assignment(const Cursor& c, size_t k) {
        return k >= 2 && c.at(k)->text == "=" && c.at(k - 1)->kind == IxItem::Operand &&
               (ixIsWord(c.at(k - 2)->text, "SET") || c.at(k - 2)->text == ",");
    }

    IxResult resultOf(int i) const;
};

IxResult Pass::resultOf(int i) const {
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
            const Function* f = it.form == IxItem::Call ? function(it) : nullptr;
            return f ? f->result : IxResult::Unknown;
        }
        case Node::Neg: {
            IxResult r = resultOf(n.child);
            return r == IxResult::Integer || r == IxResult::Decimal ? r : IxResult::Number;
        }
        case Node::Tilde:
            return IxResult::Integer;
        case Node::Chain:
            if (n.level == '|')
                return IxResult::Text;
            if (divides(i))
                return IxResult::Decimal;
            return allIntegers(i) ? IxResult::Integer : IxResult::Number;
    }
    return IxResult::Unknown;
}

void Pass::render(const IxLevel& lv, size_t from, size_t to, Context ctx, std::string& out) {
    Cursor c{lv, {}, 0};
    for (size_t k : lv.sig)
        if (k >= from && k < to)
            c.sig.push_back(k);
    size_t emitted = from;  // items before this one are written
    for (size_t k = 0; k < c.sig.size();) {
        const IxItem& it = *c.at(k);
        bool unaryStart = it.kind == IxItem::Op &&
                          (it.text == "-" || it.text == "+" || it.text == "~") &&
                          (k == 0 || c.at(k - 1)->kind != IxItem::Operand);
        c.pos = k;
        int root = it.kind == IxItem::Operand || unaryStart ? chain(c) : -1;
        size_t end = root >= 0 ? c.pos : k + 1;
        bool exactArgument = root >= 0 && ctx.numericArgs && floatingLeaf(node(root));
        if (root < 0 || !(changed(root) || exactArgument)) {
            k = end;  // as written, inner levels rendered
            continue;
        }
        for (; emitted < c.sig[k]; emitted++)
            renderItem(lv.items[emitted], out);
        bool compared =
            (k > 0 && comparison(c.at(k - 1)) && !(ctx.update && assignment(c, k - 1))) ||
            comparison(c.at(end));
        std::string text = arg(root);
        const Node& r = node(root);
        if (compared)
            text = "CAST(" + text + " AS TEXT) COLLATE decimal";
        else if (r.kind != Node::Leaf)
            text = "(" + text + " COLLATE decimal)";
        out += text;
        emitted = c.sig[end - 1] + 1;
        k = end;
    }
    for (; emitted < to; emitted++)
        renderItem(lv.items[emitted], out);
}

IxResult Pass::result(const IxLevel& lv, size_t from, size_t to, bool named) {
    Cursor c{lv, {}, 0};
    for (size_t k : lv.sig)
        if (k >= from && k < to)
            c.sig.push_back(k);
    if (named)
        c.sig.resize(c.sig.size() >= 2 && ixIsWord(c.at(c.sig.size() - 2)->text, "AS")
                         ? c.sig.size() - 2
                         : c.sig.size() - 1);
    int root = chain(c);
    return root >= 0 && c.pos == c.sig.size() ? resultOf(root) : IxResult::Unknown;
}

// --- the outer select list ----------------------------------------------------------------

// The words after a select list.
bool listEnd(const IxItem& it) {
    static const char* const words[] = {"FROM",  "INTO",  "UNION", "INTERSECT", "EXCEPT", "ORDER",
                                        "GROUP", "WHERE", "LIMIT", "HAVING",    "WINDOW"};
    if (it.kind != IxItem::Other)
        return false;
    for (const char* k : words)
        if (ixIsWord(it.text, k))
            return true;
    return false;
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
    if (last.kind != IxItem::Operand || last.form != IxItem::Plain || last.column.empty() ||
        last.text.find('.') != std::string::npos)
        return false;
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
        if (t.size() > 2 && lv.items[k].kind == IxItem::Other &&
            t.compare(t.size() - 2, 2, ".*") == 0)
            return true;
        alone = ++count == 1 && t == "*";
    }
    return alone && count == 1;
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

// The select list from item k of the top level: each item rewritten keeps
// the name it is written with; returns the item after the list.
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
        if (after != before && !named) {
            size_t tail = 0, unused = 0;
            std::string name = trimmed(before, unused);
            std::string text = trimmed(after, tail);
            after = after.substr(0, after.size() - tail - text.size()) + text + " AS " +
                    ixQuoteName(name) + after.substr(after.size() - tail);
        }
        out.sql += after;
        known = known && !star(top, from, k);
        out.results.push_back(pass.result(top, from, k, named));
        if (end)
            break;
        out.sql += top.items[k].text;
        from = k + 1;
    }
    if (!known)
        out.results.clear();
    return k;
}

// A byte of a word or a number, as the tokenizer reads them.
bool wordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' ||
           u == '$' || u >= 0x80;
}

// True when the bytes of a text alone show that mayCompute finds nothing:
// outside strings, quoted names and { } comments no byte of a sign (+ - *
// / % ~, a point, the -- and /* of comments), no number with an e or of
// more than 18 characters, no "(" and "case" enough for the depth, no
// SELECT or "{" at the start. Quotes and braces are skipped as the
// tokenizer reads them. (Every reason of mayCompute to say true must show
// here.)
// The bytes plainBytes looks at: signs, quotes, braces, "(", the c of
// CASE and digits, and the zero byte that ends a text.
constexpr std::array<bool, 256> notedBytes() {
    std::array<bool, 256> noted{};
    for (unsigned char c : std::string_view("+-*/%~.'\"`[{(cC0123456789"))
        noted[c] = true;
    noted[0] = true;
    return noted;
}
constexpr std::array<bool, 256> NOTED = notedBytes();

bool plainBytes(const std::string& sql) {
    size_t n = sql.size(), i = 0, opens = 0;
    while (i < n && (sql[i] == ' ' || (sql[i] >= '\t' && sql[i] <= '\r')))
        i++;
    if (i < n && sql[i] == '{')
        return false;
    if (n - i >= 6 && strncasecmp(sql.data() + i, "SELECT", 6) == 0 &&
        (n - i == 6 || !wordByte(sql[i + 6])))
        return false;
    const char* d = sql.data();
    for (i = 0; i < n; i++) {
        // Most bytes are none of those below (the closing zero byte is one).
        while (!NOTED[static_cast<unsigned char>(d[i])])
            i++;
        if (i >= n)
            break;
        char c = sql[i];
        switch (c) {
            case '+':
            case '-':
            case '*':
            case '/':
            case '%':
            case '~':
            case '.':
                return false;
            case '\'':
            case '"':
            case '`':
            case '[': {
                // Closed by the same mark, doubled inside; [...] by "]".
                char close = c == '[' ? ']' : c;
                for (i++; i < n; i++) {
                    if (sql[i] != close)
                        continue;
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                        i++;
                        continue;
                    }
                    break;
                }
                continue;
            }
            case '{':
                while (i < n && sql[i] != '}')
                    i++;
                continue;
            case '(':
                opens++;
                continue;
            case 'c':
            case 'C':
                opens += n - i >= 4 && strncasecmp(sql.data() + i, "CASE", 4) == 0;
                continue;
            default:
                break;
        }
        if (c < '0' || c > '9' || (i > 0 && wordByte(sql[i - 1])))
            continue;
        // A number: its characters up to the next that is not of a word.
        size_t end = i;
        for (; end < n && wordByte(sql[end]); end++)
            if (sql[end] == 'e' || sql[end] == 'E')
                return false;
        if (end - i > 18)
            return false;
    }
    return opens < static_cast<size_t>(IX_ARITH_DEPTH);
}

}  // namespace

// A look over the tokens' places, without reading them into items.
bool ixMayCompute(const std::string& sql) {
    if (plainBytes(sql))
        return false;
    size_t opens = 0;
    bool first = true;
    IxScanner scan(sql);
    IxSpan t;
    while (scan.next(t)) {
        const char* p = sql.data() + t.start;
        switch (t.kind) {
            case IxToken::Space:
            case IxToken::Comment:
                continue;
            case IxToken::Word:
                if (first && t.length == 6 && strncasecmp(p, "SELECT", 6) == 0)
                    return true;
                opens += t.length == 4 && strncasecmp(p, "CASE", 4) == 0;
                break;
            case IxToken::Number:
                for (size_t i = 0; i < t.length; i++)
                    if (p[i] == '.' || p[i] == 'e' || p[i] == 'E')
                        return true;
                if (t.length > 18)
                    return true;
                break;
            case IxToken::Punct:
                if (t.length == 1 &&
                    (*p == '+' || *p == '-' || *p == '*' || *p == '/' || *p == '%' || *p == '~'))
                    return true;
                opens += t.length == 1 && *p == '(';
                break;
            default:
                break;
        }
        first = false;
    }
    return opens >= static_cast<size_t>(IX_ARITH_DEPTH);
}

IxArith ixExactArith(const std::string& sql, const IxFloatingColumns& floating) {
    IxArith out;
    // Most statements but SELECT have nothing to rewrite.
    if (floating.empty() && !ixMayCompute(sql)) {
        out.sql = sql;
        return out;
    }
    std::vector<IxToken> lx = ixTokenize(sql);
    bool tooDeep = false;
    std::unique_ptr<IxLevel> top = ixReadLevels(lx, IX_ARITH_DEPTH, tooDeep);
    Pass pass(lx, floating);
    if (!tooDeep) {
        const IxLevel& lv = *top;
        size_t n = lv.items.size();
        auto firstWord = [&](const char* w) {
            return !lv.sig.empty() && ixIsWord(lv.items[lv.sig[0]].text, w);
        };
        if (firstWord("UPDATE")) {
            Context ctx;
            ctx.update = true;
            pass.render(lv, 0, n, ctx, out.sql);
        } else if (firstWord("SELECT")) {
            size_t k = 1;
            while (k < lv.sig.size() && (ixIsWord(lv.items[lv.sig[k]].text, "DISTINCT") ||
                                         ixIsWord(lv.items[lv.sig[k]].text, "ALL") ||
                                         ixIsWord(lv.items[lv.sig[k]].text, "UNIQUE")))
                k++;
            size_t list = k < lv.sig.size() ? lv.sig[k] : n;
            pass.render(lv, 0, list, Context(), out.sql);
            size_t rest = selectList(pass, lv, list, out);
            pass.render(lv, rest, n, Context(), out.sql);
        } else {
            pass.render(lv, 0, n, Context(), out.sql);
        }
    }
    if (tooDeep || pass.tooDeep) {
        out.sql = sql;
        out.tooDeep = true;
        out.results.clear();
    }
    return out;
}
