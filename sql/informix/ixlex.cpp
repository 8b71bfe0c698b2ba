#include "sql/informix/ixlex.h"

#include <cstring>

std::vector<IxSpan> ixTokenSpans(const std::string& s) {
    std::vector<IxSpan> out;
    size_t i = 0, n = s.size();
    // Room enough for most statements at once (a token per two characters).
    out.reserve(n / 2 + 1);
    // The classes of the C locale, compared directly: the tokenizer runs
    // for every statement.
    auto digit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    auto space = [&](size_t k) { return k < n && (s[k] == ' ' || (s[k] >= '\t' && s[k] <= '\r')); };
    auto wordChar = [&](size_t k) {
        if (k >= n)
            return false;
        unsigned char c = static_cast<unsigned char>(s[k]);
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' ||
               c == '$' || c >= 0x80;
    };
    auto next = [&](size_t k, char c) { return k + 1 < n && s[k + 1] == c; };
    while (i < n) {
        size_t start = i;
        char c = s[i];
        IxToken::Kind kind;
        if (space(i)) {
            while (space(i))
                i++;
            kind = IxToken::Space;
        } else if (c == '-' && next(i, '-')) {
            while (i < n && s[i] != '\n')
                i++;
            kind = IxToken::Comment;
        } else if (c == '{') {
            while (i < n && s[i] != '}')
                i++;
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
                if (s[i++] != close)
                    continue;
                if (close != ']' && i < n && s[i] == close) {
                    i++;
                    continue;
                }
                break;
            }
            kind = c == '\'' ? IxToken::String : c == '"' ? IxToken::Quoted : IxToken::Name;
        } else if (digit(i) || (c == '.' && digit(i + 1))) {
            while (digit(i) || (i < n && s[i] == '.'))
                i++;
            if (i < n && (s[i] == 'e' || s[i] == 'E') &&
                (digit(i + 1) || ((next(i, '+') || next(i, '-')) && digit(i + 2)))) {
                i += 2;
                while (digit(i))
                    i++;
            }
            while (wordChar(i))
                i++;
            kind = IxToken::Number;
        } else if (wordChar(i)) {
            while (wordChar(i))
                i++;
            kind = IxToken::Word;
        } else if (c == '?') {
            i++;
            while (digit(i))
                i++;
            kind = IxToken::Param;
        } else {
            static const char* const pairs[] = {
                "<=", ">=", "<>", "!=", "==", "||", "->", "<<", ">>"};
            i++;
            for (const char* p : pairs)
                if (c == p[0] && i < n && s[i] == p[1]) {
                    i++;
                    break;
                }
            kind = IxToken::Punct;
        }
        out.push_back({kind, start, i - start});
    }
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

std::string ixQuoteName(const std::string& name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string ixQuoteString(const char* p, size_t n) {
    std::string out;
    out.reserve(n + 2);
    out += '\'';
    // The runs between quotes at once, each quote doubled.
    for (const char* end = p + n; p < end;) {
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
