/*
 * Writes a level back out with its arithmetic turned into calls of the exact functions. render
 * scans the level's significant items and parses each expression into nodes. Whatever it does not
 * change is copied item by item through renderItem, which renders nested levels recursively. arg
 * and chainText turn a node tree into call text, and callText and timeChainText cut long chains
 * into nested calls. conversion fills in the type word of extend, units_add, units_sub and
 * dec_fit.
 */
#include "sql/informix/ixarithpass.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sql/informix/ixdates.h"

namespace ixarith {

namespace {

// name(...) of a chain: its first operand, then `group` arguments for
// each further operand (the operand, or the operator and the operand). A
// call takes at most CALL_ARGUMENTS arguments (SQLite takes 127): a longer
// chain is cut into calls that take the call before as their first
// operand.
constexpr size_t CALL_ARGUMENTS = 100;

// With group 1 a call holds at most 100 arguments, so 150 operands give name(a0 … a99), then
// name(that call, a100 … a149). With group 2 an operator is never parted from its operand, so a
// call holds 99.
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

}  // namespace

void Pass::renderItem(const IxItem& it, std::string& out) {
    if (!it.inner) {
        out += it.text;
        return;
    }
    // When conversion can supply the type, it writes the whole call itself. Otherwise the call is
    // written with its arguments rendered as usual.
    if (it.form == IxItem::Call && conversion(it, out))
        return;
    Context ctx;
    if (it.form == IxItem::Call)
        ctx.numericArgs = callee(it).numericArgs;
    out += it.form == IxItem::Group ? "(" : it.form == IxItem::Call ? it.text + "(" : it.text;
    render(*it.inner, 0, it.inner->items.size(), ctx, out);
    out += it.close;
}

bool Pass::conversion(const IxItem& call, std::string& out) {
    std::string name = callName(call);
    // from is the position of the argument telling what the value is read as. dec_fit instead
    // gains a fourth argument.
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
    // The first argument's type picks the word: an INTERVAL's time word for dec_fit, IX_FROM_DATE
    // for a DATE, or a DATETIME's length. Any other type leaves the call to renderItem.
    if (fit && type.type == SQLINTERVAL)
        told = std::to_string(ixTimeWord(type));
    else if (!fit && type.type == SQLDATE)
        told = std::to_string(IX_FROM_DATE);
    else if (!fit && type.type == SQLDTIME)
        told = std::to_string(type.length);
    else
        return false;
    out += call.text + "(";
    // The end of the level stands as a last comma, so argument a runs from just after comma a-1 up
    // to comma a.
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

std::string Pass::arg(int i) {
    const Node& n = node(i);
    switch (n.kind) {
        case Node::Leaf:
            if (floatingLeaf(n))
                return "dec_num(" + n.item->text + ")";
            // A call or group leaf is rendered as an item, so its own levels are rewritten too. A
            // plain leaf gives its literal with any folded sign.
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

std::string Pass::chainText(const Node& n) {
    std::vector<std::string> args{arg(n.operands[0])};
    // || and -> stay infix operators; only their operands are rewritten.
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
    // a * b % c becomes dec_calc(a, '*', b, '%', c), the operators quoted between the operands.
    return mixed ? callText("dec_calc", args, 2) : callText(chainFunction(n.ops[0]), args, 1);
}

std::string Pass::timeChainText(const Node& n) {
    auto word = [](const SqlColType& t) { return std::to_string(ixTimeWord(t)); };
    SqlColType t = typeOf(n.operands[0]);
    std::string acc = arg(n.operands[0]) + ", " + word(t);
    size_t k = 1;
    do {
        std::string call = "dec_time(" + acc;
        // acc counts as two arguments and each operand adds three, so one call takes 32 further
        // operands. t follows the running result type, so the next call gets the word of what this
        // one gives.
        for (size_t args = 2; k < n.operands.size() && args + 3 <= CALL_ARGUMENTS; args += 3) {
            const std::string& op = n.ops[k - 1];
            t = step(op[0], t, typeOf(n.operands[k]));
            call += ", '" + op + "', " + arg(n.operands[k]) + ", " + word(typeOf(n.operands[k]));
            k++;
        }
        acc = call + "), " + word(t);
    } while (k < n.operands.size());
    // The last round's trailing result word is dropped, since the outermost call is no operand.
    return acc.substr(0, acc.rfind(", "));
}

void Pass::render(const IxLevel& lv, size_t from, size_t to, Context ctx, std::string& out) {
    Cursor c = cursor(lv, from, to);
    size_t emitted = from;     // items before this one are written
    bool limitClause = false;  // after LIMIT: SQLite takes integers there
    for (size_t k = 0; k < c.sig.size();) {
        const IxItem& it = *c.at(k);
        // Once LIMIT is seen, every later expression of this level, OFFSET's included, is treated
        // as a limit.
        limitClause = limitClause || (it.kind == IxItem::Other && ixIsWord(it.text, "LIMIT"));
        // A sign after an operand is a binary operator and is read within that operand's chain.
        // Only a sign with no operand before it starts an expression.
        bool unaryStart = it.kind == IxItem::Op &&
                          (it.text == "-" || it.text == "+" || it.text == "~") &&
                          (k == 0 || c.at(k - 1)->kind != IxItem::Operand);
        c.pos = k;
        int root = it.kind == IxItem::Operand || unaryStart ? chain(c) : -1;
        size_t end = root >= 0 ? c.pos : k + 1;
        // A lone floating column as an argument of sum, round and the like is not changed by
        // itself, yet is still read through dec_num.
        bool exactArgument = root >= 0 && ctx.numericArgs && floatingLeaf(node(root));
        bool limit = root >= 0 && limitClause && !integerLiteral(node(root));
        // An unchanged expression is not written here: its items are copied later as they stand,
        // with renderItem still rewriting their inner levels.
        if (root < 0 || !(changed(root) || exactArgument || limit)) {
            k = end;  // as written, inner levels rendered
            continue;
        }
        for (; emitted < c.sig[k]; emitted++)
            renderItem(lv.items[emitted], out);
        // In an UPDATE, the = of SET col = or , col = assigns rather than compares, so the value
        // assigned gets no CAST.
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
        // Items up to the chain's last one are replaced by the text arg wrote.
        emitted = c.sig[end - 1] + 1;
        k = end;
    }
    for (; emitted < to; emitted++)
        renderItem(lv.items[emitted], out);
}

}  // namespace ixarith
