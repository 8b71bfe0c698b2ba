/*
 * Splits a statement text into tokens and quotes names and strings for SQLite. IxScanner::next
 * reads one token from its offset and moves the offset past it, choosing the kind by the first
 * byte, or the first two, and a byte class table. ixTokenSpans collects each span, and ixTokenize
 * copies each span's text. Every branch takes at least one byte, so the tokens cover the text
 * without gaps. The quoting helpers double a quote mark found inside what they wrap.
 */
#include "sql/informix/ixlex.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The classes of the characters in the C locale, by byte: the tokenizer
// runs for every statement.
enum : uint8_t { SPACE = 1, DIGIT = 2, WORD = 4 };
// Digits are DIGIT and WORD at once, so "col2" stays one word while a token that starts with a
// digit is a Number. Bytes 0x80 and above are WORD, so the bytes of UTF-8 letters stay inside
// words. Byte 0 gets no class.
constexpr std::array<uint8_t, 256> classes() {
    std::array<uint8_t, 256> c{};
    for (int b = 0; b < 256; b++) {
        // '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage return.
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            c[b] = SPACE;
        else if (b >= '0' && b <= '9')
            c[b] = DIGIT | WORD;
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == '$' ||
                 b >= 0x80)
            c[b] = WORD;
    }
    return c;
}
constexpr std::array<uint8_t, 256> CLASS = classes();

// The signs of two characters read as one.
bool pair(char a, char b) {
    // For example "<>", "!=", "<<" and "->" each become one Punct token, while "=>" gives two.
    switch (a) {
        case '<':
            return b == '=' || b == '>' || b == '<';
        case '>':
            return b == '=' || b == '>';
        case '!':
        case '=':
            return b == '=';
        case '|':
            return b == '|';
        case '-':
            return b == '>';
        default:
            return false;
    }
}

}  // namespace

bool IxScanner::next(IxSpan& t) {
    const std::string& s = s_;
    size_t i = i_, n = s.size();
    if (i >= n)
        return false;
    // The text ends with a zero byte, which is of no class: the runs of a
    // class stop there without a test of the length (k is never past it).
    const char* d = s.data();
    auto is = [d](size_t k, uint8_t c) {
        return (CLASS[static_cast<unsigned char>(d[k])] & c) != 0;
    };
    auto next = [&](size_t k, char c) { return k + 1 < n && s[k + 1] == c; };
    size_t start = i;
    char c = s[i];
    IxToken::Kind kind;
    // The tests run in this order, so "--" starts a comment rather than two minus signs, and ".5"
    // is a number while "." alone is Punct.
    if (is(i, SPACE)) {
        while (is(i, SPACE))
            i++;
        kind = IxToken::Space;
    } else if (c == '-' && next(i, '-')) {
        // The comment stops before the newline, which then starts the next Space token.
        while (i < n && s[i] != '\n')
            i++;
        kind = IxToken::Comment;
    } else if (c == '{') {
        while (i < n && s[i] != '}')
            i++;
        // An unclosed "{" takes the rest of the text.
        if (i < n)
            i++;
        kind = IxToken::Comment;
    } else if (c == '/' && next(i, '*')) {
        size_t end = s.find("*/", i + 2);
        i = end == std::string::npos ? n : end + 2;
        kind = IxToken::Comment;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
        // Closed by the same mark, doubled inside; [...] by "]".
        char close = c == '[' ? ']' : c;
        i++;
        while (i < n) {
            const void* mark = std::memchr(d + i, close, n - i);
            if (!mark) {
                i = n;
                break;
            }
            i = static_cast<size_t>(static_cast<const char*>(mark) - d) + 1;
            // For 'it''s', the quote after "it" is followed by another, so both are passed over
            // and the final quote ends the token. A "[" name has no doubling and ends at the first
            // "]". A string that is never closed runs to the end.
            if (close != ']' && i < n && s[i] == close) {
                i++;
                continue;
            }
            break;
        }
        kind = c == '\'' ? IxToken::String : c == '"' ? IxToken::Quoted : IxToken::Name;
    } else if (is(i, DIGIT) || (c == '.' && is(i + 1, DIGIT))) {
        // Points are taken wherever they occur, so "1.2.3" is one token. For "1e-3": after "1",
        // s[1] is 'e', s[2] is '-' and s[3] is a digit, so i jumps to 3 and the digits end at 4.
        while (is(i, DIGIT) || (i < n && s[i] == '.'))
            i++;
        if (i < n && (s[i] == 'e' || s[i] == 'E') &&
            (is(i + 1, DIGIT) || ((next(i, '+') || next(i, '-')) && is(i + 2, DIGIT)))) {
            i += 2;
            while (is(i, DIGIT))
                i++;
        }
        // Letters after the digits stay in the token, so "0x1F", "12abc" and "1e" are each one
        // Number.
        while (is(i, WORD))
            i++;
        kind = IxToken::Number;
    } else if (is(i, WORD)) {
        while (is(i, WORD))
            i++;
        kind = IxToken::Word;
    } else if (c == '?') {
        i++;
        // "?12" is one Param.
        while (is(i, DIGIT))
            i++;
        kind = IxToken::Param;
    } else {
        i++;
        if (i < n && pair(c, s[i]))
            i++;
        kind = IxToken::Punct;
    }
    t = {kind, start, i - start};
    i_ = i;
    return true;
}

std::vector<IxSpan> ixTokenSpans(const std::string& s) {
    std::vector<IxSpan> out;
    // Room enough for most statements at once (a token per two characters).
    out.reserve(s.size() / 2 + 1);
    IxScanner scan(s);
    IxSpan t;
    while (scan.next(t))
        out.push_back(t);
    return out;
}

std::vector<IxToken> ixTokenize(const std::string& s) {
    std::vector<IxToken> out;
    std::vector<IxSpan> spans = ixTokenSpans(s);
    out.reserve(spans.size());
    for (const IxSpan& t : spans)
        out.push_back({t.kind, std::string(s, t.start, t.length)});
    return out;
}

std::string ixQuoteName(std::string_view name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string_view ixAttachedSchema(std::string_view table) {
    size_t dot = table.find('.');
    // Only a name with a dot and the IX_ATTACHED prefix has a schema, ending at the first dot.
    // "db#stores.customer" gives "db#stores"; "a.b" gives none and is quoted whole as "a.b".
    if (dot == std::string_view::npos || table.substr(0, IX_ATTACHED.size()) != IX_ATTACHED)
        return {};
    return table.substr(0, dot);
}

std::string ixQuoteTable(std::string_view table) {
    std::string_view schema = ixAttachedSchema(table);
    if (schema.empty())
        return ixQuoteName(table);
    // Everything after the first dot, further dots included, is quoted as one name.
    return ixQuoteName(schema) + "." + ixQuoteName(table.substr(schema.size() + 1));
}

std::string ixQuoteString(const char* p, size_t n) {
    std::string out;
    out.reserve(n + 2);
    out += '\'';
    // The runs between quotes at once, each quote doubled.
    for (const char* end = p + n; p < end;) {
        // Each run is appended up to and including its quote, and then a second quote is added:
        // it's becomes 'it''s'.
        const char* quote =
            static_cast<const char*>(std::memchr(p, '\'', static_cast<size_t>(end - p)));
        const char* stop = quote ? quote + 1 : end;
        out.append(p, static_cast<size_t>(stop - p));
        if (quote)
            out += '\'';
        p = stop;
    }
    out += '\'';
    return out;
}
