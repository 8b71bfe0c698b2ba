/*
 * Parses declared SQL column types into a type code and a packed length, and turns such a pair
 * back into declaration text. A small scanner splits the declaration into names, single characters
 * and parenthesised number lists. Each type family reads its own arguments and then requires the
 * text to end. Datetime and interval qualifiers are built from a first unit, last unit and leading
 * precision, then checked by the value layer's qualifier rules.
 */
#include "sql/sqltypes.h"

#include <strings.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/datetimefields.h"
#include "values/field.h"

namespace {

// The words of a declared type: names, numbers and single characters.
struct Scan {
    // Advances as words are taken; callers save p and restore it to look ahead without consuming.
    const char* p;
    explicit Scan(const char* text) : p(text) {}
    void blanks() {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            p++;
    }
    // The next name (letters, digits, "_"), or "" when none follows.
    std::string name() {
        blanks();
        const char* s = p;
        while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')
            p++;
        return std::string(s, static_cast<size_t>(p - s));
    }
    bool take(char c) {
        blanks();
        if (*p != c)
            return false;
        p++;
        return true;
    }
    // "(n[,m])": the numbers (at most 2); none when no "(" follows. False
    // for a malformed list.
    bool args(std::vector<long>& out) {
        out.clear();
        if (!take('('))
            return true;
        for (;;) {
            blanks();
            char* end = nullptr;
            long v = std::strtol(p, &end, 10);
            if (end == p || v < 0 || v > 65535)
                return false;
            p = end;
            out.push_back(v);
            if (take(')'))
                return out.size() <= 2;
            if (!take(','))
                return false;
        }
    }
    bool done() {
        blanks();
        return *p == '\0';
    }
};

bool is(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

// A unit name; -1 for another word. FRACTION is 13 (FRACTION(3)) here.
int unitOf(const std::string& word) {
    // Unit codes are indexed by position; the loop tests only the even codes up to DU_SECOND, so
    // the empty odd entries are never compared.
    static const char* const names[] = {"YEAR", "", "MONTH",  "", "DAY",   "",
                                        "HOUR", "", "MINUTE", "", "SECOND"};
    for (int u = 0; u <= DU_SECOND; u += 2)
        if (is(word, names[u]))
            return u;
    return is(word, "FRACTION") ? DU_FRACTION3 : -1;
}

// A unit with its optional "(n)": the unit code (FRACTION(n) as 10 + n)
// and n (0 when not given); -1 when none.
int unitWithArg(Scan& s, int& arg) {
    // When the word is not a unit, p is put back so the caller can read it again, for example as
    // "TO".
    const char* at = s.p;
    int u = unitOf(s.name());
    if (u < 0) {
        s.p = at;
        return -1;
    }
    std::vector<long> a;
    if (!s.args(a) || a.size() > 1)
        return -1;
    arg = a.empty() ? 0 : static_cast<int>(a[0]);
    // FRACTION(n) becomes DU_SECOND + n, so FRACTION(3) is 13. For the other units, arg is kept as
    // a leading precision.
    if (u >= DU_FRACTION1 && arg) {
        if (arg < 1 || arg > 5)
            return -1;
        u = DU_SECOND + arg;
    }
    return u;
}

}  // namespace

int32_t sqlParseQualifier(const char* text, bool interval, int* used) {
    Scan s(text);
    int firstArg = 0, lastArg = 0;
    int first = unitWithArg(s, firstArg);
    if (first < 0)
        return 0;
    int last = first;
    const char* at = s.p;
    // "TO" is optional; without it the last unit equals the first, so "YEAR" means YEAR TO YEAR.
    if (is(s.name(), "TO")) {
        last = unitWithArg(s, lastArg);
        if (last < 0)
            return 0;
    } else {
        s.p = at;
    }
    // A qualifier starts at a whole unit (one of FRACTION alone has no
    // text that reads back as itself).
    if (first >= DU_FRACTION1)
        return 0;
    int lp;
    if (interval) {
        // An interval takes the first unit's "(n)" as leading precision, else 4 for YEAR and 2
        // otherwise. For example, "DAY(3) TO HOUR" gives 3. A datetime refuses "(n)" on its first
        // unit.
        lp = firstArg ? firstArg : (first == DU_YEAR ? 4 : 2);
    } else {
        if (firstArg)
            return 0;
        lp = first == DU_YEAR ? 4 : 2;
    }
    int32_t q = datetimeQualMake(lp, first, last);
    // Every failure returns 0, which callers test as "no qualifier".
    if (!datetimeQualOf(q, interval).valid)
        return 0;
    if (used)
        *used = static_cast<int>(s.p - text);
    return q;
}

bool sqlParseDeclType(const char* decl, SqlColType& out) {
    if (!decl)
        return false;
    Scan s(decl);
    std::string w = s.name();
    std::vector<long> a;
    // The TEXT word is dropped and the declaration is then read as the decimal type that follows
    // it. Plain TEXT puts p back and reaches the table below.
    if (is(w, "TEXT")) {
        // "TEXT DECIMAL(p,s)": a decimal kept as exact text.
        const char* at = s.p;
        std::string next = s.name();
        if (is(next, "DECIMAL") || is(next, "DEC") || is(next, "NUMERIC") || is(next, "MONEY"))
            w = next;
        else
            s.p = at;
    }
    if (is(w, "CHAR") || is(w, "CHARACTER") || is(w, "NCHAR") || is(w, "cChar") || is(w, "sChar")) {
        const char* at = s.p;
        if (is(w, "CHARACTER") && is(s.name(), "VARYING")) {
            if (!s.args(a) || a.empty() || !s.done())
                return false;
            // The maximum is capped at 255 and the minimum kept in the second byte. For example,
            // CHARACTER VARYING(300,10) gives 255 | 10 << 8 = 2815.
            out = {SQLVCHAR, static_cast<int32_t>((a[0] > 255 ? 255 : a[0]) |
                                                  (a.size() > 1 ? (a[1] & 255) << 8 : 0))};
            return true;
        }
        s.p = at;
        if (!s.args(a) || a.size() > 1 || !s.done())
            return false;
        // CHAR without a length is 1, and CHAR(0) is refused by the length test.
        out = {is(w, "NCHAR") ? SQLNCHAR : SQLCHAR, static_cast<int32_t>(a.empty() ? 1 : a[0])};
        return out.length > 0;
    }
    if (is(w, "VARCHAR") || is(w, "NVARCHAR")) {
        if (!s.args(a) || a.empty() || !s.done())
            return false;
        // The same packing as above, but a minimum above the maximum is dropped to 0. For example,
        // VARCHAR(20,5) gives 20 | 5 << 8 = 1300; VARCHAR(0) is refused.
        long max = a[0] > 255 ? 255 : a[0];
        long min = a.size() > 1 ? a[1] : 0;
        out = {is(w, "NVARCHAR") ? SQLNVCHAR : SQLVCHAR,
               static_cast<int32_t>(max | (min > max ? 0 : min) << 8)};
        return max > 0;
    }
    if (is(w, "DATETIME") || is(w, "INTERVAL")) {
        bool interval = is(w, "INTERVAL");
        s.blanks();
        int used = 0;
        int32_t q = sqlParseQualifier(s.p, interval, &used);
        if (q == 0)
            return false;
        s.p += used;
        if (!s.done())
            return false;
        out = {interval ? SQLINTERVAL : SQLDTIME, q};
        return true;
    }
    if (is(w, "DECIMAL") || is(w, "DEC") || is(w, "NUMERIC") || is(w, "MONEY")) {
        bool money = is(w, "MONEY");
        if (!s.args(a) || !s.done())
            return false;
        // Precision defaults to 16; scale defaults to 2 for MONEY and DEC_FLOATING otherwise. A
        // scale of 255 skips the scale ≤ precision check. DECIMAL(8,2) packs as 8 << 8 | 2 = 2050.
        long p = a.empty() ? 16 : a[0];
        long sc = a.size() > 1 ? a[1] : (money ? 2 : DEC_FLOATING);
        if (p < 1 || p > 32 || (sc != 255 && sc > p))
            return false;
        out = {money ? SQLMONEY : SQLDECIMAL, static_cast<int32_t>(p << 8 | sc)};
        return true;
    }
    // The remaining types take no arguments, except FLOAT(n) and SERIAL(n).
    if (!s.args(a) || a.size() > 1)
        return false;
    std::string rest;
    // Trailing words are gathered, each allowed its own "(n)"; only DOUBLE PRECISION is accepted.
    while (!s.done()) {
        std::string more = s.name();
        if (more.empty())
            return false;
        rest += (rest.empty() ? "" : " ") + more;
        if (!s.args(a))
            return false;
    }
    if (!rest.empty()) {
        if (is(w, "DOUBLE") && is(rest, "PRECISION")) {
            out = {SQLFLOAT, 8};
            return true;
        }
        return false;
    }
    static const struct {
        const char* name;
        int type;
        int32_t length;
    } plain[] = {
        {"SMALLINT", SQLSMINT, 2},     {"INTEGER", SQLINT, 4},  {"INT", SQLINT, 4},
        {"SERIAL", SQLSERIAL, 4},      {"FLOAT", SQLFLOAT, 8},  {"DOUBLE", SQLFLOAT, 8},
        {"SMALLFLOAT", SQLSMFLOAT, 4}, {"REAL", SQLSMFLOAT, 4}, {"DATE", SQLDATE, 4},
        {"BYTE", SQLBYTES, 56},        {"BLOB", SQLBYTES, 56},  {"TEXT", SQLTEXT, 56},
        {"CLOB", SQLTEXT, 56},
    };
    for (const auto& row : plain) {
        if (is(w, row.name)) {
            out = {row.type, row.length};
            return true;
        }
    }
    // Other integer names (BIGINT, INT8 ...) hold more than an INTEGER.
    for (char& c : w)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (w.find("INT") != std::string::npos) {
        out = {SQLDECIMAL, 19 << 8 | 0};
        return true;
    }
    return false;
}

std::string sqlDeclText(const SqlColType& t) {
    // Inverts the packing used by sqlParseDeclType.
    char buf[64];
    int len = t.length;
    switch (t.type) {
        case SQLCHAR:
        case SQLNCHAR:
            std::snprintf(buf, sizeof buf, "%s(%d)", t.type == SQLCHAR ? "CHAR" : "NCHAR", len);
            return buf;
        case SQLVCHAR:
        case SQLNVCHAR:
            // The minimum is printed only when the second byte is non-zero: 1300 gives
            // "VARCHAR(20,5)", 20 gives "VARCHAR(20)".
            if (len >> 8)
                std::snprintf(buf, sizeof buf, "%s(%d,%d)",
                              t.type == SQLVCHAR ? "VARCHAR" : "NVARCHAR", len & 255,
                              (len >> 8) & 255);
            else
                std::snprintf(buf, sizeof buf, "%s(%d)",
                              t.type == SQLVCHAR ? "VARCHAR" : "NVARCHAR", len & 255);
            return buf;
        case SQLDECIMAL:
        case SQLMONEY: {
            const char* name = t.type == SQLDECIMAL ? "DECIMAL" : "MONEY";
            // A scale byte of 255 prints the precision alone: 2050 gives "DECIMAL(8,2)".
            if ((len & 255) == 255)
                std::snprintf(buf, sizeof buf, "%s(%d)", name, (len >> 8) & 255);
            else
                std::snprintf(buf, sizeof buf, "%s(%d,%d)", name, (len >> 8) & 255, len & 255);
            return buf;
        }
        case SQLDTIME:
        case SQLINTERVAL: {
            // The qualifier goes into the length slot so the value layer's typeName can spell the
            // units.
            FieldType ft = {t.type == SQLDTIME ? TY_DATETIME : TY_INTERVAL, DATETIME_SIZE, len,
                            nullptr, nullptr};
            return ft.typeName();
        }
        default: {
            static const char* const names[SQL_TYPE_MAX + 1] = {
                "CHAR",   "SMALLINT", "INTEGER",  "FLOAT", "SMALLFLOAT", "DECIMAL",
                "SERIAL", "DATE",     "MONEY",    "",      "DATETIME",   "BYTE",
                "TEXT",   "VARCHAR",  "INTERVAL", "NCHAR", "NVARCHAR"};
            // Codes outside the table give "", as does code 9.
            return t.type >= 0 && t.type <= SQL_TYPE_MAX ? names[t.type] : "";
        }
    }
}
