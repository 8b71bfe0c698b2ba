// Comparison of values over the table of comparison kinds.
#include "values/compare.h"

#include <array>
#include <cmath>
#include <cstring>

#include "values/convert.h"
#include "values/datetime.h"
#include "values/decimal.h"

namespace {

// The range test covers every code from TY_char through TY_sChar. It holds only while those three
// codes stay adjacent.
constexpr bool isFixedText(int t) { return t >= TY_char && t <= TY_sChar; }  // char, CHAR, sChar
constexpr bool isIntLike(int t) { return t == TY_SMALLINT || t == TY_INTEGER; }
constexpr bool either(int l, int r, int a) { return l == a || r == a; }

// The kind of a pair, rule by rule; the first rule that applies decides.
constexpr int kindRule(int l, int r) {
    // This rule is tested first so that no later rule can make these types comparable. TY_RECORD
    // and every code after it count, so TEXT with CHAR is CK_NONE.
    auto uncomparable = [](int t) { return t == TY_BYTE || t == TY_TEXT || t >= TY_RECORD; };
    if (uncomparable(l) || uncomparable(r))
        return CK_NONE;
    if (isTextType(l) && isTextType(r))
        return CK_TEXT;
    // An INTERVAL pairs only with another INTERVAL or with text. The CK_NONE return keeps any
    // other INTERVAL pair, even INTERVAL with a number, away from the numeric rules below.
    if (l == TY_INTERVAL || r == TY_INTERVAL) {
        if (l == TY_INTERVAL && r == TY_INTERVAL)
            return CK_INTERVAL;
        if (l == TY_INTERVAL && isTextType(r))
            return CK_INTERVAL_TEXT;
        if (r == TY_INTERVAL && isTextType(l))
            return CK_TEXT_INTERVAL;
        return CK_NONE;
    }
    if (l == TY_DATETIME || r == TY_DATETIME) {
        // Only fixed text, cChar, DATETIME and DATE qualify here. DATETIME with VARCHAR is CK_NONE
        // in either order. Because this rule comes before the DATE rule, DATE with DATETIME takes
        // CK_DATETIME.
        int other = l == TY_DATETIME ? r : l;
        return isFixedText(other) || other == TY_cChar || other == TY_DATETIME || other == TY_DATE
                   ? CK_DATETIME
                   : CK_NONE;
    }
    if (either(l, r, TY_DATE)) {
        // A DATE with any text or number compares as day numbers. For example, MONEY with DATE
        // gives CK_DATE.
        int other = l == TY_DATE ? r : l;
        return isTextType(other) || isNumberType(other) || other == TY_DATE ? CK_DATE : CK_NONE;
    }
    if (l == TY_SMALLINT && r == TY_SMALLINT)
        return CK_SHORT;
    if (l == TY_SMALLINT && r == TY_INTEGER)
        return CK_SHORT_LONG;
    if (l == TY_INTEGER && r == TY_SMALLINT)
        return CK_LONG_SHORT;
    if (l == TY_INTEGER && r == TY_INTEGER)
        return CK_LONG;
    // Pairs of integers alone have already returned above. This rule therefore applies only when
    // at least one side is SMALLFLOAT, for example SMALLFLOAT with INTEGER.
    if ((isIntLike(l) || l == TY_SMALLFLOAT) && (isIntLike(r) || r == TY_SMALLFLOAT))
        return CK_FLOAT;
    if (either(l, r, TY_FLOAT)) {
        int other = l == TY_FLOAT ? r : l;
        if (isIntLike(other) || other == TY_SMALLFLOAT || other == TY_FLOAT)
            return CK_DOUBLE;
        // Only char, CHAR and sChar take CK_TEXT_FLOAT with FLOAT. cChar and VARCHAR with FLOAT
        // fall through to CK_DECIMAL below.
        if (isFixedText(other))
            return CK_TEXT_FLOAT;
    }
    // All remaining text and number mixes compare as decimals, for example INTEGER with CHAR or
    // SMALLFLOAT with DECIMAL.
    if ((isTextType(l) || isNumberType(l)) && (isTextType(r) || isNumberType(r)))
        return CK_DECIMAL;
    return CK_NONE;
}

// The table is built at compile time: the row is the left code and the column is the right code.
// Every kind, up to CK_NONE = 14, fits in an unsigned char.
constexpr std::array<unsigned char, CMP_TYPES * CMP_TYPES> buildKinds() {
    std::array<unsigned char, CMP_TYPES * CMP_TYPES> k{};
    for (int l = 0; l < CMP_TYPES; l++)
        for (int r = 0; r < CMP_TYPES; r++)
            k[l * CMP_TYPES + r] = static_cast<unsigned char>(kindRule(l, r));
    return k;
}

constexpr auto kinds = buildKinds();
// K does no range check. fieldCmpKind is the entry point that checks the range before calling it.
constexpr int K(int l, int r) { return kinds[l * CMP_TYPES + r]; }

// The entries that tell the rules apart.
static_assert(K(TY_DATETIME, TY_VARCHAR) == CK_NONE && K(TY_VARCHAR, TY_DATETIME) == CK_NONE);
static_assert(K(TY_DATETIME, TY_CHAR) == CK_DATETIME && K(TY_cChar, TY_DATETIME) == CK_DATETIME);
static_assert(K(TY_DATETIME, TY_DATE) == CK_DATETIME && K(TY_DATE, TY_DATETIME) == CK_DATETIME);
static_assert(K(TY_VARCHAR, TY_INTERVAL) == CK_TEXT_INTERVAL &&
              K(TY_INTERVAL, TY_CHAR) == CK_INTERVAL_TEXT);
static_assert(K(TY_INTERVAL, TY_INTEGER) == CK_NONE && K(TY_INTERVAL, TY_DATETIME) == CK_NONE);
static_assert(K(TY_CHAR, TY_FLOAT) == CK_TEXT_FLOAT && K(TY_FLOAT, TY_sChar) == CK_TEXT_FLOAT);
static_assert(K(TY_cChar, TY_FLOAT) == CK_DECIMAL && K(TY_FLOAT, TY_VARCHAR) == CK_DECIMAL);
static_assert(K(TY_SMALLFLOAT, TY_INTEGER) == CK_FLOAT && K(TY_SMALLFLOAT, TY_FLOAT) == CK_DOUBLE);
static_assert(K(TY_SMALLFLOAT, TY_DECIMAL) == CK_DECIMAL && K(TY_INTEGER, TY_CHAR) == CK_DECIMAL);
static_assert(K(TY_DATE, TY_CHAR) == CK_DATE && K(TY_MONEY, TY_DATE) == CK_DATE);
static_assert(K(TY_CHAR, TY_VARCHAR) == CK_TEXT && K(TY_BYTE, TY_BYTE) == CK_NONE);
static_assert(K(TY_ScrFld, TY_ScrFld) == CK_NONE && K(TY_TEXT, TY_CHAR) == CK_NONE);

template <class T>
int order(T a, T b) {
    // Only operator< is used, so the result is -1, 0 or 1 for any ordered type. With a NaN both
    // tests fail and the result is 0, which is why floating values go through floatOrder.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Floating values: NULL (and any NaN) sorts below every number, as the
// NULL patterns of the integer types do, and equal to itself.
int floatOrder(double a, double b) {
    // For example, (NaN, 3.0) gives -1, (3.0, NaN) gives 1 and (NaN, NaN) gives 0.
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    return order(a, b);
}

int32_t wideInt(const Field* f) {
    // Both sides are read as 32-bit, so the mixed kinds compare in one domain. For example,
    // SMALLINT -5 against INTEGER 70000 gives -1.
    return f->type->type == TY_SMALLINT ? fieldLoad<int16_t>(f->data) : fieldLoad<int32_t>(f->data);
}

// Text with text: up to the NUL or the size of each; the rest of the
// longer one counts against blanks.
int textOrder(const Field* a, const Field* b) {
    const char *pa, *pb;
    int na = fieldTextSpan(a, &pa), nb = fieldTextSpan(b, &pb);
    // A side with no span, or one that starts with a NUL, makes the result NULL_BOOL. Two empty
    // texts are therefore not equal.
    if (na <= 0 || pa[0] == 0 || nb <= 0 || pb[0] == 0)
        return NULL_BOOL;
    // The span is cut at the first NUL inside it.
    na = static_cast<int>(strnlen(pa, static_cast<size_t>(na)));
    nb = static_cast<int>(strnlen(pb, static_cast<size_t>(nb)));
    int n = na < nb ? na : nb;
    int c = std::memcmp(pa, pb, static_cast<size_t>(n));
    if (c)
        return c < 0 ? -1 : 1;
    // Here the left side is the longer one, so its tail is tested against blanks. "ab" and "ab  "
    // give 0. "ab\t" against "ab" gives -1, because a tab is below a blank. "abc" against "ab"
    // gives 1.
    for (int i = n; i < na; i++)
        if (pa[i] != ' ')
            return static_cast<unsigned char>(pa[i]) < ' ' ? -1 : 1;
    // This mirrors the loop above for a longer right side: a character above a blank in its tail
    // makes the left side the smaller one.
    for (int i = n; i < nb; i++)
        if (pb[i] != ' ')
            return ' ' < static_cast<unsigned char>(pb[i]) ? -1 : 1;
    return 0;
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

const Interval* asInterval(const Field* f) { return reinterpret_cast<const Interval*>(f->data); }
const Datetime* asDatetime(const Field* f) { return reinterpret_cast<const Datetime*>(f->data); }

// A text or DATE side as a DATETIME of the qualifier `qual`; false when the
// text is no DATETIME.
bool toDatetime(const Field* f, uint16_t qual, Datetime* out) {
    // The qualifier is set before the conversion, because the conversion routines take their
    // precision from out.
    out->qual = qual;
    switch (f->type->type) {
        case TY_DATETIME:
            return datetimeAssign(out, asDatetime(f)) == 0;
        case TY_DATE: {
            // A DATE goes through a YEAR TO DAY DATETIME, and datetimeAssign then brings it to
            // qual.
            Datetime day;
            day.qual = QUAL_DT_YEAR_TO_DAY;
            datetimeCvDate(fieldLoad<int32_t>(f->data), &day);
            return datetimeAssign(out, &day) == 0;
        }
        default: {
            const char* text;
            int n = fieldTextSpan(f, &text);
            // For a type that is not text, fieldTextSpan returns -1 and the result is false.
            return n >= 0 && datetimeCvAsc(text, static_cast<unsigned>(n), out) == 0;
        }
    }
}

bool textToInterval(const Field* f, uint16_t qual, Interval* out) {
    const char* text;
    int n = fieldTextSpan(f, &text);
    out->qual = qual;
    return n >= 0 && intervalCvAsc(text, static_cast<unsigned>(n), out) == 0;
}

}  // namespace

// A code outside 0..CMP_TYPES-1 is CK_NONE, so the table is never read outside its bounds.
int fieldCmpKind(int left, int right) {
    if (left < 0 || left >= CMP_TYPES || right < 0 || right >= CMP_TYPES)
        return CK_NONE;
    return K(left, right);
}

int datetimeCmp(const Field* a, const Field* b) {
    // The DATETIME side's qualifier decides the precision of the other side. When both sides are
    // DATETIME, a's qualifier is used. A side that does not convert gives NULL_BOOL.
    Datetime other;
    if (a->type->type == TY_DATETIME) {
        const Datetime* da = asDatetime(a);
        if (!toDatetime(b, da->qual, &other))
            return NULL_BOOL;
        return sign(tmCmp0(da, &other));
    }
    if (b->type->type == TY_DATETIME) {
        const Datetime* db = asDatetime(b);
        if (!toDatetime(a, db->qual, &other))
            return NULL_BOOL;
        return sign(tmCmp0(&other, db));
    }
    // This is reached only when neither side is a DATETIME, and the result is NULL_BOOL.
    return NULL_BOOL;
}

int fieldCmp(const Field* a, const Field* b) {
    switch (fieldCmpKind(a->type->type, b->type->type)) {
        case CK_SHORT:
            return order(fieldLoad<int16_t>(a->data), fieldLoad<int16_t>(b->data));
        case CK_SHORT_LONG:
        case CK_LONG_SHORT:
        case CK_LONG:
            return order(wideInt(a), wideInt(b));
        case CK_FLOAT: {
            float x = 0, y = 0;
            // Both are numbers of this kind: the conversion cannot fail.
            static_cast<void>(a->sto_float(&x));
            static_cast<void>(b->sto_float(&y));
            return floatOrder(x, y);
        }
        case CK_TEXT_FLOAT:
        case CK_DOUBLE: {
            double x = 0, y = 0;
            // A text that does not read as a number gives NULL_BOOL. If a fails, b is not read at
            // all.
            if (a->sto_double(&x) || b->sto_double(&y))
                return NULL_BOOL;
            return floatOrder(x, y);
        }
        case CK_DECIMAL: {
            decimal x, y;
            if (a->sto_decimal(&x) || b->sto_decimal(&y))
                return NULL_BOOL;
            // Either side being NULL gives -1, in either order.
            if (decIsNull(&x) || decIsNull(&y))
                return -1;
            return sign(pdeccmp(&x, &y));
        }
        case CK_TEXT:
            return textOrder(a, b);
        case CK_INTERVAL_TEXT: {
            Interval t;
            // The text is read at the INTERVAL's own qualifier. Text that does not read as an
            // interval gives NULL_BOOL.
            if (!textToInterval(b, asInterval(a)->qual, &t))
                return NULL_BOOL;
            return sign(intervalCmp(asInterval(a), &t));
        }
        case CK_TEXT_INTERVAL: {
            Interval t;
            if (!textToInterval(a, asInterval(b)->qual, &t))
                return NULL_BOOL;
            return sign(intervalCmp(&t, asInterval(b)));
        }
        case CK_INTERVAL:
            return sign(intervalCmp(asInterval(a), asInterval(b)));
        case CK_DATETIME:
            return datetimeCmp(a, b);
        case CK_DATE:
            // the_Date ignores conversion errors, so a text that is no date compares as whatever
            // day number the conversion left.
            return order(a->the_Date(), b->the_Date());
        default:
            // This covers CK_NONE and any kind without a case above.
            return NULL_BOOL;
    }
}
