/*
 * Converts between internal values and the text and field types used when values are bound,
 * fetched and stored. Decimals and dates become canonical text, and dates parse back from
 * [-]YYYY-MM-DD. Column and host-variable type codes map to FieldType descriptors, and decimal
 * fields are checked against their column's precision. The functions keep no state and rely only
 * on the values/ conversions they call.
 */
#include "sql/informix/ixvalues.h"

#include <cstdio>
#include <cstring>

#include "sql/informix/ixconvert.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/mydec.h"

// --- decimals and dates as text ----------------------------------------------------

std::string ixDecimalText(const decimal& d) {
    // Clamps the pair count into 0..DEC_PAIRS, the capacity of the digits buffer.
    int count = d.count < 0 ? 0 : (d.count > DEC_PAIRS ? DEC_PAIRS : d.count);
    char digits[2 * DEC_PAIRS];
    int n = 0;
    // Each base-100 pair gives two decimal digits: pair 7 becomes "07".
    for (int i = 0; i < count; i++) {
        digits[n++] = static_cast<char>('0' + d.digits[i] / 10);
        digits[n++] = static_cast<char>('0' + d.digits[i] % 10);
    }
    int lead = 0;  // leading zero digits
    while (lead < n && digits[lead] == '0')
        lead++;
    if (lead == n)
        return "0";
    // Trailing zeros are fraction padding; since lead < n, a nonzero digit stops this loop.
    while (digits[n - 1] == '0')
        n--;
    // Value = 0.digits x 10^(2 x exponent): point after intDigits digits.
    long intDigits = 2L * d.exponent;
    std::string out;
    if (d.sign == DEC_NEG)
        out += '-';
    // The point falls at or before the first significant digit. For example, digits "0012" with
    // exponent 0 give intDigits 0 and lead 2, so the output is 0.0012.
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
    // A negative year is written as a minus followed by at least four digits, the form ixDateParse
    // reads back.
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
    // At most nine year digits are taken, so year * 10 cannot overflow; fewer than four digits are
    // rejected below.
    while (i < len && text[i] >= '0' && text[i] <= '9' && yearDigits < 9) {
        year = year * 10 + (text[i++] - '0');
        yearDigits++;
    }
    // After the year, exactly six characters in the form "-MM-DD" must remain, and this is checked
    // before two() reads them.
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
    // If out is still NULL_DATE after mdyToDate, the date is treated as one that does not exist;
    // *day is written only on success.
    mdyToDate(&out, month, mday, static_cast<int>(sign * year));
    if (out == NULL_DATE)
        return false;
    *day = out;
    return true;
}

int ixClippedLength(const char* text, int len) {
    // Trailing blanks are not counted, so a text of blanks only yields 0.
    while (len > 0 && text[len - 1] == ' ')
        len--;
    return len;
}

// --- values stored into columns ---------------------------------------------------------

FieldType ixColumnFieldType(const SqlColType& c) {
    switch (c.type) {
        case SQLCHAR:
        case SQLNCHAR:
            return {TY_char, c.length, 0, nullptr, nullptr};
        case SQLVCHAR:
        case SQLNVCHAR:
            // The low byte of a VARCHAR length is its maximum size, and the field type gets one
            // byte more than that.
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

// --- what binding, fetching and literals share -------------------------------------

FieldType ixHostType(const sqlvar_struct& v) {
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
            // A host decimal has no declared precision, so it gets 32 digits with a floating
            // point.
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

// Returns the number of characters a character column holds, or -1 for any other type. *clip is
// set only for character columns: true for CHAR and false for VARCHAR.
int ixCharColumnRoom(const SqlColType& c, bool* clip) {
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

// Only DECIMAL and MONEY fields are checked, and nulls are skipped with 0. The value is copied
// into a local decimal, checked against the field's qualifier by decCheckPrec, and copied back so
// that any change it makes is kept. Returns decCheckPrec's code.
int ixFitColumn(Field& value) {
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

int ixTimeText(const Datetime& dt, bool datetime, char* buf, int size) {
    // One byte less than the buffer is passed as the size. An INTERVAL is read through the same
    // Datetime storage by a cast.
    return datetime ? datetimeToChar(buf, size - 1, &dt)
                    : intervalToChar(buf, size - 1, reinterpret_cast<const Interval*>(&dt));
}
