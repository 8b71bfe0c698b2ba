/*
 * Serves the server's date and time functions to SQLite from a table of IxFunction entries, each
 * pairing a callback with an optional function that works out the result type from the argument
 * texts. At run time every argument is first checked for NULL, which yields NULL. Time values are
 * then read into a Datetime by timeValue, which takes the stored DATE form, a day number, or a
 * DATETIME text in the qualifier the rewrite passed, or else the qualifier ixTextQualifier reads
 * from the text itself. Results go back as stored texts, and failures go back as the run-time's
 * error codes through ixResultError.
 */
#include "sql/informix/ixdates.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/getopt.h"
#include "sql/informix/ixfunctions.h"
#include "sql/informix/ixoperand.h"
#include "sql/informix/ixvalues.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/mydec.h"

namespace {

// SQLITE_TRANSIENT makes SQLite copy the text, which callers need because they pass stack buffers
// and std::string data that end when they return.
void resultText(sqlite3_context* ctx, const char* text, int n) {
    sqlite3_result_text(ctx, text, n, SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; i++)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

}  // namespace

// Returns 0 when no digit follows the leading blanks, for example on an empty text or "abc".
int32_t ixTextQualifier(const char* p, int n) {
    int i = 0;
    while (i < n && p[i] == ' ')
        i++;
    int lead = 0;
    while (i + lead < n && std::isdigit(static_cast<unsigned char>(p[i + lead])))
        lead++;
    if (lead == 0)
        return 0;
    i += lead;
    char sep = i < n ? p[i] : 0;
    // Four leading digits always mean YEAR; otherwise the separator after the field picks the
    // first unit, and that field must then have exactly two digits.
    int first = lead == 4    ? DU_YEAR
                : sep == '-' ? DU_MONTH
                : sep == ' ' ? DU_DAY
                : sep == ':' ? DU_HOUR
                : sep == '.' ? DU_SECOND
                             : -1;
    if (first < 0 || (first != DU_YEAR && lead != 2))
        return 0;
    // Each separator in its place adds the next unit; "." the FRACTION digits.
    static const char next[] = {'-', 0, '-', 0, ' ', 0, ':', 0, ':', 0, '.'};
    int last = first;
    while (i < n && last < DU_SECOND && p[i] == next[last]) {
        int digits = 0;
        while (i + 1 + digits < n && std::isdigit(static_cast<unsigned char>(p[i + 1 + digits])))
            digits++;
        if (digits != 2)
            return 0;
        i += 1 + digits;
        last += 2;
    }
    // A fraction of 1 to 5 digits makes last DU_SECOND plus that count. For "10:30:15.123", last
    // is DU_SECOND + 3 and first is DU_HOUR.
    if (i < n && last == DU_SECOND && p[i] == '.') {
        int digits = 0;
        while (i + 1 + digits < n && std::isdigit(static_cast<unsigned char>(p[i + 1 + digits])))
            digits++;
        if (digits < 1 || digits > 5)
            return 0;
        i += 1 + digits;
        last = DU_SECOND + digits;
    }
    while (i < n && p[i] == ' ')
        i++;
    // Anything other than blanks after the last field makes the text no DATETIME.
    if (i != n)
        return 0;
    // The length counts digits: a later field adds two per unit step, so "2024-03-07 10:30" gives
    // 4 + (MINUTE - YEAR), which is 12 digits.
    int lp = first == DU_YEAR ? 4 : 2;
    return qualDtMake(lp + last - first, first, last);
}

namespace {

// A value as a DATETIME: a DATE (a stored DATE text, a day number, a date
// text of DBDATE) as YEAR TO DAY, a DATETIME text in the qualifier from
// (or its own). 0, or the error of a text that is neither.
int timeValue(sqlite3_value* v, int from, Datetime* out) {
    // An integer is taken as a day number.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out->qual = QUAL_DT_YEAR_TO_DAY;
        return datetimeCvDate(static_cast<int32_t>(sqlite3_value_int64(v)), out);
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    int n = sqlite3_value_bytes(v);
    int32_t day = NULL_DATE;
    // With a column's qualifier, the text is parsed in that qualifier and nothing else is tried.
    if (from != IX_FROM_DATE && from != IX_FROM_TEXT) {
        out->qual = static_cast<uint16_t>(from);
        return datetimeCvAsc(p, static_cast<unsigned>(n), out);
    }
    auto ofDay = [&] {
        out->qual = QUAL_DT_YEAR_TO_DAY;
        return datetimeCvDate(day, out);
    };
    // The stored DATE text is tried before any DATETIME shape, so such a text always comes out as
    // YEAR TO DAY.
    if (ixDateParse(p, n, &day))
        return ofDay();
    int32_t q = from == IX_FROM_TEXT ? ixTextQualifier(p, n) : 0;
    // charToDate is tried only for text whose shape is no DATETIME. For IX_FROM_DATE, q stays 0,
    // so a text that is not a stored date fails just below.
    if (from == IX_FROM_TEXT && q == 0 && charToDate(&day, p, n, nullptr) == 0 && day != NULL_DATE)
        return ofDay();
    if (q == 0)
        return DATE_ERR_NOT_DATE;
    out->qual = static_cast<uint16_t>(q);
    return datetimeCvAsc(p, static_cast<unsigned>(n), out);
}

void resultDatetime(sqlite3_context* ctx, const Datetime& dt) {
    // A null Datetime becomes SQL NULL rather than an empty text.
    if (datetimeIsNull(&dt)) {
        sqlite3_result_null(ctx);
        return;
    }
    char buf[64];
    int n = datetimeToChar(buf, sizeof buf - 1, &dt);
    resultText(ctx, buf, n);
}

// A number argument as a decimal; false for a value that is not one.
bool numberValue(sqlite3_value* v, decimal* out) {
    // Reads the value through its text, so integers and reals take the same path as number texts.
    // A NULL value has no text and gives false.
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p && ascToDecimal(out, p, sqlite3_value_bytes(v), 0, 0) == 0 && !decIsNull(out);
}

// The qualifier n UNITS unit is asked in: the widest first field the unit
// takes, so that n is not cut.
int32_t unitsQualifier(int unit) { return qualDtMake(9, unit, unit); }

// n UNITS q as an INTERVAL; 0 or the error.
int unitsValue(sqlite3_value* number, sqlite3_value* qualifier, Interval* out) {
    decimal n;
    if (!numberValue(number, &n))
        return FIELD_ERR_NOT_NUMBER;
    int unit = sqlite3_value_int(qualifier);
    // The unit is checked first, so intervalUnits only sees qualifiers from YEAR to FRACTION5.
    if (unit < DU_YEAR || unit > DU_FRACTION5)
        return DT_ERR_RANGE;
    int status = 0;
    Interval* iv = intervalUnits(&n, unitsQualifier(unit), &status);
    if (status != 0)
        return status;
    *out = *iv;
    return 0;
}

// --- the functions ---------------------------------------------------------------------

void mdyFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    struct tm t = {};
    // tm_mon is zero-based, so month 3 is stored as 2. tm_year holds the year as given and is not
    // offset.
    t.tm_mon = sqlite3_value_int(argv[0]) - 1;
    t.tm_mday = sqlite3_value_int(argv[1]);
    t.tm_year = sqlite3_value_int(argv[2]);
    int32_t day = NULL_DATE;
    int rc = tm2day(&day, &t, 0);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    std::string text = ixDateText(day);
    resultText(ctx, text.data(), static_cast<int>(text.size()));
}

// day(), month(), year() and weekday(): a part of the date of the value.
template <int (*part)(int32_t)>
void datePartFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Datetime dt;
    int rc = timeValue(argv[0], IX_FROM_TEXT, &dt);
    int32_t day = NULL_DATE;
    if (rc == 0)
        rc = datetimeToDate(day, &dt);
    // A conversion that succeeds but yields no day is also reported as not-a-date, rather than
    // passing NULL_DATE to part.
    if (rc != 0 || day == NULL_DATE) {
        ixResultError(ctx, rc != 0 ? rc : DATE_ERR_NOT_DATE);
        return;
    }
    sqlite3_result_int(ctx, part(day));
}

void userFn(sqlite3_context* ctx, int, sqlite3_value**) {
    // Falls back to the name of the effective user's passwd entry, and then to an empty text. The
    // -1 length lets SQLite read up to the NUL.
    const char* name = getUserName();
    if (!name) {
        const struct passwd* pw = getpwuid(geteuid());
        name = pw ? pw->pw_name : "";
    }
    resultText(ctx, name, -1);
}

void extendFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Datetime from, to;
    // argv[2] says how to read v, while argv[1] is the target qualifier that datetimeAssign brings
    // the value into.
    int rc = timeValue(argv[0], sqlite3_value_int(argv[2]), &from);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    to.qual = static_cast<uint16_t>(sqlite3_value_int(argv[1]));
    datetimeAssign(&to, &from);
    resultDatetime(ctx, to);
}

void unitsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Interval iv;
    int rc = unitsValue(argv[0], argv[1], &iv);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    char buf[64];
    int n = intervalToChar(buf, sizeof buf - 1, &iv);
    resultText(ctx, buf, n);
}

// units_add() and units_sub(): op 0 plus, 1 minus, as the operators do.
template <int op>
void unitsArithFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // dt is zero-initialised so that out.qual is defined even when timeValue fails; the error path
    // then returns before out is used.
    Datetime dt{};
    Interval iv{};
    int rc = timeValue(argv[0], sqlite3_value_int(argv[3]), &dt);
    if (rc == 0)
        rc = unitsValue(argv[1], argv[2], &iv);
    Datetime out;
    // The result keeps v's own qualifier, so a DATE operand comes back as YEAR TO DAY text.
    out.qual = dt.qual;
    if (rc == 0)
        rc = datetimeAddInterval(op, &out, &dt, &iv);
    if (rc != 0) {
        ixResultError(ctx, rc);
        return;
    }
    resultDatetime(ctx, out);
}

// --- what they give ------------------------------------------------------------------

SqlColType dateType(const std::vector<std::string>&) { return {SQLDATE, 4}; }

// extend(v, to, from): a DATETIME of the qualifier to.
SqlColType extendType(const std::vector<std::string>& args) {
    int32_t to = 0;
    // The qualifier must be an integer literal greater than 0; otherwise the type is left unknown
    // (-1).
    if (args.size() == 3 && ixIntegerArgument(args[1], &to) && to > 0)
        return {SQLDTIME, to};
    return {-1, 0};
}

// units(n, unit): an INTERVAL of the qualifier UNITS gives.
SqlColType unitsType(const std::vector<std::string>& args) {
    int32_t unit = 0;
    if (args.size() == 2 && ixIntegerArgument(args[1], &unit) && unit >= DU_YEAR &&
        unit <= DU_FRACTION5)
        return {SQLINTERVAL, intervalUnits(&dec0, unitsQualifier(unit))->qual};
    return {-1, 0};
}

// units_add(v, n, unit, from), units_sub(...): v's own type.
SqlColType unitsArithType(const std::vector<std::string>& args) {
    int32_t from = 0;
    // With IX_FROM_TEXT, the type depends on each row's text, so it stays unknown.
    if (args.size() != 4 || !ixIntegerArgument(args[3], &from) || from == IX_FROM_TEXT)
        return {-1, 0};
    return from == IX_FROM_DATE ? SqlColType{SQLDATE, 4} : SqlColType{SQLDTIME, from};
}

// The day-to-weekday entries have no type function and declare an Integer result. mdy, extend and
// the units functions declare Unknown and leave their type to the functions above.
constexpr IxFunction DATE_FUNCTIONS[] = {
    {"mdy", 3, mdyFn, nullptr, nullptr, false, IxResult::Unknown, false, dateType},
    {"day", 1, datePartFn<dateDay>, nullptr, nullptr, false, IxResult::Integer, false, nullptr},
    {"month", 1, datePartFn<dateMonth>, nullptr, nullptr, false, IxResult::Integer, false, nullptr},
    {"year", 1, datePartFn<dateYear>, nullptr, nullptr, false, IxResult::Integer, false, nullptr},
    {"weekday", 1, datePartFn<dateWeekday>, nullptr, nullptr, false, IxResult::Integer, false,
     nullptr},
    {"user", 0, userFn, nullptr, nullptr, false, IxResult::Text, false, nullptr},
    {"extend", 3, extendFn, nullptr, nullptr, false, IxResult::Unknown, false, extendType},
    {"units", 2, unitsFn, nullptr, nullptr, false, IxResult::Unknown, false, unitsType},
    {"units_add", 4, unitsArithFn<0>, nullptr, nullptr, false, IxResult::Unknown, false,
     unitsArithType},
    {"units_sub", 4, unitsArithFn<1>, nullptr, nullptr, false, IxResult::Unknown, false,
     unitsArithType},
};

}  // namespace

// The span refers to a namespace-scope constexpr array, so it stays valid for the whole program.
std::span<const IxFunction> ixDateFunctions() { return DATE_FUNCTIONS; }
