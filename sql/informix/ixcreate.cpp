// CREATE TABLE for SQLite (the server's types, serial, constraints and
// storage clauses), TRUNCATE, and the dispatch of the schema statements
// and of whatever else passes to SQLite.

#include "sql/informix/ixstatements.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/sqltypes.h"

namespace {

using Tok = IxTok;

// The server's storage clauses after a table's elements (IN dbspace,
// EXTENT SIZE n, NEXT SIZE n, LOCK MODE ROW, FRAGMENT BY ..., PUT ...):
// dropped, with the rest of the text; SQLite's own (WITHOUT ROWID, STRICT)
// stay.
void storageClauses(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k) {
    while (k < sig.size() && toks[sig[k]].out.empty())
        k++;
    if (k >= sig.size())
        return;
    const Tok& t = toks[sig[k]];
    if (ixIsWord(t, "IN") || ixIsWord(t, "EXTENT") || ixIsWord(t, "NEXT") || ixIsWord(t, "LOCK") ||
        ixIsWord(t, "FRAGMENT") || ixIsWord(t, "PUT")) {
        size_t end = sig.size();
        while (end > k && toks[sig[end - 1]].text == ";")
            end--;
        ixClear(toks, sig, k, end);
    }
}

// The words that begin a table constraint among a table's elements (a
// column definition begins with the column's name).
bool tableConstraint(const Tok& head) {
    return ixIsWord(head, "PRIMARY") || ixIsWord(head, "UNIQUE") || ixIsWord(head, "FOREIGN") ||
           ixIsWord(head, "CHECK") || ixIsWord(head, "CONSTRAINT") || ixIsWord(head, "DISTINCT");
}

void createTable(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k, bool temp,
                 IxStatement& out) {
    // CREATE [TEMP] TABLE [IF NOT EXISTS] name ( elements ) [WITH NO LOG]
    if (k >= sig.size())
        return;
    std::string table(toks[sig[k]].text);
    size_t open = k + 1;
    if (open >= sig.size() || toks[sig[open]].text != "(")
        return;
    size_t close = 0;
    auto elems = ixElements(toks, sig, open, close);
    std::string serialStart;
    bool haveSerial = false;
    std::vector<size_t> primaryKeys;
    for (auto [from, to] : elems) {
        bool serialHere = !tableConstraint(toks[sig[from]]) &&
                          ixTypePhrase(toks, sig, from + 1, to, !haveSerial, serialStart);

        for (size_t j = from; j + 1 < to; j++) {
            if (!ixIsWord(toks[sig[j]], "PRIMARY") || !ixIsWord(toks[sig[j + 1]], "KEY"))
                continue;
            if (serialHere)
                ixClear(toks, sig, j, j + 2);  // the serial column is the key already
            else
                primaryKeys.push_back(j);
        }
        haveSerial = haveSerial || serialHere;
    }
    if (haveSerial) {
        // The serial column is the table's key; another key stays unique.
        for (size_t j : primaryKeys) {
            toks[sig[j]].out = "UNIQUE";
            ixClear(toks, sig, j + 1, j + 2);
        }
        long start = serialStart.empty() ? 1 : std::strtol(serialStart.c_str(), nullptr, 10);
        if (start > 1) {
            std::string name = table;
            if (name.size() >= 2 && name[0] == '"')
                name = name.substr(1, name.size() - 2);
            // (IF NOT EXISTS: a table that was there keeps its counter; another
            // database's table has its counter in that database)
            std::string sequence = std::string(temp ? "temp." : "") + "sqlite_sequence";
            if (std::string_view schema = ixAttachedSchema(name); !schema.empty()) {
                sequence = ixQuoteName(schema) + "." + sequence;
                name.erase(0, schema.size() + 1);
            }
            out.after.push_back("INSERT INTO " + sequence + "(name, seq) SELECT " +
                                ixQuoteString(name.data(), name.size()) + ", " +
                                std::to_string(start - 1) + " WHERE NOT EXISTS (SELECT 1 FROM " +
                                sequence +
                                " WHERE name = " + ixQuoteString(name.data(), name.size()) + ")");
        }
    }
    for (auto [from, to] : elems)
        ixConstraints(toks, sig, tableConstraint(toks[sig[from]]) ? from : from + 1, to);
    // WITH NO LOG after the elements.
    for (size_t j = close + 1; j + 2 < sig.size(); j++) {
        if (ixIsWord(toks[sig[j]], "WITH") && ixIsWord(toks[sig[j + 1]], "NO") &&
            ixIsWord(toks[sig[j + 2]], "LOG"))
            ixClear(toks, sig, j, j + 3);
    }
    storageClauses(toks, sig, close + 1);
}

// TRUNCATE [TABLE] t [DROP | REUSE STORAGE] [KEEP STATISTICS]: every row
// deleted (the serial counter goes on as after DELETE).
void truncateTable(IxToks& toks, const IxSig& sig) {
    size_t k = sig.size() > 1 && ixIsWord(toks[sig[1]], "TABLE") ? 2 : 1;
    if (k >= sig.size())
        return;
    for (size_t j = k + 1; j < sig.size(); j++) {
        const Tok& t = toks[sig[j]];
        if (!ixIsWord(t, "DROP") && !ixIsWord(t, "REUSE") && !ixIsWord(t, "STORAGE") &&
            !ixIsWord(t, "KEEP") && !ixIsWord(t, "STATISTICS") && !ixIsPunct(t, ";"))
            return;  // SQLite reports what it cannot read
    }
    ixClear(toks, sig, 0, k);
    toks[sig[0]].out = "DELETE FROM";
    ixClear(toks, sig, k + 1, sig.size());
}

}  // namespace

bool ixTypePhrase(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k, size_t end,
                  bool allowSerial, std::string& serialStart) {
    if (k >= end)
        return false;
    const Tok& first = toks[sig[k]];
    if (first.kind != Tok::Word)
        return false;
    bool decimalType = ixIsWord(first, "DECIMAL") || ixIsWord(first, "DEC") ||
                       ixIsWord(first, "NUMERIC") || ixIsWord(first, "MONEY");
    bool timeType = ixIsWord(first, "DATETIME") || ixIsWord(first, "INTERVAL");
    bool serial = allowSerial && (ixIsWord(first, "SERIAL") || ixIsWord(first, "SERIAL8") ||
                                  ixIsWord(first, "BIGSERIAL"));
    if (!decimalType && !timeType && !serial)
        return false;
    // The phrase: the word and its arguments; for DATETIME and INTERVAL
    // up to the last unit.
    size_t stop = k + 1;
    if (timeType) {
        while (stop < end) {
            const Tok& t = toks[sig[stop]];
            bool unit = t.kind == Tok::Word &&
                        (ixIsWord(t, "YEAR") || ixIsWord(t, "MONTH") || ixIsWord(t, "DAY") ||
                         ixIsWord(t, "HOUR") || ixIsWord(t, "MINUTE") || ixIsWord(t, "SECOND") ||
                         ixIsWord(t, "FRACTION") || ixIsWord(t, "TO"));
            if (unit) {
                stop++;
            } else if (t.kind == Tok::Punct && t.text == "(") {
                stop = ixClosing(toks, sig, stop) + 1;
            } else {
                break;
            }
        }
    } else if (stop < end && toks[sig[stop]].kind == Tok::Punct && toks[sig[stop]].text == "(") {
        stop = ixClosing(toks, sig, stop) + 1;
    }
    if (stop > end)
        stop = end;
    std::string phrase = ixTypeText(toks, sig, k, stop);
    std::string text;
    if (serial) {
        std::vector<Tok> sub = ixTokens(phrase);
        for (const Tok& t : sub)
            if (t.kind == Tok::Number)
                serialStart = t.text;
        text = "INTEGER PRIMARY KEY AUTOINCREMENT";
    } else {
        SqlColType ct;
        if (!sqlParseDeclType(phrase.c_str(), ct))
            return false;  // SQLite reports what it cannot read
        text = timeType ? "\"" + sqlDeclText(ct) + "\""
                        : "TEXT " + sqlDeclText(ct) + " COLLATE decimal";
    }
    ixClear(toks, sig, k, stop);
    toks[sig[k]].out = text;
    return serial;
}

std::string ixTypeText(const IxToks& toks, const IxSig& sig, size_t from, size_t to) {
    std::string text;
    for (size_t k = from; k < to; k++)
        text.append(k > from ? " " : "").append(toks[sig[k]].text);
    return text;
}

bool ixConstraintStart(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k) {
    const Tok& t = toks[sig[k]];
    if (ixIsWord(t, "NULL"))
        return !(k > 0 && ixIsWord(toks[sig[k - 1]], "NOT"));
    return ixIsWord(t, "NOT") || ixIsWord(t, "UNIQUE") || ixIsWord(t, "DISTINCT") ||
           ixIsWord(t, "PRIMARY") || ixIsWord(t, "REFERENCES") || ixIsWord(t, "CHECK") ||
           ixIsWord(t, "FOREIGN") || ixIsWord(t, "DEFAULT");
}

void ixConstraints(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to) {
    size_t open = SIZE_MAX;  // the start of the last constraint not yet named
    bool named = false;      // "CONSTRAINT n" came before the next constraint
    bool foreign = false;    // in FOREIGN KEY (...), whose REFERENCES follows
    for (size_t k = from; k < to; k++) {
        Tok& t = toks[sig[k]];
        if (ixIsPunct(t, "(")) {
            k = ixClosing(toks, sig, k);
            continue;
        }
        if (ixIsWord(t, "CONSTRAINT") && k + 1 < to) {
            if (open != SIZE_MAX) {
                // (a constraint rewritten away, the serial's own key, loses its name)
                if (!toks[sig[open]].out.empty())
                    toks[sig[open]].out =
                        "CONSTRAINT " + toks[sig[k + 1]].out + " " + toks[sig[open]].out;
                ixClear(toks, sig, k, k + 2);
                open = SIZE_MAX;
            } else {
                named = true;
            }
            k++;
            continue;
        }
        if (ixIsWord(t, "IN") && k + 1 < to && k > from && toks[sig[k + 1]].kind == Tok::Word) {
            // BYTE IN TABLE, TEXT IN blobspace: where the server keeps them.
            ixClear(toks, sig, k, k + 2);
            k++;
            continue;
        }
        if (!ixConstraintStart(toks, sig, k) || (foreign && ixIsWord(t, "REFERENCES")))
            continue;
        foreign = ixIsWord(t, "FOREIGN");
        if (ixIsWord(t, "DISTINCT"))
            t.out = "UNIQUE";
        if (ixIsWord(t, "DEFAULT") && k + 1 < to && toks[sig[k + 1]].kind == Tok::Word &&
            toks[sig[k + 1]].out != toks[sig[k + 1]].text)
            toks[sig[k + 1]].out = "(" + toks[sig[k + 1]].out + ")";  // TODAY, CURRENT, USER
        open = named ? SIZE_MAX : k;
        named = false;
    }
}

void ixOtherStatement(IxToks& toks, const IxSig& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    out.kind = SQ_OTHER;
    out.ddl = word(0, "CREATE") || word(0, "DROP") || word(0, "ALTER") || word(0, "RENAME");
    if (ixSchemaStatement(toks, sig, out))
        return;  // rewritten in place, or carried out by the adapter
    if (word(0, "TRUNCATE")) {
        truncateTable(toks, sig);
        return;
    }
    if (!word(0, "CREATE"))
        return;
    size_t k = 1;
    bool temp = word(k, "TEMP") || word(k, "TEMPORARY");
    if (word(k, "RAW") || word(k, "STANDARD"))  // how the server logs the table
        ixClear(toks, sig, k, k + 1);
    if (temp || word(k, "RAW") || word(k, "STANDARD"))
        k++;
    if (!word(k, "TABLE"))
        return;
    k++;
    if (word(k, "IF") && word(k + 1, "NOT") && word(k + 2, "EXISTS"))
        k += 3;
    createTable(toks, sig, k, temp, out);
}
