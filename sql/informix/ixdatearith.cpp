/*
 * Date and time arithmetic and assignment for SQL functions that run inside SQLite. SQLite values
 * become IxOperand values, through ixTypedOperand when a packed type word says what they hold.
 * OperandField wraps each operand as a run-time Field so that operate can hand it to opTimeArith,
 * and the result goes back into an IxOperand. A type word packs a SqlColType into one int, which
 * ixTimeWord builds and ixWordType reads back. ixTimeResultType finds a result's column type by
 * running the same operator over values of the operand types.
 */
#include "sql/informix/ixdatearith.h"

#include <cstring>

#include "operators/optime.h"
#include "operators/optypes.h"
#include "sql/informix/ixvalues.h"
#include "values/datetime.h"
#include "values/field.h"

namespace {

// An operand as a value of the run-time, over storage of its own.
struct OperandField {
    // f points at store (or at the operand's text) and f.type points at ft, so an OperandField is
    // used where it was built: a copy's f would still point into the object it was copied from.
    FieldType ft{};
    Field f{};
    alignas(8) char store[DATETIME_SIZE + 8] = {};

    explicit OperandField(const IxOperand& o) {
        switch (o.kind) {
            case IxOperand::Int:
                // Values outside (INT32_MIN, INT32_MAX] go through a decimal: 3000000000 becomes a
                // DECIMAL operand, and so does INT32_MIN itself, which the bound leaves out.
                if (o.i > INT32_MIN && o.i <= INT32_MAX) {
                    fieldStore(store, static_cast<int32_t>(o.i));
                    bind(Field::FT_long);
                    break;
                }
                storeDecimal(ixOperandDecimal(o));
                break;
            case IxOperand::Real:
                fieldStore(store, o.r);
                bind(Field::FT_double);
                break;
            case IxOperand::Dec:
                storeDecimal(o.d);
                break;
            case IxOperand::Date:
                fieldStore(store, static_cast<int32_t>(o.i));
                bind(Field::FT_Date);
                break;
            case IxOperand::Time:
            case IxOperand::Span: {
                Datetime dt;
                dt.qual = o.qual;
                dt.dec = o.d;
                std::memcpy(store, &dt, sizeof dt);
                // The operand's own qualifier goes into the type, so the operators see the units
                // it carries.
                bind({o.kind == IxOperand::Time ? TY_DATETIME : TY_INTERVAL, DATETIME_SIZE, o.qual,
                      nullptr, nullptr});
                break;
            }
            case IxOperand::Null:
            case IxOperand::Other:
                // A text (a blob's bytes) as a value of its length.
                ft = {TY_char, o.text ? o.bytes : 0, 0, nullptr, nullptr};
                f = {const_cast<char*>(o.text ? o.text : ""), &ft};
                break;
        }
    }
    void bind(const FieldType& type) {
        ft = type;
        f = {store, &ft};
    }
    void storeDecimal(const decimal& d) {
        std::memcpy(store, &d, sizeof d);
        // A floating decimal of 32 digits, so no digit of the operand is lost.
        bind({TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING), nullptr, nullptr});
    }
};

// Any character other than '+', '-' or '*' maps to division, '%' included.
int arithOp(char op) {
    return op == '+' ? AO_PLUS : op == '-' ? AO_MINUS : op == '*' ? AO_TIMES : AO_DIVIDE;
}

// "DATETIME YEAR TO SECOND + INTEGER": the pair an error names.
std::string pairText(char op, const Field& a, const Field& b) {
    std::string text = a.type->typeName();
    return text + " " + op + " " + b.type->typeName();
}

// The operator on two values of the run-time; false when the operators
// have no value for their types.
bool operate(char op, const Field& a, const Field& b, OpTimeResult& t) {
    // Only these four cases reach opTimeArith; two plain numbers, for one, give false.
    int c = arithCase(a.type->type, b.type->type);
    if (c != AC_DATETIME && c != AC_INTERVAL && c != AC_DATE_DATE && c != AC_DATE_NUMBER)
        return false;
    opTimeArith(arithOp(op), c, &a, &b, &t);
    // True when the operators either raised an error or computed a value; neither means the pair
    // of types has no result.
    return t.error != 0 || t.computed;
}

}  // namespace

bool ixTimeType(const SqlColType& t) {
    return t.type == SQLDATE || t.type == SQLDTIME || t.type == SQLINTERVAL;
}

int ixTimeWord(const SqlColType& t) {
    if (t.type == SQLDATE)
        return SQLDATE;
    // The DATETIME or INTERVAL qualifier moves up 8 bits beside the type byte: with qualifier q
    // the word is type + q * 256, and ixWordType reads q back as word >> 8. Only the low 16 bits
    // of the length are kept.
    return ixTimeType(t) ? t.type | (t.length & 0xFFFF) << 8 : -1;
}

SqlColType ixWordType(int word) {
    SqlColType t{-1, 0};
    if (word < 0)
        return t;
    t.type = word & 0xFF;
    // A DATE takes length 4 whatever the word's upper bits hold; a type that is not DATE, DATETIME
    // or INTERVAL gives {-1, 0}.
    t.length = t.type == SQLDATE ? 4 : word >> 8;
    return ixTimeType(t) ? t : SqlColType{-1, 0};
}

int ixTypedOperand(sqlite3_value* v, int word, IxOperand& out) {
    SqlColType t = ixWordType(word);
    int storage = sqlite3_value_type(v);
    // No usable type word, or SQL NULL: the value is read by its storage class alone.
    if (t.type < 0 || storage == SQLITE_NULL) {
        out = ixOperand(v);
        return 0;
    }
    if (t.type == SQLDATE && storage == SQLITE_INTEGER) {
        // A day number stored as such.
        sqlite3_int64 day = sqlite3_value_int64(v);
        out = IxOperand();
        // A day number outside (INT32_MIN, INT32_MAX] fails with DEC_ERR_LONG and leaves out as a
        // default IxOperand.
        if (day <= INT32_MIN || day > INT32_MAX)
            return DEC_ERR_LONG;
        out.kind = IxOperand::Date;
        out.i = day;
        return 0;
    }
    out = ixOperand(v);
    if (storage != SQLITE_TEXT || t.type == SQLDATE)
        return 0;
    // A DATETIME or INTERVAL text in the qualifier of its type.
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    unsigned n = static_cast<unsigned>(sqlite3_value_bytes(v));
    Datetime dt;
    dt.qual = static_cast<uint16_t>(t.length);
    // The text is parsed in the type's own qualifier; a parse error is returned as it is.
    int rc = t.type == SQLDTIME ? datetimeCvAsc(p, n, &dt)
                                : intervalCvAsc(p, n, reinterpret_cast<Interval*>(&dt));
    if (rc != 0)
        return rc;
    out = IxOperand();
    // A NULL DATETIME or INTERVAL leaves out as a default IxOperand.
    if (!datetimeIsNull(&dt)) {
        out.kind = t.type == SQLDTIME ? IxOperand::Time : IxOperand::Span;
        out.qual = dt.qual;
        out.d = dt.dec;
    }
    return 0;
}

int ixTimeCombine(char op, const IxOperand& a, const IxOperand& b, IxOperand& r,
                  std::string& detail) {
    // r is reset first, so every failing return leaves it as a default IxOperand.
    r = IxOperand();
    OperandField x(a), y(b);
    OpTimeResult t;
    if (!operate(op, x.f, y.f, t)) {
        detail = pairText(op, x.f, y.f);
        // detail names the pair, for example "DATE * DATE", so the error can show it.
        return OP_ERR_TYPES;
    }
    if (t.error != 0)
        return t.error;
    switch (t.type) {
        case TY_DATE:
        case TY_INTEGER:
            // A NULL_INTEGER result leaves r at its default.
            if (t.number != NULL_INTEGER) {
                r.kind = t.type == TY_DATE ? IxOperand::Date : IxOperand::Int;
                r.i = t.number;
            }
            return 0;
        default: {
            const Datetime& v =
                t.type == TY_DATETIME ? t.datetime : reinterpret_cast<const Datetime&>(t.interval);
            if (datetimeIsNull(&v))
                return t.status;  // no such date: the statement fails
            r.kind = t.type == TY_DATETIME ? IxOperand::Time : IxOperand::Span;
            r.qual = v.qual;
            r.d = v.dec;
            return 0;
        }
    }
}

int ixAssignTime(sqlite3_value* v, int word, const SqlColType& to, IxOperand& out) {
    out = IxOperand();
    IxOperand from;
    if (ixWordType(word).type >= 0) {
        if (int rc = ixTypedOperand(v, word, from))
            return rc;
    } else if (sqlite3_value_type(v) == SQLITE_TEXT) {
        from.kind = IxOperand::Other;
        from.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        from.bytes = sqlite3_value_bytes(v);
    } else {
        from = ixOperand(v);
    }
    FieldType type = ixColumnFieldType(to);
    // A NULL source, or a column that is not DATE, DATETIME or INTERVAL, leaves out at its default
    // and returns 0.
    if (from.kind == IxOperand::Null || !ixTimeType(to))
        return 0;
    OperandField source(from);
    alignas(8) char store[DATETIME_SIZE + 8] = {};
    Field target = {store, &type};
    // The run-time assignment does the conversion and its checks; its error code is returned
    // unchanged.
    if (int rc = target.assign(&source.f))
        return rc;
    if (target.isNull())
        return 0;
    if (to.type == SQLDATE) {
        out.kind = IxOperand::Date;
        out.i = fieldLoad<int32_t>(store);
        return 0;
    }
    Datetime dt;
    std::memcpy(&dt, store, sizeof dt);
    out.kind = to.type == SQLDTIME ? IxOperand::Time : IxOperand::Span;
    out.qual = dt.qual;
    out.d = dt.dec;
    return 0;
}

std::string ixOperandTypeName(const IxOperand& o) { return OperandField(o).ft.typeName(); }

SqlColType ixTimeResultType(char op, const SqlColType& a, const SqlColType& b) {
    const SqlColType unknown{-1, 0};
    if (a.type < 0 || b.type < 0 || !(ixTimeType(a) || ixTimeType(b)))
        return unknown;
    // '%' gives INTEGER only when neither side is a DATETIME or INTERVAL; a DATE or a number is
    // allowed on either side.
    if (op == '%')
        return ixTimeType(a) && a.type != SQLDATE   ? unknown
               : ixTimeType(b) && b.type != SQLDATE ? unknown
                                                    : SqlColType{SQLINT, 4};
    // The operator on NULL values of the types gives the type of its result.
    FieldType ta = ixColumnFieldType(a), tb = ixColumnFieldType(b);
    if (ta.type == TY_List || tb.type == TY_List)
        return unknown;
    alignas(8) char sa[DATETIME_SIZE + 8] = {}, sb[DATETIME_SIZE + 8] = {};
    // Lengths are capped at DATETIME_SIZE so that each value fits the local storage sa or sb.
    ta.len = ta.len > DATETIME_SIZE ? DATETIME_SIZE : ta.len;
    tb.len = tb.len > DATETIME_SIZE ? DATETIME_SIZE : tb.len;
    Field x, y;
    ta.ftInitField(&x, sa);
    tb.ftInitField(&y, sb);
    OpTimeResult t;
    if (!operate(op, x, y, t) || t.error != 0)
        return unknown;
    switch (t.type) {
        case TY_DATE:
            return {SQLDATE, 4};
        case TY_INTEGER:
            return {SQLINT, 4};
        case TY_DATETIME:
            // The qualifier the operator computed becomes the column's length, as ixTimeWord
            // expects.
            return {SQLDTIME, t.datetime.qual};
        default:
            return {SQLINTERVAL, t.interval.qual};
    }
}
