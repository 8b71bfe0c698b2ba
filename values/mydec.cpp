// Number formats, the number scanner and the text-to-number conversions.
#include "values/mydec.h"

#include "values/decimal.h"
#include "values/field.h"

#include <cfloat>
#include <cstring>
#include <limits>

NumFormat NumFormat::defaults() {
    NumFormat f{};
    std::strcpy(f.frontText, "$");
    std::strcpy(f.thousandsText, ",");
    std::strcpy(f.decimalText, ".");
    f.hasFront = true;
    f.hasBack = false;
    f.frontLen = 1;
    f.backLen = 0;
    f.totalLen = 1;
    return f;
}

NumFormat MyDec::format = NumFormat::defaults();
NumFormat MyDec::dbformat = NumFormat::defaults();
NumFormat MyDec::dbmoney = NumFormat::defaults();

namespace {

// Copies n characters into a format text; false when they do not fit.
bool setText(char* dst, const char* src, size_t n) {
    if (n >= static_cast<size_t>(NumFormat::TEXT_MAX))
        return false;
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return true;
}

// A separator must be there, must not be a digit, and the two must differ:
// otherwise numbers could neither be written nor read back.
bool separatorsUsable(const NumFormat& f) {
    char t = f.thousandsChar(), d = f.decimalChar();
    return t != 0 && d != 0 && t != d && !(t >= '0' && t <= '9') && !(d >= '0' && d <= '9');
}

// DBFORMAT: front:thousands:decimal:back (the back text is the rest,
// colons included). False when it is not usable.
bool parseDbformat(const char* text, NumFormat& f) {
    const char* c1 = std::strchr(text, ':');
    const char* c2 = c1 ? std::strchr(c1 + 1, ':') : nullptr;
    const char* c3 = c2 ? std::strchr(c2 + 1, ':') : nullptr;
    if (!c3)
        return false;
    size_t backLen = std::strlen(c3 + 1);
    if (!setText(f.frontText, text, c1 - text) || !setText(f.thousandsText, c1 + 1, c2 - c1 - 1) ||
        !setText(f.decimalText, c2 + 1, c3 - c2 - 1) || !setText(f.backText, c3 + 1, backLen))
        return false;
    if (!separatorsUsable(f))
        return false;
    f.frontLen = static_cast<int>(c1 - text);
    f.hasFront = f.frontLen > 0;
    f.backLen = static_cast<int>(backLen);
    f.hasBack = f.backLen > 0;
    f.totalLen = f.frontLen + f.backLen;
    return true;
}

// DBMONEY: front currency, then "." or "," (the decimal separator; the
// thousands separator is the other one), then the back currency.
bool parseDbmoney(const char* text, NumFormat& f) {
    size_t frontLen = std::strcspn(text, ".,");
    char sep = text[frontLen];
    if (!setText(f.frontText, text, frontLen))
        return false;
    std::strcpy(f.decimalText, sep == ',' ? "," : ".");
    std::strcpy(f.thousandsText, sep == ',' ? "." : ",");
    if (sep != 0 && text[frontLen + 1] != 0) {
        size_t backLen = std::strlen(text + frontLen + 1);
        if (!setText(f.backText, text + frontLen + 1, backLen))
            return false;
        f.hasBack = true;
        f.backLen = static_cast<int>(backLen);
    }
    // An empty front text is recorded as absent with length -1, so that
    // MONEY widths and pictures drop the currency position.
    f.hasFront = frontLen > 0;
    f.frontLen = frontLen > 0 ? static_cast<int>(frontLen) : -1;
    f.totalLen = f.frontLen + f.backLen;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Effective length: len characters, or up to a NUL before them.
int textLength(const char* text, int len) {
    if (!text || len <= 0)
        return 0;
    const void* nul = std::memchr(text, 0, static_cast<size_t>(len));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - text) : len;
}

// Exponents are held well inside the int range while they are summed.
constexpr long EXP_LIMIT = 1000000000L;

}  // namespace

void setDbmoney(const char* dbformat, const char* dbmoney) {
    MyDec::dbformat = NumFormat::defaults();
    MyDec::dbmoney = NumFormat::defaults();
    bool formatTaken = false;
    if (dbformat && *dbformat) {
        NumFormat f = NumFormat::defaults();
        if (parseDbformat(dbformat, f)) {
            MyDec::dbformat = f;
            formatTaken = true;
        }
    }
    if (dbmoney && *dbmoney) {
        NumFormat f = NumFormat::defaults();
        f.hasBack = false;
        f.backLen = 0;
        if (parseDbmoney(dbmoney, f)) {
            MyDec::dbmoney = f;
            if (!formatTaken)
                MyDec::dbformat = f;
        }
    }
    MyDec::format = MyDec::dbformat;
}

int MyDec::scann(const char* text, int len, int useFormat, int money) {
    count = 0;
    exponent = 0;
    sign = 1;
    empty = 0;
    bad = 0;
    len = textLength(text, len);
    int i = 0;
    while (i < len && text[i] == ' ')
        i++;
    if (i == len) {
        empty = 1;
        return 0;
    }
    const NumFormat& f = format;
    if (money && f.frontLen > 0 && text[i] == f.frontText[0]) {
        if (len - i < f.frontLen || std::memcmp(text + i, f.frontText, f.frontLen) != 0)
            return -1;
        i += f.frontLen;
    }
    if (i < len && text[i] == '+')
        i++;
    if (i < len && text[i] == '-') {
        sign = 0;
        i++;
    }
    // With the format's separators, thousands separators are skipped and
    // only its decimal separator is the point; otherwise "." and "," both
    // are the point.
    bool useSeps = useFormat || f.decimalChar() == '.';
    long exp = 0;
    bool point = false, anyDigit = false;
    for (; i < len; i++) {
        char c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            if (count == 0 && c == '0') {
                if (point)
                    exp--;
                continue;
            }
            if (count < SCAN_DIGITS)
                digits[count++] = c;
            if (!point)
                exp++;
            continue;
        }
        if (useSeps ? c == f.decimalChar() : (c == '.' || c == ',')) {
            if (point)
                return -1;
            point = true;
            continue;
        }
        if (useSeps && std::strchr(f.thousandsText, c))
            continue;
        break;
    }
    if (!anyDigit)
        return -1;
    if (i < len && (text[i] == 'E' || text[i] == 'e' || text[i] == 'F' || text[i] == 'f')) {
        i++;
        bool negExp = false;
        if (i < len && text[i] == '-') {
            negExp = true;
            i++;
        }
        if (i >= len || !isDigit(text[i]))
            return -1;
        long value = 0;
        for (; i < len && isDigit(text[i]); i++)
            if (value < EXP_LIMIT)
                value = value * 10 + (text[i] - '0');
        exp += negExp ? -value : value;
    }
    while (i < len && text[i] == ' ')
        i++;
    if (i < len)
        return -1;
    while (count > 1 && digits[count - 1] == '0')
        count--;
    if (count == 0) {
        exponent = 0;
        sign = 1;
        return 0;
    }
    if (exp > EXP_LIMIT)
        exp = EXP_LIMIT;
    if (exp < -EXP_LIMIT)
        exp = -EXP_LIMIT;
    exponent = static_cast<int>(exp);
    return 0;
}

int scann2(MyDec& m, const char* text, int len, int minExp, int maxExp, int maxDigits,
           int useFormat) {
    if (m.scann(text, len, useFormat, 0) != 0)
        return -1;
    if (m.empty || m.count == 0)
        return 0;
    if (m.exponent < minExp || m.exponent > maxExp)
        return -1;
    if (m.count > maxDigits)
        m.count = maxDigits < 0 ? 0 : maxDigits;
    return 0;
}

namespace {

// The integer part of a scanned number, checked against the limit of its
// type: more integer digits than the limit has, or as many and larger.
int integerPart(const MyDec& m, const char* limit, int64_t* out) {
    int places = static_cast<int>(std::strlen(limit));
    if (m.exponent > places)
        return -1;
    if (m.exponent == places) {
        int n = m.count < places ? m.count : places;
        if (std::strncmp(m.digits, limit, n) > 0)
            return -1;
    }
    int64_t v = 0;
    for (int i = 0; i < m.exponent; i++)
        v = v * 10 + (i < m.count ? m.digits[i] - '0' : 0);
    *out = m.sign == 0 ? -v : v;
    return 0;
}

long double pow10(int n) {
    long double p = 1;
    for (int i = 0; i < n; i++)
        p *= 10;
    return p;
}

// The digits scaled by the exponent, in extended precision.
long double scaledValue(const MyDec& m) {
    long double v = 0;
    for (int i = 0; i < m.count; i++)
        v = v * 10 + (m.digits[i] - '0');
    int e = m.exponent - m.count;
    v = e >= 0 ? v * pow10(e) : v / pow10(-e);
    return m.sign == 0 ? -v : v;
}

}  // namespace

namespace {

// Text to a SMALLINT or INTEGER: blank or empty text is the type's NULL,
// a text that is not a number -1213, one beyond the type's range rangeError.
template <typename T>
int ascToInteger(T* out, const char* text, int len, int useFormat, const char* largest,
                 int rangeError) {
    constexpr T nullValue = std::numeric_limits<T>::min();
    MyDec m;
    if (m.scann(text, len, useFormat, 0) != 0) {
        *out = 0;
        return FIELD_ERR_NOT_NUMBER;
    }
    if (m.empty) {
        *out = nullValue;
        return 0;
    }
    int64_t v;
    if (integerPart(m, largest, &v) != 0) {
        *out = 0;
        return rangeError;
    }
    *out = static_cast<T>(v);
    return 0;
}

}  // namespace

int ascToShort(int16_t* out, const char* text, int len, int useFormat) {
    return ascToInteger(out, text, len, useFormat, "32767", DEC_ERR_SHORT);
}

int ascToLong(int32_t* out, const char* text, int len, int useFormat) {
    return ascToInteger(out, text, len, useFormat, "2147483647", DEC_ERR_LONG);
}

int ascToDouble(double* out, const char* text, int len, int useFormat) {
    MyDec m;
    if (scann2(m, text, len, -130, 125, 16, useFormat) != 0) {
        *out = 0;
        return FIELD_ERR_NOT_NUMBER;
    }
    if (m.empty) {
        *out = nullDouble();
        return 0;
    }
    *out = static_cast<double>(scaledValue(m));
    return 0;
}

int ascToFloat(float* out, const char* text, int len, int useFormat) {
    MyDec m;
    if (scann2(m, text, len, -45, 39, 8, useFormat) != 0) {
        *out = 0;
        return FIELD_ERR_NOT_NUMBER;
    }
    if (m.empty) {
        *out = nullFloat();
        return 0;
    }
    // Summed in extended precision and rounded once to single; the bounds
    // still let a value past the largest single through.
    long double v = scaledValue(m);
    if (v > FLT_MAX || v < -FLT_MAX) {
        *out = 0;
        return FIELD_ERR_NOT_NUMBER;
    }
    *out = static_cast<float>(v);
    return 0;
}

namespace {

// Packs the digits into base-100 pairs: an odd decimal exponent leaves
// the first pair a single digit; the pair exponent is the decimal one
// halved, rounded up. Digits beyond 16 pairs are cut.
int packDecimal(const MyDec& m, decimal* out) {
    if (m.count == 0) {
        *out = dec0;
        return 0;
    }
    uint8_t pairs[DEC_PAIRS + 2] = {};
    int pos = (m.exponent & 1) ? 1 : 0;
    int n = m.count;
    if (pos + n > 2 * DEC_PAIRS)
        n = 2 * DEC_PAIRS - pos;
    for (int i = 0; i < n; i++, pos++)
        pairs[pos / 2] =
            static_cast<uint8_t>(pairs[pos / 2] + (m.digits[i] - '0') * (pos & 1 ? 1 : 10));
    int pairExp = m.exponent >= 0 ? (m.exponent + 1) / 2 : -((-m.exponent) / 2);
    return decStore(out, m.sign == 0 ? DEC_NEG : DEC_POS, pairExp, pairs, (pos + 1) / 2);
}

}  // namespace

namespace {

// Length of the run of decimal digits at text[i..len).
int digitRun(const char* text, int i, int len) {
    int start = i;
    constexpr uint64_t ZEROS = 0x3030303030303030ULL, HIGH = 0x8080808080808080ULL;
    while (len - i >= 8) {
        uint64_t x;
        std::memcpy(&x, text + i, 8);
        // A byte is a digit when neither x - '0' nor '9' - x borrows.
        uint64_t bad = ((x - ZEROS) | (ZEROS + 0x0909090909090909ULL - x)) & HIGH;
        if (bad)
            return i + (__builtin_ctzll(bad) >> 3) - start;
        i += 8;
    }
    while (i < len && isDigit(text[i]))
        i++;
    return i - start;
}

// Eight ASCII digits to four pairs (bytes, first digit first).
uint32_t digitsToPairs(uint64_t x) {
    x -= 0x3030303030303030ULL;
    uint64_t t = ((x & 0x00FF00FF00FF00FFULL) * 10 + (x >> 8 & 0x00FF00FF00FF00FFULL)) &
                 0x00FF00FF00FF00FFULL;
    t = (t | t >> 8) & 0x0000FFFF0000FFFFULL;
    return static_cast<uint32_t>(t | t >> 16);
}

// The common texts, straight to pairs: blanks, a sign, digits with at
// most one ".", blanks, and no more than 32 significant digits, when "."
// is the decimal point. Returns false for any other text (a NUL
// included), which then takes the full scanner.
bool scanPlainDecimal(const char* text, int len, decimal* out, int* status) {
    if (MyDec::format.decimalChar() != '.')
        return false;
    int i = 0;
    while (i < len && text[i] == ' ')
        i++;
    int sign = DEC_POS;
    if (i < len && text[i] == '+')
        i++;
    if (i < len && text[i] == '-') {
        sign = DEC_NEG;
        i++;
    }
    int intStart = i;
    i += digitRun(text, i, len);
    int intEnd = i, fracStart = i, fracEnd = i;
    if (i < len && text[i] == '.') {
        fracStart = ++i;
        i += digitRun(text, i, len);
        fracEnd = i;
    }
    if (intEnd == intStart && fracEnd == fracStart)
        return false;
    while (i < len && text[i] == ' ')
        i++;
    if (i < len)
        return false;
    while (intStart < intEnd && text[intStart] == '0')
        intStart++;
    while (fracEnd > fracStart && text[fracEnd - 1] == '0')
        fracEnd--;
    int intDigits = intEnd - intStart;
    int exponent = intDigits;  // digits before the point
    if (exponent == 0) {
        while (fracStart < fracEnd && text[fracStart] == '0') {
            fracStart++;
            exponent--;
        }
    }
    int fracDigits = fracEnd - fracStart;
    if (intDigits + fracDigits > MyDec::SCAN_DIGITS)
        return false;
    // The significant digits in one run, after a "0" when the exponent is
    // odd (a one-digit first pair), padded with zeros to 16 pairs.
    char run[2 * DEC_PAIRS + 8];
    std::memset(run, '0', sizeof run);
    int odd = exponent & 1;
    std::memcpy(run + odd, text + intStart, static_cast<size_t>(intDigits));
    std::memcpy(run + odd + intDigits, text + fracStart, static_cast<size_t>(fracDigits));
    int n = (odd + intDigits + fracDigits + 1) / 2;  // pairs filled
    if (n > DEC_PAIRS)
        n = DEC_PAIRS;  // 32 digits after a one-digit pair: the last is cut
    uint8_t pairs[DEC_PAIRS];
    for (int k = 0; k < DEC_PAIRS / 4; k++) {
        uint64_t x;
        std::memcpy(&x, run + 8 * k, 8);
        uint32_t p = digitsToPairs(x);
        std::memcpy(pairs + 4 * k, &p, 4);
    }
    int pairExp = exponent >= 0 ? (exponent + 1) / 2 : -((-exponent) / 2);
    if (decStore(out, sign, pairExp, pairs, n) != 0) {
        *out = dec0;
        *status = FIELD_ERR_NOT_NUMBER;
    } else {
        *status = 0;
    }
    return true;
}

}  // namespace

int ascToDecimal(decimal* out, const char* text, int len, int useFormat, int money) {
    int status;
    bool currencyFirst = money && MyDec::format.frontLen > 0;
    if (text && !currencyFirst && scanPlainDecimal(text, len, out, &status))
        return status;
    MyDec m;
    if (m.scann(text, len, useFormat, money) != 0) {
        *out = dec0;
        return FIELD_ERR_NOT_NUMBER;
    }
    if (m.empty) {
        *out = decNull;
        return 0;
    }
    if (packDecimal(m, out) != 0) {
        *out = dec0;
        return FIELD_ERR_NOT_NUMBER;
    }
    return 0;
}

int ascToDecimalT(decimal* out, const char* text, int len) {
    MyDec m;
    if (m.scann(text, len, 0, 0) != 0) {
        *out = dec0;
        return FIELD_ERR_NOT_NUMBER;
    }
    if (m.empty) {
        *out = decNull;
        return 0;
    }
    if (packDecimal(m, out) != 0) {
        *out = dec0;
        return FIELD_ERR_NOT_NUMBER;
    }
    // Fraction digits up to the last non-zero one; significant digits
    // from the first non-zero integer digit (or from the point) on.
    long scale = m.count - static_cast<long>(m.exponent);
    if (scale < 0)
        scale = 0;
    long precision = m.exponent > 0 ? m.exponent + scale : scale;
    if (scale > 32)
        scale = 32;
    if (precision > 32)
        precision = 32;
    if (precision < scale)
        precision = scale;
    return static_cast<int>(scale | precision << 8);
}

int isInteger(const char* text) {
    int32_t v;
    return text && ascToLong(&v, text, static_cast<int>(std::strlen(text)), 0) == 0;
}

int isDecimal(const char* text, int money) {
    decimal d;
    return text && ascToDecimal(&d, text, static_cast<int>(std::strlen(text)), 1, money) == 0;
}

int longToAsc(int32_t v, char* buf, int len) {
    char tmp[12];
    int n = 0;
    uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        tmp[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (v < 0)
        tmp[n++] = '-';
    if (n > len) {
        if (len <= 0)
            return 0;
        std::memset(buf, '*', static_cast<size_t>(len));
        return len;
    }
    for (int i = 0; i < n; i++)
        buf[i] = tmp[n - 1 - i];
    return n;
}
