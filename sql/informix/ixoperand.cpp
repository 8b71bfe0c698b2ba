/*
 * Reads SQLite values into IxOperand and hands results and errors back to SQLite. ixOperand
 * classifies a value: integers and floats keep their kind, text becomes a decimal when it parses
 * as one, then a DATE or a year-led DATETIME, and is otherwise Other. ixOperandDouble and
 * ixOperandDecimal convert operands for arithmetic. ixResultOperand, ixResultDecimal and
 * ixTemporalText turn operands back into SQLite results, temporal ones as their text.
 * ixResultError encodes a numbered error in the message text.
 */
#include "sql/informix/ixoperand.h"

#include <cstdio>

#include "sql/informix/ixdates.h"
#include "sql/informix/ixvalues.h"
#include "values/datetime.h"
#include "values/mydec.h"

// The text of a refused value's error: this prefix, the error number and
// the detail (ixExactErrorCode reads it back).
extern const char* const IX_VALUE_ERROR;
const char* const IX_VALUE_ERROR = "value error ";

void ixInt64Decimal(sqlite3_int64 x, decimal* out) {
    char buf[32];
    // snprintf's return gives the digit count, so ascToDecimal reads exactly those bytes of buf.
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
    // The digits of a 64-bit integer always make a decimal.
    static_cast<void>(ascToDecimal(out, buf, n, 0, 0));
}

namespace {

// A text in the stored form of a DATE, or a DATETIME from its year on:
// the operand it is.
bool timeText(const char* p, int n, IxOperand& o) {
    int32_t day = NULL_DATE;
    if (ixDateParse(p, n, &day)) {
        o.kind = IxOperand::Date;
        o.i = day;
        return true;
    }
    // When the text is not a DATE, its qualifier decides whether it is a DATETIME. A year-only
    // text is refused here; ixOperand has already taken a bare year such as 2024 as a decimal.
    int32_t q = ixTextQualifier(p, n);
    if (q == 0 || qualDtStart(q) != DU_YEAR || qualDtEnd(q) == DU_YEAR)
        return false;
    Datetime dt;
    dt.qual = static_cast<uint16_t>(q);
    // The parse must succeed and give a non-NULL value, or the text stays Other.
    if (datetimeCvAsc(p, static_cast<unsigned>(n), &dt) != 0 || datetimeIsNull(&dt))
        return false;
    o.kind = IxOperand::Time;
    o.qual = dt.qual;
    o.d = dt.dec;
    return true;
}

}  // namespace

IxOperand ixOperand(sqlite3_value* v) {
    IxOperand o;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return o;
        case SQLITE_INTEGER:
            o.kind = IxOperand::Int;
            o.i = sqlite3_value_int64(v);
            return o;
        case SQLITE_FLOAT:
            o.kind = IxOperand::Real;
            o.r = sqlite3_value_double(v);
            return o;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            int n = sqlite3_value_bytes(v);
            // A number is tried first, so "10" is a decimal and never a DATE or DATETIME.
            if (ascToDecimal(&o.d, p, n, 0, 0) == 0 && !decIsNull(&o.d)) {
                o.kind = IxOperand::Dec;
                return o;
            }
            // Set before the temporal check, so Date, Time and Other operands all carry SQLite's
            // numeric prefix for ixOperandDouble.
            o.r = sqlite3_value_double(v);
            if (timeText(p, n, o))
                return o;
            o.kind = IxOperand::Other;
            o.text = p;
            o.bytes = n;
            return o;
        }
        default:
            o.kind = IxOperand::Other;
            o.r = sqlite3_value_double(v);
            return o;
    }
}

double ixOperandDouble(const IxOperand& o) {
    if (o.kind == IxOperand::Int)
        return static_cast<double>(o.i);
    if (o.kind == IxOperand::Dec) {
        double x = 0;
        pdectodbl(&o.d, &x);
        return x;
    }
    return o.r;
}

decimal ixOperandDecimal(const IxOperand& o) {
    decimal d = o.d;
    // Only Int is converted. Every other kind returns its stored d unchanged.
    if (o.kind == IxOperand::Int)
        ixInt64Decimal(o.i, &d);
    return d;
}

IxOperand ixDecimalOperand(const decimal& d) {
    IxOperand o;
    if (!decIsNull(&d)) {
        o.kind = IxOperand::Dec;
        o.d = d;
    }
    return o;
}

void ixResultDecimal(sqlite3_context* ctx, const decimal& d) {
    if (decIsNull(&d)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string text = ixDecimalText(d);
    // SQLITE_TRANSIENT makes SQLite copy the text, because the local string dies on return.
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void ixResultOperand(sqlite3_context* ctx, const IxOperand& o) {
    switch (o.kind) {
        case IxOperand::Null:
            sqlite3_result_null(ctx);
            return;
        case IxOperand::Int:
            sqlite3_result_int64(ctx, o.i);
            return;
        case IxOperand::Dec:
            ixResultDecimal(ctx, o.d);
            return;
        case IxOperand::Real:
        case IxOperand::Other:
            sqlite3_result_double(ctx, o.r);
            return;
        case IxOperand::Date:
        case IxOperand::Time:
        case IxOperand::Span: {
            std::string text = ixTemporalText(o);
            sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            return;
        }
    }
}

std::string ixTemporalText(const IxOperand& o) {
    if (o.kind == IxOperand::Date)
        return ixDateText(static_cast<int32_t>(o.i));
    Datetime dt;
    dt.qual = o.qual;
    dt.dec = o.d;
    char buf[64];
    // One byte is held back from the buffer. A negative or zero length yields an empty string.
    int n = o.kind == IxOperand::Time
                ? datetimeToChar(buf, sizeof buf - 1, &dt)
                : intervalToChar(buf, sizeof buf - 1, reinterpret_cast<Interval*>(&dt));
    return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

void ixResultError(sqlite3_context* ctx, int code, const std::string& detail) {
    // For example, code 1204 with detail "x" gives "value error 1204 x". A length of -1 makes
    // SQLite read up to the terminating NUL.
    std::string text = IX_VALUE_ERROR + std::to_string(code);
    if (!detail.empty())
        text += " " + detail;
    sqlite3_result_error(ctx, text.c_str(), -1);
}
