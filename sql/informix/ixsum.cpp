// The aggregates sum, avg and total over integers, REAL values and the
// stored texts of decimals.
#include <string>

#include "sql/informix/ixoperand.h"
#include "values/mydec.h"

namespace {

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
    // At most 39 digits and a scale below 40: always a decimal (its
    // 32 digits).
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
    int error;  // a decimal sum beyond the decimal's range

    void addDecimal(decimal& total, const decimal& d) {
        decimal r{};
        int rc = pdecadd(&total, &d, &r);
        if (rc != 0 && error == 0)
            error = rc;
        total = r;
    }
    void spillFixed() {
        addWide(int128Decimal(fixed, scale));
        fixed = 0;
    }
    void addWide(const decimal& d) {
        if (!anyWide) {
            wide = d;
            anyWide = true;
        } else {
            addDecimal(wide, d);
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
        if (anyWide)
            addDecimal(total, wide);
        decimal i{};
        ixInt64Decimal(ints, &i);
        addDecimal(total, i);
        return total;
    }
    double inexact() {
        decimal e = exact();
        return ixOperandDouble(ixDecimalOperand(e)) + reals;
    }
    bool exactResult() const { return !anyReal && (anyDecimal || intOverflow); }
    // The exact sum as the result, or the error that ended it.
    void resultExact(sqlite3_context* ctx) {
        decimal total = exact();
        if (error != 0)
            ixResultError(ctx, error);
        else
            ixResultDecimal(ctx, total);
    }
};

Sum* sumState(sqlite3_context* ctx, bool make) {
    return static_cast<Sum*>(sqlite3_aggregate_context(ctx, make ? sizeof(Sum) : 0));
}

}  // namespace

void ixSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (Sum* s = sumState(ctx, true))
        s->add(argv[0]);
    else
        sqlite3_result_error_nomem(ctx);
}

void ixSumFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
    } else if (s->anyReal) {
        sqlite3_result_double(ctx, s->inexact());
    } else if (!s->exactResult()) {
        sqlite3_result_int64(ctx, s->ints);
    } else {
        s->resultExact(ctx);
    }
}

void ixTotalFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0 || !s->exactResult()) {
        sqlite3_result_double(ctx, s ? s->inexact() : 0.0);
        return;
    }
    s->resultExact(ctx);
}

void ixAvgFinal(sqlite3_context* ctx) {
    Sum* s = sumState(ctx, false);
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!s->exactResult()) {
        sqlite3_result_double(ctx, s->inexact() / static_cast<double>(s->count));
        return;
    }
    decimal total = s->exact(), n{}, q{};
    ixInt64Decimal(s->count, &n);
    int rc = s->error != 0 ? s->error : pdecdiv(&total, &n, &q);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    ixResultDecimal(ctx, q);
}
