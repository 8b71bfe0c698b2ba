/*
 * Turns a token list into a tree of levels for the arithmetic pass. A Reader walks the tokens once
 * and opens a new level for each parenthesised group and each CASE ... END. It stops a level
 * before its closer, leaving that token to the caller. A bare name followed by "(" is merged into
 * a call item, and a number literal is marked integer or turned into quoted text when SQLite would
 * read it inexactly. Depth is capped: past the cap, reading stops and tooDeep is reported.
 */
#include "sql/informix/ixitems.h"

#include <strings.h>
#include <cctype>

bool ixIsWord(const std::string& t, const char* w) { return strcasecmp(t.c_str(), w) == 0; }

std::string ixLower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

// Words that are never an operand of arithmetic.
bool keyword(const std::string& w) {
    static const char* const words[] = {
        "ABORT",     "ALL",       "AND",    "ANY",     "AS",     "ASC",       "BETWEEN",  "BY",
        "CASE",      "COLLATE",   "CROSS",  "DEFAULT", "DELETE", "DESC",      "DISTINCT", "DO",
        "ELSE",      "END",       "ESCAPE", "EXCEPT",  "EXISTS", "FAIL",      "FILTER",   "FIRST",
        "FROM",      "GLOB",      "GROUP",  "HAVING",  "IGNORE", "IN",        "INDEXED",  "INNER",
        "INSERT",    "INTERSECT", "INTO",   "IS",      "ISNULL", "JOIN",      "LAST",     "LEFT",
        "LIKE",      "LIMIT",     "MATCH",  "NATURAL", "NOT",    "NOTNULL",   "NULLS",    "OFFSET",
        "ON",        "OR",        "ORDER",  "OUTER",   "OVER",   "PARTITION", "REGEXP",   "REPLACE",
        "RETURNING", "RIGHT",     "SELECT", "SET",     "SOME",   "THEN",      "UNION",    "UNIQUE",
        "UPDATE",    "USING",     "VALUES", "WHEN",    "WHERE",  "WINDOW",    "WITH",
    };
    for (const char* k : words)
        if (ixIsWord(w, k))
            return true;
    return false;
}

// A number literal SQLite would read inexactly: a fraction, an exponent or
// more than 18 digits.
bool inexactNumber(const std::string& t) {
    // A hexadecimal literal is an integer, and its letters e and E must not be taken as an
    // exponent.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return false;
    size_t digits = 0;
    for (char c : t) {
        if (c == '.' || c == 'e' || c == 'E')
            return true;
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits++;
    }
    // "1.5" and "2e3" are inexact at once; "123456789012345678", with 18 digits, stays an integer
    // literal, while 19 digits do not.
    return digits > 18;
}

// The words of a dotted name: table.column, "table"."column", table.*
bool namePart(const IxToken& t) {
    return t.kind == IxToken::Word || t.kind == IxToken::Quoted || t.kind == IxToken::Name ||
           t.text == "*";
}

std::string unquoted(const std::string& name) {
    // Only the first character is checked and the last is dropped unseen, so "[col]" and "`col`"
    // both give col.
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '`' || name[0] == '['))
        return name.substr(1, name.size() - 2);
    return name;
}

class Reader {
public:
    Reader(const std::vector<IxToken>& lx, int maxDepth) : lx_(lx), maxDepth_(maxDepth) {}
    bool tooDeep = false;

    // Starts with no closer at depth 0, so only the end of the tokens ends the top level.
    std::unique_ptr<IxLevel> top() {
        size_t i = 0;
        return read(i, Closer::None, 0);
    }

private:
    enum class Closer { None, Paren, End };

    const std::vector<IxToken>& lx_;
    int maxDepth_;

    // An item covering exactly token i, with its text copied as written.
    IxItem plain(IxItem::Kind kind, size_t i) const {
        IxItem it;
        it.kind = kind;
        it.text = lx_[i].text;
        it.first = i;
        it.last = i + 1;
        return it;
    }

    // Runs after a level's items are final, so sig already reflects the call merges made in group.
    static void index(IxLevel& level) {
        for (size_t k = 0; k < level.items.size(); k++)
            if (level.items[k].kind != IxItem::Space)
                level.sig.push_back(k);
    }

    // A closer is never taken here: read stops before it. In a CASE level a ")" also ends the
    // level and is left for the enclosing group.
    bool closes(const IxToken& t, Closer closer) const {
        if (closer == Closer::None)
            return false;
        // An unbalanced ")" inside CASE ends the CASE too.
        if (t.kind == IxToken::Punct && t.text == ")")
            return true;
        return closer == Closer::End && t.kind == IxToken::Word && ixIsWord(t.text, "END");
    }

    // The items from lx[i] up to the closer (not taken) or the end.
    std::unique_ptr<IxLevel> read(size_t& i, Closer closer, int depth) {
        auto level = std::make_unique<IxLevel>();
        // With maxDepth 1, a group inside a group is at depth 2: it comes back empty, tooDeep is
        // set, and every enclosing loop stops.
        if (depth > maxDepth_) {
            tooDeep = true;
            return level;
        }
        while (i < lx_.size() && !tooDeep && !closes(lx_[i], closer)) {
            const IxToken& t = lx_[i];
            switch (t.kind) {
                case IxToken::Space:
                case IxToken::Comment:
                    level->items.push_back(plain(IxItem::Space, i++));
                    break;
                case IxToken::Number:
                    level->items.push_back(number(i++));
                    break;
                case IxToken::String:
                case IxToken::Param:
                    // Strings and parameters are both operands; the string flag tells them apart
                    // for the pass.
                    level->items.push_back(plain(IxItem::Operand, i));
                    level->items.back().string = t.kind == IxToken::String;
                    i++;
                    break;
                case IxToken::Word:
                    if (ixIsWord(t.text, "CASE")) {
                        level->items.push_back(caseItem(i, depth));
                        break;
                    }
                    // Any other word, keywords included, is read as a name, and name decides
                    // whether it is an operand.
                    [[fallthrough]];
                case IxToken::Quoted:
                case IxToken::Name:
                    level->items.push_back(name(i));
                    break;
                case IxToken::Punct:
                    // Only "(" opens a group. A ")" at top level, where nothing closes, is kept as
                    // an Other item through punct.
                    if (t.text == "(")
                        group(*level, i, depth);
                    else
                        level->items.push_back(punct(i++));
                    break;
            }
        }
        index(*level);
        return level;
    }

    IxItem number(size_t i) const {
        IxItem it = plain(IxItem::Operand, i);
        // An inexact literal is quoted so that it reaches SQLite as text: 0.1 becomes '0.1'. first
        // and last still cover its one token.
        if (inexactNumber(it.text)) {
            it.text = "'" + it.text + "'";
            it.exact = true;
        } else {
            it.integer = true;
        }
        return it;
    }

    // A name, dotted or not, or a keyword; i moves past it.
    IxItem name(size_t& i) const {
        IxItem it = plain(IxItem::Operand, i);
        bool star = false;
        std::string last = lx_[i].text;
        i++;
        // A "." joins only when a name part follows it, as in t.col or "t".*. The column field
        // keeps the last part.
        while (i + 1 < lx_.size() && lx_[i].text == "." && namePart(lx_[i + 1])) {
            star = lx_[i + 1].text == "*";
            last = lx_[i + 1].text;
            it.text += "." + last;
            i += 2;
        }
        it.last = i;
        bool dotted = it.last - it.first > 1;
        // table.* and bare keywords are not operands. CAST is exempt, so a "(" after it makes a
        // call.
        if (star || (!dotted && lx_[it.first].kind == IxToken::Word && keyword(it.text) &&
                     !ixIsWord(it.text, "CAST"))) {
            it.kind = IxItem::Other;
            return it;
        }
        // Only an undotted word can become a call name, so t.f(x) stays a name followed by a
        // group.
        it.word = !dotted && lx_[it.first].kind == IxToken::Word;
        it.column = ixLower(unquoted(last));
        return it;
    }

    IxItem punct(size_t i) const {
        const std::string& p = lx_[i].text;
        bool op = p == "+" || p == "-" || p == "*" || p == "/" || p == "%" || p == "||" ||
                  p == "->" || p == "~";
        return plain(op ? IxItem::Op : IxItem::Other, i);
    }

    // "(" ... ")": a group, or the arguments of the name before it.
    void group(IxLevel& level, size_t& i, int depth) {
        size_t open = i++;
        IxItem it;
        it.kind = IxItem::Operand;
        it.form = IxItem::Group;
        it.first = open;
        it.inner = read(i, Closer::Paren, depth + 1);
        if (i < lx_.size() && lx_[i].text == ")")
            it.close = lx_[i++].text;
        it.last = i;
        // name (arguments): the name, the blanks after it and the group.
        size_t k = level.items.size();
        // Blanks between the name and "(" are skipped here and then appended to the callee's text.
        while (k > 0 && level.items[k - 1].kind == IxItem::Space)
            k--;
        if (k > 0 && level.items[k - 1].kind == IxItem::Operand && level.items[k - 1].word) {
            IxItem& callee = level.items[k - 1];
            for (size_t j = k; j < level.items.size(); j++)
                callee.text += level.items[j].text;
            // The blanks are dropped as items; the callee now spans through ")" and takes the
            // group's inner level.
            level.items.resize(k);
            callee.form = IxItem::Call;
            callee.word = false;
            callee.inner = std::move(it.inner);
            callee.close = it.close;
            callee.last = it.last;
            return;
        }
        level.items.push_back(std::move(it));
    }

    // CASE ... END: an operand.
    IxItem caseItem(size_t& i, int depth) {
        IxItem it = plain(IxItem::Operand, i);
        it.form = IxItem::Case;
        i++;
        it.inner = read(i, Closer::End, depth + 1);
        // When the level stopped on ")" or at the end of the tokens, close stays empty and last
        // marks where it stopped.
        if (i < lx_.size() && lx_[i].kind == IxToken::Word && ixIsWord(lx_[i].text, "END"))
            it.close = lx_[i++].text;
        it.last = i;
        return it;
    }
};

}  // namespace

std::unique_ptr<IxLevel> ixReadLevels(const std::vector<IxToken>& lx, int maxDepth, bool& tooDeep) {
    Reader reader(lx, maxDepth);
    std::unique_ptr<IxLevel> top = reader.top();
    // The returned tree still holds whatever was read before the cap, so callers must check
    // tooDeep.
    tooDeep = reader.tooDeep;
    return top;
}
