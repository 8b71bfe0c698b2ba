// The words of DATETIME and INTERVAL values inside statements: literals,
// CURRENT, EXTEND and UNITS.
#include <cstdlib>
#include <iterator>

#include "sql/informix/ixrewrite.h"
#include "sql/sqltypes.h"

namespace {

// The units of a DATETIME qualifier, in order, with the text before each
// unit's digits and its strftime() field.
struct TimeUnit {
    const char* name;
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
            digits = static_cast<size_t>(std::strtol(toks[sig[end + 1]].text.c_str(), nullptr, 10));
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
    ixClear(toks, sig, k, end);
    toks[sig[k]].out = expr;
    k = end - 1;
    return true;
}

// DATETIME (value) qualifier and INTERVAL (value) qualifier: the value's
// stored text as a string, or the conversion error.
}  // namespace

void ixTimeLiterals(IxToks& toks, IxStatement& out, const IxCatalog& catalog) {
    IxSig sig = ixSignificant(toks);
    for (size_t k = 0; k < sig.size(); k++) {
        // A CURRENT alone is the time only after DEFAULT (elsewhere it may
        // be a column's name).
        if (ixIsWord(toks[sig[k]], "CURRENT") && !(k > 0 && ixIsPunct(toks[sig[k - 1]], ".")) &&
            ((k + 1 < sig.size() && timeUnit(toks[sig[k + 1]]) != SIZE_MAX) ||
             (k > 0 && ixIsWord(toks[sig[k - 1]], "DEFAULT")))) {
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
        std::string phrase = head.text;
        while (stop < sig.size()) {
            const IxTok& t = toks[sig[stop]];
            if (timeUnit(t) != SIZE_MAX || ixIsWord(t, "TO")) {
                phrase += " " + t.text;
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
        for (size_t i = sig[k]; i < sig[stop - 1] + 1; i++) {
            toks[i].kind = IxTok::Space;
            toks[i].out.clear();
        }
        toks[sig[k]] = {{text == "NULL" ? IxTok::Word : IxTok::String, text}, text};
        k = stop - 1;
    }
}

void ixTimeArithmetic(IxToks&, const IxSig&, const IxCatalog&) {}
