// The words of DATETIME and INTERVAL values inside statements: literals,
// CURRENT, EXTEND and UNITS.
#include <cstdlib>
#include <iterator>

#include "sql/informix/esql.h"
#include "sql/informix/ixdatearith.h"
#include "sql/informix/ixdates.h"
#include "sql/informix/ixrewrite.h"
#include "sql/sqltypes.h"
#include "values/datetime.h"

namespace {

// The units of a DATETIME qualifier, in order, with the text before each
// unit's digits and its strftime() field.
struct TimeUnit {
    IxWord name;
    const char* separator;
    const char* field;
};
constexpr TimeUnit TIME_UNITS[] = {
    {"YEAR", "", "%Y"},    {"MONTH", "-", "%m"},  {"DAY", "-", "%d"},  {"HOUR", " ", "%H"},
    {"MINUTE", ":", "%M"}, {"SECOND", ":", "%S"}, {"FRACTION", "", ""}};
constexpr size_t UNIT_SECOND = 5, UNIT_FRACTION = 6;
static_assert(std::size(TIME_UNITS) == UNIT_FRACTION + 1);

size_t timeUnit(const IxTok& t) {
    for (size_t u = 0; u < std::size(TIME_UNITS); u++)
        if (ixIsWord(t, TIME_UNITS[u].name))
            return u;
    return SIZE_MAX;
}

// The unit codes (values/field.h) of the units of TIME_UNITS but FRACTION.
constexpr int UNIT_CODES[] = {DU_YEAR, DU_MONTH, DU_DAY, DU_HOUR, DU_MINUTE, DU_SECOND};
static_assert(std::size(UNIT_CODES) == UNIT_FRACTION);

// A value written next to an arithmetic operator, outside a schema
// statement: it goes to the arithmetic with its type, as dec_time(value,
// type word) (ixarith.h).
bool arithmeticOperand(const IxToks& toks, const IxSig& sig, size_t from, size_t to) {
    if (!sig.empty() && ixIsAnyWord(toks[sig[0]], {"CREATE", "ALTER"}))
        return false;
    auto op = [&](size_t k) {
        const IxTok& t = toks[sig[k]];
        return t.kind == IxToken::Punct &&
               (t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" || t.text == "%");
    };
    return (from > 0 && op(from - 1)) || (to < sig.size() && op(to));
}

std::string typedValue(const std::string& value, const SqlColType& type) {
    return "dec_time(" + value + ", " + std::to_string(ixTimeWord(type)) + ")";
}

// CURRENT [first TO last]: the local time now in the stored text of that
// qualifier (YEAR TO FRACTION(3) without one); k moves to its last token.
bool currentTime(IxToks& toks, const IxSig& sig, size_t& k) {
    size_t first = 0, last = UNIT_FRACTION, digits = 3;
    size_t end = k + 1;
    if (end < sig.size() && timeUnit(toks[sig[end]]) != SIZE_MAX) {
        first = last = timeUnit(toks[sig[end]]);
        end++;
        if (end + 1 < sig.size() && ixIsWord(toks[sig[end]], "TO") &&
            timeUnit(toks[sig[end + 1]]) != SIZE_MAX) {
            last = timeUnit(toks[sig[end + 1]]);
            end += 2;
        }
        if (last == UNIT_FRACTION && end + 2 < sig.size() && ixIsPunct(toks[sig[end]], "(")) {
            digits = static_cast<size_t>(
                std::strtol(std::string(toks[sig[end + 1]].text).c_str(), nullptr, 10));
            end = ixClosing(toks, sig, end) + 1;
        }
    }
    if (first > last || first == UNIT_FRACTION || digits < 1 || digits > 5 || end > sig.size())
        return false;
    std::string format;
    for (size_t u = first; u <= last && u <= UNIT_SECOND; u++)
        format += std::string(u > first ? TIME_UNITS[u].separator : "") + TIME_UNITS[u].field;
    std::string expr;
    if (last == UNIT_FRACTION) {
        // %f is the seconds with three digits of fraction.
        if (first == UNIT_SECOND)
            format = "%f";
        else
            format.replace(format.size() - 2, 2, "%f");
        expr = "strftime('" + format + "','now','localtime')";
        // The text's length is fixed by the format (a year 4 characters,
        // %f 6, every other field 2): cutting to a constant length keeps
        // arithmetic out of the generated text.
        size_t width = 0;
        for (size_t i = 0; i < format.size(); i++) {
            if (format[i] != '%') {
                width++;
                continue;
            }
            char f = format[++i];
            width += f == 'Y' ? 4 : f == 'f' ? 6 : 2;
        }
        if (digits < 3)
            expr = "substr(" + expr + ", 1, " + std::to_string(width - (3 - digits)) + ")";
        else if (digits > 3)
            expr = "(" + expr + " || '" + std::string(digits - 3, '0') + "')";
    } else {
        expr = "strftime('" + format + "','now','localtime')";
    }
    if (arithmeticOperand(toks, sig, k, end)) {
        int firstCode = UNIT_CODES[first];
        int lastCode =
            last == UNIT_FRACTION ? DU_SECOND + static_cast<int>(digits) : UNIT_CODES[last];
        int32_t qual = qualDtMake((first == 0 ? 4 : 2) + lastCode - firstCode, firstCode, lastCode);
        expr = typedValue(expr, {SQLDTIME, qual});
    }
    ixClear(toks, sig, k, end);
    toks[sig[k]].out = expr;
    k = end - 1;
    return true;
}

// DATETIME (value) qualifier and INTERVAL (value) qualifier: the value's
// stored text as a string, or the conversion error.
// The unit code (values/field.h) of a unit word at k, FRACTION with its
// digits (3 without); end moves past the unit.
int unitCode(const IxToks& toks, const IxSig& sig, size_t k, size_t& end) {
    size_t u = timeUnit(toks[sig[k]]);
    end = k + 1;
    if (u < UNIT_FRACTION)
        return UNIT_CODES[u];
    long digits = 3;
    if (end + 2 < sig.size() && ixIsPunct(toks[sig[end]], "(") &&
        ixIsPunct(toks[sig[end + 2]], ")")) {
        digits = std::strtol(std::string(toks[sig[end + 1]].text).c_str(), nullptr, 10);
        end += 3;
    }
    return digits >= 1 && digits <= 5 ? DU_SECOND + static_cast<int>(digits) : -1;
}

// The words that never end an operand.
bool clauseWord(const IxTok& t) {
    return ixIsAnyWord(t, {"SELECT",   "WHERE", "AND",  "OR",      "NOT",     "SET",     "VALUES",
                           "BY",       "THEN",  "ELSE", "WHEN",    "CASE",    "ON",      "AS",
                           "IS",       "IN",    "LIKE", "MATCH",   "MATCHES", "BETWEEN", "HAVING",
                           "DISTINCT", "ALL",   "FROM", "DEFAULT", "INTO",    "RETURN"});
}

// EXTEND and UNITS of one statement. A rewritten operand is remembered by
// its last position, so that the operand of the next one takes it whole.
struct TimeArithmetic {
    IxToks& toks;
    const IxSig& sig;
    const IxTablePositions& tables;
    IxTables& columns;
    std::vector<size_t> spanStart;  // by last position: the first, SIZE_MAX for none

    // The first position of the operand that ends at p; SIZE_MAX when no
    // operand ends there.
    size_t operandStart(size_t p) const {
        while (spanStart[p] == SIZE_MAX && p > 0 && toks[sig[p]].out.empty())
            p--;  // the words of a CURRENT written as one call
        if (spanStart[p] != SIZE_MAX)
            return spanStart[p];
        const IxTok& t = toks[sig[p]];
        if (ixIsPunct(t, ")")) {
            int depth = 0;
            for (size_t o = p + 1; o-- > 0;) {
                depth += ixIsPunct(toks[sig[o]], ")") ? 1 : ixIsPunct(toks[sig[o]], "(") ? -1 : 0;
                if (depth == 0)
                    return o > 0 && toks[sig[o - 1]].kind == IxToken::Word &&
                                   !clauseWord(toks[sig[o - 1]])
                               ? o - 1
                               : o;
            }
            return SIZE_MAX;
        }
        if (t.kind == IxToken::Word && clauseWord(t) && t.out == t.text)
            return SIZE_MAX;  // (a keyword written as a name is one)
        if (ixIsName(t))
            return p >= 2 && ixIsPunct(toks[sig[p - 1]], ".") ? p - 2 : p;
        if (t.kind == IxToken::Number || t.kind == IxToken::String || t.kind == IxToken::Param)
            return p;
        return SIZE_MAX;
    }

    // The qualifier word of the operand [from, to] where the statement
    // tells it: a DATE or DATETIME column, TODAY, CURRENT; IX_FROM_TEXT
    // where the value's text must tell.
    int fromQualifier(size_t from, size_t to) const {
        if (spanStart[to] != SIZE_MAX)
            return IX_FROM_TEXT;  // a value computed here
        const IxTok& t = toks[sig[from]];
        if (ixIsWord(t, "TODAY"))
            return IX_FROM_DATE;
        if (ixIsWord(t, "CURRENT")) {
            std::string phrase;
            for (size_t j = from + 1; j <= to; j++)
                phrase.append(toks[sig[j]].text).append(" ");
            int32_t q = sqlParseQualifier(phrase.c_str(), false);
            return q != 0 ? q : QUAL_DT_CURRENT;
        }
        SqlColType type;
        if ((to == from || (to == from + 2 && ixIsPunct(toks[sig[from + 1]], "."))) &&
            ixColumnType(toks, sig, tables, to, columns, type)) {
            if (type.type == SQLDATE)
                return IX_FROM_DATE;
            if (type.type == SQLDTIME)
                return type.length;
        }
        return IX_FROM_TEXT;
    }

    // EXTEND(v [, qualifier]) at k: extend(v, to, from).
    void extend(size_t k) {
        size_t close = 0;
        auto args = ixElements(toks, sig, k + 1, close);
        if (close >= sig.size() || args.empty() || args.size() > 2)
            return;
        int32_t to = QUAL_DT_CURRENT;
        if (args.size() == 2) {
            std::string phrase;
            for (size_t j = args[1].first; j < args[1].second; j++)
                phrase.append(toks[sig[j]].text).append(" ");
            int used = 0;
            to = sqlParseQualifier(phrase.c_str(), false, &used);
            if (to == 0 ||
                phrase.find_first_not_of(' ', static_cast<size_t>(used)) != std::string::npos)
                return;  // SQLite reports what it cannot read
            ixClear(toks, sig, args[1].first - 1, args[1].second);
        }
        int from = fromQualifier(args[0].first, args[0].second - 1);
        toks[sig[close]].out = ", " + std::to_string(to) + ", " + std::to_string(from) + ")";
    }

    // n UNITS unit at k: units(n, unit), or v + n UNITS unit and v - n
    // UNITS unit as units_add(v, n, unit, from) and units_sub(...).
    void units(size_t k) {
        size_t end = 0;
        int unit = unitCode(toks, sig, k + 1, end);
        size_t n = operandStart(k - 1);
        if (unit < 0 || n == SIZE_MAX)
            return;  // SQLite reports what it cannot read
        auto sign = [&](size_t p) {
            return ixIsPunct(toks[sig[p]], "+") || ixIsPunct(toks[sig[p]], "-");
        };
        // A sign before n with no operand before it is n's own.
        if (n > 0 && sign(n - 1) && (n == 1 || operandStart(n - 2) == SIZE_MAX))
            n--;
        size_t op = n > 1 && sign(n - 1) ? n - 1 : SIZE_MAX;
        size_t v = op != SIZE_MAX ? operandStart(op - 1) : SIZE_MAX;
        ixClear(toks, sig, k, end);
        toks[sig[k]].out = ", " + std::to_string(unit);
        if (v == SIZE_MAX) {
            toks[sig[n]].out = "units(" + toks[sig[n]].out;
            toks[sig[k]].out += ")";
            spanStart[end - 1] = spanStart[k] = n;
            return;
        }
        bool plus = ixIsPunct(toks[sig[op]], "+");
        toks[sig[v]].out = (plus ? "units_add(" : "units_sub(") + toks[sig[v]].out;
        toks[sig[op]].out = ",";
        toks[sig[k]].out += ", " + std::to_string(fromQualifier(v, op - 1)) + ")";
        spanStart[end - 1] = spanStart[k] = v;
    }
};

// CURRENT at k with its qualifier; alone, only where a value stands or
// next to + or - (elsewhere it may be a column's name, or WHERE CURRENT
// OF).
bool currentWord(const IxToks& toks, const IxSig& sig, size_t k) {
    if (!ixIsWord(toks[sig[k]], "CURRENT") || (k > 0 && ixIsPunct(toks[sig[k - 1]], ".")))
        return false;
    if (k + 1 < sig.size() && timeUnit(toks[sig[k + 1]]) != SIZE_MAX)
        return true;
    const IxTok* next = k + 1 < sig.size() ? &toks[sig[k + 1]] : nullptr;
    const IxTok* before = k > 0 ? &toks[sig[k - 1]] : nullptr;
    if ((next && (ixIsPunct(*next, "+") || ixIsPunct(*next, "-"))) ||
        (before && (ixIsPunct(*before, "+") || ixIsPunct(*before, "-"))))
        return true;  // the time, added to or taken from, or taken from something
    return !(next && (ixIsWord(*next, "OF") || ixIsPunct(*next, "."))) && ixInValue(toks, sig, k);
}

}  // namespace

bool ixTimeLiterals(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog) {
    bool replaced = false;
    for (size_t k = 0; k < sig.size(); k++) {
        if (currentWord(toks, sig, k)) {
            currentTime(toks, sig, k);
            continue;
        }
        if (k + 3 >= sig.size())
            continue;
        const IxTok& head = toks[sig[k]];
        if (!(ixIsWord(head, "DATETIME") || ixIsWord(head, "INTERVAL")) ||
            !ixIsPunct(toks[sig[k + 1]], "("))
            continue;
        size_t close = ixClosing(toks, sig, k + 1);
        size_t stop = close + 1;
        std::string phrase(head.text);
        while (stop < sig.size()) {
            const IxTok& t = toks[sig[stop]];
            if (timeUnit(t) != SIZE_MAX || ixIsWord(t, "TO")) {
                phrase.append(" ").append(t.text);
                stop++;
            } else if (ixIsPunct(t, "(") && stop > close + 1) {
                size_t end = ixClosing(toks, sig, stop);
                for (size_t j = stop; j <= end && j < sig.size(); j++)
                    phrase += toks[sig[j]].text;
                stop = end + 1;
            } else {
                break;
            }
        }
        SqlColType type;
        if (stop == close + 1 || close >= sig.size() || !catalog.literal ||
            !sqlParseDeclType(phrase.c_str(), type))
            continue;
        std::string value;
        for (size_t i = sig[k + 1] + 1; i < sig[close]; i++)
            value += toks[i].text;
        std::string text;
        int rc = catalog.literal("'" + value + "'", true, type, text);
        if (rc < 0) {
            if (out.error == 0)
                out.error = rc;
            continue;
        }
        if (rc != 0)
            continue;
        bool typed = text != "NULL" && arithmeticOperand(toks, sig, k, stop);
        ixDrop(toks, sig[k], sig[stop - 1]);
        toks[sig[k]] = ixToken(text == "NULL" ? IxTok::Word : IxTok::String, text);
        if (typed)
            toks[sig[k]].out = typedValue(text, type);
        replaced = true;
        k = stop - 1;
    }
    return replaced;
}

void ixTimeArithmetic(IxToks& toks, const IxSig& sig, const IxTablePositions& tables,
                      IxTables& columns) {
    TimeArithmetic rewrite{toks, sig, tables, columns, std::vector<size_t>(sig.size(), SIZE_MAX)};
    for (size_t k = 0; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        if (ixIsWord(t, "EXTEND") && k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], "("))
            rewrite.extend(k);
        else if (ixIsWord(t, "UNITS") && k > 0 && k + 1 < sig.size() &&
                 timeUnit(toks[sig[k + 1]]) != SIZE_MAX)
            rewrite.units(k);
    }
}
