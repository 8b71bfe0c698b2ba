// The plain number formatters: fixed (formatF), general (formatG) and
// exponent notation (formatE).
//
// formatF and formatG lay the digits out from buf + 1, which leaves
// buf[0] free for the "1" of a carry out of the first digit or for the
// sign, so that the text never needs more than width + 2 characters.
#include "values/mydec.h"

#include <cstring>

namespace {

// Writes n digits of the number from digit index `from` on ("0" outside
// the digit string); returns the end.
char* copyDigits(const MyDec& m, char* p, long from, int n) {
    long end = from + n;
    long zerosBefore = from < 0 ? (end < 0 ? n : -from) : 0;
    for (long i = 0; i < zerosBefore; i++)
        *p++ = '0';
    long start = from + zerosBefore;
    long stop = end < m.count ? end : m.count;
    if (stop > start) {
        std::memcpy(p, m.digits + start, static_cast<size_t>(stop - start));
        p += stop - start;
        start = stop;
    }
    for (long i = start; i < end; i++)
        *p++ = '0';
    return p;
}

// Lays out `lead` integer digits, then (when point) the point and
// `fraction` digits, from buf + 1; digit i of the layout is digit
// i - offset of the number. Returns the length.
int layDigits(const MyDec& m, char* buf, int lead, int offset, bool point, int fraction) {
    char* p = copyDigits(m, buf + 1, -static_cast<long>(offset), lead);
    if (point) {
        *p++ = MyDec::format.decimalChar();
        p = copyDigits(m, p, static_cast<long>(lead) - offset, fraction);
    }
    *p = 0;
    return static_cast<int>(p - (buf + 1));
}

// Adds one to the last digit of the text at buf + 1 (len characters),
// carrying over the point; a carry out of the first digit puts "1" in
// buf[0]. Returns true on that carry.
bool roundK(char* buf, int len) {
    char point = MyDec::format.decimalChar();
    for (int i = len; i >= 1; i--) {
        char& c = buf[i];
        if (c == point)
            continue;
        if (c != '9') {
            c++;
            return false;
        }
        c = '0';
    }
    buf[0] = '1';
    return true;
}

// Finishes a fixed or general layout: the body lies at buf + start with
// length len; puts the sign in front and returns the text, or null when
// it is longer than width.
char* finish(char* buf, int start, int len, bool neg, int width, int* length) {
    if (len + (neg ? 1 : 0) > width)
        return nullptr;
    if (neg) {
        if (start == 0) {
            std::memmove(buf + 1, buf, static_cast<size_t>(len) + 1);
            start = 1;
        }
        buf[--start] = '-';
        len++;
    }
    if (length)
        *length = len;
    return buf + start;
}

int exponentLength(int x) {
    int mag = x < 0 ? -x : x, n = 1;
    while (mag >= 10) {
        mag /= 10;
        n++;
    }
    return 1 + (x < 0 ? 1 : 0) + (n < 2 ? 2 : n);
}

}  // namespace

char* MyDec::formatF(char* buf, int width, int decimals, int* length) const {
    if (bad || width <= 0)
        return nullptr;
    if (decimals < 0)
        decimals = 0;
    bool neg = sign == 0 && count > 0;
    int room = width - (neg ? 1 : 0);
    int e = count == 0 ? 0 : exponent;
    if (e > room)
        return formatE(buf, width, length);
    // A small number with many decimals whose digits would be lost among
    // the zeros is better shown with an exponent.
    if (e <= 0 && -e > 3 && decimals > 4 && -static_cast<long>(e) + count > decimals)
        return formatE(buf, width, length);
    int lead = e > 0 ? e : 1;
    int offset = lead - e;
    if (lead + (decimals > 0 ? decimals + 1 : 0) > room)
        return formatE(buf, width, length);
    int len = layDigits(*this, buf, lead, offset, decimals > 0, decimals);
    int start = 1;
    long next = static_cast<long>(lead) + decimals - offset;
    if (next >= 0 && next < count && digits[next] >= '5' && roundK(buf, len)) {
        start = 0;
        len++;
        if (len > room) {
            if (decimals == 0)
                return formatE(buf, width, length);
            // The last character gives way to the new first digit.
            buf[--len] = 0;
            if (buf[len - 1] == format.decimalChar())
                buf[--len] = 0;
        }
    }
    return finish(buf, start, len, neg, width, length);
}

char* MyDec::formatF2(char* buf, int width, int* length) const {
    if (width - 1 > 3 || exponent >= -1 || count == 0)
        return formatF(buf, width, 2, length);
    return nullptr;
}

char* MyDec::formatG(char* buf, int width, int* length) const {
    if (bad || width <= 0)
        return nullptr;
    bool neg = sign == 0 && count > 0;
    int room = width - (neg ? 1 : 0);
    int e = count == 0 ? 0 : exponent;
    if (e > room)
        return formatE(buf, width, length);
    int lead = e > 0 ? e : 1;
    int offset = lead - e;
    long needed = count - static_cast<long>(e) > 0 ? count - static_cast<long>(e) : 0;
    int avail = room - lead - 1;  // digits that fit after the point
    if (e <= 0 && -e > 3 && needed > avail)
        return formatE(buf, width, length);
    bool point = avail >= 0;
    int fraction = point ? static_cast<int>(needed < avail ? needed : avail) : 0;
    bool whole = fraction == needed;
    int len = layDigits(*this, buf, lead, offset, point, fraction);
    int start = 1;
    long next = static_cast<long>(lead) + fraction - offset;
    if (!whole && next >= 0 && next < count && digits[next] >= '5' && roundK(buf, len)) {
        start = 0;
        len++;
        if (len > room && fraction > 0) {
            buf[--len] = 0;
        }
    }
    char* body = buf + start;
    char dp = format.decimalChar();
    if (whole && point) {
        while (len > 0 && body[len - 1] == '0' && std::memchr(body, dp, static_cast<size_t>(len)))
            body[--len] = 0;
    }
    if (len > 0 && body[len - 1] == dp) {
        if (len + 1 <= room) {
            body[len++] = '0';
            body[len] = 0;
        } else {
            body[--len] = 0;
        }
    }
    if (len > room)
        return formatE(buf, width, length);
    return finish(buf, start, len, neg, width, length);
}

char* MyDec::formatE(char* buf, int width, int* length) const {
    if (bad || width <= 0)
        return nullptr;
    bool neg = sign == 0 && count > 0;
    char mant[DIGITS_MAX + 1];
    int have = count;
    if (have == 0) {
        mant[0] = '0';
        have = 1;
    } else {
        std::memcpy(mant, digits, static_cast<size_t>(count));
    }
    int x = count == 0 ? 0 : exponent - 1;
    int shown = 0;  // mantissa digits after rounding
    for (int pass = 0; pass < 2; pass++) {
        int avail = width - (neg ? 1 : 0) - exponentLength(x);
        if (avail < 1)
            return nullptr;
        int further = avail >= 3 ? avail - 2 : 0;
        if (further > have - 1)
            further = have - 1;
        shown = further + 1;
        if (have > shown && mant[shown] >= '5') {
            int i = shown - 1;
            while (i >= 0 && mant[i] == '9')
                mant[i--] = '0';
            if (i >= 0) {
                mant[i]++;
            } else {
                // Carry out of the first digit: 1, and one more in the
                // exponent, whose text may then need another place.
                mant[0] = '1';
                shown = 1;
                have = 1;
                int before = exponentLength(x);
                x++;
                if (exponentLength(x) > before)
                    continue;
            }
        }
        break;
    }
    if (width - (neg ? 1 : 0) - exponentLength(x) < 1)
        return nullptr;
    while (shown > 1 && mant[shown - 1] == '0')
        shown--;
    char* p = buf;
    if (neg)
        *p++ = '-';
    *p++ = mant[0];
    if (shown > 1) {
        *p++ = format.decimalChar();
        std::memcpy(p, mant + 1, static_cast<size_t>(shown - 1));
        p += shown - 1;
    }
    *p++ = 'e';
    if (x < 0)
        *p++ = '-';
    int mag = x < 0 ? -x : x;
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (n < 2)
        tmp[n++] = '0';
    while (n > 0)
        *p++ = tmp[--n];
    *p = 0;
    if (length)
        *length = static_cast<int>(p - buf);
    return buf;
}
