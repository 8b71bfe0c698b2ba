// The arithmetic pass of ixExactArith (ixarith.h) and what its files
// share. ixarithchain.cpp reads the operators of a level (ixitems.h) into
// chains of nodes; ixarithtypes.cpp tells what a node gives (the callees,
// the types, the results); ixarithrender.cpp writes a level with its
// chains as the exact functions; ixarithselect.cpp describes the items of
// the outer select list; ixarith.cpp tells from the bytes and the tokens
// of a text whether the pass may have anything to do, and runs it.
//
// A node stays where it is once added (the nodes live in a deque), and its
// type is worked out once; a level is written item by item, those the
// pass does not change as they were written.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "sql/informix/ixarith.h"
#include "sql/informix/ixdatearith.h"
#include "sql/informix/ixfunctions.h"
#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"
#include "sql/sqltypes.h"

namespace ixarith {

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

// What the pass knows of a function it meets.
struct Callee {
    IxResult result = IxResult::Unknown;
    bool numericArgs = false;
    const IxFunction* adapter = nullptr;  // one of the adapter's own
};

// The name of a call, lower case.
std::string callName(const IxItem& call);
// What the pass knows of the function a call names.
Callee callee(const IxItem& call);

// True for an item of the statement's own words (not an operand or an
// operator) that is one of words, in any case.
inline bool oneOfWords(const IxItem& it, std::initializer_list<const char*> words) {
    if (it.kind != IxItem::Other)
        return false;
    for (const char* w : words)
        if (ixIsWord(it.text, w))
            return true;
    return false;
}

// The types the pass gives the operands it knows.
constexpr SqlColType UNKNOWN{-1, 0}, INTEGER{SQLINT, 4}, NUMBER{SQLDECIMAL, 32 << 8 | 255},
    TEXT{SQLCHAR, 1}, DATE{SQLDATE, 4};

inline bool dateOrTime(const SqlColType& t) {
    return t.type == SQLDATE || t.type == SQLDTIME || t.type == SQLINTERVAL;
}
// A DATETIME or INTERVAL: a chain with one computes through dec_time.
inline bool timeOrSpan(const SqlColType& t) { return t.type == SQLDTIME || t.type == SQLINTERVAL; }

// a op b where neither is a DATE, DATETIME or INTERVAL: INTEGER for + - *
// % of integers, some number else (which number does not change a result
// of these types).
inline SqlColType numberStep(char op, const SqlColType& a, const SqlColType& b) {
    if (a.type < 0 || b.type < 0)
        return UNKNOWN;
    bool integers = (a.type == SQLINT || a.type == SQLSMINT || a.type == SQLSERIAL) &&
                    (b.type == SQLINT || b.type == SQLSMINT || b.type == SQLSERIAL);
    return integers && op != '/' ? INTEGER : NUMBER;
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
    // A cursor over the items [from, to) of a level.
    static Cursor cursor(const IxLevel& lv, size_t from, size_t to) {
        Cursor c{lv, {}, 0};
        for (size_t k : lv.sig)
            if (k >= from && k < to)
                c.sig.push_back(k);
        return c;
    }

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
    int level(Cursor& c, char which);
    int unary(Cursor& c);
    // An operand; parentheses around one expression are seen through.
    int primary(Cursor& c);

    static std::string literalText(const Node& n) {
        return n.literal.empty() ? n.item->text : n.literal;
    }
    // -x of a number literal as written ("5", "'1.5'").
    static std::string negated(const std::string& t);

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
    bool allIntegers(int i) const;
    bool divides(int i) const;
    // True when the node is not SQLite's own: arithmetic that is not of
    // integer literals alone, a quotient, a negation, an exact literal.
    bool changed(int i) const;

    std::string item(const IxItem& it) {
        std::string out;
        renderItem(it, out);
        return out;
    }
    void renderItem(const IxItem& it, std::string& out);

    // The calls that read their first argument v in a type they are told:
    // extend(v, to, from), units_add(v, n, unit, from), units_sub(...)
    // and dec_fit(v, INTERVAL, to [, word]). Where the rewrite could not
    // tell (from IX_FROM_TEXT, no word) and the pass can, v is read as its
    // type (a DATE, a DATETIME or INTERVAL of its own qualifier) rather
    // than by the look of its text. False for another call, or when v's
    // type is not known.
    bool conversion(const IxItem& call, std::string& out);

    // The node as an operand of a call.
    std::string arg(int i);
    // A chain of one operator is that operator's call over its operands;
    // another, dec_calc with the operators between the operands.
    std::string chainText(const Node& n);

    // An arithmetic chain with an operand of a type that `is` takes.
    bool chainWith(const Node& n, bool (*is)(const SqlColType&));
    // A chain with a DATE, DATETIME or INTERVAL operand.
    bool dateChain(const Node& n) { return chainWith(n, dateOrTime); }
    // A chain with a DATETIME or INTERVAL operand, whose type must go with
    // it.
    bool timeChain(const Node& n) { return chainWith(n, timeOrSpan); }
    // dec_time(a, wa, 'op', b, wb ...): each operand with its type word. A
    // longer chain is cut as callText cuts one, the call before taking
    // the type of what it gives.
    std::string timeChainText(const Node& n);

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

// The select list from item k of the top level: each item rewritten keeps
// the name it is written with; returns the item after the list.
size_t selectList(Pass& pass, const IxLevel& top, size_t k, IxArith& out);

}  // namespace ixarith
