#include "sql/informix/ixvalues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "foundation/file.h"
#include "sql/informix/ixdates.h"
#include "sql/informix/ixexact.h"
#include "sql/informix/ixfunctions.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixoperand.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/matches.h"
#include "values/mydec.h"

// --- decimals and dates as text ----------------------------------------------------

std::string ixDecimalText(const decimal& d) {
    int count = d.count < 0 ? 0 : (d.count > DEC_PAIRS ? DEC_PAIRS : d.count);
    char digits[2 * DEC_PAIRS];
    int n = 0;
    for (int i = 0; i < count; i++) {
        digits[n++] = static_cast<char>('0' + d.digits[i] / 10);
        digits[n++] = static_cast<char>('0' + d.digits[i] % 10);
    }
    int lead = 0;  // leading zero digits
    while (lead < n && digits[lead] == '0')
        lead++;
    if (lead == n)
        return "0";
    while (digits[n - 1] == '0')
        n--;
    // Value = 0.digits x 10^(2 x exponent): point after intDigits digits.
    long intDigits = 2L * d.exponent;
    std::string out;
    if (d.sign == DEC_NEG)
        out += '-';
    if (intDigits <= lead) {
        out += "0.";
        out.append(static_cast<size_t>(lead - intDigits), '0');
        out.append(digits + lead, static_cast<size_t>(n - lead));
    } else if (intDigits >= n) {
        out.append(digits + lead, static_cast<size_t>(n - lead));
        out.append(static_cast<size_t>(intDigits - n), '0');
    } else {
        out.append(digits + lead, static_cast<size_t>(intDigits - lead));
        out += '.';
        out.append(digits + intDigits, static_cast<size_t>(n - intDigits));
    }
    return out;
}

std::string ixDateText(int32_t day) {
    const struct tm* t = day2tm(day, 0);
    char buf[32];
    int year = t->tm_year;
    std::snprintf(buf, sizeof buf, "%s%04d-%02d-%02d", year < 0 ? "-" : "", year < 0 ? -year : year,
                  t->tm_mon + 1, t->tm_mday);
    return buf;
}

bool ixDateParse(const char* text, int len, int32_t* day) {
    // [-]YYYY-MM-DD (at least four year digits)
    int i = 0, sign = 1;
    if (i < len && text[i] == '-') {
        sign = -1;
        i++;
    }
    long year = 0;
    int yearDigits = 0;
    while (i < len && text[i] >= '0' && text[i] <= '9' && yearDigits < 9) {
        year = year * 10 + (text[i++] - '0');
        yearDigits++;
    }
    if (yearDigits < 4 || i + 6 != len || text[i] != '-' || text[i + 3] != '-')
        return false;
    auto two = [&](int at) {
        char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    int month = two(i + 1), mday = two(i + 4);
    if (month < 0 || mday < 0)
        return false;
    int32_t out = NULL_DATE;
    mdyToDate(&out, month, mday, static_cast<int>(sign * year));
    if (out == NULL_DATE)
        return false;
    *day = out;
    return true;
}

int ixClippedLength(const char* text, int len) {
    while (len > 0 && text[len - 1] == ' ')
        len--;
    return len;
}

// --- binding --------------------------------------------------------------------------

// A text of the storage of a host variable of a text type: its length up
// to a NUL within max bytes.
static int textLength(const char* p, int max) {
    const void* nul = std::memchr(p, '\0', static_cast<size_t>(max > 0 ? max : 0));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - p) : max;
}

// The whole content of a file, malloc'ed; false when it cannot be read.
static bool readWholeFile(const char* name, char** data, size_t* size) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t cap = 4096, n = 0;
    char* buf = static_cast<char*>(std::malloc(cap));
    for (;;) {
        if (n == cap) {
            cap *= 2;
            char* bigger = static_cast<char*>(std::realloc(buf, cap));
            if (!bigger) {
                std::free(buf);
                close(fd);
                return false;
            }
            buf = bigger;
        }
        ssize_t got = read(fd, buf + n, cap - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::free(buf);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        n += static_cast<size_t>(got);
    }
    close(fd);
    *data = buf;
    *size = n;
    return true;
}

// A BYTE or TEXT value; room >= 0 cuts it to that many bytes, clip then
// drops its trailing blanks (the stored form of a CHAR column).
static int bindLocator(sqlite3_stmt* st, int i, const loc_t* loc, bool text, int room = -1,
                       bool clip = false) {
    if (!loc || loc->loc_indicator == -1)
        return sqlite3_bind_null(st, i);
    const char* bytes = nullptr;
    size_t size = 0;
    char* owned = nullptr;
    if (loc->loc_loctype == LOCFNAME) {
        if (!loc->lc_union.lc_file.lc_fname ||
            !readWholeFile(loc->lc_union.lc_file.lc_fname, &owned, &size))
            return sqlite3_bind_null(st, i);
        bytes = owned;
    } else {
        if (loc->loc_size < 0 || !loc->lc_union.lc_mem.lc_buffer)
            return sqlite3_bind_null(st, i);
        bytes = loc->lc_union.lc_mem.lc_buffer;
        size = static_cast<size_t>(loc->loc_size);
    }
    if (room >= 0 && size > static_cast<size_t>(room))
        size = static_cast<size_t>(room);
    if (clip)
        size = static_cast<size_t>(ixClippedLength(bytes, static_cast<int>(size)));
    int rc = !text ? sqlite3_bind_blob64(st, i, bytes, size, owned ? std::free : SQLITE_TRANSIENT)
                   : sqlite3_bind_text64(st, i, bytes, size, owned ? std::free : SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
    return rc;
}

// A TEXT host variable.
static bool isTextLocator(const sqlvar_struct& v) {
    return v.sqltype == SQLTEXT || (v.sqltype == CLOCATORTYPE && v.sqldata &&
                                    reinterpret_cast<const loc_t*>(v.sqldata)->loc_type == SQLTEXT);
}

int ixBind(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial) {
    const char* p = v.sqldata;
    switch (v.sqltype) {
        case CCHARTYPE:
        case CFIXCHARTYPE:
        case CVCHARTYPE: {
            int len = textLength(p, v.sqltype == CVCHARTYPE ? v.sqllen : v.sqllen);
            if (len == 0 || p[0] == '\0')
                return sqlite3_bind_null(st, i);
            if (v.sqltype == CFIXCHARTYPE)
                len = ixClippedLength(p, len);
            if (serial && len == 1 && p[0] == '0')
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_text(st, i, p, len, SQLITE_TRANSIENT);
        }
        case CSHORTTYPE: {
            int16_t x = fieldLoad<int16_t>(p);
            if (isNullShort(x) || (serial && x == 0))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_int(st, i, x);
        }
        case CINTTYPE:
        case CLONGTYPE: {
            int32_t x = fieldLoad<int32_t>(p);
            if (isNullLong(x) || (serial && x == 0))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_int(st, i, x);
        }
        case CFLOATTYPE: {
            float x = fieldLoad<float>(p);
            if (isNullFloat(x))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_double(st, i, x);
        }
        case CDOUBLETYPE: {
            double x = fieldLoad<double>(p);
            if (isNullDouble(x))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_double(st, i, x);
        }
        case CDECIMALTYPE:
        case CMONEYTYPE: {
            decimal d;
            std::memcpy(&d, p, sizeof d);
            if (decIsNull(&d) || (serial && d.count == 0))
                return sqlite3_bind_null(st, i);
            std::string text = ixDecimalText(d);
            return sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case CDATETYPE: {
            int32_t day = fieldLoad<int32_t>(p);
            if (day == NULL_DATE)
                return sqlite3_bind_null(st, i);
            std::string text = ixDateText(day);
            return sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case CDTIMETYPE:
        case CINVTYPE: {
            Datetime dt;
            std::memcpy(&dt, p, sizeof dt);
            if (decIsNull(&dt.dec))
                return sqlite3_bind_null(st, i);
            char buf[64];
            int n = v.sqltype == CDTIMETYPE
                        ? datetimeToChar(buf, sizeof buf - 1, &dt)
                        : intervalToChar(buf, sizeof buf - 1, reinterpret_cast<Interval*>(&dt));
            if (n <= 0)
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_text(st, i, buf, n, SQLITE_TRANSIENT);
        }
        default:
            if (ixIsLocator(v))
                return bindLocator(st, i, reinterpret_cast<const loc_t*>(p), isTextLocator(v));
            return SQLITE_MISMATCH;
    }
}

// --- fetching -----------------------------------------------------------------------

namespace {

// The run-time type of a host variable, for the conversions of the value
// layer. A DECIMAL or MONEY variable keeps all 32 digits.
FieldType hostType(const sqlvar_struct& v) {
    switch (v.sqltype) {
        case CCHARTYPE:
        case CFIXCHARTYPE:
            return {TY_char, v.sqllen, 0, nullptr, nullptr};
        case CVCHARTYPE:
            return {TY_VARCHAR, v.sqllen, 0, nullptr, nullptr};
        case CSHORTTYPE:
            return Field::FT_short;
        case CINTTYPE:
        case CLONGTYPE:
            return Field::FT_long;
        case CFLOATTYPE:
            return Field::FT_float;
        case CDOUBLETYPE:
            return Field::FT_double;
        case CDECIMALTYPE:
            return {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr, nullptr};
        case CMONEYTYPE:
            return {TY_MONEY, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr, nullptr};
        case CDATETYPE:
            return Field::FT_Date;
        case CDTIMETYPE:
            return {TY_DATETIME, DATETIME_SIZE, v.sqllen, nullptr, nullptr};
        case CINVTYPE:
            return {TY_INTERVAL, DATETIME_SIZE, v.sqllen, nullptr, nullptr};
        default:
            return {TY_List, 0, 0, nullptr, nullptr};
    }
}

// A column value as a value of the run-time, by its column's type.
struct Source {
    FieldType ft{};
    Field f{};
    alignas(8) char store[DATETIME_SIZE + 8];
    std::string text;
};

bool isTextColumn(int type) {
    return type < 0 || type == SQLCHAR || type == SQLNCHAR || type == SQLVCHAR ||
           type == SQLNVCHAR || type == SQLTEXT || type == SQLBYTES;
}

void sourceText(Source& s, const char* p, int n) {
    s.text.assign(p, static_cast<size_t>(n));
    s.ft = {TY_char, n, 0, nullptr, nullptr};
    s.f = {s.text.data(), &s.ft};
}

// A value of a DECIMAL or MONEY column as a decimal rounded to the
// column's scale: its exact text, an integer, or a REAL (the column holds
// its values as floating point: the 15 digits SQLite keeps); false for
// another value.
bool columnDecimal(sqlite3_value* value, const IxColumn& col, decimal* d) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT:
            if (ascToDecimal(d, reinterpret_cast<const char*>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value), 0, 0) != 0)
                return false;
            break;
        case SQLITE_INTEGER:
            ixInt64Decimal(sqlite3_value_int64(value), d);
            break;
        case SQLITE_FLOAT: {
            double x = sqlite3_value_double(value);
            if (!std::isfinite(x) || pdeccvreal(x, d, 15) != 0)
                return false;
            break;
        }
        default:
            return false;
    }
    int scale = col.length & 0xFF;
    if (decIsNull(d))
        return false;
    if (scale != DEC_FLOATING && decRound(d, 32, scale) != 0)
        return false;
    return true;
}

// 0, or a conversion code of the stored text.
int makeSource(sqlite3_value* value, const IxColumn& col, Source& s) {
    int storage = sqlite3_value_type(value);
    if (col.type == SQLDECIMAL || col.type == SQLMONEY) {
        // A value of the column's own precision and scale.
        decimal d;
        if (columnDecimal(value, col, &d)) {
            std::memcpy(s.store, &d, sizeof d);
            s.ft = {col.type == SQLMONEY ? TY_MONEY : TY_DECIMAL, DECIMAL_SIZE, col.length, nullptr,
                    nullptr};
            s.f = {s.store, &s.ft};
            return 0;
        }
    }
    if (storage == SQLITE_TEXT && !isTextColumn(col.type)) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        int n = sqlite3_value_bytes(value);
        switch (col.type) {
            case SQLDATE: {
                int32_t day;
                if (!ixDateParse(p, n, &day))
                    break;
                fieldStore(s.store, day);
                s.f = {s.store, &Field::FT_Date};
                return 0;
            }
            case SQLDTIME:
            case SQLINTERVAL: {
                Datetime dt;
                dt.qual = static_cast<uint16_t>(col.length);
                int rc = col.type == SQLDTIME ? datetimeCvAsc(p, static_cast<unsigned>(n), &dt)
                                              : intervalCvAsc(p, static_cast<unsigned>(n),
                                                              reinterpret_cast<Interval*>(&dt));
                if (rc != 0)
                    break;
                std::memcpy(s.store, &dt, sizeof dt);
                s.ft = {col.type == SQLDTIME ? TY_DATETIME : TY_INTERVAL, DATETIME_SIZE, col.length,
                        nullptr, nullptr};
                s.f = {s.store, &s.ft};
                return 0;
            }
            default:
                break;
        }
        sourceText(s, p, n);
        return 0;
    }
    switch (storage) {
        case SQLITE_INTEGER: {
            sqlite3_int64 x = sqlite3_value_int64(value);
            if (x > INT32_MIN && x <= INT32_MAX) {
                fieldStore(s.store, static_cast<int32_t>(x));
                s.f = {s.store, &Field::FT_long};
            } else {
                char buf[32];
                int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
                decimal d;
                // The digits of a 64-bit integer always make a decimal.
                static_cast<void>(ascToDecimal(&d, buf, n, 0, 0));
                std::memcpy(s.store, &d, sizeof d);
                s.ft = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(19, 0), nullptr, nullptr};
                s.f = {s.store, &s.ft};
            }
            return 0;
        }
        case SQLITE_FLOAT:
            fieldStore(s.store, sqlite3_value_double(value));
            s.f = {s.store, &Field::FT_double};
            return 0;
        default: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(value));
            sourceText(s, p ? p : "", sqlite3_value_bytes(value));
            return 0;
        }
    }
}

// Stores the bytes of a value into a locator: in memory (the buffer
// replaced) or into its file (the file's content replaced).
int fetchLocator(sqlite3_value* value, loc_t* loc) {
    bool null = sqlite3_value_type(value) == SQLITE_NULL;
    const char* bytes = null ? nullptr : static_cast<const char*>(sqlite3_value_blob(value));
    int size = null ? 0 : sqlite3_value_bytes(value);
    if (loc->loc_loctype == LOCFNAME) {
        const char* name = loc->lc_union.lc_file.lc_fname;
        if (!name)
            return 0;
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        if (fileWriteAll(fd, bytes, static_cast<size_t>(size), false, fileRetryAtOnce) != 0) {
            close(fd);
            return -1;
        }
        if (close(fd) != 0)
            return -1;
        loc->loc_indicator = null ? -1 : 0;
        loc->loc_size = null ? -1 : size;
        loc->loc_status = 0;
        return 0;
    }
    std::free(loc->lc_union.lc_mem.lc_buffer);
    loc->lc_union.lc_mem.lc_buffer = nullptr;
    loc->lc_union.lc_mem.lc_currdata_p = nullptr;
    if (null) {
        loc->lc_union.lc_mem.lc_bufsize = -1;
        loc->loc_size = -1;
        loc->loc_indicator = -1;
        loc->loc_status = 0;
        return 0;
    }
    char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size > 0 ? size : 1)));
    if (size > 0)
        std::memcpy(buf, bytes, static_cast<size_t>(size));
    loc->lc_union.lc_mem.lc_buffer = buf;
    loc->lc_union.lc_mem.lc_currdata_p = buf;
    loc->lc_union.lc_mem.lc_bufsize = size;
    loc->loc_size = size;
    loc->loc_indicator = 0;
    loc->loc_status = 0;
    return 0;
}

void nullHost(const sqlvar_struct& v) {
    FieldType ft = hostType(v);
    Field f = {v.sqldata, &ft};
    f.initNull();
}

}  // namespace

int ixFetch(sqlite3_value* value, const IxColumn& col, sqlvar_struct& v, bool* cut) {
    int storage = sqlite3_value_type(value);
    if (ixIsLocator(v))
        return fetchLocator(value, reinterpret_cast<loc_t*>(v.sqldata));
    if (storage == SQLITE_NULL) {
        nullHost(v);
        return 0;
    }
    // The common pairs without a detour through the value layer.
    switch (v.sqltype) {
        case CLONGTYPE:
        case CINTTYPE:
            if (storage == SQLITE_INTEGER) {
                sqlite3_int64 x = sqlite3_value_int64(value);
                if (x <= INT32_MIN || x > INT32_MAX)
                    return DEC_ERR_LONG;
                fieldStore(v.sqldata, static_cast<int32_t>(x));
                return 0;
            }
            break;
        case CSHORTTYPE:
            if (storage == SQLITE_INTEGER) {
                sqlite3_int64 x = sqlite3_value_int64(value);
                if (x <= INT16_MIN || x > INT16_MAX)
                    return DEC_ERR_SHORT;
                fieldStore(v.sqldata, static_cast<int16_t>(x));
                return 0;
            }
            break;
        case CFIXCHARTYPE:
        case CVCHARTYPE:
            if (storage == SQLITE_TEXT && isTextColumn(col.type)) {
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
                int n = sqlite3_value_bytes(value);
                int room = v.sqltype == CFIXCHARTYPE ? v.sqllen : v.sqllen - 1;
                if (room <= 0)
                    return 0;
                if (ixClippedLength(p, n) > room)
                    *cut = true;
                int copy = n < room ? n : room;
                std::memcpy(v.sqldata, p, static_cast<size_t>(copy));
                if (v.sqltype == CFIXCHARTYPE)
                    std::memset(v.sqldata + copy, ' ', static_cast<size_t>(room - copy));
                else
                    v.sqldata[copy] = '\0';
                return 0;
            }
            break;
        case CDECIMALTYPE:
        case CMONEYTYPE:
            if (col.type == SQLDECIMAL || col.type == SQLMONEY) {
                decimal d;
                if (columnDecimal(value, col, &d)) {
                    std::memcpy(v.sqldata, &d, sizeof d);
                    return 0;
                }
            }
            break;
        case CDATETYPE:
            if (storage == SQLITE_TEXT && col.type == SQLDATE) {
                int32_t day;
                if (ixDateParse(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                sqlite3_value_bytes(value), &day)) {
                    fieldStore(v.sqldata, day);
                    return 0;
                }
            }
            break;
        default:
            break;
    }
    Source s;
    int rc = makeSource(value, col, s);
    if (rc != 0)
        return rc;
    FieldType ft = hostType(v);
    if (ft.type == TY_List)
        return FIELD_ERR_TYPE;
    Field target = {v.sqldata, &ft};
    if (s.f.type->type == TY_char && (ft.type == TY_char || ft.type == TY_VARCHAR)) {
        int room = ft.type == TY_char ? ft.len : ft.len - 1;
        if (ixClippedLength(s.text.data(), static_cast<int>(s.text.size())) > room)
            *cut = true;
    }
    return target.assign(&s.f);
}

// --- the collation "decimal" and match() -------------------------------------------

namespace {

// A number text read for comparing: sign, significant digits (no leading
// or trailing zeros) and the decimal exponent (value 0.digits x 10^exp).
struct Num {
    int sign = 0;  // -1, 0 (zero), 1
    char digits[64];
    int count = 0;
    long exp = 0;
};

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
    while (out.count > 0 && out.digits[out.count - 1] == '0')
        out.count--;
    out.sign = out.count == 0 ? 0 : sign;
    out.exp = intDigits;
    return true;
}

int decimalCollation(void*, int na, const void* a, int nb, const void* b) {
    return ixDecimalCompare(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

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

// --- values stored into columns ---------------------------------------------------------

FieldType ixColumnFieldType(const SqlColType& c) {
    switch (c.type) {
        case SQLCHAR:
        case SQLNCHAR:
            return {TY_char, c.length, 0, nullptr, nullptr};
        case SQLVCHAR:
        case SQLNVCHAR:
            return {TY_VARCHAR, (c.length & 0xFF) + 1, 0, nullptr, nullptr};
        case SQLSMINT:
            return Field::FT_short;
        case SQLINT:
        case SQLSERIAL:
            return Field::FT_long;
        case SQLFLOAT:
            return Field::FT_double;
        case SQLSMFLOAT:
            return Field::FT_float;
        case SQLDECIMAL:
            return {TY_DECIMAL, DECIMAL_SIZE, c.length, nullptr, nullptr};
        case SQLMONEY:
            return {TY_MONEY, DECIMAL_SIZE, c.length, nullptr, nullptr};
        case SQLDATE:
            return Field::FT_Date;
        case SQLDTIME:
            return {TY_DATETIME, DATETIME_SIZE, c.length, nullptr, nullptr};
        case SQLINTERVAL:
            return {TY_INTERVAL, DATETIME_SIZE, c.length, nullptr, nullptr};
        default:
            return {TY_List, 0, 0, nullptr, nullptr};
    }
}

namespace {

// The host description of a value of run-time type ft over data.
sqlvar_struct hostOf(const FieldType& ft, char* data) {
    sqlvar_struct v{};
    v.sqldata = data;
    v.sqllen = ft.len;
    switch (ft.type) {
        case TY_char:
            v.sqltype = CFIXCHARTYPE;
            break;
        case TY_VARCHAR:
            v.sqltype = CVCHARTYPE;
            break;
        case TY_SMALLINT:
            v.sqltype = CSHORTTYPE;
            break;
        case TY_INTEGER:
            v.sqltype = CLONGTYPE;
            break;
        case TY_SMALLFLOAT:
            v.sqltype = CFLOATTYPE;
            break;
        case TY_FLOAT:
            v.sqltype = CDOUBLETYPE;
            break;
        case TY_DECIMAL:
            v.sqltype = CDECIMALTYPE;
            break;
        case TY_MONEY:
            v.sqltype = CMONEYTYPE;
            break;
        case TY_DATE:
            v.sqltype = CDATETYPE;
            break;
        case TY_DATETIME:
            v.sqltype = CDTIMETYPE;
            v.sqllen = ft.qual;
            break;
        default:
            v.sqltype = CINVTYPE;
            v.sqllen = ft.qual;
            break;
    }
    return v;
}

// The most bytes a character column holds, -1 for another column; *clip
// is set for a CHAR column, which stores its text without trailing blanks.
int charColumnRoom(const SqlColType& c, bool* clip) {
    switch (c.type) {
        case SQLCHAR:
        case SQLNCHAR:
            *clip = true;
            return c.length;
        case SQLVCHAR:
        case SQLNVCHAR:
            *clip = false;
            return c.length & 0xFF;
        default:
            return -1;
    }
}

// True when a host value goes into the column as it stands.
bool natural(const sqlvar_struct& v, const SqlColType& c) {
    if (c.type == SQLBYTES || c.type == SQLTEXT || ixIsLocator(v))
        return true;
    switch (v.sqltype) {
        case CSHORTTYPE:
            return c.type == SQLSMINT || c.type == SQLINT || c.type == SQLSERIAL ||
                   c.type == SQLFLOAT || c.type == SQLSMFLOAT;
        case CINTTYPE:
        case CLONGTYPE:
            return c.type == SQLINT || c.type == SQLSERIAL || c.type == SQLFLOAT ||
                   c.type == SQLSMFLOAT;
        case CFLOATTYPE:
        case CDOUBLETYPE:
            return c.type == SQLFLOAT || c.type == SQLSMFLOAT;
        case CDATETYPE:
            return c.type == SQLDATE;
        case CDTIMETYPE:
            return c.type == SQLDTIME && c.length == v.sqllen;
        case CINVTYPE:
            return c.type == SQLINTERVAL && c.length == v.sqllen;
        case CDECIMALTYPE:
        case CMONEYTYPE:
            return (c.type == SQLDECIMAL || c.type == SQLMONEY) &&
                   (c.length & 0xFF) == DEC_FLOATING;
        case CCHARTYPE:
        case CFIXCHARTYPE:
        case CVCHARTYPE: {
            int len = ixClippedLength(v.sqldata, textLength(v.sqldata, v.sqllen));
            if (c.type == SQLCHAR || c.type == SQLNCHAR)
                return len <= c.length;
            if (c.type == SQLVCHAR || c.type == SQLNVCHAR)
                return textLength(v.sqldata, v.sqllen) <= (c.length & 0xFF);
            return false;
        }
        default:
            return false;
    }
}

std::string unquoted(const std::string& literal) {
    std::string out;
    if (literal.size() < 2)
        return out;
    char q = literal[0];
    out.reserve(literal.size() - 2);
    // The runs between doubled quotes at once, each doubled quote as one.
    size_t i = 1, end = literal.size() - 1;
    while (i < end) {
        size_t quote = literal.find(q, i);
        if (quote >= end) {
            out.append(literal, i, end - i);
            break;
        }
        out.append(literal, i, quote + 1 - i);
        i = quote + 1;
        if (i + 1 < literal.size() && literal[i] == q)
            i++;
    }
    return out;
}

// A decimal value assigned to a DECIMAL or MONEY column's type: rounded
// to its scale already; -1226 when its integer digits do not fit.
int fitColumn(Field& value) {
    if (value.type->type != TY_DECIMAL && value.type->type != TY_MONEY)
        return 0;
    decimal d;
    std::memcpy(&d, value.data, sizeof d);
    if (decIsNull(&d))
        return 0;
    int rc = decCheckPrec(&d, value.type->qual);
    std::memcpy(value.data, &d, sizeof d);
    return rc;
}

// The stored form of a literal for a SMALLINT, INTEGER, SERIAL, FLOAT or
// SMALLFLOAT column: the literal read as a number (a quoted one too), then
// assigned to the column's type.
int numberLiteral(const std::string& text, Field& target, std::string& out) {
    decimal d;
    int rc = ascToDecimal(&d, text.c_str(), static_cast<int>(text.size()), 0, 0);
    if (rc != 0)
        return rc;
    if (decIsNull(&d)) {
        out = "NULL";
        return 0;
    }
    FieldType sft = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr, nullptr};
    Field source = {reinterpret_cast<char*>(&d), &sft};
    rc = target.assign(&source);
    if (rc != 0)
        return rc;
    char buf[40];
    switch (target.type->type) {
        case TY_SMALLINT:
            std::snprintf(buf, sizeof buf, "%d", fieldLoad<int16_t>(target.data));
            break;
        case TY_INTEGER:
            std::snprintf(buf, sizeof buf, "%d", fieldLoad<int32_t>(target.data));
            break;
        case TY_SMALLFLOAT:
            std::snprintf(buf, sizeof buf, "%.9g",
                          static_cast<double>(fieldLoad<float>(target.data)));
            break;
        default:
            std::snprintf(buf, sizeof buf, "%.17g", fieldLoad<double>(target.data));
            break;
    }
    out = buf;
    return 0;
}

// The literals most statements hold, written without the decimal road:
// digits, with a sign before them and a point among them; a literal of
// another form goes that road.
bool digitsAt(const std::string& text, size_t& i) {
    size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        i++;
    return i > from;
}

// [-]digits of at most nine digits (limit at most 999999999), whose value
// the column holds: its number, as numberLiteral writes it.
constexpr int32_t PLAIN_INTEGER_MAX = 999999999;
bool plainInteger(const std::string& text, int32_t limit, std::string& out) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t from = i;
    if (!digitsAt(text, i) || i != text.size() || i - from > 9)
        return false;
    int32_t value = 0;
    for (size_t k = from; k < i; k++)
        value = value * 10 + (text[k] - '0');
    if (value > limit)
        return false;
    out = std::to_string(from == 1 ? -value : value);
    return true;
}

// [-]digits[.digits] that a DECIMAL or MONEY column of qualifier qual
// holds as they are (at most its scale of places, the integer digits
// within its precision): the quoted text of its value, as ixDecimalText
// writes it (no leading zeros, no trailing zeros of the fraction, "0" for
// zero).
bool plainDecimal(const std::string& text, int32_t qual, std::string& out) {
    int precision = qualDecPrecision(qual), scale = qualDecScale(qual);
    if (scale == DEC_FLOATING || scale > precision || precision > 2 * DEC_PAIRS)
        return false;
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool negative = i == 1;
    size_t intFrom = i;
    if (!digitsAt(text, i))
        return false;
    size_t intTo = i, fracFrom = i, fracTo = i;
    if (i < text.size() && text[i] == '.') {
        fracFrom = ++i;
        if (!digitsAt(text, i))
            return false;
        fracTo = i;
    }
    if (i != text.size())
        return false;
    while (intFrom < intTo && text[intFrom] == '0')
        intFrom++;
    while (fracTo > fracFrom && text[fracTo - 1] == '0')
        fracTo--;
    if (intTo - intFrom > static_cast<size_t>(precision - scale) ||
        fracTo - fracFrom > static_cast<size_t>(scale))
        return false;
    if (intFrom == intTo && fracFrom == fracTo) {
        out = "'0'";
        return true;
    }
    out = negative ? "'-" : "'";
    if (intFrom == intTo)
        out += '0';
    out.append(text, intFrom, intTo - intFrom);
    if (fracTo > fracFrom) {
        out += '.';
        out.append(text, fracFrom, fracTo - fracFrom);
    }
    out += '\'';
    return true;
}

}  // namespace

int ixBindColumn(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial,
                 const SqlColType& column) {
    // A TEXT value goes into a character column cut to its length, as
    // every other text does.
    bool clip = false;
    int room = charColumnRoom(column, &clip);
    if (room >= 0 && ixIsLocator(v) && isTextLocator(v))
        return bindLocator(st, i, reinterpret_cast<const loc_t*>(v.sqldata), true, room, clip);
    FieldType cft = ixColumnFieldType(column);
    if (column.type < 0 || cft.type == TY_List || natural(v, column))
        return ixBind(st, i, v, serial);
    FieldType hft = hostType(v);
    if (hft.type == TY_List)
        return ixBind(st, i, v, serial);
    // A DECIMAL or MONEY variable converts with its own scale (1.125 of a
    // DECIMAL(8,3) is the text 1.125, 1.5 of a DECIMAL(16,4) 1.5000).
    if ((hft.type == TY_DECIMAL || hft.type == TY_MONEY) && v.sqlqual != 0)
        hft.qual = v.sqlqual;
    Field source = {v.sqldata, &hft};
    if (source.isNull())
        return sqlite3_bind_null(st, i);
    // An infinite or NaN FLOAT fits no DECIMAL or MONEY column (the
    // conversion alone would give NULL or an overflow).
    if ((column.type == SQLDECIMAL || column.type == SQLMONEY) &&
        (hft.type == TY_FLOAT || hft.type == TY_SMALLFLOAT) && !std::isfinite(source.the_double()))
        return FIELD_ERR_PRECISION;
    std::vector<char> store(
        static_cast<size_t>(cft.len > DATETIME_SIZE ? cft.len : DATETIME_SIZE) + 1, '\0');
    Field target = {store.data(), &cft};
    int rc = target.assign(&source);
    if (rc == 0)
        rc = fitColumn(target);
    if (rc != 0)
        return rc;
    return ixBind(st, i, hostOf(cft, store.data()), serial);
}

int ixLiteral(const std::string& literal, bool isQuoted, const SqlColType& column,
              std::string& out) {
    // A text cut to a character column's length (a CHAR column's without
    // trailing blanks), as a host variable's text is. Most are quoted
    // without quotes inside: their characters as they stand.
    bool clip = false;
    int room = charColumnRoom(column, &clip);
    if (room >= 0 && isQuoted && literal.size() >= 2 && literal[0] == '\'' &&
        literal.find('\'', 1) == literal.size() - 1) {
        const char* body = literal.data() + 1;
        size_t size = literal.size() - 2, n = std::min(size, static_cast<size_t>(room));
        if (clip)
            n = static_cast<size_t>(ixClippedLength(body, static_cast<int>(n)));
        out = n == size ? literal : ixQuoteString(body, n);
        return 0;
    }
    std::string quotedText;
    if (isQuoted)
        quotedText = unquoted(literal);
    const std::string& text = isQuoted ? quotedText : literal;
    FieldType cft = ixColumnFieldType(column);
    // The value converted to a column's type that is not a text's (a text
    // is cut to the column as it stands).
    static_assert(DECIMAL_SIZE <= DATETIME_SIZE && sizeof(double) <= DATETIME_SIZE);
    alignas(8) char store[DATETIME_SIZE + 1] = {};
    Field target = {store, &cft};
    switch (column.type) {
        case SQLDATE: {
            int32_t day;
            if (!ixDateParse(text.c_str(), static_cast<int>(text.size()), &day)) {
                int rc = target.assignChar(text.c_str());
                if (rc != 0)
                    return rc;
                day = fieldLoad<int32_t>(store);
            }
            out = day == NULL_DATE ? "NULL" : "'" + ixDateText(day) + "'";
            return 0;
        }
        case SQLDECIMAL:
        case SQLMONEY: {
            if (plainDecimal(text, column.length, out))
                return 0;
            decimal d;
            int rc = ascToDecimal(&d, text.c_str(), static_cast<int>(text.size()), 0, 0);
            if (rc != 0)
                return rc;
            FieldType sft = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr,
                             nullptr};
            Field source = {reinterpret_cast<char*>(&d), &sft};
            rc = target.assign(&source);
            if (rc == 0)
                rc = fitColumn(target);
            if (rc != 0)
                return rc;
            decimal r;
            std::memcpy(&r, store, sizeof r);
            out = decIsNull(&r) ? "NULL" : "'" + ixDecimalText(r) + "'";
            return 0;
        }
        case SQLDTIME:
        case SQLINTERVAL: {
            if (!isQuoted)
                return 1;
            int rc = target.assignChar(text.c_str());
            if (rc != 0)
                return rc;
            Datetime dt;
            std::memcpy(&dt, store, sizeof dt);
            if (decIsNull(&dt.dec)) {
                out = "NULL";
                return 0;
            }
            char buf[64];
            int n = column.type == SQLDTIME
                        ? datetimeToChar(buf, sizeof buf - 1, &dt)
                        : intervalToChar(buf, sizeof buf - 1, reinterpret_cast<Interval*>(&dt));
            out = ixQuoteString(buf, static_cast<size_t>(n > 0 ? n : 0));
            return 0;
        }
        case SQLCHAR:
        case SQLNCHAR:
        case SQLVCHAR:
        case SQLNVCHAR: {
            if (!isQuoted)
                return 1;
            size_t n = std::min(text.size(), static_cast<size_t>(room));
            if (clip)
                n = static_cast<size_t>(ixClippedLength(text.data(), static_cast<int>(n)));
            out = ixQuoteString(text.data(), n);
            return 0;
        }
        case SQLSMINT:
            if (plainInteger(text, INT16_MAX, out))
                return 0;
            return numberLiteral(text, target, out);
        case SQLINT:
        case SQLSERIAL:
            if (plainInteger(text, PLAIN_INTEGER_MAX, out))
                return 0;
            return numberLiteral(text, target, out);
        case SQLFLOAT:
        case SQLSMFLOAT:
            return numberLiteral(text, target, out);
        default:
            return 1;
    }
}
