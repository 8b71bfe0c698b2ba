// DATETIME and INTERVAL text input and output.
#include <cstring>

#include "values/date.h"
#include "values/datetime.h"
#include "values/datetimefields.h"

namespace {

// The character written and expected before each unit (0: none).  The
// entry of YEAR is never used.
constexpr char dtSeparators[16] = {' ', 0, '-', 0, '-', 0, ' ', 0, ':', 0, ':', '.', 0, 0, 0, 0};
// Worth of one digit of each FRACTION unit in microseconds.
constexpr int fractionWeight[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100000, 10000, 1000, 100, 10};
// Longer texts are cut to this many characters before parsing.
constexpr unsigned maxTextLength = 29;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the units of q from text into f.  blank: the text held only blanks.
int parseText(const char* text, unsigned length, const DtQual& q, bool isInterval, DtFields& f,
              bool& blank) {
    f = DtFields{};
    f.sign = 1;
    blank = false;
    unsigned n = 0;
    while (n < length && n < maxTextLength && text[n])
        n++;
    unsigned p = 0;
    while (p < n && text[p] == ' ')
        p++;
    if (p == n) {
        blank = true;
        return 0;
    }
    if (text[p] == '-') {
        // A DATETIME is a point in time and has no sign.
        if (!isInterval)
            return DT_ERR_SEPARATOR;
        f.sign = -1;
        p++;
    }
    for (int u = q.first; u <= q.last; u = datetimeNextUnit(u)) {
        if (u != q.first && u <= DU_FRACTION1 && dtSeparators[u]) {
            // A text that ends where a separator belongs lacks units; only
            // the FRACTION digits may be left out.
            if (p >= n) {
                if (u < DU_FRACTION1)
                    return DT_ERR_SEPARATOR;
                break;
            }
            const char c = text[p++];
            if (c != dtSeparators[u] && u < DU_FRACTION1 && !(p < n && isDigit(text[p])))
                return DT_ERR_SEPARATOR;
        }
        if (u <= DU_SECOND) {
            const unsigned start = p;
            int64_t v = 0;
            for (; p < n && isDigit(text[p]); p++) {
                v = v * 10 + (text[p] - '0');
                if (v > dtFieldCap)
                    v = dtFieldCap;
            }
            const unsigned digits = p - start;
            // Only the first field may be wider than two digits.
            if (u != q.first && digits > 2)
                return DT_ERR_RANGE;
            if (!isInterval && u == DU_YEAR && digits >= 1 && digits <= 2)
                v = dateYear2ToYear4(int(v));
            if (!isInterval && u == DU_MONTH)
                v--;
            datetimeField(f, u) = v;
        } else if (p < n && isDigit(text[p])) {
            f.micro += (text[p++] - '0') * fractionWeight[u];
        }
    }
    while (p < n && text[p] == ' ')
        p++;
    return p < n ? DT_ERR_EXTRA : 0;
}

// Copies a finished text into the caller's buffer when it fits.
int deliver(const char* text, int n, char* buffer, int width) {
    if (n > width)
        return 0;
    memcpy(buffer, text, size_t(n));
    if (n < width)
        buffer[n] = 0;
    return n;
}

// Writes a non-negative field in decimal, zero-padded to at least `width`
// digits (a field holds at most 16 digits).
int putDigits(char* out, int64_t v, int width) {
    char rev[24];
    int n = 0;
    do {
        rev[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n < width)
        rev[n++] = '0';
    for (int i = 0; i < n; i++)
        out[i] = rev[n - 1 - i];
    return n;
}

// The units after the first of a value, as the text shows them.
int appendLaterUnits(char* out, int n, const DtQual& q, const DtFields& f) {
    for (int u = q.first + 2; u <= q.last && u <= DU_SECOND; u += 2) {
        out[n++] = dtSeparators[u];
        n += putDigits(out + n, datetimeField(f, u), 2);
    }
    if (q.last > DU_SECOND) {
        if (q.first <= DU_SECOND)
            out[n++] = dtSeparators[DU_FRACTION1];
        int64_t scale = 100000;
        for (int u = DU_FRACTION1; u <= q.last; u++, scale /= 10)
            out[n++] = char('0' + f.micro / scale % 10);
    }
    return n;
}

// Text into a DATETIME or INTERVAL decimal of the qualifier `qual`.
int textToValue(const char* text, unsigned length, int qual, bool isInterval, decimal& out) {
    const DtQual q = datetimeQualOf(qual, isInterval);
    out = decNull;
    if (!q.valid)
        return DT_ERR_RANGE;
    if (!text)
        return 0;
    DtFields f;
    bool blank;
    const int status = parseText(text, length, q, isInterval, f, blank);
    if (status || blank)
        return status;
    // A DATETIME with date units gets the ones it lacks and must name a day.
    if (!isInterval && q.first < DU_HOUR) {
        DtNow now;
        datetimeExtend(f, q, now);
        if (!datetimeDateOk(f))
            return DT_ERR_RANGE;
    }
    return datetimePack(f, q, isInterval, out);
}

// A DATETIME or INTERVAL as text: they differ only in the first field, a
// DATETIME's zero-padded, an INTERVAL's right-aligned behind its sign.
int valueToChar(char* buffer, int width, int qual, const decimal& dec, bool isInterval) {
    if (!buffer || width <= 0)
        return 0;
    const DtQual q = datetimeQualOf(qual, isInterval);
    DtFields f;
    datetimeUnpack(dec, q, f, false);
    if (f.isNull) {
        buffer[0] = 0;
        return 0;
    }
    char text[64];
    int n = 0;
    if (!isInterval) {
        if (q.first <= DU_SECOND)
            n = putDigits(text, datetimeField(f, q.first), q.lp);
    } else {
        const char sign = f.sign < 0 ? '-' : ' ';
        if (q.first <= DU_SECOND) {
            // The sign and the first field, right-aligned in precision + 1 places.
            char first[24];
            const int digits = putDigits(first, datetimeField(f, q.first), 1);
            for (; n + digits + 1 < q.lp + 1; n++)
                text[n] = ' ';
            text[n++] = sign;
            memcpy(text + n, first, size_t(digits));
            n += digits;
        } else {
            text[n++] = sign;
        }
    }
    n = appendLaterUnits(text, n, q, f);
    return deliver(text, n, buffer, width);
}

}  // namespace

int datetimeCvAsc(const char* text, unsigned length, Datetime* out) {
    return textToValue(text, length, out->qual, false, out->dec);
}

int intervalCvAsc(const char* text, unsigned length, Interval* out) {
    return textToValue(text, length, out->qual, true, out->dec);
}

int datetimeToChar(char* buffer, int width, const Datetime* value) {
    return valueToChar(buffer, width, value->qual, value->dec, false);
}

int intervalToChar(char* buffer, int width, const Interval* value) {
    return valueToChar(buffer, width, value->qual, value->dec, true);
}
