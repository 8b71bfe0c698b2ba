#include "sql/informix/ixlex.h"

#include <cctype>

std::vector<IxToken> ixTokenize(const std::string& s) {
    std::vector<IxToken> out;
    size_t i = 0, n = s.size();
    auto digit = [&](size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(s[k])); };
    auto space = [&](size_t k) { return k < n && std::isspace(static_cast<unsigned char>(s[k])); };
    auto wordChar = [&](size_t k) {
        return k < n && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_' ||
                         s[k] == '$' || static_cast<unsigned char>(s[k]) >= 0x80);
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
        out.push_back({kind, s.substr(start, i - start)});
    }
    return out;
}

std::string ixQuoteName(const std::string& name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string ixQuoteString(const char* p, size_t n) {
    std::string out = "'";
    for (size_t i = 0; i < n; i++) {
        if (p[i] == '\'')
            out += '\'';
        out += p[i];
    }
    return out + "'";
}
