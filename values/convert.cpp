// Value conversions: assignment with conversion to the target's type,
// text into typed values, the typed readers and the truth of a value.
#include "values/convert.h"

#include <cctype>
#include <cstring>

#include "foundation/msg.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/decimal.h"
#include "values/mydec.h"

// The span is the number of bytes of text, or -1 for a type that is not text. A CHAR's len
// includes its NUL slot, so a CHAR with len 11 spans 10. cChar and VARCHAR stop at their first NUL
// within len. Null data gives 0.
int fieldTextSpan(const Field* f, const char** text) {
    const FieldType* t = f->type;
    *text = f->data;
    if (!f->data)
        return 0;
    switch (t->type) {
        case TY_char:
        case TY_sChar:
            return t->len > 0 ? t->len : 0;
        case TY_CHAR:
            return t->len > 1 ? t->len - 1 : 0;
        case TY_cChar:
        case TY_VARCHAR:
            return t->len > 0 ? static_cast<int>(strnlen(f->data, static_cast<size_t>(t->len))) : 0;
        default:
            return -1;
    }
}

// Records compare member counts, offsets and member types, and arrays recurse into their element
// type. An sChar never matches, not even another sChar, so records holding one are always assigned
// member by member.
int sameLayout(const FieldType* a, const FieldType* b) {
    if (a == b)
        return 1;
    if (!a || !b || a->type != b->type || a->len != b->len)
        return 0;
    switch (a->type) {
        case TY_DATETIME:
        case TY_INTERVAL:
        case TY_DECIMAL:
        case TY_MONEY:
            return a->qual == b->qual;
        case TY_ARRAY:
            return a->qual == b->qual && sameLayout(a->elem, b->elem);
        case TY_RECORD:
            if (a->qual != b->qual)
                return 0;
            for (int i = 0; i < a->qual; i++) {
                if (a->members[i].offset != b->members[i].offset ||
                    !sameLayout(a->members[i].type, b->members[i].type))
                    return 0;
            }
            return 1;
        case TY_sChar:
            return 0;
        default:
            return 1;
    }
}

int qualRoundPrecision(int32_t qual) {
    int p = qualDecPrecision(qual), s = qualDecScale(qual);
    // When the precision equals the scale, rounding allows one more digit. For example, precision
    // 2 with scale 2 rounds at precision 3.
    return p == s ? p + 1 : p;
}

int decCheckPrec(decimal* d, int32_t qual) {
    int s = qualDecScale(qual);
    if (s == DEC_FLOATING)
        return 0;
    int p = qualDecPrecision(qual);
    decRound(d, p, s);
    if (d->count <= 0)
        return 0;
    // As the 2 * exponent shows, each digit of d holds two decimal digits, so a leading digit
    // below 10 counts once. For example, 1234.5 with precision 5 and scale 2 gives 2 * 2 = 4
    // integer digits, which is more than 3, so the result is FIELD_ERR_PRECISION.
    int intDigits = 2 * d->exponent - (d->digits[0] < 10 ? 1 : 0);
    return intDigits > p - s ? FIELD_ERR_PRECISION : 0;
}

// ---------------------------------------------------------------------------
// Typed readers. They do not test NULL: callers do.

// Floating values convert to integers by truncation toward zero; outside
// the open range (lo, hi) the target is left alone and `err` returned.
template <class Int>
static int floatToInt(double v, Int* out, double lo, double hi, int err) {
    // The bounds are exclusive, and a NaN fails the test as well. For example, 32767.9 becomes
    // 32767 while 32768.0 fails. On failure out keeps whatever it held.
    if (!(v > lo && v < hi))
        return err;
    *out = static_cast<Int>(v);
    return 0;
}

static double floatSource(const Field* f) {
    return f->type->type == TY_SMALLFLOAT ? fieldLoad<float>(f->data) : fieldLoad<double>(f->data);
}

static const decimal* decSource(const Field* f) {
    return reinterpret_cast<const decimal*>(f->data);
}

int Field::sto_short(int16_t* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return ascToShort(out, text, n, 0);
        }
        case TY_SMALLINT:
            *out = fieldLoad<int16_t>(data);
            return 0;
        case TY_INTEGER:
        case TY_DATE: {
            int32_t v = fieldLoad<int32_t>(data);
            *out = static_cast<int16_t>(static_cast<uint16_t>(v));
            return v > -32768 && v < 32768 ? 0 : DEC_ERR_SHORT;
        }
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            return floatToInt(floatSource(this), out, -32768.0, 32768.0, DEC_ERR_SHORT);
        case TY_DECIMAL:
        case TY_MONEY:
            return decToShort(decSource(this), out);
        default:
            return fieldTypeError(120, type->type);
    }
}

int Field::sto_long(int32_t* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return ascToLong(out, text, n, 0);
        }
        case TY_SMALLINT:
            *out = fieldLoad<int16_t>(data);
            return 0;
        case TY_INTEGER:
        case TY_DATE:
            *out = fieldLoad<int32_t>(data);
            return 0;
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            return floatToInt(floatSource(this), out, -2147483648.0, 2147483648.0, DEC_ERR_LONG);
        case TY_DECIMAL:
        case TY_MONEY:
            return decToLong(decSource(this), out);
        default:
            return fieldTypeError(146, type->type);
    }
}

// A double outside the range of a float becomes an infinity of its sign
// (the conversion itself would be undefined).
static float narrowToFloat(double d) {
    constexpr double maxf = 3.4028234663852886e38;
    // Any magnitude beyond the largest float becomes an infinity of the same sign. A NaN fails
    // both tests and goes through the cast.
    if (d > maxf)
        return __builtin_huge_valf();
    if (d < -maxf)
        return -__builtin_huge_valf();
    return static_cast<float>(d);
}

int Field::sto_float(float* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return ascToFloat(out, text, n, 0);
        }
        case TY_SMALLINT:
            *out = fieldLoad<int16_t>(data);
            return 0;
        case TY_INTEGER:
        case TY_DATE:
            *out = static_cast<float>(fieldLoad<int32_t>(data));
            return 0;
        case TY_SMALLFLOAT:
            *out = fieldLoad<float>(data);
            return 0;
        case TY_FLOAT:
            *out = narrowToFloat(fieldLoad<double>(data));
            return 0;
        case TY_DECIMAL:
        case TY_MONEY:
            return pdectoflt(decSource(this), out);
        default:
            return fieldTypeError(185, type->type);
    }
}

int Field::sto_double(double* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return ascToDouble(out, text, n, 0);
        }
        case TY_SMALLINT:
            *out = fieldLoad<int16_t>(data);
            return 0;
        case TY_INTEGER:
        case TY_DATE:
            *out = fieldLoad<int32_t>(data);
            return 0;
        case TY_SMALLFLOAT:
            *out = fieldLoad<float>(data);
            return 0;
        case TY_FLOAT:
            *out = fieldLoad<double>(data);
            return 0;
        case TY_DECIMAL:
        case TY_MONEY:
            return pdectodbl(decSource(this), out);
        default:
            return fieldTypeError(213, type->type);
    }
}

int Field::sto_decimal(decimal* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return ascToDecimal(out, text, n, 0, 0);
        }
        case TY_SMALLINT:
            return pdeccvshort(fieldLoad<int16_t>(data), out);
        case TY_INTEGER:
        case TY_DATE:
            return pdeccvint(fieldLoad<int32_t>(data), out);
        case TY_SMALLFLOAT:
            return pdeccvflt(fieldLoad<float>(data), out);
        case TY_FLOAT:
            return pdeccvdbl(fieldLoad<double>(data), out);
        case TY_DECIMAL:
        case TY_MONEY:
            // A DECIMAL or MONEY source is copied byte for byte, with no rounding to the source's
            // qualifier.
            std::memcpy(out, data, sizeof(decimal));
            return 0;
        default:
            return fieldTypeError(240, type->type);
    }
}

int Field::sto_Date(int32_t* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return charToDate(out, text, n, nullptr);
        }
        case TY_SMALLINT:
            *out = fieldLoad<int16_t>(data);
            return 0;
        case TY_INTEGER:
        case TY_DATE:
            *out = fieldLoad<int32_t>(data);
            return 0;
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            // Floating sources become day numbers by the same truncation and range as sto_long.
            return floatToInt(floatSource(this), out, -2147483648.0, 2147483648.0, DEC_ERR_LONG);
        case TY_DECIMAL:
        case TY_MONEY:
            // A day number beyond the INTEGER range is an error, not ignored.
            return pdectoint(decSource(this), out);
        case TY_DATETIME:
            return datetimeToDate(*out, reinterpret_cast<const Datetime*>(data));
        default:
            return fieldTypeError(266, type->type);
    }
}

int Field::sto_Datetime(Datetime* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            // The span is never negative here, because every case in this group is a text type.
            return datetimeCvAsc(text, static_cast<unsigned>(n), out);
        }
        case TY_DATETIME:
            return datetimeAssign(out, reinterpret_cast<const Datetime*>(data));
        case TY_DATE:
            // The conversion uses the qualifier the caller set in out.
            return datetimeCvDate(fieldLoad<int32_t>(data), out);
        default:
            return fieldTypeError(285, type->type);
    }
}

int Field::sto_Interval(Interval* out) const {
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            return intervalCvAsc(text, static_cast<unsigned>(n), out);
        }
        case TY_DATETIME:
            return datetimeToInterval(out, reinterpret_cast<const Datetime*>(data));
        case TY_INTERVAL:
            return intervalAssign(out, reinterpret_cast<const Interval*>(data));
        case TY_DATE:
            return intervalCvDate(fieldLoad<int32_t>(data), out);
        default:
            return fieldTypeError(306, type->type);
    }
}

int16_t Field::the_short() const {
    int16_t v = 0;
    // These accessors ignore conversion errors by contract: the caller
    // wants a number and takes what the conversion left.
    if (!isNull())
        static_cast<void>(sto_short(&v));
    return v;
}

int32_t Field::the_long() const {
    int32_t v = 0;
    // These accessors ignore conversion errors by contract: the caller
    // wants a number and takes what the conversion left.
    if (!isNull())
        static_cast<void>(sto_long(&v));
    return v;
}

float Field::the_float() const {
    float v = 0;
    // These accessors ignore conversion errors by contract: the caller
    // wants a number and takes what the conversion left.
    if (!isNull())
        static_cast<void>(sto_float(&v));
    return v;
}

double Field::the_double() const {
    double v = 0;
    // These accessors ignore conversion errors by contract: the caller
    // wants a number and takes what the conversion left.
    if (!isNull())
        static_cast<void>(sto_double(&v));
    return v;
}

int32_t Field::the_Date() const {
    int32_t day = 0;
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR: {
            int n = fieldTextSpan(this, &text);
            // Like the numeric accessors, the_Date ignores conversion errors
            // and gives what the conversion left.
            static_cast<void>(charToDate(&day, text, n, nullptr));
            return day;
        }
        case TY_DATETIME:
            static_cast<void>(datetimeToDate(day, reinterpret_cast<const Datetime*>(data)));
            return day;
        case TY_INTEGER:
        case TY_DATE:
            return fieldLoad<int32_t>(data);
        case TY_SMALLINT:
        case TY_SMALLFLOAT:
        case TY_FLOAT:
        case TY_DECIMAL:
        case TY_MONEY:
            // Numeric sources go through the_long, so a NULL gives 0 and a fraction is cut off.
            return the_long();
        default:
            fieldTypeError(355, type->type);
            return 0;
    }
}

Datetime* Field::the_Datetime() const {
    // Each DATE source overwrites this one static object, so the pointer returned for a DATE
    // changes on the next such call. A DATETIME source returns a pointer into the field's own data
    // instead.
    static Datetime converted;
    if (type->type == TY_DATETIME)
        return reinterpret_cast<Datetime*>(data);
    if (type->type == TY_DATE) {
        converted.qual = QUAL_DT_YEAR_TO_DAY;
        datetimeCvDate(fieldLoad<int32_t>(data), &converted);
        return &converted;
    }
    fieldTypeError(367, type->type);
    return nullptr;
}

Interval* Field::the_Interval() const {
    static Interval converted;
    int t = type->type;
    if (t == TY_INTERVAL)
        return reinterpret_cast<Interval*>(data);
    if (isTextType(t) || t == TY_DATETIME) {
        // Text and DATETIME sources are converted at QUAL_IV_DEFAULT, into an object shared by
        // every call.
        converted.qual = QUAL_IV_DEFAULT;
        // A text that does not convert gives what the conversion left (NULL).
        static_cast<void>(sto_Interval(&converted));
        return &converted;
    }
    fieldTypeError(380, type->type);
    return nullptr;
}

int Field::isTrue() const {
    int t = type->type;
    if (isTextType(t)) {
        if (isNull())
            return NULL_BOOL;
        const char* text;
        fieldTextSpan(this, &text);
        // Text that does not start with a digit is true, for example "yes", "-1" or " 0". "0" is
        // false, and "007" is true.
        if (!std::isdigit(static_cast<unsigned char>(text[0])))
            return 1;
        int16_t v = 0;
        // Digits that do not fit a SMALLINT test as what the conversion left.
        static_cast<void>(sto_short(&v));
        return v != 0;
    }
    switch (t) {
        case TY_SMALLINT:
        case TY_INTEGER:
        case TY_DATE:
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            if (isNull())
                return NULL_BOOL;
            // A number is true when it is not zero once read as a double.
            return the_double() != 0;
        case TY_DECIMAL:
        case TY_MONEY:
            if (isNull())
                return NULL_BOOL;
            return pdeccmp(decSource(this), &dec0) != 0;
        default:
            return fieldTypeError(410, t);
    }
}

// ---------------------------------------------------------------------------
// Assignment.

// A substring target writes into its parent text.
static int assignSubstring(Field* target, const Field* src) {
    const FieldType* t = target->type;
    const FieldType* parent = t->elem;
    // For a substring type, qual is the offset of the substring in its parent, len is its span and
    // elem is the parent's type, so base points at the parent's first byte.
    char* base = target->data - t->qual;
    int span = t->len;
    if (parent && (parent->type == TY_char || parent->type == TY_CHAR)) {
        // An empty char or CHAR parent is blanked first, so the substring lands among blanks. For
        // example, an empty CHAR(10) given "x" at offset 2 becomes "  x       ".
        if (base[0] == 0)
            blankFill(base, parent->type == TY_CHAR ? parent->len - 1 : parent->len);
        fieldToCharNotNull(src, target->data, span);
        // If the conversion leaves an empty text, the whole span becomes blanks.
        if (span > 0 && target->data[0] == 0)
            blankFill(target->data, span);
        return 0;
    }
    if (parent && parent->type == TY_VARCHAR) {
        // end is the VARCHAR's current length, and a gap between it and the substring's offset is
        // blanked. For example, "ab" given "xy" at offset 4 becomes "ab  xy", terminated at byte 6
        // when that is inside len.
        int end = static_cast<int>(strnlen(base, static_cast<size_t>(parent->len)));
        if (end < t->qual)
            blankFill(base + end, t->qual - end);
        fieldToCharNotNull(src, target->data, span);
        int after = t->qual + span;
        if (end < after && after < parent->len)
            base[after] = 0;
        return 0;
    }
    msgInternalError("r_field", 173);
}

// Anything other than a record counts as one member.
static int memberCount(const Field* f) { return f->type->type == TY_RECORD ? f->type->qual : 1; }

static int assignRecord(Field* target, const Field* src) {
    // A byte copy is used only when the layouts match and no member holds a locator, since
    // locators are shared through the hooks.
    if (sameLayout(target->type, src->type) && !typeHasLocator(target->type)) {
        std::memmove(target->data, src->data, static_cast<size_t>(target->type->len));
        return 0;
    }
    // Records of another layout convert member by member; records with
    // BYTE or TEXT members share their locators through the hooks.
    if (memberCount(target) != memberCount(src))
        return fieldTypeError(468, TY_RECORD);
    int status = 0;
    StructIter to(target), from(src);
    for (; to.cur && from.cur; to.next(), from.next()) {
        int st = to.cur->assign(from.cur);
        // The first error is kept, but every member is still assigned.
        if (st && !status)
            status = st;
    }
    return status;
}

static int assignArray(Field* target, const Field* src) {
    if (src->type->type != TY_ARRAY)
        return fieldTypeError(481, src->type->type);
    const FieldType* te = target->type->elem;
    const FieldType* se = src->type->elem;
    if (sameLayout(te, se) && !typeHasLocator(te)) {
        // Both the byte copy and the loop below stop at the smaller of the two arrays. The
        // target's extra elements keep their values.
        int n = target->type->len < src->type->len ? target->type->len : src->type->len;
        std::memmove(target->data, src->data, static_cast<size_t>(n));
        return 0;
    }
    int count = target->type->qual < src->type->qual ? target->type->qual : src->type->qual;
    int status = 0;
    for (int i = 0; i < count; i++) {
        Field to{target->data + static_cast<ptrdiff_t>(i) * te->len, te};
        Field from{src->data + static_cast<ptrdiff_t>(i) * se->len, se};
        int st = to.assign(&from);
        if (st && !status)
            status = st;
    }
    return status;
}

int Field::assign(const Field* src) {
    int t = type->type;
    if (t == TY_RECORD)
        return assignRecord(this, src);
    if (t == TY_ARRAY)
        return assignArray(this, src);
    // This is reached only for types other than records and arrays, which test NULL member by
    // member.
    if (src->isNull()) {
        initNull();
        return 0;
    }
    switch (t) {
        case TY_char:
            fieldToCharNotNull(src, data, type->len);
            return 0;
        case TY_CHAR:
            fieldToCharNotNull(src, data, type->len - 1);
            // A CHAR's last byte stays a NUL after each assignment.
            data[type->len - 1] = 0;
            return 0;
        case TY_sChar:
            return assignSubstring(this, src);
        case TY_VARCHAR:
            fieldToVCharNotNull(src, data, type->len);
            return 0;
        case TY_DATETIME: {
            Datetime v;
            v.qual = static_cast<uint16_t>(type->qual);
            // The target's qualifier guides the conversion, and the result is stored even when the
            // conversion fails.
            int st = src->sto_Datetime(&v);
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        case TY_INTERVAL: {
            Interval v;
            v.qual = static_cast<uint16_t>(type->qual);
            int st = src->sto_Interval(&v);
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        case TY_BYTE:
        case TY_TEXT:
            // A BYTE or TEXT target takes only the same type. Any other source leaves it alone and
            // returns 0.
            if (src->type->type == t)
                fieldLocatorOps.assign(d_Locator(), src->d_Locator());
            return 0;
        case TY_SMALLINT: {
            // The target's current value is the starting point. When a conversion fails without
            // writing, such as a float out of range, the old value stays.
            int16_t v = fieldLoad<int16_t>(data);
            int st = src->sto_short(&v);
            fieldStore(data, v);
            return st;
        }
        case TY_INTEGER: {
            int32_t v = fieldLoad<int32_t>(data);
            int st = src->sto_long(&v);
            fieldStore(data, v);
            return st;
        }
        case TY_DATE: {
            int32_t v = fieldLoad<int32_t>(data);
            int st = src->sto_Date(&v);
            fieldStore(data, v);
            return st;
        }
        case TY_SMALLFLOAT: {
            float v = fieldLoad<float>(data);
            int st = src->sto_float(&v);
            fieldStore(data, v);
            return st;
        }
        case TY_FLOAT: {
            double v = fieldLoad<double>(data);
            int st = src->sto_double(&v);
            fieldStore(data, v);
            return st;
        }
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal v;
            std::memcpy(&v, data, sizeof v);
            int st = src->sto_decimal(&v);
            // The value is rounded to the target's precision and scale only when the conversion
            // succeeded and the result is not NULL.
            if (st == 0 && !decIsNull(&v))
                decRound(&v, qualRoundPrecision(type->qual), qualDecScale(type->qual));
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        default:
            return fieldTypeError(563, t);
    }
}

int Field::assignChar(const char* text, int strict, const char* dateFormat) {
    // A null text is read as the empty string.
    if (!text)
        text = "";
    int n = static_cast<int>(std::strlen(text));
    switch (type->type) {
        case TY_char:
            stoChar(data, type->len, text, n);
            return 0;
        case TY_CHAR:
            stoChar(data, type->len - 1, text, n);
            data[type->len - 1] = 0;
            return 0;
        case TY_VARCHAR:
            stoVChar(data, type->len, text, n);
            return 0;
        case TY_sChar: {
            // An sChar target goes through assign, so the parent text is updated by
            // assignSubstring.
            CField c(text);
            return assign(&c);
        }
        case TY_DATETIME: {
            Datetime v;
            v.qual = static_cast<uint16_t>(type->qual);
            int st = datetimeCvAsc(text, static_cast<unsigned>(n), &v);
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        case TY_INTERVAL: {
            Interval v;
            v.qual = static_cast<uint16_t>(type->qual);
            int st = intervalCvAsc(text, static_cast<unsigned>(n), &v);
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        case TY_BYTE:
        case TY_TEXT:
            return fieldLocatorOps.assignChar(d_Locator(), text);
        case TY_SMALLINT: {
            int16_t v = 0;
            int st = ascToShort(&v, text, n, strict);
            fieldStore(data, v);
            return st;
        }
        case TY_INTEGER: {
            int32_t v = 0;
            int st = ascToLong(&v, text, n, strict);
            fieldStore(data, v);
            return st;
        }
        case TY_SMALLFLOAT: {
            float v = 0;
            int st = ascToFloat(&v, text, n, strict);
            fieldStore(data, v);
            return st;
        }
        case TY_FLOAT: {
            double v = 0;
            int st = ascToDouble(&v, text, n, strict);
            fieldStore(data, v);
            return st;
        }
        case TY_DATE: {
            // The value starts as NULL_DATE, which is what gets stored if charToDate leaves it
            // untouched.
            int32_t v = NULL_DATE;
            int st = charToDate(&v, text, n, dateFormat);
            fieldStore(data, v);
            return st;
        }
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal v;
            int st = ascToDecimal(&v, text, n, strict, type->type == TY_MONEY);
            // Only strict assignment checks the precision. Otherwise the parsed value is stored as
            // it was read.
            if (st == 0 && strict && !decIsNull(&v))
                st = decCheckPrec(&v, type->qual);
            std::memcpy(data, &v, sizeof v);
            return st;
        }
        default:
            return fieldTypeError(641, type->type);
    }
}
