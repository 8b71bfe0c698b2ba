// The tokens of a statement text, for the dialect's rewrite of a program's
// statement and for the exact arithmetic of the text SQLite gets. Every
// character belongs to one token, so the texts of the tokens joined give
// back the statement as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

// Reads the tokens of a text one at a time, where they stand (for a reader
// that wants the first few only, or builds tokens of its own).
class IxScanner {
public:
    explicit IxScanner(const std::string& text) : s_(text) {}
    // The next token; false at the end of the text.
    bool next(IxSpan& t);

private:
    const std::string& s_;
    size_t i_ = 0;
};

// name as a double-quoted name (its own double quotes doubled).
std::string ixQuoteName(std::string_view name);
// The tables of another database (db:table) are named schema.table, the
// schema the attached database's: IX_ATTACHED and the database's name.
inline constexpr std::string_view IX_ATTACHED = "db#";
// The schema of such a name ("" for a name of the current database's).
std::string_view ixAttachedSchema(std::string_view table);
// A table's name as SQLite reads it: an attached database's table quoted
// as the schema's, any other quoted whole.
std::string ixQuoteTable(std::string_view table);
// n bytes at p as a single-quoted string (its own single quotes doubled).
std::string ixQuoteString(const char* p, size_t n);

// Blanks and comments: what separates the significant tokens.
inline bool ixBlank(const IxToken& t) {
    return t.kind == IxToken::Space || t.kind == IxToken::Comment;
}
