// Numbers to text: the plain forms of DECIMAL, MONEY, SMALLFLOAT and FLOAT.
#include "values/numfmt.h"

#include "values/date.h"
#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"
#include "values/using.h"

#include <cstring>

namespace {

// The formatters need two characters beyond the width; wider fields
// than this get the text this width gives, which always fits them.
constexpr int WORK_WIDTH = 512;

// Copies a formatter's result of n characters into the caller's buffer.
int place(const char* text, int n, char* buf, int width) {
    if (!text || n > width)
        return -1;
    std::memcpy(buf, text, static_cast<size_t>(n));
    return n;
}

int workWidth(int width) { return width < WORK_WIDTH ? width : WORK_WIDTH; }

int formatDecimal(const MyDec& m, char* buf, int width, int scale) {
    if (width <= 0)
        return -1;
    char work[WORK_WIDTH + 2];
    int w = workWidth(width);
    int n = 0;
    const char* text = scale == -1    ? m.formatG(work, w, &n)
                       : scale == 255 ? m.formatF2(work, w, &n)
                                      : m.formatF(work, w, scale, &n);
    return place(text, n, buf, width);
}

// The currency form of MONEY: front text, number, back text.
int moneyCurrencyForm(char* buf, int width, const decimal* d, int scale) {
    if (decIsNull(d))
        return 0;
    const NumFormat& f = MyDec::format;
    // Only the texts that are really there take room (an absent front
    // text counts -1 in the total, which must not widen the field).
    int frontLen = f.front() ? f.frontLen : 0;
    int backLen = f.back() ? f.backLen : 0;
    int room = width - frontLen - backLen;
    if (room <= 0)
        return -1;
    char number[WORK_WIDTH + 2];
    int n = decimalToAsc(number, workWidth(room), d, scale);
    if (n <= 0)
        return n;
    std::memcpy(buf, f.frontText, static_cast<size_t>(frontLen));
    std::memcpy(buf + frontLen, number, static_cast<size_t>(n));
    std::memcpy(buf + frontLen + n, f.backText, static_cast<size_t>(backLen));
    return frontLen + n + backLen;
}

}  // namespace

int decimalToAsc(char* buf, int width, const decimal* d, int scale) {
    if (decIsNull(d))
        return 0;
    MyDec m;
    m.decCvt(d, width);
    return formatDecimal(m, buf, width, scale);
}

int moneyToAsc(char* buf, int width, const decimal* d, int scale) {
    int n = moneyCurrencyForm(buf, width, d, scale);
    if (n > 0)
        return n;
    return decimalToAsc(buf, width, d, scale);
}

int fltToAsc(char* buf, int width, float x) {
    if (isNullFloat(x))
        return 0;
    MyDec m;
    m.fltCvt(x, width + 1);
    return formatDecimal(m, buf, width, -1);
}

int dblToAsc(char* buf, int width, double x) {
    if (isNullDouble(x))
        return 0;
    MyDec m;
    m.dblCvt(x, width);
    return formatDecimal(m, buf, width, -1);
}

int dblToCharF(char* buf, int width, double x) {
    MyDec m;
    m.dblCvt(x, width);
    return formatDecimal(m, buf, width, 255);
}

int fltToCharF(char* buf, int width, float x) {
    MyDec m;
    m.fltCvt(x, width + 1);
    return formatDecimal(m, buf, width, 255);
}

int numFieldToAsc(char* buf, int width, const Field* value) {
    switch (value->type->type) {
        case TY_SMALLFLOAT:
            return fltToAsc(buf, width, fieldLoad<float>(value->data));
        case TY_FLOAT:
            return dblToAsc(buf, width, fieldLoad<double>(value->data));
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal d;
            std::memcpy(&d, value->data, sizeof d);
            int scale = qualDecScale(value->type->qual);
            if (value->type->type == TY_DECIMAL)
                return decimalToAsc(buf, width, &d, scale);
            return moneyCurrencyForm(buf, width, &d, scale);
        }
        default:
            return 0;
    }
}

int fieldToCharUsing(char* buf, int width, const Field* value, const char* picture) {
    int n = picture ? static_cast<int>(std::strlen(picture)) : 0;
    int work = n < width ? n : width;
    if (work <= 0)
        return 0;
    if (value->isNull()) {
        std::memset(buf, ' ', static_cast<size_t>(work));
        return work;
    }
    // Digit places before and after the first '.' of the picture.
    int intPlaces = 0, fracPlaces = 0;
    bool fraction = false;
    for (int i = 0; i < work; i++) {
        if (picture[i] == '.')
            fraction = true;
        else if (usingIsPlace(picture[i]))
            (fraction ? fracPlaces : intPlaces)++;
    }
    MyDec m;
    switch (value->type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR:
        case TY_DECIMAL:
        case TY_MONEY: {
            decimal d;
            // A text that is no number shows like NULL.
            if (value->sto_decimal(&d) != 0 || decIsNull(&d)) {
                std::memset(buf, ' ', static_cast<size_t>(work));
                return work;
            }
            m.decCvt(&d, intPlaces + fracPlaces);
            break;
        }
        case TY_SMALLINT:
        case TY_INTEGER:
            m.intCvt(value->the_long(), intPlaces);
            break;
        case TY_SMALLFLOAT:
        case TY_FLOAT:
            m.dblCvt(value->the_double(), intPlaces + fracPlaces);
            break;
        case TY_DATE:
            return dateToChar(fieldLoad<int32_t>(value->data), buf, width, picture, n);
        default:
            return 0;
    }
    m.round(fracPlaces);
    return m.picture(buf, width, picture, intPlaces);
}
