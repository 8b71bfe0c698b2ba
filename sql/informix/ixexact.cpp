#include "sql/informix/ixexact.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sql/informix/esql.h"
#include "sql/informix/ixvalues.h"
#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"

namespace {

// The text of a refused value's error: this prefix and the error number.
constexpr const char* VALUE_ERROR = "value error ";

void resultError(sqlite3_context* ctx, int code) {
    std::string text = VALUE_ERROR + std::to_string(code);
    sqlite3_result_error(ctx, text.c_str(), -1);
}

void resultDecimal(sqlite3_context* ctx, const decimal& d) {
    if (decIsNull(&d)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string text = ixDecimalText(d);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void int64ToDecimal(sqlite3_int64 x, decimal* out) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
    // The digits of a 64-bit integer always make a decimal.
    static_cast<void>(ascToDecimal(out, buf, n, 0, 0));
}

// An operand as the arithmetic sees it.
struct Operand {
    enum Kind { Null, Int, Real, Dec, Other } kind = Null;
    sqlite3_int64 i = 0;
    double r = 0;
    decimal d{};
};

// A text that is a number is a decimal; another text or a blob goes the
// way SQLite takes it (its numeric prefix, as floating point).
Operand operand(sqlite3_value* v) {
    Operand o;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return o;
        case SQLITE_INTEGER:
            o.kind = Operand::Int;
            o.i = sqlite3_value_int64(v);
            return o;
        case SQLITE_FLOAT:
            o.kind = Operand::Real;
            o.r = sqlite3_value_double(v);
            return o;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            int n = sqlite3_value_bytes(v);
            if (ascToDecimal(&o.d, p, n, 0, 0) == 0 && !decIsNull(&o.d)) {
                o.kind = Operand::Dec;
                return o;
            }
            o.kind = Operand::Other;
            o.r = sqlite3_value_double(v);
            return o;
        }
        default:
            o.kind = Operand::Other;
            o.r = sqlite3_value_double(v);
            return o;
    }
}

double asDouble(const Operand& o) {
    if (o.kind == Operand::Int)
        return static_cast<double>(o.i);
    if (o.kind == Operand::Dec) {
        double x = 0;
        pdectodbl(&o.d, &x);
        return x;
    }
    return o.r;
}

decimal asDecimal(const Operand& o) {
    decimal d = o.d;
    if (o.kind == Operand::Int)
        int64ToDecimal(o.i, &d);
    return d;
}

enum class Op { Add, Sub, Mul, Div };

// Integer arithmetic as SQLite does it; false when it overflows.
bool integerResult(Op op, sqlite3_int64 a, sqlite3_int64 b, sqlite3_int64* out, bool* null) {
    switch (op) {
        case Op::Add:
            return !__builtin_add_overflow(a, b, out);
        case Op::Sub:
            return !__builtin_sub_overflow(a, b, out);
        case Op::Mul:
            return !__builtin_mul_overflow(a, b, out);
        case Op::Div:
            if (b == 0) {
                *null = true;
                return true;
            }
            if (a == INT64_MIN && b == -1)
                return false;
            *out = a / b;
            return true;
    }
    return false;
}

template <Op op>
void arithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Operand a = operand(argv[0]), b = operand(argv[1]);
    if (a.kind == Operand::Null || b.kind == Operand::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.kind == Operand::Int && b.kind == Operand::Int) {
        sqlite3_int64 r = 0;
        bool null = false;
        if (integerResult(op, a.i, b.i, &r, &null)) {
            if (null)
                sqlite3_result_null(ctx);
            else
                sqlite3_result_int64(ctx, r);
            return;
        }
    } else if (a.kind == Operand::Real || b.kind == Operand::Real || a.kind == Operand::Other ||
               b.kind == Operand::Other) {
        double x = asDouble(a), y = asDouble(b), r = 0;
        switch (op) {
            case Op::Add:
                r = x + y;
                break;
            case Op::Sub:
                r = x - y;
                break;
            case Op::Mul:
                r = x * y;
                break;
            case Op::Div:
                if (y == 0) {
                    sqlite3_result_null(ctx);
                    return;
                }
                r = x / y;
                break;
        }
        sqlite3_result_double(ctx, r);
        return;
    }
    decimal x = asDecimal(a), y = asDecimal(b), r{};
    int rc = 0;
    switch (op) {
        case Op::Add:
            rc = pdecadd(&x, &y, &r);
            break;
        case Op::Sub:
            rc = pdecsub(&x, &y, &r);
            break;
        case Op::Mul:
            rc = pdecmul(&x, &y, &r);
            break;
        case Op::Div:
            rc = pdecdiv(&x, &y, &r);
            break;
    }
    if (rc != 0) {
        resultError(ctx, rc);
        return;
    }
    resultDecimal(ctx, r);
}

void negate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Operand a = operand(argv[0]);
    switch (a.kind) {
        case Operand::Null:
            sqlite3_result_null(ctx);
            return;
        case Operand::Int:
            if (a.i != INT64_MIN) {
                sqlite3_result_int64(ctx, -a.i);
                return;
            }
            break;
        case Operand::Real:
        case Operand::Other:
            sqlite3_result_double(ctx, -a.r);
            return;
        case Operand::Dec:
            break;
    }
    decimal x = asDecimal(a), r{};
    pdecneg(&x, &r);
    resultDecimal(ctx, r);
}

// dec_fit(v, type, length): v as a column of the type stores it.
void fit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int type = sqlite3_value_int(argv[1]);
    int32_t length = sqlite3_value_int(argv[2]);
    Operand a = operand(argv[0]);
    if (a.kind == Operand::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    bool number = a.kind != Operand::Other || sqlite3_value_type(argv[0]) != SQLITE_TEXT;
    switch (type) {
        case SQLDECIMAL:
        case SQLMONEY: {
            if (!number) {
                resultError(ctx, FIELD_ERR_NOT_NUMBER);
                return;
            }
            decimal d{};
            if (a.kind == Operand::Real || a.kind == Operand::Other)
                static_cast<void>(pdeccvdbl(a.r, &d));
            else
                d = asDecimal(a);
            int rc = decCheckPrec(&d, length);
            if (rc != 0) {
                resultError(ctx, rc);
                return;
            }
            resultDecimal(ctx, d);
            return;
        }
        case SQLSMINT:
        case SQLINT:
        case SQLSERIAL: {
            if (!number) {
                resultError(ctx, FIELD_ERR_NOT_NUMBER);
                return;
            }
            // Toward zero, as an assignment to an integer does.
            sqlite3_int64 x = 0;
            bool inRange = true;
            if (a.kind == Operand::Int) {
                x = a.i;
            } else if (a.kind == Operand::Dec) {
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
                resultError(ctx, small ? DEC_ERR_SHORT : DEC_ERR_LONG);
                return;
            }
            sqlite3_result_int64(ctx, x);
            return;
        }
        default:
            sqlite3_result_value(ctx, argv[0]);
            return;
    }
}

// --- the aggregates ---------------------------------------------------------------

// A decimal text of the stored form ("-1234.5": sign, digits, at most one
// point) as a 128-bit integer and its scale; false for any other text or
// more than 36 digits.
bool fastDecimal(const unsigned char* p, int n, __int128* value, int* scale) {
    int i = 0;
    bool negative = n > 0 && p[0] == '-';
    if (negative)
        i++;
    __int128 v = 0;
    int digits = 0, point = -1;
    for (; i < n; i++) {
        unsigned c = p[i];
        if (c == '.' && point < 0) {
            point = i;
            continue;
        }
        if (c - '0' > 9 || ++digits > 36)
            return false;
        v = v * 10 + (c - '0');
    }
    if (digits == 0)
        return false;
    *scale = point < 0 ? 0 : n - point - 1;
    *value = negative ? -v : v;
    return true;
}

bool timesPow10(__int128* v, int n) {
    for (; n > 0; n--)
        if (__builtin_mul_overflow(*v, 10, v))
            return false;
    return true;
}

std::string int128Text(__int128 v, int scale) {
    bool negative = v < 0;
    unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : v;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    } while (u != 0);
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<size_t>(scale - static_cast<int>(digits.size()) + 1), '0');
    if (scale > 0)
        digits.insert(digits.size() - static_cast<size_t>(scale), ".");
    return negative ? "-" + digits : digits;
}

// A fixed-point value (v scaled by 10^scale) as a decimal.
decimal int128Decimal(__int128 v, int scale) {
    decimal d{};
    std::string text = int128Text(v, scale);
    static_cast<void>(ascToDecimal(&d, text.c_str(), static_cast<int>(text.size()), 0, 0));
    return d;
}

// SQLite's aggregate memory is aligned to 8 bytes only.
typedef __int128 Wide128 __attribute__((aligned(8)));

// The running state of sum, avg and total: integers as SQLite adds them,
// floating point once a REAL value came, and decimals exactly: a 128-bit
// fixed-point sum while it holds, the run-time's decimal beyond.
struct Sum {
    sqlite3_int64 count;  // values that were not NULL
    sqlite3_int64 ints;
    double reals;
    Wide128 fixed;
    int scale;
    decimal wide;
    bool anyReal, anyDecimal, intOverflow, anyWide;

    void spillFixed() {
        addWide(int128Decimal(fixed, scale));
        fixed = 0;
    }
    void addWide(const decimal& d) {
        if (!anyWide) {
            wide = d;
            anyWide = true;
        } else {
            decimal r{};
            pdecadd(&wide, &d, &r);
            wide = r;
        }
    }
    void addFixed(__int128 v, int s) {
        if (s > scale) {
            __int128 m = fixed;
            if (!timesPow10(&m, s - scale)) {
                spillFixed();
                m = 0;
            }
            fixed = m;
            scale = s;
        } else if (s < scale) {
            __int128 scaled = v;
            if (!timesPow10(&scaled, scale - s)) {
                addWide(int128Decimal(v, s));
                return;
            }
            v = scaled;
        }
        __int128 r = 0;
        if (__builtin_add_overflow(static_cast<__int128>(fixed), v, &r)) {
            // Move the sum so far aside and start anew.
            spillFixed();
            r = v;
        }
        fixed = r;
    }
    void add(sqlite3_value* v) {
        switch (sqlite3_value_type(v)) {
            case SQLITE_NULL:
                return;
            case SQLITE_INTEGER: {
                sqlite3_int64 x = sqlite3_value_int64(v), r = 0;
                if (!intOverflow && !__builtin_add_overflow(ints, x, &r)) {
                    ints = r;
                    break;
                }
                if (!intOverflow) {
                    // From here on the integers are summed exactly as well.
                    intOverflow = true;
                    addFixed(ints, 0);
                    ints = 0;
                }
                addFixed(x, 0);
                break;
            }
            case SQLITE_TEXT: {
                const unsigned char* p = sqlite3_value_text(v);
                int n = sqlite3_value_bytes(v);
                __int128 m = 0;
                int s = 0;
                if (fastDecimal(p, n, &m, &s)) {
                    anyDecimal = true;
                    addFixed(m, s);
                    break;
                }
                decimal d{};
                if (ascToDecimal(&d, reinterpret_cast<const char*>(p), n, 0, 0) == 0 &&
                    !decIsNull(&d)) {
                    anyDecimal = true;
                    addWide(d);
                    break;
                }
                anyReal = true;
                reals += sqlite3_value_double(v);
                break;
            }
            default:
                anyReal = true;
                reals += sqlite3_value_double(v);
                break;
        }
        count++;
    }
    // The exact sum of everything but the floating-point values.
    decimal exact() {
        decimal total = int128Decimal(fixed, scale);
        if (anyWide) {
            decimal r{};
            pdecadd(&total, &wide, &r);
            total = r;
        }
        {
            decimal i{}, r{};
            int64ToDecimal(ints, &i);
            pdecadd(&total, &i, &r);
            total = r;
        }
        return total;
    }
    double inexact() {
        double x = 0;
        decimal e = exact();
        pdectodbl(&e, &x);
        return x + reals;
    }
};

Sum* sumState(sqlite3_context* ctx, bool make) {
    return static_cast<Sum*>(sqlite3_aggregate_context(ctx, make ? sizeof(Sum) : 0));
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (Sum* s = sumState(ctx, true))
        s->add(argv[0]);
    else
        sqlite3_result_error_nomem(ctx);
}

void sumFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
    } else if (s->anyReal) {
        sqlite3_result_double(ctx, s->inexact());
    } else if (!s->anyDecimal && !s->intOverflow) {
        sqlite3_result_int64(ctx, s->ints);
    } else {
        resultDecimal(ctx, s->exact());
    }
}

void totalFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0 || s->anyReal || (!s->anyDecimal && !s->intOverflow))
        sqlite3_result_double(ctx, s ? s->inexact() : 0.0);
    else
        resultDecimal(ctx, s->exact());
}

void avgFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (s->anyReal || (!s->anyDecimal && !s->intOverflow)) {
        sqlite3_result_double(ctx, s->inexact() / static_cast<double>(s->count));
        return;
    }
    decimal total = s->exact(), n{}, q{};
    int64ToDecimal(s->count, &n);
    int rc = pdecdiv(&total, &n, &q);
    if (rc != 0) {
        resultError(ctx, rc);
        return;
    }
    resultDecimal(ctx, q);
}

}  // namespace

int ixExactRegister(sqlite3* db) {
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Scalar scalars[] = {
        {"dec_add", 2, arithmetic<Op::Add>},
        {"dec_sub", 2, arithmetic<Op::Sub>},
        {"dec_mul", 2, arithmetic<Op::Mul>},
        {"dec_div", 2, arithmetic<Op::Div>},
        {"dec_neg", 1, negate},
        {"dec_fit", 3, fit},
    };
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = SQLITE_OK;
    for (const Scalar& s : scalars)
        if (rc == SQLITE_OK)
            rc =
                sqlite3_create_function(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr);
    struct Aggregate {
        const char* name;
        void (*final)(sqlite3_context*);
    };
    static const Aggregate aggregates[] = {
        {"sum", sumFinal}, {"total", totalFinal}, {"avg", avgFinal}};
    for (const Aggregate& a : aggregates)
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function(db, a.name, 1, flags, nullptr, nullptr, sumStep, a.final);
    return rc;
}

int ixExactErrorCode(const char* message) {
    size_t n = std::strlen(VALUE_ERROR);
    if (!message || std::strncmp(message, VALUE_ERROR, n) != 0)
        return 0;
    return static_cast<int>(std::strtol(message + n, nullptr, 10));
}

void ixValueError(sqlite3_context* ctx, int code) { resultError(ctx, code); }
