// Lines and tokens of a listing: words, numbers, quoted texts with their
// escapes and punctuation; "#" and ";" start a comment.
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/asm/listing.h"

namespace tovasm {

// Parsing and writing set this before each piece of work; assemble reads it when it catches an
// AsmError to build the message.
int errorLine = 0;

void fail(const std::string& msg) { throw AsmError(msg); }

namespace {

// Besides letters and digits, '*', '.', '-', '+' and the others keep jump mnemonics, ".8"/".16"
// suffixes, dotted member names and signed numbers in one word.
bool wordChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '*' || c == '.' || c == '$' ||
           c == '/' || c == '<' || c == '>' || c == '-' || c == '+';
}

}  // namespace

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        // Only checked at a token's start, so "#" or ";" inside a quoted text stays part of the
        // text.
        if (c == '#' || c == ';')
            break;
        if (c == '"') {
            std::string text;
            i++;
            while (i < s.size() && s[i] != '"') {
                char ch = s[i++];
                // A backslash at the very end of the line is kept as is, and the string then fails
                // as unterminated.
                if (ch == '\\' && i < s.size()) {
                    char e = s[i++];
                    switch (e) {
                        case 'n':
                            ch = '\n';
                            break;
                        case 't':
                            ch = '\t';
                            break;
                        case 'r':
                            ch = '\r';
                            break;
                        case '0':
                            ch = 0;
                            break;
                        case 'x': {
                            if (i + 2 > s.size() || !isxdigit((unsigned char)s[i]) ||
                                !isxdigit((unsigned char)s[i + 1]))
                                fail("bad \\x escape");
                            // Exactly two hex digits are taken, so "\x41" gives one byte and "\x4"
                            // fails.
                            ch = char(std::stoi(s.substr(i, 2), nullptr, 16));
                            i += 2;
                            break;
                        }
                        default:
                            ch = e;
                            break;
                    }
                }
                text += ch;
            }
            if (i >= s.size())
                fail("unterminated string");
            i++;
            out.push_back({Token::String, text});
            continue;
        }
        if (c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == '=' || c == ':') {
            out.push_back({Token::Punct, std::string(1, c)});
            i++;
            continue;
        }
        size_t j = i;
        while (j < s.size() && wordChar(s[j]))
            j++;
        if (j == i)
            fail(std::string("unexpected character '") + c + "'");
        std::string w = s.substr(i, j - i);
        i = j;
        Token t{Token::Word, w};
        const char* p = w.c_str();
        // Base 0 accepts 0x hex and also a leading 0 as octal; the whole word must convert, so
        // "12ab", "1.25" or an out-of-range value stays a Word.
        if (isdigit(static_cast<unsigned char>(p[0])) ||
            ((p[0] == '-' || p[0] == '+') && isdigit(static_cast<unsigned char>(p[1])))) {
            char* end;
            errno = 0;
            long long v = strtoll(p, &end, 0);
            if (*end == 0 && errno == 0) {
                t.kind = Token::Number;
                t.value = v;
            }
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace tovasm
