#include "sql/informix/ixarith.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sql/informix/ixdatearith.h"
#include "sql/informix/ixdates.h"
#include "sql/informix/ixfunctions.h"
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
    // What it gives, as far as the statement tells (type -1: not known);
    // worked out once.
    bool typed = false;
    SqlColType type{-1, 0};
};

// What a context asks of the items it renders.
struct Context {
    bool update = false;       // the top level of an UPDATE: "column =" assigns
    bool numericArgs = false;  // the arguments of sum, round ...: floating columns exact
};

// SQLite's own functions whose result the pass knows; the adapter's
// functions come with their own table (ixfunctions.h).
struct Builtin {
    const char* name;
    IxResult result;
};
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

// What the pass knows of a function it meets.
struct Callee {
    IxResult result = IxResult::Unknown;
    bool numericArgs = false;
    const IxFunction* adapter = nullptr;  // one of the adapter's own
};

// The name of a call, lower case.
std::string callName(const IxItem& call) {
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

// The types the pass gives the operands it knows.
constexpr SqlColType UNKNOWN{-1, 0}, INTEGER{SQLINT, 4}, NUMBER{SQLDECIMAL, 32 << 8 | 255},
    TEXT{SQLCHAR, 1}, DATE{SQLDATE, 4};

bool dateOrTime(const SqlColType& t) {
    return t.type == SQLDATE || t.type == SQLDTIME || t.type == SQLINTERVAL;
}
// A DATETIME or INTERVAL: a chain with one computes through dec_time.
bool timeOrSpan(const SqlColType& t) { return t.type == SQLDTIME || t.type == SQLINTERVAL; }

// The type a result kind stands for, as an operand.
SqlColType resultType(IxResult r) {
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

// a op b where neither is a DATE, DATETIME or INTERVAL: INTEGER for + - *
// % of integers, some number else (which number does not change a result
// of these types).
SqlColType numberStep(char op, const SqlColType& a, const SqlColType& b) {
    if (a.type < 0 || b.type < 0)
        return UNKNOWN;
    bool integers = (a.type == SQLINT || a.type == SQLSMINT || a.type == SQLSERIAL) &&
                    (b.type == SQLINT || b.type == SQLSMINT || b.type == SQLSERIAL);
    return integers && op != '/' ? INTEGER : NUMBER;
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
    Pass(const std::vector<IxToken>& lx, const IxColumnTypes& columns)
        : lx_(lx), columns_(columns) {}
    bool tooDeep = false;

    void render(const IxLevel& lv, size_t from, size_t to, Context ctx, std::string& out);
    std::string raw(size_t first, size_t last) const {
        std::string s;
        for (size_t i = first; i < last; i++)
            s += lx_[i].text;
        return s;
    }
    // What the items [from, to) of a level give, without a name after
    // them: its result and type added to out.
    void describe(const IxLevel& lv, size_t from, size_t to, bool named, IxArith& out);

private:
    const std::vector<IxToken>& lx_;
    const IxColumnTypes& columns_;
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
    static bool integerLiteral(const Node& n) {
        return n.kind == Node::Leaf && n.item->integer && n.literal.empty();
    }
    // The column a leaf names, null for another leaf.
    const IxColumnInfo* column(const Node& n) const {
        if (n.kind != Node::Leaf || n.item->form != IxItem::Plain || n.item->column.empty())
            return nullptr;
        auto it = columns_.find(n.item->column);
        return it == columns_.end() ? nullptr : &it->second;
    }
    bool floatingLeaf(const Node& n) const {
        const IxColumnInfo* c = column(n);
        return c && c->floating;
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
        if (it.form == IxItem::Call && conversion(it, out))
            return;
        Context ctx;
        if (it.form == IxItem::Call)
            ctx.numericArgs = callee(it).numericArgs;
        out += it.form == IxItem::Group ? "(" : it.form == IxItem::Call ? it.text + "(" : it.text;
        render(*it.inner, 0, it.inner->items.size(), ctx, out);
        out += it.close;
    }

    // The calls that read their first argument v in a type they are told:
    // extend(v, to, from), units_add(v, n, unit, from), units_sub(...)
    // and dec_fit(v, INTERVAL, to [, word]). Where the rewrite could not
    // tell (from IX_FROM_TEXT, no word) and the pass can, v is read as its
    // type (a DATE, a DATETIME or INTERVAL of its own qualifier) rather
    // than by the look of its text. False for another call, or when v's
    // type is not known.
    bool conversion(const IxItem& call, std::string& out) {
        std::string name = callName(call);
        size_t from = name == "extend" ? 2 : name == "units_add" || name == "units_sub" ? 3 : 0;
        bool fit = name == "dec_fit";
        if ((from == 0 && !fit) || call.close.empty())
            return false;
        std::vector<std::string> args = arguments(call);
        int32_t value = 0;
        if (fit ? args.size() != 3 || !ixIntegerArgument(args[1], &value) || value != SQLINTERVAL
                : args.size() != from + 1 || !ixIntegerArgument(args[from], &value) ||
                      value != IX_FROM_TEXT)
            return false;
        const IxLevel& lv = *call.inner;
        std::vector<size_t> commas;
        for (size_t k : lv.sig)
            if (lv.items[k].kind == IxItem::Other && lv.items[k].text == ",")
                commas.push_back(k);
        SqlColType type = firstArgumentType(call);
        std::string told;
        if (fit && type.type == SQLINTERVAL)
            told = std::to_string(ixTimeWord(type));
        else if (!fit && type.type == SQLDATE)
            told = std::to_string(IX_FROM_DATE);
        else if (!fit && type.type == SQLDTIME)
            told = std::to_string(type.length);
        else
            return false;
        out += call.text + "(";
        commas.push_back(lv.items.size());
        render(lv, 0, commas[0], Context(), out);
        for (size_t a = 1; a < commas.size(); a++) {
            out += ",";
            if (a == from)
                out += " " + told;
            else
                render(lv, commas[a - 1] + 1, commas[a], Context(), out);
        }
        if (fit)
            out += ", " + told;
        out += call.close;
        return true;
    }

    // The node as an operand of a call.
    std::string arg(int i) {
        const Node& n = node(i);
        switch (n.kind) {
            case Node::Leaf:
                if (floatingLeaf(n))
                    return "dec_num(" + n.item->text + ")";
                return n.item->form == IxItem::Plain ? literalText(n) : item(*n.item);
            case Node::Neg: {
                // A DATE, DATETIME or INTERVAL has no negative: its type
                // goes with it, for the error.
                SqlColType t = typeOf(n.child);
                return "dec_neg(" + arg(n.child) +
                       (dateOrTime(t) ? ", " + std::to_string(ixTimeWord(t)) : "") + ")";
            }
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
        if (timeChain(n))
            return timeChainText(n);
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

    // An arithmetic chain with an operand of a type that `is` takes.
    bool chainWith(const Node& n, bool (*is)(const SqlColType&)) {
        if (n.level == '|')
            return false;
        for (int o : n.operands)
            if (is(typeOf(o)))
                return true;
        return false;
    }
    // A chain with a DATE, DATETIME or INTERVAL operand.
    bool dateChain(const Node& n) { return chainWith(n, dateOrTime); }
    // A chain with a DATETIME or INTERVAL operand, whose type must go with
    // it.
    bool timeChain(const Node& n) { return chainWith(n, timeOrSpan); }
    // dec_time(a, wa, 'op', b, wb ...): each operand with its type word. A
    // longer chain is cut as callText cuts one, the call before taking
    // the type of what it gives.
    std::string timeChainText(const Node& n) {
        auto word = [](const SqlColType& t) { return std::to_string(ixTimeWord(t)); };
        SqlColType t = typeOf(n.operands[0]);
        std::string acc = arg(n.operands[0]) + ", " + word(t);
        size_t k = 1;
        do {
            std::string call = "dec_time(" + acc;
            for (size_t args = 2; k < n.operands.size() && args + 3 <= CALL_ARGUMENTS; args += 3) {
                const std::string& op = n.ops[k - 1];
                t = step(op[0], t, typeOf(n.operands[k]));
                call +=
                    ", '" + op + "', " + arg(n.operands[k]) + ", " + word(typeOf(n.operands[k]));
                k++;
            }
            acc = call + "), " + word(t);
        } while (k < n.operands.size());
        return acc.substr(0, acc.rfind(", "));
    }

    static bool assignment(const Cursor& c, size_t k) {
        return k >= 2 && c.at(k)->text == "=" && c.at(k - 1)->kind == IxItem::Operand &&
               (ixIsWord(c.at(k - 2)->text, "SET") || c.at(k - 2)->text == ",");
    }

    IxResult resultOf(int i);
    SqlColType typeOf(int i);
    SqlColType leafType(const IxItem& it);
    SqlColType firstArgumentType(const IxItem& call);
    std::vector<std::string> arguments(const IxItem& call) const;
    static SqlColType step(char op, const SqlColType& a, const SqlColType& b) {
        if (dateOrTime(a) || dateOrTime(b))
            return ixTimeResultType(op, a, b);
        return numberStep(op, a, b);
    }
};

// The arguments of a call as written (its inner level split at the commas).
std::vector<std::string> Pass::arguments(const IxItem& call) const {
    std::vector<std::string> args;
    if (!call.inner)
        return args;
    const IxLevel& lv = *call.inner;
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
    if (!lv.sig.empty())
        flush();
    return args;
}

// What a leaf gives, as far as the statement tells.
SqlColType Pass::leafType(const IxItem& it) {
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
        std::string written = raw(it.first, it.last);
        written.erase(std::remove(written.begin(), written.end(), ' '), written.end());
        if (ixLower(written) == IX_TODAY_SQL)
            return DATE;
    }
    Callee f = callee(it);
    if (!f.adapter || !f.adapter->type)
        return resultType(f.result);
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
            return allIntegers(i) ? IxResult::Integer : IxResult::Number;
    }
    return IxResult::Unknown;
}

void Pass::render(const IxLevel& lv, size_t from, size_t to, Context ctx, std::string& out) {
    Cursor c{lv, {}, 0};
    for (size_t k : lv.sig)
        if (k >= from && k < to)
            c.sig.push_back(k);
    size_t emitted = from;     // items before this one are written
    bool limitClause = false;  // after LIMIT: SQLite takes integers there
    for (size_t k = 0; k < c.sig.size();) {
        const IxItem& it = *c.at(k);
        limitClause = limitClause || (it.kind == IxItem::Other && ixIsWord(it.text, "LIMIT"));
        bool unaryStart = it.kind == IxItem::Op &&
                          (it.text == "-" || it.text == "+" || it.text == "~") &&
                          (k == 0 || c.at(k - 1)->kind != IxItem::Operand);
        c.pos = k;
        int root = it.kind == IxItem::Operand || unaryStart ? chain(c) : -1;
        size_t end = root >= 0 ? c.pos : k + 1;
        bool exactArgument = root >= 0 && ctx.numericArgs && floatingLeaf(node(root));
        bool limit = root >= 0 && limitClause && !integerLiteral(node(root));
        if (root < 0 || !(changed(root) || exactArgument || limit)) {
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
        if (limit)
            text = "dec_fit(" + text + ", " + std::to_string(SQLINT) + ", 4)";
        else if (dateOrTime(typeOf(root)))
            ;  // its text orders as its value does
        else if (compared)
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

void Pass::describe(const IxLevel& lv, size_t from, size_t to, bool named, IxArith& out) {
    Cursor c{lv, {}, 0};
    for (size_t k : lv.sig)
        if (k >= from && k < to)
            c.sig.push_back(k);
    if (named)
        c.sig.resize(c.sig.size() >= 2 && ixIsWord(c.at(c.sig.size() - 2)->text, "AS")
                         ? c.sig.size() - 2
                         : c.sig.size() - 1);
    int root = chain(c);
    bool whole = root >= 0 && c.pos == c.sig.size();
    SqlColType t = whole ? typeOf(root) : UNKNOWN;
    out.results.push_back(whole ? resultOf(root) : IxResult::Unknown);
    out.types.push_back(dateOrTime(t) ? t : UNKNOWN);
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
    return k;
}

// The words after which the pass may have something to do: LIMIT and
// OFFSET take integers, and the calls that bring a value to a type read it
// in its own type (Pass::conversion).
constexpr std::string_view WORDS_TO_LOOK_AT[] = {"LIMIT",     "OFFSET",    "EXTEND",
                                                 "UNITS_ADD", "UNITS_SUB", "DEC_FIT"};
bool wordToLookAt(const char* p, size_t n) {
    for (std::string_view w : WORDS_TO_LOOK_AT)
        if (n == w.size() && strncasecmp(p, w.data(), n) == 0)
            return true;
    return false;
}

// A byte of a word or a number, as the tokenizer reads them.
bool wordByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' ||
           u == '$' || u >= 0x80;
}

// The bytes plainBytes looks at: signs, quotes, braces, "(", digits, the
// first letters of CASE and of the words of wordToLookAt in either case,
// and the zero byte that ends a text.
constexpr std::array<bool, 256> notedBytes() {
    std::array<bool, 256> noted{};
    for (unsigned char c : std::string_view("+-*/%~.'\"`[{(0123456789cC"))
        noted[c] = true;
    for (std::string_view w : WORDS_TO_LOOK_AT) {
        noted[static_cast<unsigned char>(w[0])] = true;
        noted[static_cast<unsigned char>(w[0] | 0x20)] = true;
    }
    noted[0] = true;
    return noted;
}
constexpr std::array<bool, 256> NOTED = notedBytes();

// The lengths of the words of wordToLookAt, a bit each.
constexpr uint64_t lookAtLengths() {
    uint64_t lengths = 0;
    for (std::string_view w : WORDS_TO_LOOK_AT)
        lengths |= uint64_t{1} << w.size();
    return lengths;
}
constexpr uint64_t LOOK_AT_LENGTHS = lookAtLengths();
static_assert(std::size(WORDS_TO_LOOK_AT) > 0);

// True when the bytes of a text alone show that ixMayCompute finds
// nothing: outside strings, quoted names and { } comments no byte of a
// sign (+ - * / % ~, a point, the -- and /* of comments), no number with
// anything but digits or of more than 18 characters, no word of
// wordToLookAt, "(" and CASE fewer than the depth, no SELECT or "{" at the
// start. Quotes, braces and words are read where the tokenizer reads them
// (a word begins after a byte that is not of one; digits right after a
// parameter's are a number here). Every reason of ixMayCompute to say true
// must show here.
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
        char c = d[i];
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
                    const void* mark = std::memchr(d + i, close, n - i);
                    if (!mark) {
                        i = n;
                        break;
                    }
                    i = static_cast<size_t>(static_cast<const char*>(mark) - d);
                    if (close != ']' && i + 1 < n && d[i + 1] == close) {
                        i++;
                        continue;
                    }
                    break;
                }
                continue;
            }
            case '{':
                while (i < n && d[i] != '}')
                    i++;
                continue;
            case '(':
                opens++;
                continue;
            case '\0':
                continue;  // a zero byte inside the text: neither word nor sign
            default:
                break;
        }
        if (i > 0 && wordByte(d[i - 1]))
            continue;  // inside a word or a number
        size_t end = i;
        while (end < n && wordByte(d[end]))
            end++;
        if (c >= '0' && c <= '9') {
            // A number of digits alone, at most 18 of them.
            if (end - i > 18 ||
                !std::all_of(d + i, d + end, [](char x) { return x >= '0' && x <= '9'; }))
                return false;
        } else {
            // Most words have none of the lengths of those looked for.
            size_t n = end - i;
            if (n < 64 && ((LOOK_AT_LENGTHS >> n) & 1) && wordToLookAt(d + i, n))
                return false;
            opens += n == 4 && strncasecmp(d + i, "CASE", 4) == 0;
        }
        i = end - 1;
    }
    return opens < static_cast<size_t>(IX_ARITH_DEPTH);
}

}  // namespace

// A look over the tokens' places, without reading them into items; with
// floating columns the pass always runs.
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
                if ((first && t.length == 6 && strncasecmp(p, "SELECT", 6) == 0) ||
                    wordToLookAt(p, t.length))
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

IxArith ixExactArith(const std::string& sql, const IxColumnTypes& columns) {
    IxArith out;
    // Most statements but SELECT have nothing to rewrite.
    bool floating = false;
    for (const auto& [name, column] : columns)
        floating = floating || column.floating;
    if (!floating && !ixMayCompute(sql)) {
        out.sql = sql;
        return out;
    }
    std::vector<IxToken> lx = ixTokenize(sql);
    bool tooDeep = false;
    std::unique_ptr<IxLevel> top = ixReadLevels(lx, IX_ARITH_DEPTH, tooDeep);
    Pass pass(lx, columns);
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
        out.types.clear();
    }
    return out;
}
