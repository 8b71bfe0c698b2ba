// The tokens of a statement text, for the dialect's rewrite of a program's
// statement and for the exact arithmetic of the text SQLite gets. Every
// character belongs to one token, so the texts of the tokens joined give
// back the statement as written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct IxToken {
    enum Kind {
        Space,    // blanks
        Comment,  // -- to the end of the line, { ... }, /* ... */
        Word,     // a name or a keyword, unquoted
        Number,   // 12, 1.5, .5, 1e-3, 0x1F
        String,   // '...'
        Quoted,   // "...": a string in a program's text, a name in SQLite's
        Name,     // `...` or [...]: a name
        Param,    // ?, ?NNN
        Punct,    // an operator (<=, ||, -> ... as one) or another sign
    } kind;
    std::string text;  // as written
};

std::vector<IxToken> ixTokenize(const std::string& text);

// The same tokens as where they stand in the text, without copies.
struct IxSpan {
    IxToken::Kind kind;
    size_t start, length;
};
std::vector<IxSpan> ixTokenSpans(const std::string& text);

// name as a double-quoted name (its own double quotes doubled).
std::string ixQuoteName(const std::string& name);
// n bytes at p as a single-quoted string (its own single quotes doubled).
std::string ixQuoteString(const char* p, size_t n);

// Blanks and comments: what separates the significant tokens.
inline bool ixBlank(const IxToken& t) {
    return t.kind == IxToken::Space || t.kind == IxToken::Comment;
}
