/*
 * Builds two lookup tables at compile time, each indexed by left type times OP_TYPES plus right
 * type. The first gives the arithmetic case (AC_...) of a type pair. The second gives the INTERVAL
 * sub-case (IC_...) of a pair. Each rule tests its type classes in a fixed order and the first
 * match wins, so reordering the tests changes entries. The static asserts pin the entries where
 * the two rules treat VARCHAR and DATETIME differently.
 */
#include "operators/optypes.h"

#include <array>

#include "values/field.h"

namespace {

// Type classes of the case rules.
constexpr bool textT(int t) { return (t >= TY_cChar && t <= TY_sChar) || t == TY_VARCHAR; }
// The text types without VARCHAR.
constexpr bool fixTextT(int t) { return t >= TY_cChar && t <= TY_sChar; }
constexpr bool intT(int t) { return t == TY_SMALLINT || t == TY_INTEGER; }
constexpr bool floatT(int t) { return t == TY_SMALLFLOAT || t == TY_FLOAT; }
// SMALLINT, INTEGER, SMALLFLOAT, FLOAT, DECIMAL and MONEY.
constexpr bool numT(int t) { return intT(t) || floatT(t) || t == TY_DECIMAL || t == TY_MONEY; }
constexpr bool opaqueT(int t) {
    return t == TY_BYTE || t == TY_TEXT || (t >= TY_RECORD && t <= TY_ScrFld);
}
// Either side: p(l) with q(r), or p(r) with q(l).
template <class P, class Q>
constexpr bool either(int l, int r, P p, Q q) {
    return (p(l) && q(r)) || (p(r) && q(l));
}

// The first match wins. For example, INTEGER with SMALLFLOAT fails the integer test and then
// matches the float test, giving AC_FLOAT before the DECIMAL rules are reached.
constexpr int arithRule(int l, int r) {
    auto is = [](int code) { return [code](int t) { return t == code; }; };
    if (opaqueT(l) || opaqueT(r))
        return AC_BAD;
    // A DATETIME paired with any number, or a VARCHAR left of a DATETIME, has no arithmetic; a
    // fixed text left of a DATETIME falls through to AC_INTERVAL instead.
    if (either(l, r, is(TY_DATETIME), numT) || (l == TY_VARCHAR && r == TY_DATETIME))
        return AC_BAD;
    if (intT(l) && intT(r))
        return l == TY_SMALLINT ? (r == TY_SMALLINT ? AC_SHORT_SHORT : AC_SHORT_LONG)
                                : (r == TY_SMALLINT ? AC_LONG_SHORT : AC_LONG_LONG);
    auto intOrFloat = [](int t) { return intT(t) || floatT(t); };
    if (either(l, r, floatT, intOrFloat))
        return AC_FLOAT;
    auto moneyPartner = [](int t) { return textT(t) || numT(t); };
    // This test comes before the DECIMAL rules, so MONEY with DECIMAL or with text is AC_MONEY.
    if (either(l, r, is(TY_MONEY), moneyPartner))
        return AC_MONEY;
    auto decPartner = [](int t) { return intT(t) || floatT(t) || t == TY_DECIMAL; };
    // Two texts, or a text with any number other than MONEY, compute as DECIMAL.
    if (either(l, r, textT, [&](int t) { return textT(t) || decPartner(t); }) ||
        either(l, r, is(TY_DECIMAL), decPartner))
        return AC_DECIMAL;
    if (either(l, r, is(TY_DATETIME), is(TY_INTERVAL)) ||
        either(l, r, is(TY_INTERVAL), is(TY_DATE)))
        return AC_DATETIME;
    // DATETIME with DATETIME, DATE or text, and INTERVAL with text, number or INTERVAL, give an
    // INTERVAL; DATE with INTERVAL was already taken as AC_DATETIME.
    if ((l == TY_DATETIME && (textT(r) || r == TY_DATETIME)) || (fixTextT(l) && r == TY_DATETIME) ||
        either(l, r, is(TY_DATETIME), is(TY_DATE)) || either(l, r, is(TY_INTERVAL), [](int t) {
            return textT(t) || numT(t) || t == TY_INTERVAL;
        }))
        return AC_INTERVAL;
    if (either(l, r, is(TY_DATE), [](int t) { return t == TY_DATE || textT(t); }))
        return AC_DATE_DATE;
    if (either(l, r, is(TY_DATE), numT))
        return AC_DATE_NUMBER;
    return AC_BAD;
}

constexpr int intervalRule(int l, int r) {
    if (l == TY_DATETIME && r == TY_DATETIME)
        return IC_DT_DT;
    if (l == TY_DATETIME && r == TY_DATE)
        return IC_DT_DATE;
    if (l == TY_DATETIME && fixTextT(r))
        return IC_DT_TEXT;
    if (l == TY_INTERVAL && r == TY_INTERVAL)
        return IC_IV_IV;
    if (l == TY_INTERVAL && textT(r))
        return IC_IV_TEXT;
    if (fixTextT(l) && r == TY_DATETIME)
        return IC_TEXT_DT;
    if (textT(l) && r == TY_INTERVAL)
        return IC_TEXT_IV;
    if (l == TY_DATE && r == TY_DATETIME)
        return IC_DATE_DT;
    if (l == TY_INTERVAL && numT(r))
        return IC_IV_NUMBER;
    if (numT(l) && r == TY_INTERVAL)
        return IC_NUMBER_IV;
    return IC_NONE;
}

template <class Rule>
constexpr std::array<int32_t, OP_TYPE_PAIRS> makeTable(Rule rule) {
    // Value-initialised so the loops may fill it in a constant expression; entry l*OP_TYPES+r
    // holds rule(l, r).
    std::array<int32_t, OP_TYPE_PAIRS> t{};
    for (int l = 0; l < OP_TYPES; l++)
        for (int r = 0; r < OP_TYPES; r++)
            t[l * OP_TYPES + r] = rule(l, r);
    return t;
}

}  // namespace

constexpr std::array<int32_t, OP_TYPE_PAIRS> arithTypeTable = makeTable(arithRule);
constexpr std::array<int32_t, OP_TYPE_PAIRS> intervalTypeTable = makeTable(intervalRule);

// The entries that tell the rules apart.
static_assert(arithTypeTable[TY_VARCHAR * OP_TYPES + TY_DATETIME] == AC_BAD);
static_assert(arithTypeTable[TY_CHAR * OP_TYPES + TY_DATETIME] == AC_INTERVAL);
static_assert(arithTypeTable[TY_DATETIME * OP_TYPES + TY_VARCHAR] == AC_INTERVAL);
static_assert(intervalTypeTable[TY_DATETIME * OP_TYPES + TY_VARCHAR] == IC_NONE);
