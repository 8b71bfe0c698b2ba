#include "sql/informix/ixoperand.h"

#include <cstdio>

#include "sql/informix/ixvalues.h"
#include "values/mydec.h"

// The text of a refused value's error: this prefix, the error number and
// the detail (ixExactErrorCode reads it back).
extern const char* const IX_VALUE_ERROR;
const char* const IX_VALUE_ERROR = "value error ";

void ixInt64Decimal(sqlite3_int64 x, decimal* out) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
    // The digits of a 64-bit integer always make a decimal.
    static_cast<void>(ascToDecimal(out, buf, n, 0, 0));
}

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
            if (ascToDecimal(&o.d, p, n, 0, 0) == 0 && !decIsNull(&o.d)) {
                o.kind = IxOperand::Dec;
                return o;
            }
            o.kind = IxOperand::Other;
            o.r = sqlite3_value_double(v);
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
    }
}

void ixResultError(sqlite3_context* ctx, int code, const std::string& detail) {
    std::string text = IX_VALUE_ERROR + std::to_string(code);
    if (!detail.empty())
        text += " " + detail;
    sqlite3_result_error(ctx, text.c_str(), -1);
}
