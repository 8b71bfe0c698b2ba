/*
 * Parses the significant items of one level into a tree of nodes by recursive descent. level
 * climbs from + - through * / % and || -> down to the signs, and each level gathers its run of
 * operators into one Chain node. primary takes an operand and looks into parentheses that hold
 * exactly one expression. Every node is appended to the pass's deque and known by its index, with
 * -1 when nothing could be read.
 */
#include "sql/informix/ixarithpass.h"

#include <cstddef>
#include <string>
#include <utility>

namespace ixarith {

namespace {

// The words after which parentheses belong to the statement, not to an
// expression: IN (...), VALUES (...), EXISTS (...) ...
bool syntaxBefore(const IxItem& it) {
    return oneOfWords(it, {"IN", "VALUES", "EXISTS", "OVER", "FILTER", "AS", "USING"});
}

}  // namespace

// For a + b * c the '+' level reads a, then b * c whole from the '*' level, giving Chain(+){a,
// Chain(*){b, c}}. A lone operand is returned as itself.
int Pass::level(Cursor& c, char which) {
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

int Pass::unary(Cursor& c) {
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
    // Signs apply from the one nearest the operand outward. A minus on an integer or exact literal
    // folds into its text through negated, so - -5 gives 5 with no node added.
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

int Pass::primary(Cursor& c) {
    const IxItem* it = c.at(c.pos);
    if (!it || it->kind != IxItem::Operand)
        return -1;
    bool syntax = c.pos > 0 && syntaxBefore(*c.at(c.pos - 1));
    c.pos++;
    // A group after IN, VALUES and the like, or one whose content is not a single whole
    // expression, such as (a, b), stays one leaf.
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

std::string Pass::negated(const std::string& t) {
    if (!t.empty() && t[0] == '\'')
        return t.size() > 1 && t[1] == '-' ? "'" + t.substr(2) : "'-" + t.substr(1);
    return !t.empty() && t[0] == '-' ? t.substr(1) : "-" + t;
}

}  // namespace ixarith
