// Numbers as text: the decimal digit string MyDec, the number formats
// from DBFORMAT and DBMONEY, the number scanner, text-to-number
// conversions and the plain formatters (fixed, general, exponent).
#pragma once

#include <cstdint>

struct decimal;

// Currency texts and separators of the number format in force.
struct NumFormat {
    static constexpr int TEXT_MAX = 32;  // longest text kept, NUL included

    char frontText[TEXT_MAX];
    char thousandsText[TEXT_MAX];
    char decimalText[TEXT_MAX];
    char backText[TEXT_MAX];
    bool hasFront;
    bool hasBack;
    int frontLen;  // -1 when DBMONEY gave an empty front text
    int backLen;
    int totalLen;  // frontLen + backLen

    const char* front() const { return hasFront ? frontText : nullptr; }
    const char* back() const { return hasBack ? backText : nullptr; }
    char thousandsChar() const { return thousandsText[0]; }
    char decimalChar() const { return decimalText[0]; }
    // The start-up format: "$" in front, "," thousands, "." decimal.
    static NumFormat defaults();
};

// Settles the number formats at start-up from the values of DBFORMAT and
// DBMONEY (null when unset); the format in force becomes the DBFORMAT
// record. Calling it again starts from the defaults.
void setDbmoney(const char* dbformat, const char* dbmoney);

// A decimal digit string with a decimal exponent:
// value = 0.d1 d2 ... dn x 10^exponent.
class MyDec {
public:
    static constexpr int DIGITS_MAX = 36;
    static constexpr int SCAN_DIGITS = 32;  // digits the scanner keeps

    char digits[DIGITS_MAX];  // ASCII, most significant first
    int count = 0;            // digits in use
    int exponent = 0;         // digits before the decimal point
    int sign = 1;             // 1 positive, 0 negative
    int empty = 0;            // the scanned text was blank
    int bad = 0;              // not a finite number (FLOAT NaN or infinity)

    static NumFormat format;    // in force: read by scanners and formatters
    static NumFormat dbformat;  // from DBFORMAT, else from DBMONEY
    static NumFormat dbmoney;   // from DBMONEY

    // Scans len characters (stopping early at a NUL). Returns 0, or -1
    // when the text is not a number.
    int scann(const char* text, int len, int useFormat, int money);

    void intCvt(int32_t v, int maxDigits);
    void dblCvt(double x, int n);
    void fltCvt(float x, int n);
    void decCvt(const decimal* d, int unused);
    // Half up to n digits after the decimal point.
    void round(int n);

    // Formatters: write into buf (at least width + 2 characters) and
    // return a pointer into buf to the NUL-terminated text (its length in
    // *length when asked), or null when the number cannot be shown in
    // width characters.
    char* formatF(char* buf, int width, int decimals, int* length = nullptr) const;
    char* formatF2(char* buf, int width, int* length = nullptr) const;
    char* formatG(char* buf, int width, int* length = nullptr) const;
    char* formatE(char* buf, int width, int* length = nullptr) const;

    // The USING picture layout (values/using.cpp): writes the text (no
    // terminator) into out and returns its length; 0 for a null picture.
    int picture(char* out, int width, const char* picture, int intPositions) const;

    // Adds one to the last of the first n digits, carrying leftwards; a
    // carry out of the first digit makes the string "1" and raises the
    // exponent. The count becomes n.
    void roundUpAt(int n);
};

// The scanner without currency: -1 also when the exponent lies outside
// minExp..maxExp; the digit count is cut to maxDigits.
int scann2(MyDec& m, const char* text, int len, int minExp, int maxExp, int maxDigits,
           int useFormat);

// Text to numbers. An empty or blank text stores NULL and returns 0.
// Errors: -1213 not a number (0 stored), -1214 SMALLINT range and -1215
// INTEGER range (0 stored).
[[nodiscard]] int ascToShort(int16_t* out, const char* text, int len, int useFormat);
[[nodiscard]] int ascToLong(int32_t* out, const char* text, int len, int useFormat);
[[nodiscard]] int ascToDouble(double* out, const char* text, int len, int useFormat);
[[nodiscard]] int ascToFloat(float* out, const char* text, int len, int useFormat);
// Not a number, or beyond the exponent range of a decimal: zero and -1213.
[[nodiscard]] int ascToDecimal(decimal* out, const char* text, int len, int useFormat, int money);
// A decimal literal: returns the qualifier it needs (precision << 8 |
// scale), or -1213 when the text is not a number.
[[nodiscard]] int ascToDecimalT(decimal* out, const char* text, int len);
int isInteger(const char* text);
int isDecimal(const char* text, int money);

// The digits of v with "-" for negatives, no terminator; returns their
// count, or fills len "*" and returns len when they do not fit.
int longToAsc(int32_t v, char* buf, int len);
