/*
 * Exact arithmetic and rounding as SQLite functions: dec_add to dec_mod fold their arguments left
 * to right, dec_calc and dec_time take an operator between each two operands, and further entries
 * bear the names mod, round, trunc, abs, sum, total and avg. Each argument becomes an IxOperand,
 * and combine works one step. It keeps two integers as a 64-bit integer while the result fits and
 * uses a double when either side is REAL or Other. It sends DATE, DATETIME and INTERVAL operands
 * to ixTimeCombine, and uses the decimal library for the rest. dec_fit checks a value against a
 * column's type and length before it is stored. ixExactErrorCode reads back the number and detail
 * from a message that starts with IX_VALUE_ERROR.
 */
#include "sql/informix/ixexact.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixdatearith.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixfunctions.h"
#include "sql/informix/ixoperand.h"
#include "sql/informix/ixvalues.h"
#include "sql/sqltypes.h"
#include "values/field.h"
#include "values/mydec.h"

// The prefix ixExactErrorCode looks for at the start of an error message.
extern const char* const IX_VALUE_ERROR;

namespace {

// --- + - * / % ----------------------------------------------------------------------------

enum class Op { Add, Sub, Mul, Div, Mod };

// Integer arithmetic as SQLite does it; false when it overflows (a
// quotient also when it does not divide evenly).
bool integerResult(Op op, sqlite3_int64 a, sqlite3_int64 b, sqlite3_int64* out) {
    // Div and Mod always give false, so combine does every division of two integers in decimal: 7
    // / 2 gives 3.5, not 3.
    switch (op) {
        case Op::Add:
            return !__builtin_add_overflow(a, b, out);
        case Op::Sub:
            return !__builtin_sub_overflow(a, b, out);
        case Op::Mul:
            return !__builtin_mul_overflow(a, b, out);
        case Op::Div:
        case Op::Mod:
            break;
    }
    return false;
}

// The integer part of a decimal, toward zero.
decimal wholePart(const decimal& d) {
    // Entries of digits past the first exponent ones lie after the point and are cleared; an
    // exponent of zero or less means the value has no whole part.
    if (d.exponent <= 0 || d.count == 0)
        return dec0;
    decimal w = d;
    if (w.count > w.exponent)
        w.count = w.exponent;
    for (int k = w.count; k < DEC_PAIRS; k++)
        w.digits[k] = 0;
    decTrim(&w);
    return w;
}

bool isZero(const decimal& d) { return d.count == 0; }

// The integer part of an operand; false for a REAL that is not finite.
bool wholeOperand(const IxOperand& o, IxOperand& out) {
    // out starts as a copy, so an Int comes back unchanged. A REAL is cut toward zero and stays an
    // Int while well inside the 64-bit range, where the cast cannot overflow. A larger REAL
    // becomes a decimal.
    out = o;
    if (o.kind == IxOperand::Dec) {
        out.d = wholePart(o.d);
        return true;
    }
    if (o.kind == IxOperand::Int)
        return true;
    double t = std::trunc(o.r);
    if (!std::isfinite(t))
        return false;
    if (t > -9.2e18 && t < 9.2e18) {
        out.kind = IxOperand::Int;
        out.i = static_cast<sqlite3_int64>(t);
        return true;
    }
    out.kind = IxOperand::Dec;
    return pdeccvdbl(t, &out.d) == 0 && !decIsNull(&out.d);
}

// a % b: the remainder of the integer parts, with the sign of a.
int remainder(const IxOperand& a, const IxOperand& b, IxOperand& r) {
    // A REAL that is not finite gives NULL, with no error.
    IxOperand x, y;
    if (!wholeOperand(a, x) || !wholeOperand(b, y)) {
        r = IxOperand();
        return 0;
    }
    if ((y.kind == IxOperand::Int && y.i == 0) || (y.kind == IxOperand::Dec && isZero(y.d)))
        return DEC_ERR_DIVZERO;
    if (x.kind == IxOperand::Int && y.kind == IxOperand::Int) {
        r.kind = IxOperand::Int;
        // A divisor of -1 always leaves 0; this also keeps INT64_MIN % -1, which overflows, from
        // being computed. Otherwise the C++ remainder takes the sign of x: -7 % 2 is -1.
        r.i = y.i == -1 ? 0 : x.i % y.i;
        return 0;
    }
    // m = u - trunc(u / v) * v; for 7.5 % 2, q is 3.75, cut to 3, so p is 6 and m is 1.5.
    decimal u = ixOperandDecimal(x), v = ixOperandDecimal(y), q{}, p{}, m{};
    int rc = pdecdiv(&u, &v, &q);
    if (rc != 0)
        return rc;
    q = wholePart(q);
    if ((rc = pdecmul(&q, &v, &p)) != 0 || (rc = pdecsub(&u, &p, &m)) != 0)
        return rc;
    // The quotient's last digit may have been rounded up: the remainder
    // then has the wrong sign, or the divisor's size.
    decimal absM = m, absV = v;
    absM.sign = absV.sign = DEC_POS;
    bool alike = v.sign == u.sign;
    if (!isZero(m) && (m.sign != u.sign || pdeccmp(&absM, &absV) >= 0)) {
        // When u and v have the same sign, a remainder of the wrong sign means the quotient was
        // one too large, so v is added; one as large as v means it was too small, so v is taken
        // away. With signs that differ, the two moves swap.
        bool add = (m.sign != u.sign) == alike;
        decimal step{};
        rc = add ? pdecadd(&m, &v, &step) : pdecsub(&m, &v, &step);
        if (rc != 0)
            return rc;
        m = step;
    }
    r = ixDecimalOperand(m);
    return 0;
}

// Indexed by the Op's value, so its order must match the enum: '%' is at 4, which is Mod.
constexpr char OP_CHARS[] = "+-*/%";

// MOD takes a DATE as its day number, as the operator does; false for a
// DATETIME or INTERVAL, which has none.
bool dayNumber(IxOperand& o) {
    if (o.kind == IxOperand::Date)
        o.kind = IxOperand::Int;
    return o.kind != IxOperand::Time && o.kind != IxOperand::Span;
}

// One step a op b; 0 or the error (detail: what its text names).
int combine(Op op, const IxOperand& a, const IxOperand& b, IxOperand& r, std::string& detail) {
    // NULL on either side gives NULL with no error, as in SQL.
    if (a.kind == IxOperand::Null || b.kind == IxOperand::Null) {
        r = IxOperand();
        return 0;
    }
    char sign = OP_CHARS[static_cast<int>(op)];
    if (ixTemporal(a) || ixTemporal(b)) {
        // Every operator but MOD goes to ixTimeCombine with its character; MOD works only on the
        // day numbers of DATE operands.
        if (op != Op::Mod)
            return ixTimeCombine(sign, a, b, r, detail);
        IxOperand x = a, y = b;
        if (!dayNumber(x) || !dayNumber(y)) {
            detail = ixOperandTypeName(a) + " MOD " + ixOperandTypeName(b);
            return FIELD_ERR_TYPE;
        }
        return remainder(x, y, r);
    }
    if (op == Op::Mod)
        return remainder(a, b, r);
    // Add, subtract and multiply stay integer unless they overflow; an overflowing result and
    // every quotient fall through to the decimal code below. Division by zero is refused first.
    if (a.kind == IxOperand::Int && b.kind == IxOperand::Int) {
        if (op == Op::Div && b.i == 0)
            return DEC_ERR_DIVZERO;
        sqlite3_int64 x = 0;
        if (integerResult(op, a.i, b.i, &x)) {
            r.kind = IxOperand::Int;
            r.i = x;
            return 0;
        }
    } else if (a.kind == IxOperand::Real || b.kind == IxOperand::Real ||
               a.kind == IxOperand::Other || b.kind == IxOperand::Other) {
        double x = ixOperandDouble(a), y = ixOperandDouble(b);
        r.kind = IxOperand::Real;
        switch (op) {
            case Op::Add:
                r.r = x + y;
                break;
            case Op::Sub:
                r.r = x - y;
                break;
            case Op::Mul:
                r.r = x * y;
                break;
            case Op::Div:
            case Op::Mod:
                if (y == 0)
                    return DEC_ERR_DIVZERO;
                r.r = x / y;
                break;
        }
        return 0;
    }
    // What remains is a decimal with an integer or a decimal; r is set even when rc reports an
    // error, and callers then ignore it.
    decimal x = ixOperandDecimal(a), y = ixOperandDecimal(b), d{};
    int rc = 0;
    switch (op) {
        case Op::Add:
            rc = pdecadd(&x, &y, &d);
            break;
        case Op::Sub:
            rc = pdecsub(&x, &y, &d);
            break;
        case Op::Mul:
            rc = pdecmul(&x, &y, &d);
            break;
        case Op::Div:
        case Op::Mod:
            rc = pdecdiv(&x, &y, &d);
            break;
    }
    r = ixDecimalOperand(d);
    return rc;
}

// dec_add(a, b, ...) ...: the operator from left to right.
template <Op op>
void arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // With one argument it is returned as given, unconverted; with more, dec_add(1, 2, 3) is (1 +
    // 2) + 3, and the first error stops the fold.
    if (argc < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    IxOperand acc = ixOperand(argv[0]);
    if (argc == 1) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    for (int k = 1; k < argc; k++) {
        IxOperand r;
        std::string detail;
        int rc = combine(op, acc, ixOperand(argv[k]), r, detail);
        if (rc != 0) {
            ixResultError(ctx, rc, detail);
            return;
        }
        acc = r;
    }
    ixResultOperand(ctx, acc);
}

// The operator of dec_calc and dec_time between two operands ('+', '-',
// '*', '/', '%'); false for another value.
bool operatorArg(sqlite3_value* v, Op& op) {
    const unsigned char* t = sqlite3_value_text(v);
    // The text must be exactly one character; t[0] is not zero, so strchr cannot match the array's
    // terminating zero.
    const char* at = t && t[0] && !t[1] ? std::strchr(OP_CHARS, t[0]) : nullptr;
    if (!at)
        return false;
    op = static_cast<Op>(at - OP_CHARS);
    return true;
}

// dec_calc(a, op, b, op, c ...): the operators ('+', '-', '*', '/', '%')
// from left to right; dec_time(a, ta, op, b, tb ...) the same over
// operands of the types their type words name (ixdatearith.h). typed: the
// operands are followed by their words.
template <bool typed>
void calculate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const char* name = typed ? "dec_time" : "dec_calc";
    int step = typed ? 3 : 2;  // operator, operand [, word]
    // Untyped calls have 1 + 2k arguments (a, op, b ...), typed ones 2 + 3k (a, ta, op, b, tb
    // ...): dec_calc(1, '+', 2) has 3, and 3 - 1 is even; dec_time with two operands has 5, and 5
    // - 2 is divisible by 3.
    if (argc < step - 1 || (argc - (step - 1)) % step != 0) {
        sqlite3_result_error(
            ctx, (std::string(name) + " takes an operator between each two operands").c_str(), -1);
        return;
    }
    auto operand = [&](int k, IxOperand& o) {
        if (!typed) {
            o = ixOperand(argv[k]);
            return 0;
        }
        // The type word is the argument right after the operand, read as an integer.
        return ixTypedOperand(argv[k], sqlite3_value_int(argv[k + 1]), o);
    };
    IxOperand acc;
    int rc = operand(0, acc);
    // k is at an operator: 1, 3, 5 ... untyped, 2, 5, 8 ... typed, with the operand at k + 1. The
    // bound requires the whole group to be present, and an error from the first operand means the
    // loop never runs.
    for (int k = step - 1; rc == 0 && k + step - 1 < argc; k += step) {
        Op op;
        if (!operatorArg(argv[k], op)) {
            sqlite3_result_error(
                ctx, (std::string(name) + " takes + - * / % between its operands").c_str(), -1);
            return;
        }
        IxOperand b, r;
        std::string detail;
        rc = operand(k + 1, b);
        if (rc == 0)
            rc = combine(op, acc, b, r, detail);
        if (rc != 0) {
            ixResultError(ctx, rc, detail);
            return;
        }
        acc = r;
    }
    // Only an error from the first operand reaches here, and it has no detail text.
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    ixResultOperand(ctx, acc);
}

// dec_neg(a [, word]): a DATE, DATETIME or INTERVAL has no negative.
void negate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    IxOperand a;
    // Without a second argument, the word is -1.
    int rc = ixTypedOperand(argv[0], argc > 1 ? sqlite3_value_int(argv[1]) : -1, a);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    switch (a.kind) {
        case IxOperand::Null:
            sqlite3_result_null(ctx);
            return;
        case IxOperand::Date:
        case IxOperand::Time:
        case IxOperand::Span:
            ixResultError(ctx, FIELD_ERR_TYPE, "- " + ixOperandTypeName(a));
            return;
        case IxOperand::Int:
            // INT64_MIN has no 64-bit negative, so it goes through the decimal code below.
            if (a.i != INT64_MIN) {
                sqlite3_result_int64(ctx, -a.i);
                return;
            }
            break;
        case IxOperand::Real:
        case IxOperand::Other:
            sqlite3_result_double(ctx, -a.r);
            return;
        case IxOperand::Dec:
            break;
    }
    decimal x = ixOperandDecimal(a), r{};
    pdecneg(&x, &r);
    ixResultDecimal(ctx, r);
}

// --- floating-point columns --------------------------------------------------------------

// SQLite keeps 15 significant digits of a number text stored into a
// column of numeric affinity, and every digit of a 64-bit integer.
bool keptAsFloat(const decimal& d) {
    // Counts the digits from the first nonzero one to the last, less one for a point between them:
    // "123.4500" has 5. An integer with more than 15 digits is still kept if it fits a 64-bit
    // integer, which strtoll tells by ERANGE. A zero is always kept.
    std::string text = ixDecimalText(d);
    size_t first = text.find_first_of("123456789");
    if (first == std::string::npos)
        return true;
    size_t last = text.find_last_of("123456789");
    size_t digits = last - first + 1;
    bool integer = text.find('.') == std::string::npos;
    if (!integer && text.find('.') > first && text.find('.') < last)
        digits--;
    if (digits <= 15)
        return true;
    if (!integer)
        return false;
    errno = 0;
    std::strtoll(text.c_str(), nullptr, 10);
    return errno != ERANGE;
}

// dec_num(v): a REAL as the decimal of the digits SQLite keeps.
void numeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only a REAL is changed. One that is not finite, or whose conversion fails, is returned as it
    // came.
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    decimal d{};
    double x = sqlite3_value_double(argv[0]);
    if (!std::isfinite(x) || pdeccvreal(x, &d, 15) != 0 || decIsNull(&d)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    ixResultDecimal(ctx, d);
}

// --- dec_fit -------------------------------------------------------------------------------

// dec_fit(v, type, length [, column]): v as a column of the type stores it.
void fit(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // type and length are the column's type code and its encoded length, passed on to decCheckPrec
    // and sqlDeclText.
    if (argc < 3) {
        sqlite3_result_null(ctx);
        return;
    }
    int type = sqlite3_value_int(argv[1]);
    int32_t length = sqlite3_value_int(argv[2]);
    IxOperand a = ixOperand(argv[0]);
    if (a.kind == IxOperand::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only a TEXT value that ixOperand leaves as Other counts as not a number; a text of digits is
    // converted like a number.
    bool number = a.kind != IxOperand::Other || sqlite3_value_type(argv[0]) != SQLITE_TEXT;
    switch (type) {
        case SQLDECIMAL:
        case SQLMONEY: {
            if (!number) {
                ixResultError(ctx, FIELD_ERR_NOT_NUMBER);
                return;
            }
            decimal d{};
            if (a.kind == IxOperand::Real || a.kind == IxOperand::Other) {
                // An infinite value (a product beyond the double's range)
                // fits no decimal.
                if (pdeccvdbl(a.r, &d) != 0 || decIsNull(&d)) {
                    ixResultError(ctx, FIELD_ERR_PRECISION);
                    return;
                }
            } else {
                d = ixOperandDecimal(a);
            }
            int rc = decCheckPrec(&d, length);
            if (rc != 0) {
                ixResultError(ctx, rc);
                return;
            }
            // With the fourth argument, the column's name, a value that SQLite would not keep in
            // full as floating point is refused. The error's parameter is the declaration that
            // would keep it: name TEXT type COLLATE decimal.
            if (argc > 3 && !keptAsFloat(d)) {
                const char* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
                ixResultError(ctx, IX_ERR_FLOATING_COLUMN,
                              std::string(column ? column : "") + " TEXT " +
                                  sqlDeclText({type, length}) + " COLLATE decimal");
                return;
            }
            ixResultDecimal(ctx, d);
            return;
        }
        case SQLSMINT:
        case SQLINT:
        case SQLSERIAL: {
            if (!number) {
                ixResultError(ctx, FIELD_ERR_NOT_NUMBER);
                return;
            }
            // Toward zero, as an assignment to an integer does.
            sqlite3_int64 x = 0;
            // Decimals are checked by decToLong and REALs against the 32-bit bounds before the
            // type's own limit. The test below refuses the negative bound itself: SMALLINT takes
            // -32767 to 32767, so both 40000 and -32768 give DEC_ERR_SHORT, while INTEGER and
            // SERIAL take -2147483647 to 2147483647.
            bool inRange = true;
            if (a.kind == IxOperand::Int) {
                x = a.i;
            } else if (a.kind == IxOperand::Dec) {
                int32_t l = 0;
                inRange = decToLong(&a.d, &l) == 0;
                x = l;
            } else {
                double t = std::trunc(a.r);
                inRange = t > -2147483648.0 && t < 2147483648.0;
                x = inRange ? static_cast<sqlite3_int64>(t) : 0;
            }
            bool small = type == SQLSMINT;
            sqlite3_int64 limit = small ? 32768 : 2147483648LL;
            if (!inRange || x <= -limit || x >= limit) {
                ixResultError(ctx, small ? DEC_ERR_SHORT : DEC_ERR_LONG);
                return;
            }
            sqlite3_result_int64(ctx, x);
            return;
        }
        case SQLINTERVAL: {
            // From the qualifier of its own type, when the statement tells
            // it (a fourth argument: the type word).
            IxOperand v;
            int rc = ixAssignTime(argv[0], argc > 3 ? sqlite3_value_int(argv[3]) : -1,
                                  {type, length}, v);
            if (rc != 0)
                ixResultError(ctx, rc);
            else
                ixResultOperand(ctx, v);
            return;
        }
        // Any other type is returned unchanged, with no check.
        default:
            sqlite3_result_value(ctx, argv[0]);
            return;
    }
}

// --- round, trunc, abs, mod ---------------------------------------------------------------

// Decimal places beyond these change nothing a decimal holds.
constexpr int PLACES = 64;

// x rounded half away from zero (or cut) to n decimal places; n < 0 to
// tens, hundreds ... NULL when the rounded value leaves the decimal's range.
decimal placesDecimal(const decimal& x, int n, bool cut) {
    // Works on the digits as text, rounding the magnitude so a negative value rounds away from
    // zero. 123.456 to 1 place has digits "123456" and point 3, keeps 4 digits "1234", and rounds
    // on the next '5' to 123.5. 0.0456 to 2 places has digits "456" and point -1, keeps "4", and
    // rounds to 0.05.
    std::string text = ixDecimalText(x);
    bool negative = !text.empty() && text[0] == '-';
    // value = 0.digits x 10^point
    std::string digits;
    long point = 0;
    size_t dot = text.find('.');
    std::string whole = text.substr(
        negative ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (negative ? 1 : 0));
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (whole != "0") {
        digits = whole + fraction;
        point = static_cast<long>(whole.size());
    } else {
        size_t lead = fraction.find_first_not_of('0');
        if (lead == std::string::npos)
            return dec0;
        digits = fraction.substr(lead);
        point = -static_cast<long>(lead);
    }
    long keep = point + n;
    // No digit is dropped, so x is returned as it is.
    if (keep >= static_cast<long>(digits.size()))
        return x;
    std::string kept = keep > 0 ? digits.substr(0, static_cast<size_t>(keep)) : "";
    // With keep of 0 the rounding digit is the first one, so 0.6 to 0 places gives 1. With keep
    // below 0 the value is under half the unit, so nothing is added and the result is 0.
    if (!cut && keep >= 0 && digits[static_cast<size_t>(keep)] >= '5') {
        // Add one at the last kept place.
        size_t k = kept.size();
        while (k > 0 && kept[k - 1] == '9')
            kept[--k] = '0';
        // All kept digits were 9: 999.5 to 0 places becomes "1000" with point 4.
        if (k == 0) {
            kept.insert(kept.begin(), '1');
            point++;
        } else {
            kept[k - 1]++;
        }
    }
    if (kept.find_first_not_of('0') == std::string::npos)
        return dec0;
    std::string out = negative ? "-" : "";
    if (point <= 0)
        out += "0." + std::string(static_cast<size_t>(-point), '0') + kept;
    else if (point >= static_cast<long>(kept.size()))
        out += kept + std::string(static_cast<size_t>(point) - kept.size(), '0');
    else
        out += kept.substr(0, static_cast<size_t>(point)) + "." +
               kept.substr(static_cast<size_t>(point));
    decimal d{};
    // A result that the decimal cannot hold gives decNull, which the callers report as
    // DEC_ERR_OVERFLOW.
    if (ascToDecimal(&d, out.c_str(), static_cast<int>(out.size()), 0, 0) != 0)
        return decNull;
    return d;
}

// A REAL rounded as SQLite's round does (half away from zero), or cut.
double placesDouble(double r, int n, bool cut) {
    // Past 2^52 a double has no fraction bits left, and the bound also keeps the 64-bit cast below
    // from overflowing.
    if (!std::isfinite(r) || r < -4503599627370496.0 || r > 4503599627370496.0)
        return r;  // no fraction to round
    if (n < 0) {
        // Tens, hundreds and so on: 1250 to -2 places is 12.5 hundreds, rounded to 13, so 1300.
        double unit = std::pow(10.0, -n);
        double q = r / unit;
        return (cut ? std::trunc(q) : std::round(q)) * unit;
    }
    if (cut) {
        double unit = std::pow(10.0, n);
        return std::trunc(r * unit) / unit;
    }
    if (n == 0)
        return static_cast<double>(static_cast<sqlite3_int64>(r + (r < 0 ? -0.5 : 0.5)));
    char buf[400];
    // The formatting rounds the double's exact binary value, at most 30 places, and strtod reads
    // that text back.
    std::snprintf(buf, sizeof buf, "%.*f", n > 30 ? 30 : n, r);
    return std::strtod(buf, nullptr);
}

// round(x [, n]) and trunc(x [, n]).
template <bool cut>
void places(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL place count gives NULL; any other is held to -64 to 64.
    int n = 0;
    if (argc > 1) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        n = sqlite3_value_int(argv[1]);
        n = n > PLACES ? PLACES : n < -PLACES ? -PLACES : n;
    }
    IxOperand x = ixOperand(argv[0]);
    switch (x.kind) {
        case IxOperand::Null:
            sqlite3_result_null(ctx);
            return;
        case IxOperand::Real:
        // DATE, DATETIME and INTERVAL operands are rounded as the double in r.
        case IxOperand::Other:
        case IxOperand::Date:
        case IxOperand::Time:
        case IxOperand::Span:
            sqlite3_result_double(ctx, placesDouble(x.r, n, cut));
            return;
        case IxOperand::Int: {
            // An integer has no fraction, so only negative places change it. round(1250, -2) gives
            // the integer 1300, and a result past the 64-bit range stays a decimal.
            if (n >= 0) {
                sqlite3_result_int64(ctx, x.i);
                return;
            }
            decimal d = placesDecimal(ixOperandDecimal(x), n, cut);
            if (decIsNull(&d)) {
                ixResultError(ctx, DEC_ERR_OVERFLOW);
                return;
            }
            std::string text = ixDecimalText(d);
            errno = 0;
            sqlite3_int64 i = std::strtoll(text.c_str(), nullptr, 10);
            if (errno == ERANGE)
                ixResultDecimal(ctx, d);
            else
                sqlite3_result_int64(ctx, i);
            return;
        }
        case IxOperand::Dec: {
            decimal d = placesDecimal(x.d, n, cut);
            if (decIsNull(&d))
                ixResultError(ctx, DEC_ERR_OVERFLOW);
            else
                ixResultDecimal(ctx, d);
            return;
        }
    }
}

void absolute(sqlite3_context* ctx, int, sqlite3_value** argv) {
    IxOperand x = ixOperand(argv[0]);
    switch (x.kind) {
        case IxOperand::Null:
            sqlite3_result_null(ctx);
            return;
        case IxOperand::Int:
            // The absolute value of INT64_MIN does not fit 64 bits, so it becomes a decimal.
            if (x.i != INT64_MIN) {
                sqlite3_result_int64(ctx, x.i < 0 ? -x.i : x.i);
                return;
            }
            x.d = ixOperandDecimal(x);
            break;
        case IxOperand::Real:
        case IxOperand::Other:
        case IxOperand::Date:
        case IxOperand::Time:
        case IxOperand::Span:
            sqlite3_result_double(ctx, std::fabs(x.r));
            return;
        case IxOperand::Dec:
            break;
    }
    // A decimal with no digits, a zero, is left as it is.
    if (x.d.count > 0)
        x.d.sign = DEC_POS;
    ixResultDecimal(ctx, x.d);
}

// dec_time(v, word): v as a value of the type (a DATETIME or INTERVAL
// literal of the statement) gives the type that the word names.
SqlColType typedValue(const std::vector<std::string>& args) {
    // The type is known only when the call has exactly two arguments and the second is an integer
    // word; otherwise it is -1.
    int32_t word = -1;
    if (args.size() == 2 && ixIntegerArgument(args[1], &word))
        return ixWordType(word);
    return {-1, 0};
}

// name, arguments, scalar, step, final, deterministic, result, numeric
// arguments, type.
constexpr IxFunction EXACT_FUNCTIONS[] = {
    {"dec_add", -1, arithmetic<Op::Add>, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_sub", -1, arithmetic<Op::Sub>, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_mul", -1, arithmetic<Op::Mul>, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_div", -1, arithmetic<Op::Div>, nullptr, nullptr, true, IxResult::Decimal, false, nullptr},
    {"dec_mod", -1, arithmetic<Op::Mod>, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_calc", -1, calculate<false>, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_time", -1, calculate<true>, nullptr, nullptr, true, IxResult::Unknown, false, typedValue},
    {"dec_neg", 1, negate, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_neg", 2, negate, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_num", 1, numeric, nullptr, nullptr, true, IxResult::Number, false, nullptr},
    {"dec_fit", -1, fit, nullptr, nullptr, true, IxResult::Unknown, false, nullptr},
    {"mod", 2, arithmetic<Op::Mod>, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"round", 1, places<false>, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"round", 2, places<false>, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"trunc", 1, places<true>, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"trunc", 2, places<true>, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"abs", 1, absolute, nullptr, nullptr, true, IxResult::Number, true, nullptr},
    {"sum", 1, nullptr, ixSumStep, ixSumFinal, true, IxResult::Number, true, nullptr},
    {"total", 1, nullptr, ixSumStep, ixTotalFinal, true, IxResult::Number, true, nullptr},
    {"avg", 1, nullptr, ixSumStep, ixAvgFinal, true, IxResult::Number, true, nullptr},
};

}  // namespace

// The table lists dec_neg, round and trunc once per argument count; entries with -1 take any
// count, which arithmetic, calculate and fit check for themselves.
std::span<const IxFunction> ixExactFunctions() { return EXACT_FUNCTIONS; }

int ixExactErrorCode(const char* message, std::string* detail) {
    // A null message, or one without the prefix, gives 0, which ixSqliteError takes as no match;
    // so does a prefix with no number after it.
    size_t n = std::strlen(IX_VALUE_ERROR);
    if (!message || std::strncmp(message, IX_VALUE_ERROR, n) != 0)
        return 0;
    char* end = nullptr;
    // After the prefix, "-5 a / b" gives -5 with detail "a / b"; with no blank after the number,
    // the detail is empty.
    int code = static_cast<int>(std::strtol(message + n, &end, 10));
    if (detail)
        *detail = end && *end == ' ' ? end + 1 : "";
    return code;
}
