/*
 * Converts between the one-byte ISO 8859-1 characters and UTF-8: it encodes for terminal output
 * and decodes with validation for sources. Whether the user's locale is UTF-8 is asked once per
 * process, and for stdout and stderr whether they are such terminals is asked once per stream.
 * charsetWrite converts only texts that hold a byte above 127, and only for a UTF-8 terminal.
 * charsetSourceToLatin1 checks the whole source before changing anything, so a text is converted
 * completely or left as it is.
 */
#include "foundation/charset.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int utf8Encode(unsigned char c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // A byte 0x80-0xFF takes two bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
}

int utf8TermEncode(unsigned char c, char* out) {
    if (c >= 0x80 && c < 0xA0) {
        out[0] = '?';
        return 1;
    }
    return utf8Encode(c, out);
}

void utf8FromLatin1(const char* text, size_t n, std::string& out) {
    out.reserve(out.size() + n);
    char b[2];
    for (size_t i = 0; i < n; i++)
        out.append(b, static_cast<size_t>(utf8Encode(static_cast<unsigned char>(text[i]), b)));
}

int utf8Decode(const unsigned char* s, size_t n, uint32_t* cp) {
    if (n == 0)
        return 0;
    unsigned char c = s[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    int len;
    uint32_t v;
    // The second byte's range excludes overlong forms, surrogates and code
    // points beyond U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 fall to the -1 branch: they could only start overlong forms of characters
    // below 0x80.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        v = c & 0x0F;
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // be a surrogate U+D800-U+DFFF.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        v = c & 0x07;
        // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
        // would pass U+10FFFF; lead bytes from 0xF5 up fall to -1.
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < len; i++) {
        // Running out of bytes before any bad byte gives 0, a sequence cut short; a bad byte
        // earlier gives -1 first.
        if (static_cast<size_t>(i) >= n)
            return 0;
        unsigned char b = s[i];
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return -1;
        // Example: C3 A9 gives v = 3, then (3 << 6) | 0x29 = 0xE9.
        v = (v << 6) | (b & 0x3F);
    }
    *cp = v;
    return len;
}

bool charsetLocaleIsUtf8() {
    // A locale object of its own: setting the process's locale would also
    // change what the C library's character classes do for the run-time.
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return false;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    bool utf8 = codeset != nullptr &&
                (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    freelocale(loc);
    return utf8;
}

bool charsetToUtf8Terminal(FILE* f) {
    // Computed at the first call only, so a later change of the environment is not seen.
    static const bool localeUtf8 = charsetLocaleIsUtf8();
    return localeUtf8 && isatty(fileno(f));
}

namespace {

// The standard streams' answers, asked once (-1: not yet).
bool standardToUtf8Terminal(FILE* f) {
    static int answers[2] = {-1, -1};
    if (f != stdout && f != stderr)
        return charsetToUtf8Terminal(f);
    int& answer = answers[f == stderr ? 1 : 0];
    if (answer < 0)
        answer = charsetToUtf8Terminal(f) ? 1 : 0;
    return answer == 1;
}

bool has8Bit(const char* text, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
    return false;
}

}  // namespace

bool charsetTerminalText(bool utf8Terminal, const char* text, size_t n, std::string& out) {
    if (!utf8Terminal || !has8Bit(text, n))
        return false;
    out.clear();
    out.reserve(n + n / 2);
    char b[2];
    for (size_t i = 0; i < n; i++)
        out.append(b, static_cast<size_t>(utf8TermEncode(static_cast<unsigned char>(text[i]), b)));
    return true;
}

bool charsetWrite(FILE* f, bool utf8Terminal, const char* text, size_t n) {
    // Nothing to write: the result only reports an earlier error of the stream.
    if (n == 0)
        return ferror(f) == 0;
    std::string converted;
    if (charsetTerminalText(utf8Terminal, text, n, converted))
        return fwrite(converted.data(), 1, converted.size(), f) == converted.size();
    return fwrite(text, 1, n, f) == n;
}

bool charsetWrite(FILE* f, const char* text, size_t n) {
    // has8Bit is tested first, so plain ASCII output never settles the cached terminal answer of a
    // standard stream.
    return charsetWrite(f, has8Bit(text, n) && standardToUtf8Terminal(f), text, n);
}

bool charsetPuts(FILE* f, const char* text) { return charsetWrite(f, text, std::strlen(text)); }

CharsetSource charsetSourceToLatin1(std::string& text, int* line, uint32_t* cp) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    // A byte-order mark is skipped and counts as non-ASCII content, so a mark followed only by
    // ASCII still leads to conversion, which drops the mark.
    size_t start = n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
    bool wide = start > 0;
    // First the whole text: a single byte that is not UTF-8 makes it an
    // ISO 8859-1 text, to be read as it is.
    int outsideLine = 0, lineNo = 1;
    uint32_t outside = 0;
    for (size_t i = start; i < n;) {
        uint32_t c;
        int len = utf8Decode(s + i, n - i, &c);
        // A stray byte, or a sequence cut off at the end, makes the whole text ISO 8859-1.
        if (len <= 0)
            return CS_AS_IS;
        if (c == '\n')
            lineNo++;
        if (c >= 0x80)
            wide = true;
        // Only the first character beyond 0xFF is reported, with its line counted from the
        // newlines before it.
        if (c > 0xFF && outsideLine == 0) {
            outsideLine = lineNo;
            outside = c;
        }
        i += static_cast<size_t>(len);
    }
    if (!wide)
        return CS_AS_IS;
    if (outsideLine != 0) {
        *line = outsideLine;
        *cp = outside;
        return CS_OUTSIDE;
    }
    std::string latin;
    latin.reserve(n - start);
    for (size_t i = start; i < n;) {
        uint32_t c = 0;
        // The first pass validated every sequence and capped each code point at 0xFF, so decoding
        // cannot fail here and each value fits in one char.
        i += static_cast<size_t>(utf8Decode(s + i, n - i, &c));
        latin += static_cast<char>(c);
    }
    text.swap(latin);
    return CS_FROM_UTF8;
}

std::string charsetCodePointName(uint32_t cp) {
    char name[16];
    snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}
