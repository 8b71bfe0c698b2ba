// Values as text: the_char, the temporary-text ring, text stores, display
// widths and lengths, and the debugging trace.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"
#include "foundation/obj.h"
#include "values/convert.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/decimal.h"
#include "values/mydec.h"
#include "values/numfmt.h"

// Writes `n` asterisks; a zero or negative `n` writes nothing.
static void starFill(char* p, int n) {
    if (n > 0)
        std::memset(p, '*', static_cast<size_t>(n));
}

// Length without trailing blanks: "ab  " with n = 4 gives 2, and an all-blank text gives 0.
static int clippedLength(const char* p, int n) {
    while (n > 0 && p[n - 1] == ' ')
        n--;
    return n;
}

// The number formatters give -1 when the number does not fit: the text
// then shows `len` stars, as integers do, rather than nothing.
static int numberText(int n, char* buf, int len) {
    if (n >= 0)
        return n;
    // The stars fill the whole width and the width is returned, so the padding and NUL steps of
    // valueText see a full text; with termNul the width is already len - 1, so the NUL lands after
    // the last star.
    starFill(buf, len);
    return len;
}

// The text of a value that is not NULL: the_char after its NULL test, so
// that assignment, which has tested the source already, tests it once.
static int valueText(const Field* f, char* buf, int len, TerminateMode tm, LenMode lm) {
    const char* data = f->data;
    // No storage or no room: nothing is written to `buf`, not even a NUL.
    if (!data || len <= 0)
        return 0;
    int n = 0;
    // With termNul a number gets len - 1 characters: len 12 for INTEGER gives width 11, which fits
    // "-2147483648" with the NUL in buf[11].
    int t = f->type->type;
    // Texts of other values are formatted to leave room for the NUL, so
    // that the NUL never cuts a number or a date short.
    int width = tm == termNul && !isTextType(t) ? len - 1 : len;
    switch (t) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar: {
            const char* text;
            int stored = fieldTextSpan(f, &text);
            // Not NULL: the first character is stored unless the size is 0.
            if (stored <= 0)
                break;
            // Clipped text keeps at least one character, so an all-blank CHAR "   " yields " " (n
            // = 1) rather than an empty text.
            if (lm == lenClipped) {
                n = clippedLength(text, stored);
                if (n == 0)
                    n = 1;
            } else {
                n = stored;
            }
            // A text longer than `len` is cut; with termNul its last kept character is later
            // overwritten by the NUL.
            if (n > len)
                n = len;
            std::memcpy(buf, text, static_cast<size_t>(n));
            break;
        }
        // VARCHAR copies the span fieldTextSpan reports, without clipping trailing blanks,
        // whatever `lm` asks.
        case TY_VARCHAR: {
            const char* text;
            n = fieldTextSpan(f, &text);
            if (n > len)
                n = len;
            std::memcpy(buf, text, static_cast<size_t>(n));
            break;
        }
        case TY_DATETIME:
            n = datetimeToChar(buf, width, reinterpret_cast<const Datetime*>(data));
            break;
        case TY_INTERVAL:
            n = intervalToChar(buf, width, reinterpret_cast<const Interval*>(data));
            break;
        // BYTE and TEXT have no text form: 0 is returned and `buf` is left as it was, without
        // padding or NUL.
        case TY_BYTE:
        case TY_TEXT:
            return 0;
        case TY_SMALLINT:
            n = longToAsc(fieldLoad<int16_t>(data), buf, width);
            break;
        case TY_INTEGER:
            n = longToAsc(fieldLoad<int32_t>(data), buf, width);
            break;
        case TY_DATE:
            n = dateToChar(fieldLoad<int32_t>(data), buf, width);
            break;
        case TY_SMALLFLOAT:
            n = numberText(fltToCharF(buf, width, fieldLoad<float>(data)), buf, width);
            break;
        case TY_FLOAT:
            n = numberText(dblToCharF(buf, width, fieldLoad<double>(data)), buf, width);
            break;
        case TY_DECIMAL:
            n = numberText(decimalToAsc(buf, width, reinterpret_cast<const decimal*>(data),
                                        qualDecScale(f->type->qual)),
                           buf, width);
            break;
        case TY_MONEY:
            n = numberText(moneyToAsc(buf, width, reinterpret_cast<const decimal*>(data),
                                      qualDecScale(f->type->qual)),
                           buf, width);
            break;
        default:
            // fieldTypeError stops with -5010 and, when the stop returns, -5010 comes back as the
            // result; the NotNull callers then treat it as 0 characters.
            return fieldTypeError(118, t);
    }
    // A negative count from a formatter is taken as an empty text before padding and termination.
    if (n < 0)
        n = 0;
    // Padding fills to `len`: INTEGER 42 with len 6 gives "42    " and n = 6; with termNul it then
    // becomes "42   " plus the NUL and n = 5.
    if (lm == lenPadded) {
        blankFill(buf + n, len - n);
        n = len;
    }
    // When the text fills all of `len`, its last character gives way to the NUL, so at most len -
    // 1 characters are returned.
    if (tm == termNul) {
        if (n == len)
            n--;
        buf[n] = 0;
    }
    return n;
}

// NULL gives an empty text (buf[0] = 0) and 0 whatever `tm` and `lm` ask; other values go to
// valueText.
int Field::the_char(char* buf, int len, TerminateMode tm, LenMode lm) const {
    if (!data || len <= 0)
        return 0;
    if (isNull()) {
        buf[0] = 0;
        return 0;
    }
    return valueText(this, buf, len, tm, lm);
}

// Fills CHAR storage: exactly `len` bytes, blank-padded, with no terminator; the final blankFill
// also covers BYTE, TEXT and type stops, which write nothing, so the storage ends all blank.
void fieldToCharNotNull(const Field* f, char* buf, int len) {
    if (len <= 0)
        return;
    int n = valueText(f, buf, len, termNone, lenPadded);
    if (n < 0)
        n = 0;  // a stop for a type without text (when the stop returns)
    blankFill(buf + n, len - n);
}

void fieldToVCharNotNull(const Field* f, char* buf, int len) {
    if (len <= 0)
        return;
    // The leading NUL makes BYTE, TEXT and type stops, for which valueText writes nothing, leave
    // an empty VARCHAR.
    buf[0] = 0;
    valueText(f, buf, len, termNul, lenFull);
}

void fieldToChar(const Field* f, char* buf, int len) {
    if (len <= 0)
        return;
    // NULL is stored as a 0 first byte, not as blanks.
    if (f->isNull()) {
        buf[0] = 0;
        return;
    }
    fieldToCharNotNull(f, buf, len);
}

void fieldToVChar(const Field* f, char* buf, int len) {
    if (len <= 0)
        return;
    if (f->isNull()) {
        buf[0] = 0;
        return;
    }
    fieldToVCharNotNull(f, buf, len);
}

// An empty or zero-length text stores only a 0 first byte; otherwise min(length, size) bytes are
// copied and the rest blank-filled without a terminator: "abc" into size 5 gives "abc  ".
void stoChar(char* buf, int size, const char* text, int length) {
    if (size <= 0)
        return;
    if (length <= 0 || text[0] == 0) {
        buf[0] = 0;
        return;
    }
    int n = length < size ? length : size;
    std::memcpy(buf, text, static_cast<size_t>(n));
    blankFill(buf + n, size - n);
}

// One byte is kept for the NUL: "abcdef" into size 4 gives "abc" plus the NUL.
void stoVChar(char* buf, int size, const char* text, int length) {
    if (size <= 0)
        return;
    if (length <= 0 || text[0] == 0) {
        buf[0] = 0;
        return;
    }
    int n = length < size - 1 ? length : size - 1;
    std::memcpy(buf, text, static_cast<size_t>(n));
    buf[n] = 0;
}

// ---------------------------------------------------------------------------
// Temporary texts: a ring of growable buffers, created on first use and
// never freed; a result stays valid for the next TMP_RING - 1 calls.
namespace {
// With 500 slots a returned text is overwritten on the 500th call after it.
constexpr int TMP_RING = 500;
// Texts of values other than char types: wide enough for any number
// (DECIMAL(32,16) with sign and point) and any DATETIME or INTERVAL.
constexpr int TMP_VALUE_SIZE = 48;

struct RingText {
    char* text = nullptr;
    int capacity = 0;
};
RingText ring[TMP_RING];
int ringNext = 0;

// Slots are taken round-robin; a slot's buffer grows by realloc only when too small and is never
// shrunk, so its capacity is the largest size asked of it so far.
char* ringText(int size) {
    RingText& r = ring[ringNext];
    ringNext = (ringNext + 1) % TMP_RING;
    if (r.capacity < size) {
        char* p = static_cast<char*>(std::realloc(r.text, static_cast<size_t>(size)));
        if (!p)
            msgNoMemory("formatting a value as text");
        r.text = p;
        r.capacity = size;
    }
    r.text[0] = 0;
    return r.text;
}
}  // namespace

// cChar, VARCHAR and unclipped CHAR (whose byte n is 0) return the value's own storage, which
// changes with the value; other types are formatted into a ring slot.
char* Field::tmpChar(int unclipped) const {
    static char empty[1];
    int t = type->type;
    if (!data) {
        empty[0] = 0;
        return empty;
    }
    switch (t) {
        case TY_cChar:
        case TY_VARCHAR:
            return data;
        case TY_CHAR:
            if (unclipped)
                return data;
            [[fallthrough]];
        case TY_char:
        case TY_sChar: {
            // One byte more than the declared size for the NUL; a negative size counts as 0.
            int size = (type->len > 0 ? type->len : 0) + 1;
            char* buf = ringText(size);
            // CHAR without `unclipped` falls through here and drops its trailing blanks, keeping
            // one blank when all are blank.
            the_char(buf, size, termNul, unclipped ? lenFull : lenClipped);
            return buf;
        }
        case TY_ScrFld:
            // A screen-field reference gives its name pointer, not a copy.
            return const_cast<char*>(reinterpret_cast<const SF*>(data)->name);
        default: {
            // A Column's width is the column number it holds, which gives
            // no text here: it gets the default room.
            int size = type->type == TY_Column ? 0 : formatLen() + 2;
            if (size < TMP_VALUE_SIZE)
                size = TMP_VALUE_SIZE;
            char* buf = ringText(size);
            // A NULL value gives the empty text the_char writes for it.
            the_char(buf, size, termNul, lenClipped);
            return buf;
        }
    }
}

// ---------------------------------------------------------------------------
// Sizes.
int Field::fixSize() const {
    // Text size in characters: the declared size for char types, CHAR less its terminator byte,
    // VARCHAR its current stored span; other types give 0.
    const char* text;
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_sChar:
            return type->len;
        case TY_CHAR:
            return type->len - 1;
        case TY_VARCHAR:
            return fieldTextSpan(this, &text);
        default:
            return 0;
    }
}

// Texts give their clipped length (0 when empty or starting with NUL); other values give the
// length of their clipped temporary text, which takes a ring slot.
int Field::length() const {
    int t = type->type;
    if (isTextType(t)) {
        const char* text;
        int n = fieldTextSpan(this, &text);
        if (n <= 0 || text[0] == 0)
            return 0;
        return clippedLength(text, n);
    }
    return static_cast<int>(std::strlen(tmpChar(0)));
}

// Precision digits plus sign and point, plus one for a leading zero when all digits are fraction:
// DECIMAL(5,2) gives 7, DECIMAL(3,3) gives 6 and qualifier 0, read as (16,2), gives 18.
static int decimalWidth(int32_t qual) {
    int p = qualDecPrecision(qual), s = qualDecScale(qual);
    return p + 2 + (p == s ? 1 : 0);
}

// Display widths: DATE follows the length of the current dateFormat text and MONEY adds
// MyDec::format.totalLen to the DECIMAL width.
int Field::formatLen() const {
    switch (type->type) {
        case TY_cChar:
        case TY_char:
        case TY_sChar:
        case TY_VARCHAR:
            return type->len;
        case TY_CHAR:
            return type->len - 1;
        case TY_DATETIME:
        case TY_INTERVAL:
            return 40;
        case TY_SMALLINT:
            return 6;
        case TY_INTEGER:
            return 11;
        case TY_DATE:
            return static_cast<int>(std::strlen(dateFormat));
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            return 14;
        case TY_DECIMAL:
            return decimalWidth(type->qual);
        case TY_MONEY:
            return decimalWidth(type->qual) + MyDec::format.totalLen;
        case TY_Column:
            // A Column's width is the int32_t it stores; 0 without storage.
            return data ? fieldLoad<int32_t>(data) : 0;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Trace of a value on the standard error.
void Field::debug() const {
    int t = type->type;
    // A screen-field reference prints its storage address, name and index and nothing more.
    if (t == TY_ScrFld) {
        const SF* sf = reinterpret_cast<const SF*>(data);
        std::fprintf(stderr, "(t:%8s d:%8lx n:'%s' i:%d)\n\r", typeName(),
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                     sf && sf->name ? sf->name : "", sf ? sf->index : 0);
        return;
    }
    char info[160] = "";
    const char* value = "";
    // Only scalar types below RECORD, except BYTE and TEXT, show a value; tmpChar uses a ring slot
    // for it.
    if (t < TY_RECORD && t != TY_BYTE && t != TY_TEXT)
        value = isNull() ? "NULL" : tmpChar(0);
    // Decimal-based types also show exponent and digit count; DATETIME and INTERVAL first show
    // their decimal with 3 places, read 2 bytes past the qualifier.
    if (t == TY_DATETIME || t == TY_INTERVAL || t == TY_DECIMAL || t == TY_MONEY) {
        const decimal* d = reinterpret_cast<const decimal*>(
            t == TY_DECIMAL || t == TY_MONEY ? data : data + DATETIME_DEC_OFFSET);
        int n = 0;
        if (t == TY_DATETIME || t == TY_INTERVAL) {
            char num[64];
            int k = decimalToAsc(num, sizeof num - 1, d, 3);
            num[k > 0 ? k : 0] = 0;
            n = std::snprintf(info, sizeof info, "%s", num);
        }
        n += std::snprintf(info + n, sizeof info - n, " e:%d d:%d", d->exponent, d->count);
        if (t == TY_DECIMAL || t == TY_MONEY) {
            for (int i = 0; i < d->count && i < DEC_PAIRS && n < (int)sizeof info; i++)
                n += std::snprintf(info + n, sizeof info - n, " %2.2d", d->digits[i]);
        }
    }
    std::fprintf(stderr, "(t:%8s v:'%s' i:%s)\r\n", typeName(), value, info);
    if (t == TY_RECORD) {
        std::fprintf(stderr, "{\r\n");
        // A RECORD traces each member on its own tab-indented line, recursing into nested records.
        for (StructIter it(this); it.cur; it.next()) {
            std::fprintf(stderr, "\t");
            it.cur->debug();
        }
        std::fprintf(stderr, "}\r\n");
    } else if (t == TY_ObjectP && data) {
        Obj* o = fieldLoad<Obj*>(data);
        if (o)
            o->objDebug();
    }
}
