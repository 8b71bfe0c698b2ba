// The literals of statements in the stored form of the column they go
// into: the usual ones written at once, the others converted as a 4GL
// assignment converts them.

#include "sql/informix/ixvalues.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sql/informix/ixconvert.h"
#include "sql/informix/ixlex.h"
#include "values/datetime.h"
#include "values/mydec.h"

namespace {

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

// A literal read as a decimal of every digit, assigned to target's type.
int assignDecimal(decimal& d, Field& target) {
    FieldType sft = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr, nullptr};
    Field source = {reinterpret_cast<char*>(&d), &sft};
    return target.assign(&source);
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
    rc = assignDecimal(d, target);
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

int ixLiteral(const std::string& literal, bool isQuoted, const SqlColType& column,
              std::string& out) {
    // A text cut to a character column's length (a CHAR column's without
    // trailing blanks), as a host variable's text is. Most are quoted
    // without quotes inside: their characters as they stand.
    bool clip = false;
    int room = ixCharColumnRoom(column, &clip);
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
            rc = assignDecimal(d, target);
            if (rc == 0)
                rc = ixFitColumn(target);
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
            int n = ixTimeText(dt, column.type == SQLDTIME, buf, sizeof buf);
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
