// Test helpers: values of any type built from native numbers or texts
// without going through the conversions under test, and a canonical
// rendering of a value for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "values/date.h"
#include "values/datetime.h"
#include "values/decimal.h"
#include "values/field.h"

namespace valuekit {

// A value with its own type and storage.
struct Val {
    FieldType ft{};
    alignas(16) char store[256] = {};
    Field f{store, &ft};

    Val() = default;
    Val(const Val& o) : ft(o.ft) {
        std::memcpy(store, o.store, sizeof store);
        f = Field{store, &ft};
    }
    Val& operator=(const Val& o) {
        ft = o.ft;
        std::memcpy(store, o.store, sizeof store);
        f = Field{store, &ft};
        return *this;
    }
    Field* operator->() { return &f; }
};

inline Val typed(Type t, int len, int qual = 0) {
    Val v;
    v.ft = FieldType{t, len, qual, nullptr, nullptr};
    v.ft.ftInitField(&v.f, v.store);  // DATETIME and INTERVAL get their qualifier
    return v;
}

// Texts: char and CHAR are blank-padded, VARCHAR and cChar NUL-terminated;
// an empty text leaves the value NULL.
inline Val text(Type t, int size, const char* s) {
    Val v = typed(t, t == TY_cChar ? (int)std::strlen(s) : size);
    int n = (int)std::strlen(s);
    if (t == TY_char || t == TY_CHAR) {
        int w = t == TY_CHAR ? size - 1 : size;
        if (n) {
            std::memset(v.store, ' ', w);
            std::memcpy(v.store, s, n < w ? n : w);
        }
    } else {
        std::memcpy(v.store, s, n);
    }
    return v;
}
inline Val chars(const char* s, int n) { return text(TY_CHAR, n + 1, s); }
inline Val varchar(const char* s, int n) { return text(TY_VARCHAR, n + 1, s); }
inline Val literal(const char* s) { return text(TY_cChar, 0, s); }

inline Val smallint(int16_t x) {
    Val v = typed(TY_SMALLINT, 2);
    fieldStore(v.store, x);
    return v;
}
inline Val integer(int32_t x) {
    Val v = typed(TY_INTEGER, 4);
    fieldStore(v.store, x);
    return v;
}
inline Val date(int32_t x) {
    Val v = typed(TY_DATE, 4);
    fieldStore(v.store, x);
    return v;
}
inline Val smallfloat(float x) {
    Val v = typed(TY_SMALLFLOAT, 4);
    fieldStore(v.store, x);
    return v;
}
inline Val dbl(double x) {
    Val v = typed(TY_FLOAT, 8);
    fieldStore(v.store, x);
    return v;
}
inline Val nullOf(Type t, int len, int qual = 0) {
    Val v = typed(t, len, qual);
    v.f.initNull();
    return v;
}

// A decimal from a plain text such as "-123.45" (no exponent), packed into
// base-100 pairs by hand.
inline decimal decOf(const char* s) {
    decimal d{};
    d.sign = DEC_POS;
    if (*s == '-') {
        d.sign = DEC_NEG;
        s++;
    }
    std::string ip, fp;
    const char* dot = std::strchr(s, '.');
    ip = dot ? std::string(s, dot - s) : std::string(s);
    fp = dot ? std::string(dot + 1) : std::string();
    while (!ip.empty() && ip[0] == '0')
        ip.erase(0, 1);
    if (ip.size() % 2)
        ip = "0" + ip;
    if (fp.size() % 2)
        fp += "0";
    std::string all = ip + fp;
    int exp = (int)ip.size() / 2;
    size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == '0' && all[lead + 1] == '0' && lead < all.size()) {
        lead += 2;
        exp--;
    }
    all = all.substr(lead);
    while (all.size() >= 2 && all.compare(all.size() - 2, 2, "00") == 0)
        all.erase(all.size() - 2);
    d.exponent = all.empty() ? 0 : (int16_t)exp;
    d.count = (int16_t)(all.size() / 2);
    for (int i = 0; i < d.count && i < DEC_PAIRS; i++)
        d.digits[i] = (uint8_t)((all[2 * i] - '0') * 10 + all[2 * i + 1] - '0');
    if (d.count > DEC_PAIRS)
        d.count = DEC_PAIRS;
    return d;
}
inline Val dec(const char* s, int qual = qualDecMake(16, 2)) {
    Val v = typed(TY_DECIMAL, 22, qual);
    decimal d = decOf(s);
    std::memcpy(v.store, &d, sizeof d);
    return v;
}
inline Val money(const char* s) {
    Val v = dec(s, qualDecMake(16, 2));
    v.ft.type = TY_MONEY;
    return v;
}

// DATETIME and INTERVAL values from their text (the DATETIME parser).
inline Val datetime(int qual, const char* s) {
    Val v = typed(TY_DATETIME, 24, qual);
    EXPECT_EQ(datetimeCvAsc(s, (unsigned)std::strlen(s), reinterpret_cast<Datetime*>(v.store)), 0)
        << s;
    return v;
}
inline Val interval(int qual, const char* s) {
    Val v = typed(TY_INTERVAL, 24, qual);
    EXPECT_EQ(intervalCvAsc(s, (unsigned)std::strlen(s), reinterpret_cast<Interval*>(v.store)), 0)
        << s;
    return v;
}

// Decimal as plain digits: "123.45", "-0.5", "0".
inline std::string decText(const decimal& d) {
    std::string digits;
    for (int i = 0; i < d.count; i++) {
        digits += char('0' + d.digits[i] / 10);
        digits += char('0' + d.digits[i] % 10);
    }
    int point = 2 * d.exponent;  // digits before the point
    std::string ip, fp;
    if (point <= 0) {
        ip = "0";
        fp = std::string(-point, '0') + digits;
    } else if (point >= (int)digits.size()) {
        ip = digits + std::string(point - digits.size(), '0');
    } else {
        ip = digits.substr(0, point);
        fp = digits.substr(point);
    }
    while (ip.size() > 1 && ip[0] == '0')
        ip.erase(0, 1);
    while (!fp.empty() && fp.back() == '0')
        fp.pop_back();
    std::string s = (d.sign == DEC_NEG && d.count ? "-" : "") + (ip.empty() ? "0" : ip);
    return fp.empty() ? s : s + "." + fp;
}

// Canonical form of a value: "NULL", texts in brackets (CHAR and char
// with their blanks), numbers in plain digits, DATETIME and INTERVAL by
// their own text form.
inline std::string show(const Field& f) {
    if (f.isNull())
        return "NULL";
    char buf[64];
    switch (f.type->type) {
        case TY_char:
            return "[" + std::string(f.data, f.type->len) + "]";
        case TY_CHAR:
            return "[" + std::string(f.data, f.type->len - 1) + "]";
        case TY_VARCHAR:
        case TY_cChar:
            return "[" + std::string(f.data, strnlen(f.data, f.type->len)) + "]";
        case TY_SMALLINT:
            return std::to_string(fieldLoad<int16_t>(f.data));
        case TY_INTEGER:
        case TY_DATE:
            return std::to_string(fieldLoad<int32_t>(f.data));
        case TY_SMALLFLOAT:
            std::snprintf(buf, sizeof buf, "%.9g", (double)fieldLoad<float>(f.data));
            return buf;
        case TY_FLOAT:
            std::snprintf(buf, sizeof buf, "%.17g", fieldLoad<double>(f.data));
            return buf;
        case TY_DECIMAL:
        case TY_MONEY:
            return decText(*reinterpret_cast<const decimal*>(f.data));
        case TY_DATETIME: {
            int n = datetimeToChar(buf, sizeof buf - 1, reinterpret_cast<const Datetime*>(f.data));
            return std::string(buf, n > 0 ? n : 0);
        }
        case TY_INTERVAL: {
            int n = intervalToChar(buf, sizeof buf - 1, reinterpret_cast<const Interval*>(f.data));
            return std::string(buf, n > 0 ? n : 0);
        }
        default:
            return "?";
    }
}

// Tests whose dates read and write as mm/dd/yyyy; the start-up format
// dd.mm.yy again after each.
class MdyDates : public ::testing::Test {
protected:
    void SetUp() override { setDbdate("MDY4/", nullptr); }
    void TearDown() override { setDbdate("DMY2.", nullptr); }
};

// Records the program stops instead of ending the program.
struct StopRecorder {
    static std::string& log() {
        static std::string s;
        return s;
    }
    static void record(int status) { log() += std::to_string(status) + ";"; }
    void (*saved)(int);
    StopRecorder() : saved(fieldOps.runError) {
        log().clear();
        fieldOps.runError = record;
    }
    ~StopRecorder() { fieldOps.runError = saved; }
};

}  // namespace valuekit
