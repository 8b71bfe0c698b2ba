// The reserved-word layers of the compilers' scanners. A scanner is any
// class with lex() (the next token number, 0 at the end), text() (the text
// of the token just returned) and the public members of CLex (the current
// line and the source name). CLex1 turns identifiers that name reserved
// words into the words' tokens; CLex2 also joins two-word keywords into one
// token.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/hash.h"

// Position of a scanner: the line being read and the source's name.
struct CLex {
    int line = 0;
    std::string source = "<stdin>";

    // A row of a reserved-word table: upper-case name and token; the table
    // ends with a row whose token is 0.
    struct Reserved {
        const char* name;
        short token;
    };
    // A row of a two-word keyword table; the table ends with a row whose
    // combined token is 0.
    struct RW2 {
        short first;
        short second;
        short combined;
    };
};

// The reserved-word lookup shared by every scanner type.
class ReservedWords {
public:
    // Longest identifier that can name a reserved word; longer ones are
    // plain identifiers without a lookup.
    static constexpr size_t NAME_LIMIT = 255;

    ReservedWords(const CLex::Reserved* table, short identToken);
    ReservedWords(const ReservedWords&) = delete;
    ReservedWords& operator=(const ReservedWords&) = delete;

    // The token of an identifier's text: a reserved word's own token, else
    // the identifier token. Case does not matter.
    short classify(const char* text) const;
    short identToken() const { return ident; }

private:
    CHashBase names;  // upper-case name -> row
    short ident;
};

template <class Scanner>
class CLex1 {
public:
    CLex1(Scanner& s, short identToken, const CLex::Reserved* table)
        : scanner(s), words(table, identToken) {}

    int lex() {
        int token = scanner.lex();
        return token == words.identToken() ? words.classify(scanner.text()) : token;
    }
    // The token's text as it was written.
    const char* text() { return scanner.text(); }
    // Prints every remaining token with its number and text; returns 1.
    int debug() {
        for (int t = lex(); t != 0; t = lex())
            printf("<%d>\t'%s'\n", t, text());
        return 1;
    }

protected:
    Scanner& scanner;
    ReservedWords words;
};

template <class Scanner>
class CLex2 : public CLex1<Scanner> {
public:
    CLex2(Scanner& s, short identToken, const CLex::Reserved* table, const CLex::RW2* pairs)
        : CLex1<Scanner>(s, identToken, table), pairTable(pairs) {}

    int lex() {
        int token;
        if (pending != NONE) {
            token = pending;
            current = pendingText;
            pending = NONE;
        } else {
            token = CLex1<Scanner>::lex();
            current = CLex1<Scanner>::text();
        }
        for (const CLex::RW2* p = pairTable; token != 0 && p->combined != 0; p++) {
            if (p->first != token)
                continue;
            if (pending == NONE) {
                pending = CLex1<Scanner>::lex();
                pendingText = CLex1<Scanner>::text();
            }
            if (pending == p->second) {
                pending = NONE;
                current += ' ';
                current += pendingText;
                return p->combined;
            }
        }
        return token;
    }
    const char* text() { return current.c_str(); }
    int debug() {
        for (int t = lex(); t != 0; t = lex())
            printf("<%d>\t'%s'\n", t, text());
        return 1;
    }

private:
    // No look-ahead read (the end of input, 0, can be a look-ahead).
    static constexpr int NONE = -1;

    const CLex::RW2* pairTable;
    std::string current;  // the text of the token returned last
    int pending = NONE;
    std::string pendingText;
};
