// What the steps of the statement rewrite (ixRewrite, ixdialect.h) share:
// the tokens of the statement with what is written for each, and the
// helpers that read and change them. The steps live in ixdialect.cpp and
// the files ixstatements.h names (the statements and the schema),
// ixnames.cpp (names), ixtime.cpp (DATETIME and INTERVAL words) and
// ixwords.cpp (the server's other words inside expressions).
//
// A position k counts the significant tokens (sig[k] is its index in the
// token list): blanks and comments are not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/informix/ixdialect.h"
#include "sql/informix/ixitems.h"  // ixLower
#include "sql/informix/ixkeywords.h"
#include "sql/informix/ixlex.h"

// A token and what is written for it (a comment is written as a blank).
// Its text is a view of the statement read, which outlives the tokens, or
// of a text of its own (a token a step makes).
struct IxTok {
    using Kind = IxToken::Kind;
    using enum IxToken::Kind;
    Kind kind = Space;
    std::string_view text;  // as written
    std::string out;
    uint16_t word = 0;  // a word's number in IX_WORDS, 0 for none (and for other tokens)
    std::unique_ptr<const std::string> own;

    IxTok() = default;
    // The n characters at p, written as they stand (a comment as a blank).
    IxTok(Kind k, const char* p, size_t n);
    // The same, in a token that was another: what it wrote keeps its room.
    void assign(Kind k, const char* p, size_t n);
};
using IxToks = std::vector<IxTok>;
using IxSig = std::vector<size_t>;
// By position: true where the name of a table begins (a byte each: read
// and set for every token, which packed bits make slow).
using IxTablePositions = std::vector<uint8_t>;

IxToks ixTokens(const std::string& text);
// The tokens of text in toks, whose tokens and room are used again (a
// statement after another takes no allocation for the tokens it shares).
void ixTokensInto(const std::string& text, IxToks& toks);
// A token of a kind with a text of its own, written as it stands.
IxTok ixToken(IxToken::Kind kind, const std::string& text);
// The text SQLite gets: what is written for every token.
std::string ixWritten(const IxToks& toks);
// The text of positions [from, to) with the blanks between them: as the
// program wrote it, or as it is written for SQLite when rewritten.
std::string ixSpanText(const IxToks& toks, const IxSig& sig, size_t from, size_t to,
                       bool rewritten = false);
// The positions of the significant tokens (in sig, whose room is used again).
IxSig ixSignificant(const IxToks& toks);
void ixSignificant(const IxToks& toks, IxSig& sig);

inline bool ixIsWord(const IxTok& t, IxWord word) { return t.word == word.number; }  // any case
inline bool ixIsAnyWord(const IxTok& t, const IxWordSet& words) { return words.has(t.word); }
// A sign (one or two characters, as the tokenizer reads them).
inline bool ixIsPunct(const IxTok& t, const char* text) {
    return t.kind == IxToken::Punct && t.text[0] == text[0] &&
           (text[1] == '\0' ? t.text.size() == 1 : t.text.size() == 2 && t.text[1] == text[1]);
}
// A word, a double-quoted or a bracketed name: what SQLite reads as a name.
inline bool ixIsName(const IxTok& t) {
    return t.kind == IxToken::Word || t.kind == IxToken::Quoted || t.kind == IxToken::Name;
}
// A name as written, without its double quotes, in lower case.
std::string ixPlainName(const IxTok& t);
std::string ixPlainName(IxToken::Kind kind, std::string_view text);

// The position of the parenthesis closing the one at k, or sig.size().
size_t ixClosing(const IxToks& toks, const IxSig& sig, size_t k);
// The elements of the parenthesised list at k ("("): [from, to) ranges of
// positions, split at the commas of depth 1; close is the ")".
std::vector<std::pair<size_t, size_t>> ixElements(const IxToks& toks, const IxSig& sig, size_t k,
                                                  size_t& close);
// Writes nothing for the tokens of positions [from, to) and the blanks
// between them (the blanks after the last one stay).
void ixClear(IxToks& toks, const IxSig& sig, size_t from, size_t to);
// Takes the tokens of indexes [from, to] out of the statement, as if they
// were blanks (the positions change: sig is made again).
void ixDrop(IxToks& toks, size_t from, size_t to);

// The positions where the name of a table begins (with its owner or
// database, when written): after TABLE [IF [NOT] EXISTS], INTO, FROM and
// the commas of a FROM list, JOIN, REFERENCES, VIEW, TRUNCATE, the ON of
// CREATE INDEX, and the UPDATE that begins a statement. They change only
// where tokens are dropped or replaced.
// (In at, whose room is used again.)
void ixTablePositions(const IxToks& toks, const IxSig& sig, IxTablePositions& at);

// True when position k stands in a value of the statement: in VALUES, on
// the right of an "=" of SET, in WHERE or HAVING (a subquery's own clauses
// count for its words), or right after DEFAULT.
bool ixInValue(const IxToks& toks, const IxSig& sig, size_t k);

// The columns of the tables a statement names: the values, the time
// arithmetic and the arithmetic pass read the same table, which the
// catalog is asked for once. The columns given stay as they are until the
// next question.
class IxTables {
public:
    struct Table {
        std::string name;
        std::vector<IxTableColumn> columns;
        int serial = -1;
    };
    // The tables are kept in room (whose tables are those of another
    // statement, or none: this statement's replace them, and their
    // vectors are used again). A deque: a table stays where it is while
    // another is added.
    using Room = std::deque<Table>;
    IxTables(const IxCatalog& catalog, Room& room) : catalog_(catalog), room_(room) {}
    IxTables(const IxTables&) = delete;
    IxTables& operator=(const IxTables&) = delete;
    // The columns of a table (none for an unknown one), and the position
    // of its serial column (-1 for none).
    const std::vector<IxTableColumn>& columns(const std::string& table, int& serial);

private:
    const IxCatalog& catalog_;
    Room& room_;
    size_t asked_ = 0;  // this statement's tables: the first ones of room_
};

// --- the steps kept in files of their own --------------------------------------

// Owners and databases before names ('owner'.t, "owner".t, owner.t where a
// table is named, db:t and db@server:t of the current database); a table
// of another database is an error of the statement. True when tokens were
// dropped (the positions change).
bool ixQualifiedNames(IxToks& toks, const IxSig& sig, const IxTablePositions& tables,
                      IxStatement& out, const IxCatalog& catalog);
// SQLite's keywords where the server takes them as names (CREATE TABLE
// group, a column order or from), written as quoted names.
void ixKeywordNames(IxToks& toks, const IxSig& sig, const IxTablePositions& tables);
// The type of the column named at position k (a name, or the name after
// "table." or "alias."), from the tables the statement names; false when
// it is not a column of theirs.
bool ixColumnType(const IxToks& toks, const IxSig& sig, const IxTablePositions& tables, size_t k,
                  IxTables& columns, SqlColType& type);
// DATETIME and INTERVAL literals and CURRENT: the stored text of the value
// (a literal that does not convert is an error of the statement). True
// when a literal's tokens were replaced by one (the positions change).
bool ixTimeLiterals(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog);
// EXTEND(value, qualifier) and n UNITS qualifier (alone, or added to or
// taken from a DATE or DATETIME), through the adapter's functions.
void ixTimeArithmetic(IxToks& toks, const IxSig& sig, const IxTablePositions& tables,
                      IxTables& columns);
// MATCHES, TODAY, USER, NVL, DECODE and substrings (column[m,n]).
void ixExpressionWords(IxToks& toks, const IxSig& sig);
