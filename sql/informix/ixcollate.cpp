// What a connection is given: the collation "decimal" (number texts in
// numeric order), the function match() behind MATCHES, and the exact and
// date functions.

#include "sql/informix/ixvalues.h"

#include <cstring>

#include "sql/informix/ixdates.h"
#include "sql/informix/ixexact.h"
#include "sql/informix/ixfunctions.h"
#include "values/matches.h"

namespace {

// A number text read for comparing: sign, significant digits (no leading
// or trailing zeros) and the decimal exponent (value 0.digits x 10^exp).
struct Num {
    // Zero whenever no significant digit is left, so "0", "-0.00" and "+0e5" all compare equal.
    int sign = 0;  // -1, 0 (zero), 1
    // Only the first 64 significant digits are stored; any further integer digits still raise exp,
    // so magnitude stays right and only the tail is ignored.
    char digits[64];
    int count = 0;
    long exp = 0;
};

// Accepts spaces, one sign, digits with at most one point, an optional exponent and trailing
// spaces; anything else, or no digit at all, returns false. For "0.05" the zero before the point
// is skipped, the zero after it lowers the exponent to -1, and the result is digits "5", exp -1,
// i.e. 0.5 x 10^-1.
bool readNum(const char* p, int n, Num& out) {
    int i = 0;
    while (i < n && p[i] == ' ')
        i++;
    int sign = 1;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        sign = p[i++] == '-' ? -1 : 1;
    bool any = false, point = false;
    long intDigits = 0;
    for (; i < n; i++) {
        char c = p[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any = true;
        if (out.count == 0 && c == '0') {
            if (point)
                intDigits--;
            continue;
        }
        if (!point)
            intDigits++;
        if (out.count < static_cast<int>(sizeof out.digits))
            out.digits[out.count++] = c;
    }
    if (!any)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        i++;
        int esign = 1;
        if (i < n && (p[i] == '-' || p[i] == '+'))
            esign = p[i++] == '-' ? -1 : 1;
        long e = 0;
        bool edigits = false;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            // The exponent stops growing past 100000 while its remaining digits are still
            // consumed, which keeps the long from overflowing.
            if (e < 100000)
                e = e * 10 + (p[i] - '0');
            i++;
            edigits = true;
        }
        if (!edigits)
            return false;
        intDigits += esign * e;
    }
    while (i < n && p[i] == ' ')
        i++;
    if (i != n)
        return false;
    // Trailing zeros carry no value: "120" ends as digits "12" with exp 3.
    while (out.count > 0 && out.digits[out.count - 1] == '0')
        out.count--;
    out.sign = out.count == 0 ? 0 : sign;
    out.exp = intDigits;
    return true;
}

// SQLite hands the collation both texts with byte lengths and no terminator, which is why readNum
// works from a count rather than a null byte.
int decimalCollation(void*, int na, const void* a, int nb, const void* b) {
    return ixDecimalCompare(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// A NULL in any argument gives NULL. The escape is the first byte of a third argument, falling
// back to a backslash when that text is empty.
void matchFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; i++) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const char* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    char escape = '\\';
    if (argc == 3) {
        const char* e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        escape = e && *e ? *e : '\\';
    }
    sqlite3_result_int(ctx, matches(pattern, text, escape, '?', '*'));
}

}  // namespace

int ixDecimalCompare(const char* a, int na, const char* b, int nb) {
    Num x, y;
    bool xn = readNum(a, na, x), yn = readNum(b, nb, y);
    if (!xn || !yn) {
        // Numbers before other texts; other texts by their bytes.
        if (xn != yn)
            return xn ? -1 : 1;
        int c = std::memcmp(a, b, static_cast<size_t>(na < nb ? na : nb));
        return c != 0 ? c : na - nb;
    }
    // Signs decide first. With equal signs the larger exp is the larger magnitude, because the
    // first stored digit is never zero; then digits, then length. The sign flips it for negatives:
    // "-2" against "-10" has exp 1 below 2, order -1, times -1 gives 1.
    if (x.sign != y.sign)
        return x.sign < y.sign ? -1 : 1;
    if (x.sign == 0)
        return 0;
    int order;
    if (x.exp != y.exp) {
        order = x.exp < y.exp ? -1 : 1;
    } else {
        int n = x.count < y.count ? x.count : y.count;
        int c = std::memcmp(x.digits, y.digits, static_cast<size_t>(n));
        order = c != 0 ? (c < 0 ? -1 : 1) : (x.count == y.count ? 0 : (x.count < y.count ? -1 : 1));
    }
    return x.sign * order;
}

// Each registration runs only if the previous one succeeded; the first failing SQLite code is
// returned.
int ixRegister(sqlite3* db) {
    int rc = sqlite3_create_collation(db, "decimal", SQLITE_UTF8, nullptr, decimalCollation);
    if (rc == SQLITE_OK)
        rc = ixRegisterFunctions(db, ixExactFunctions());
    if (rc == SQLITE_OK)
        rc = ixRegisterFunctions(db, ixDateFunctions());
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "match", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     matchFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     matchFunction, nullptr, nullptr);
    return rc;
}
