#include "sql/informix/ixdialect.h"

#include <strings.h>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixserial.h"
#include "sql/sqltypes.h"

// The rewrites, in the order they are applied:
//
//   what the program writes              what SQLite gets
//   "text"                               'text' (a string, not a name)
//   { comment }                          a blank
//   DATABASE, CREATE/CLOSE/DROP DATABASE carried out by the adapter
//   SET LOCK MODE TO [NOT] WAIT [n]      the adapter's busy timeout
//   SET ISOLATION, SET EXPLAIN, LOCK TABLE, UNLOCK TABLE, UPDATE STATISTICS
//                                        accepted, nothing done
//   BEGIN WORK, COMMIT WORK, ROLLBACK WORK
//                                        transactions: COMMIT and ROLLBACK
//                                        close the cursors without HOLD
//                                        (SQLite's own BEGIN, COMMIT
//                                        TRANSACTION ... close none)
//   a MATCHES b [ESCAPE c]               a MATCH b [ESCAPE c]: match(b, a, c)
//   "owner".table, owner.table after TABLE, INTO, UPDATE, FROM, JOIN,
//   REFERENCES and CREATE INDEX's ON    table
//   TODAY                                date('now','localtime')
//   CURRENT first TO last, DEFAULT CURRENT
//                                        strftime(...,'now','localtime'): the
//                                        stored text of that qualifier
//   CREATE TABLE ... column DECIMAL(p,s) TEXT DECIMAL(p,s) COLLATE decimal
//                    column MONEY(p,s)   TEXT MONEY(p,s) COLLATE decimal
//                    column DATETIME q   "DATETIME q"
//                    column INTERVAL q   "INTERVAL q"
//                    column SERIAL(n)    INTEGER PRIMARY KEY AUTOINCREMENT
//                                        (the serial starts at n; another
//                                        PRIMARY KEY becomes UNIQUE)
//                    ... WITH NO LOG     dropped
//   SELECT ... FOR UPDATE [OF ...]       SELECT ..., rowid (hidden) ...
//   SELECT ... FOR READ ONLY             dropped
//   UPDATE/DELETE ... WHERE CURRENT OF c ... WHERE rowid = ? (c's row)
//   INSERT: 0 or NULL for a serial       NULL (SQLite numbers the row)
//   DATETIME (2024-03-07 10:30) YEAR TO MINUTE, INTERVAL (5) DAY TO DAY
//                                        the value's stored text '...'
//   ... UNIQUE (a) CONSTRAINT n          ... CONSTRAINT n UNIQUE (a) (a
//                                        name after its constraint goes
//                                        before it; DISTINCT is UNIQUE)
//   ... DEFAULT TODAY                    DEFAULT (date('now','localtime'))
//   CREATE [UNIQUE|DISTINCT] [CLUSTER] INDEX i ON t (...) [storage]
//                                        CREATE [UNIQUE] INDEX "idx#i" ON t
//                                        (...): indexes have their own
//                                        names; the adapter refuses a name
//                                        taken in either form
//   DROP INDEX i                         DROP INDEX "idx#i", else i (an
//                                        index made outside the program)
//   ALTER INDEX i TO [NOT] CLUSTER       accepted, nothing done
//   ALTER TABLE t ADD (column type [BEFORE c], ...) | ADD column ...
//                 DROP (column, ...)  | MODIFY (column type, ...)
//                 ADD CONSTRAINT [(]constraint, ...[)]
//                 DROP CONSTRAINT [(]name, ...[)]
//                 (clauses separated by commas; MODIFY NEXT SIZE, LOCK
//                 MODE, ADD/DROP ROWIDS and CRCOLS accepted, nothing done)
//                                        the adapter rebuilds the table in
//                                        one transaction, keeping its rows,
//                                        indexes, triggers and serial
//                                        counter; a PRIMARY KEY of a table
//                                        with a serial is UNIQUE (as in
//                                        CREATE TABLE)
//   RENAME TABLE t TO u                  ALTER TABLE t RENAME TO u
//   RENAME COLUMN t.a TO b               ALTER TABLE t RENAME COLUMN a TO b
//   INSERT/UPDATE values of typed columns:
//     a literal, with its sign           the column's stored form, or the
//                                        statement fails (conversion error)
//     an expression, number column       dec_fit(expression, type, length)
//   + - * /, unary minus, fractional or long number literals
//                                        the exact functions (ixarith.cpp)

namespace {

// A token and what is written for it; a comment is written as a blank.
struct Tok : IxToken {
    std::string out;
};

bool is(const Tok& t, const char* word) {
    return t.kind == Tok::Word && strcasecmp(t.text.c_str(), word) == 0;
}

bool isPunct(const Tok& t, const char* text) { return t.kind == Tok::Punct && t.text == text; }

std::vector<Tok> tokenize(const std::string& s) {
    std::vector<Tok> toks;
    for (IxToken& t : ixTokenize(s)) {
        if (t.kind == IxToken::Comment)
            toks.push_back({{IxToken::Space, std::move(t.text)}, " "});
        else
            toks.push_back({t, t.text});
    }
    return toks;
}

// A double-quoted text as a single-quoted SQL string.
std::string asString(const std::string& quoted) {
    std::string body = quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0);
    std::string out = "'";
    for (size_t i = 0; i < body.size(); i++) {
        if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"')
            i++;
        if (body[i] == '\'')
            out += '\'';
        out += body[i];
    }
    return out + "'";
}

// The significant tokens (indexes into toks).
std::vector<size_t> significant(const std::vector<Tok>& toks) {
    std::vector<size_t> sig;
    for (size_t i = 0; i < toks.size(); i++)
        if (toks[i].kind != Tok::Space)
            sig.push_back(i);
    return sig;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text of the tokens [from, to) of the significant list, as written.
std::string rawText(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                    size_t to) {
    std::string s;
    for (size_t k = from; k < to && k < sig.size(); k++)
        s += toks[sig[k]].text;
    return s;
}

// Clears the significant tokens [from, to) and the blanks between them
// (the blanks after the last one stay).
void clear(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to) {
    if (from >= sig.size() || to <= from)
        return;
    size_t last = (to < sig.size() ? sig[to - 1] : sig.back()) + 1;
    for (size_t i = sig[from]; i < last; i++)
        toks[i].out.clear();
}

// The position in sig of the parenthesis closing the one at k, or sig.size().
size_t closing(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k) {
    int depth = 0;
    for (; k < sig.size(); k++) {
        const std::string& t = toks[sig[k]].text;
        if (toks[sig[k]].kind != Tok::Punct)
            continue;
        if (t == "(")
            depth++;
        else if (t == ")" && --depth == 0)
            return k;
    }
    return sig.size();
}

// The elements of a parenthesised list starting at k ("("): [from, to)
// ranges of sig split at the commas of depth 1.
std::vector<std::pair<size_t, size_t>> elements(const std::vector<Tok>& toks,
                                                const std::vector<size_t>& sig, size_t k,
                                                size_t& close) {
    std::vector<std::pair<size_t, size_t>> out;
    close = closing(toks, sig, k);
    int depth = 0;
    size_t from = k + 1;
    for (size_t j = k + 1; j < close; j++) {
        const Tok& t = toks[sig[j]];
        if (t.kind != Tok::Punct)
            continue;
        if (t.text == "(")
            depth++;
        else if (t.text == ")")
            depth--;
        else if (t.text == "," && depth == 0) {
            out.push_back({from, j});
            from = j + 1;
        }
    }
    if (from < close)
        out.push_back({from, close});
    return out;
}

// Rewrites the type phrase of a column definition starting at sig[k];
// returns true for a SERIAL column (only the first of a table is one).
bool columnType(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k, size_t end,
                bool allowSerial, std::string& serialStart) {
    if (k >= end)
        return false;
    const Tok& first = toks[sig[k]];
    if (first.kind != Tok::Word)
        return false;
    bool decimalType =
        is(first, "DECIMAL") || is(first, "DEC") || is(first, "NUMERIC") || is(first, "MONEY");
    bool timeType = is(first, "DATETIME") || is(first, "INTERVAL");
    bool serial = allowSerial && is(first, "SERIAL");
    if (!decimalType && !timeType && !serial)
        return false;
    // The phrase: the word and its arguments; for DATETIME and INTERVAL
    // up to the last unit.
    size_t stop = k + 1;
    if (timeType) {
        while (stop < end) {
            const Tok& t = toks[sig[stop]];
            bool unit = t.kind == Tok::Word &&
                        (is(t, "YEAR") || is(t, "MONTH") || is(t, "DAY") || is(t, "HOUR") ||
                         is(t, "MINUTE") || is(t, "SECOND") || is(t, "FRACTION") || is(t, "TO"));
            if (unit) {
                stop++;
            } else if (t.kind == Tok::Punct && t.text == "(") {
                stop = closing(toks, sig, stop) + 1;
            } else {
                break;
            }
        }
    } else if (stop < end && toks[sig[stop]].kind == Tok::Punct && toks[sig[stop]].text == "(") {
        stop = closing(toks, sig, stop) + 1;
    }
    if (stop > end)
        stop = end;
    std::string phrase;
    for (size_t j = k; j < stop; j++)
        phrase += (j > k ? " " : "") + toks[sig[j]].text;
    std::string text;
    if (serial) {
        std::vector<Tok> sub = tokenize(phrase);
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
    clear(toks, sig, k, stop);
    toks[sig[k]].out = text;
    return serial;
}

void constraints(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to);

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
    if (is(t, "IN") || is(t, "EXTENT") || is(t, "NEXT") || is(t, "LOCK") || is(t, "FRAGMENT") ||
        is(t, "PUT")) {
        size_t end = sig.size();
        while (end > k && toks[sig[end - 1]].text == ";")
            end--;
        clear(toks, sig, k, end);
    }
}

void createTable(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k, bool temp,
                 IxStatement& out) {
    // CREATE [TEMP] TABLE name ( elements ) [WITH NO LOG]
    if (k >= sig.size())
        return;
    std::string table = toks[sig[k]].text;
    size_t open = k + 1;
    if (open >= sig.size() || toks[sig[open]].text != "(")
        return;
    size_t close = 0;
    auto elems = elements(toks, sig, open, close);
    std::string serialStart;
    bool haveSerial = false;
    std::vector<size_t> primaryKeys;
    for (auto [from, to] : elems) {
        const Tok& head = toks[sig[from]];
        bool constraint = is(head, "PRIMARY") || is(head, "UNIQUE") || is(head, "FOREIGN") ||
                          is(head, "CHECK") || is(head, "CONSTRAINT") || is(head, "DISTINCT");
        bool serialHere =
            !constraint && columnType(toks, sig, from + 1, to, !haveSerial, serialStart);

        for (size_t j = from; j + 1 < to; j++) {
            if (!is(toks[sig[j]], "PRIMARY") || !is(toks[sig[j + 1]], "KEY"))
                continue;
            if (serialHere)
                clear(toks, sig, j, j + 2);  // the serial column is the key already
            else
                primaryKeys.push_back(j);
        }
        haveSerial = haveSerial || serialHere;
    }
    if (haveSerial) {
        // The serial column is the table's key; another key stays unique.
        for (size_t j : primaryKeys) {
            toks[sig[j]].out = "UNIQUE";
            clear(toks, sig, j + 1, j + 2);
        }
        long start = serialStart.empty() ? 1 : std::strtol(serialStart.c_str(), nullptr, 10);
        if (start > 1) {
            std::string name = table;
            if (name.size() >= 2 && name[0] == '"')
                name = name.substr(1, name.size() - 2);
            out.after.push_back(std::string("INSERT INTO ") + (temp ? "temp." : "") +
                                "sqlite_sequence(name, seq) VALUES('" + name + "', " +
                                std::to_string(start - 1) + ")");
        }
    }
    for (auto [from, to] : elems)
        constraints(toks, sig, from, to);
    // WITH NO LOG after the elements.
    for (size_t j = close + 1; j + 2 < sig.size(); j++) {
        if (is(toks[sig[j]], "WITH") && is(toks[sig[j + 1]], "NO") && is(toks[sig[j + 2]], "LOG"))
            clear(toks, sig, j, j + 3);
    }
    storageClauses(toks, sig, close + 1);
}

// A number with its sign as one value: "-", "+" then a number.
bool signedNumber(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                  size_t to) {
    const Tok& sign = toks[sig[from]];
    return to == from + 2 && sign.kind == Tok::Punct && (sign.text == "-" || sign.text == "+") &&
           toks[sig[from + 1]].kind == Tok::Number;
}

// An expression stored into a number column: its value is brought to the
// column's type as a literal's is, the statement failing when it does not
// convert or fit. A column that holds its decimals as floating point is
// named, for its own check.
void fitExpression(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                   const IxTableColumn& column) {
    const SqlColType& t = column.type;
    bool number = t.type == SQLDECIMAL || t.type == SQLMONEY || t.type == SQLSMINT ||
                  t.type == SQLINT || t.type == SQLSERIAL;
    if (!number)
        return;
    std::string args = ", " + std::to_string(t.type) + ", " + std::to_string(t.length);
    if (column.floating)
        args += ", " + ixQuoteString(column.name.data(), column.name.size());
    toks[sig[from]].out = "dec_fit(" + toks[sig[from]].out;
    toks[sig[to - 1]].out += args + ")";
}

// A value stored into a column: a parameter's column is noted, a literal
// is turned into the column's stored form.
void columnValue(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 const IxTableColumn& column, IxStatement& out, const IxCatalog& catalog) {
    if (column.type.type < 0 || to <= from)
        return;
    bool sign = signedNumber(toks, sig, from, to);
    if (sign)
        from++;
    else if (to != from + 1)
        return fitExpression(toks, sig, from, to, column);
    Tok& v = toks[sig[from]];
    if (v.kind == Tok::Param) {
        int ordinal = 0;
        for (size_t i = 0; i <= sig[from]; i++)
            if (toks[i].kind == Tok::Param)
                ordinal++;
        if (ordinal >= 1 && static_cast<size_t>(ordinal) <= out.paramTypes.size())
            out.paramTypes[static_cast<size_t>(ordinal - 1)] = column.type;
    } else if ((v.kind == Tok::String || v.kind == Tok::Quoted || v.kind == Tok::Number) &&
               catalog.literal) {
        std::string text;
        std::string literal = v.text;
        if (sign) {
            // The sign belongs to the number: -25.555 is rounded as 25.555 is.
            if (toks[sig[from - 1]].text == "-")
                literal = "-" + literal;
            clear(toks, sig, from - 1, from);
        }
        int rc = catalog.literal(literal, v.kind != Tok::Number, column.type, text);
        if (rc == 0)
            v.out = text;
        else if (rc < 0 && out.error == 0)
            out.error = rc;
    }
    // The value, converted, is checked against what the column keeps.
    if (column.floating)
        fitExpression(toks, sig, from, from + 1, column);
}

std::vector<IxTableColumn> tableColumns(const std::string& table, const IxCatalog& catalog,
                                        int& serial) {
    std::vector<IxTableColumn> columns;
    serial = -1;
    if (!catalog.table || !catalog.table(table, columns, serial))
        columns.clear();
    return columns;
}

int columnIndex(const std::vector<IxTableColumn>& columns, const std::string& name) {
    std::string n = lower(name);
    if (n.size() >= 2 && n[0] == '"')
        n = n.substr(1, n.size() - 2);
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].name == n)
            return static_cast<int>(i);
    return -1;
}

// A table name at sig[k] (owner.table too); k moves past it.
std::string tableName(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t& k) {
    std::string table = toks[sig[k]].text;
    if (k + 2 < sig.size() && toks[sig[k + 1]].text == ".") {
        table = toks[sig[k + 2]].text;
        k += 2;
    }
    k++;
    return table;
}

// A SERIAL column that SQLite does not number (a table made outside the
// program): a trigger of the connection's own gives a row inserted with 0
// or NULL there the next number, as the server does, and the statement
// asks for the number it gave.
void numberSerial(const std::string& written, const IxTableColumn& column, IxStatement& out) {
    std::string table = lower(written);
    if (table.size() >= 2 && table[0] == '"')
        table = table.substr(1, table.size() - 2);
    out.before.push_back(ixSerialTrigger(table, column.name, column.serialFrom));
    out.serialOf = "SELECT " + ixQuoteName(column.name) + " FROM " + ixQuoteName(table) +
                   " WHERE rowid = last_insert_rowid()";
}

// INSERT INTO table [(columns)] SELECT items FROM ...: an item stored into
// a column that holds its decimals as floating point is checked against
// what the column keeps, as a value of VALUES is.
void selectedValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k,
                    const std::vector<int>& target, const std::vector<IxTableColumn>& columns) {
    k++;
    if (k < sig.size() && (is(toks[sig[k]], "DISTINCT") || is(toks[sig[k]], "ALL")))
        k++;
    std::vector<std::pair<size_t, size_t>> items;
    size_t from = k;
    int depth = 0;
    for (; k <= sig.size(); k++) {
        bool end = k == sig.size() ||
                   (depth == 0 && (is(toks[sig[k]], "FROM") || is(toks[sig[k]], "UNION") ||
                                   is(toks[sig[k]], "EXCEPT") || is(toks[sig[k]], "INTERSECT") ||
                                   is(toks[sig[k]], "WHERE") || is(toks[sig[k]], "ORDER") ||
                                   is(toks[sig[k]], "GROUP") || is(toks[sig[k]], "LIMIT")));
        if (end || (depth == 0 && isPunct(toks[sig[k]], ","))) {
            if (from == k || (k == from + 1 && toks[sig[from]].text == "*"))
                return;  // an empty item, or columns of their own
            items.push_back({from, k});
            from = k + 1;
            if (end)
                break;
        } else if (isPunct(toks[sig[k]], "(")) {
            depth++;
        } else if (isPunct(toks[sig[k]], ")")) {
            depth--;
        }
    }
    for (size_t i = 0; i < items.size() && i < target.size(); i++)
        if (target[i] >= 0 && columns[static_cast<size_t>(target[i])].floating)
            fitExpression(toks, sig, items[i].first, items[i].second,
                          columns[static_cast<size_t>(target[i])]);
}

// INSERT INTO table [(columns)] VALUES (values): the serial column's 0 or
// NULL becomes NULL (a new serial value), the other values go to their
// columns' stored forms. A serial that the adapter numbers gets 0 for
// NULL, and 0 when the column list leaves it out.
void insertValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out,
                  const IxCatalog& catalog) {
    if (sig.size() < 4 || !is(toks[sig[1]], "INTO"))
        return;
    size_t k = 2;
    std::string table = tableName(toks, sig, k);
    int serial = -1;
    std::vector<IxTableColumn> columns = tableColumns(table, catalog, serial);
    if (columns.empty())
        return;
    int numbered = -1;  // the serial the adapter numbers
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].serialFrom > 0 && numbered < 0)
            numbered = static_cast<int>(i);
    if (numbered >= 0)
        numberSerial(table, columns[static_cast<size_t>(numbered)], out);
    // The column of each value.
    std::vector<int> target;
    size_t listClose = SIZE_MAX;
    if (k < sig.size() && toks[sig[k]].text == "(") {
        for (auto [from, to] : elements(toks, sig, k, listClose))
            target.push_back(columnIndex(columns, rawText(toks, sig, from, to)));
        k = listClose + 1;
    } else {
        for (size_t i = 0; i < columns.size(); i++)
            target.push_back(static_cast<int>(i));
    }
    if (k < sig.size() && is(toks[sig[k]], "SELECT")) {
        selectedValues(toks, sig, k, target, columns);
        return;
    }
    if (k + 1 >= sig.size() || !is(toks[sig[k]], "VALUES") || toks[sig[k + 1]].text != "(")
        return;
    size_t close = 0;
    auto values = elements(toks, sig, k + 1, close);
    bool numberedGiven = false;
    for (size_t i = 0; i < values.size() && i < target.size(); i++) {
        auto [from, to] = values[i];
        int c = target[i];
        if (c < 0)
            continue;
        if (c == serial && to == from + 1) {
            Tok& v = toks[sig[from]];
            if (v.kind == Tok::Number && std::strtod(v.text.c_str(), nullptr) == 0) {
                v.out = "NULL";
                continue;
            }
            if (v.kind == Tok::Param) {
                int ordinal = 0;
                for (size_t j = 0; j <= sig[from]; j++)
                    if (toks[j].kind == Tok::Param)
                        ordinal++;
                out.serialParam = ordinal;
                continue;
            }
        }
        columnValue(toks, sig, from, to, columns[static_cast<size_t>(c)], out, catalog);
        if (c == numbered) {
            numberedGiven = true;
            toks[sig[from]].out = "coalesce(" + toks[sig[from]].out;
            toks[sig[to - 1]].out += ", 0)";
        }
    }
    if (numbered >= 0 && !numberedGiven && listClose != SIZE_MAX && close < sig.size() &&
        values.size() == target.size()) {
        const std::string& name = columns[static_cast<size_t>(numbered)].name;
        toks[sig[listClose]].out = ", " + ixQuoteName(name) + toks[sig[listClose]].out;
        toks[sig[close]].out = ", 0" + toks[sig[close]].out;
    }
}

// UPDATE table SET column = value, ... | (columns) = (values): the values
// go to their columns' stored forms.
void updateValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out,
                  const IxCatalog& catalog) {
    size_t k = 1;
    if (k >= sig.size())
        return;
    std::string table = tableName(toks, sig, k);
    if (k >= sig.size() || !is(toks[sig[k]], "SET"))
        return;
    int serial = -1;
    std::vector<IxTableColumn> columns = tableColumns(table, catalog, serial);
    if (columns.empty())
        return;
    // The assignments end at the WHERE of depth 0.
    size_t end = sig.size();
    int depth = 0;
    for (size_t j = k + 1; j < sig.size(); j++) {
        const Tok& t = toks[sig[j]];
        if (t.text == "(")
            depth++;
        else if (t.text == ")")
            depth--;
        else if (depth == 0 && is(t, "WHERE")) {
            end = j;
            break;
        }
    }
    size_t j = k + 1;
    while (j < end) {
        if (toks[sig[j]].text == "(") {
            // (columns) = (values)
            size_t closeNames = 0;
            auto names = elements(toks, sig, j, closeNames);
            size_t eq = closeNames + 1;
            if (eq + 1 >= end || toks[sig[eq]].text != "=" || toks[sig[eq + 1]].text != "(")
                return;
            size_t closeValues = 0;
            auto values = elements(toks, sig, eq + 1, closeValues);
            for (size_t i = 0; i < names.size() && i < values.size(); i++) {
                int c = columnIndex(columns, rawText(toks, sig, names[i].first, names[i].second));
                if (c >= 0)
                    columnValue(toks, sig, values[i].first, values[i].second,
                                columns[static_cast<size_t>(c)], out, catalog);
            }
            j = closeValues + 1;
        } else {
            // column = value
            if (j + 1 >= end || toks[sig[j + 1]].text != "=")
                return;
            size_t from = j + 2, to = from;
            int d = 0;
            while (to < end) {
                const std::string& t = toks[sig[to]].text;
                if (t == "(")
                    d++;
                else if (t == ")")
                    d--;
                else if (t == "," && d == 0)
                    break;
                to++;
            }
            int c = columnIndex(columns, toks[sig[j]].text);
            if (c >= 0)
                columnValue(toks, sig, from, to, columns[static_cast<size_t>(c)], out, catalog);
            j = to;
        }
        if (j < end && toks[sig[j]].text == ",")
            j++;
        else
            break;
    }
}

// --- schema statements -------------------------------------------------------------

constexpr const char* INDEX_PREFIX = "idx#";

// A name as written, without its double quotes, in lower case.
std::string plainName(const Tok& t) {
    std::string n = t.text;
    if (t.kind == Tok::Quoted && n.size() >= 2)
        n = n.substr(1, n.size() - 2);
    return lower(n);
}

// The text of the tokens sig[from] .. sig[to - 1] with the blanks between
// them: as rewritten (out) or as written.
std::string spanText(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                     size_t to, bool rewritten) {
    std::string s;
    if (from >= to || to > sig.size())
        return s;
    for (size_t i = sig[from]; i <= sig[to - 1]; i++)
        s += rewritten ? toks[i].out : toks[i].text;
    return s;
}

// The words that begin a constraint of a column or table definition.
bool constraintStart(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k) {
    const Tok& t = toks[sig[k]];
    if (is(t, "NULL"))
        return !(k > 0 && is(toks[sig[k - 1]], "NOT"));
    return is(t, "NOT") || is(t, "UNIQUE") || is(t, "DISTINCT") || is(t, "PRIMARY") ||
           is(t, "REFERENCES") || is(t, "CHECK") || is(t, "FOREIGN") || is(t, "DEFAULT");
}

// The constraints of one element [from, to): a name written after its
// constraint ("UNIQUE (a) CONSTRAINT u") goes before it, DISTINCT is
// UNIQUE, and a DEFAULT of TODAY becomes an expression SQLite takes.
void constraints(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to) {
    size_t open = SIZE_MAX;  // the start of the last constraint not yet named
    bool named = false;      // "CONSTRAINT n" came before the next constraint
    bool foreign = false;    // in FOREIGN KEY (...), whose REFERENCES follows
    for (size_t k = from; k < to; k++) {
        Tok& t = toks[sig[k]];
        if (isPunct(t, "(")) {
            k = closing(toks, sig, k);
            continue;
        }
        if (is(t, "CONSTRAINT") && k + 1 < to) {
            if (open != SIZE_MAX) {
                // (a constraint rewritten away, the serial's own key, loses its name)
                if (!toks[sig[open]].out.empty())
                    toks[sig[open]].out =
                        "CONSTRAINT " + toks[sig[k + 1]].out + " " + toks[sig[open]].out;
                clear(toks, sig, k, k + 2);
                open = SIZE_MAX;
            } else {
                named = true;
            }
            k++;
            continue;
        }
        if (is(t, "IN") && k + 1 < to && k > from && toks[sig[k + 1]].kind == Tok::Word) {
            // BYTE IN TABLE, TEXT IN blobspace: where the server keeps them.
            clear(toks, sig, k, k + 2);
            k++;
            continue;
        }
        if (!constraintStart(toks, sig, k) || (foreign && is(t, "REFERENCES")))
            continue;
        foreign = is(t, "FOREIGN");
        if (is(t, "DISTINCT"))
            t.out = "UNIQUE";
        if (is(t, "DEFAULT") && k + 1 < to &&
            toks[sig[k + 1]].out.find("'now'") != std::string::npos)
            toks[sig[k + 1]].out = "(" + toks[sig[k + 1]].out + ")";  // TODAY, CURRENT
        open = named ? SIZE_MAX : k;
        named = false;
    }
}

// The declared type of a column definition [from, to) (the name first),
// type -1 when it is not one of ours.
SqlColType declaredType(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                        size_t to) {
    size_t end = from + 1;
    while (end < to && !constraintStart(toks, sig, end) && !is(toks[sig[end]], "CONSTRAINT") &&
           !is(toks[sig[end]], "BEFORE") && !is(toks[sig[end]], "COLLATE")) {
        if (isPunct(toks[sig[end]], "("))
            end = closing(toks, sig, end);
        end++;
    }
    SqlColType t{-1, 0};
    std::string phrase;
    for (size_t k = from + 1; k < end && k < to; k++)
        phrase += (k > from + 1 ? " " : "") + toks[sig[k]].text;
    if (!sqlParseDeclType(phrase.c_str(), t))
        t = {-1, 0};
    return t;
}

// A column definition of ALTER TABLE ADD or MODIFY [from, to).
bool alterColumn(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 IxAlter::Kind kind, IxStatement& out) {
    if (from >= to || (toks[sig[from]].kind != Tok::Word && toks[sig[from]].kind != Tok::Quoted))
        return false;
    IxAlter a{kind, plainName(toks[sig[from]]), "", "", {-1, 0}};
    if (kind == IxAlter::AddColumn && to >= from + 3 && is(toks[sig[to - 2]], "BEFORE")) {
        a.before = plainName(toks[sig[to - 1]]);
        to -= 2;
    }
    a.type = declaredType(toks, sig, from, to);
    std::string serialStart;
    columnType(toks, sig, from + 1, to, true, serialStart);
    constraints(toks, sig, from + 1, to);
    a.definition = spanText(toks, sig, from, to, true);
    out.alter.push_back(std::move(a));
    return true;
}

// A table constraint of ALTER TABLE ADD CONSTRAINT [from, to).
bool alterConstraint(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                     IxStatement& out) {
    if (from >= to)
        return false;
    constraints(toks, sig, from, to);
    out.alter.push_back(
        {IxAlter::AddConstraint, "", spanText(toks, sig, from, to, true), "", {-1, 0}});
    return true;
}

// The parts of a clause after its words: a parenthesised list, or the rest
// as one part.
std::vector<std::pair<size_t, size_t>> clauseParts(const std::vector<Tok>& toks,
                                                   const std::vector<size_t>& sig, size_t k,
                                                   size_t end) {
    if (k < end && isPunct(toks[sig[k]], "(")) {
        size_t close = 0;
        auto parts = elements(toks, sig, k, close);
        if (close + 1 == end)
            return parts;
    }
    return {{k, end}};
}

// ALTER TABLE t clause, ...: false when a clause is not one the adapter
// carries out (SQLite gets the text as written).
bool alterTable(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, const char* w) { return k < sig.size() && is(toks[sig[k]], w); };
    size_t k = 2;
    if (k >= sig.size())
        return false;
    out.table = tableName(toks, sig, k);
    if (out.table.size() >= 2 && out.table[0] == '"')
        out.table = out.table.substr(1, out.table.size() - 2);
    size_t end = sig.size();
    while (end > k && isPunct(toks[sig[end - 1]], ";"))
        end--;
    // The clauses, split at the commas outside parentheses.
    std::vector<std::pair<size_t, size_t>> clauses;
    size_t from = k;
    for (size_t j = k; j < end; j++) {
        if (isPunct(toks[sig[j]], "("))
            j = closing(toks, sig, j);
        else if (isPunct(toks[sig[j]], ",")) {
            clauses.push_back({from, j});
            from = j + 1;
        }
    }
    clauses.push_back({from, end});
    for (auto [a, b] : clauses) {
        if (a >= b)
            return false;
        size_t c = a + 1;
        if (word(a, "ADD") && word(c, "CONSTRAINT")) {
            // ADD CONSTRAINT n UNIQUE (...): the name in front, as SQLite has it.
            bool nameFirst =
                c + 2 < b && !constraintStart(toks, sig, c + 1) && !isPunct(toks[sig[c + 1]], "(");
            auto parts = nameFirst ? std::vector<std::pair<size_t, size_t>>{{c, b}}
                                   : clauseParts(toks, sig, c + 1, b);
            for (auto [f, t] : parts)
                if (!alterConstraint(toks, sig, f, t, out))
                    return false;
        } else if (word(a, "DROP") && word(c, "CONSTRAINT")) {
            for (auto [f, t] : clauseParts(toks, sig, c + 1, b)) {
                if (t != f + 1)
                    return false;
                out.alter.push_back(
                    {IxAlter::DropConstraint, plainName(toks[sig[f]]), "", "", {-1, 0}});
            }
        } else if ((word(a, "ADD") || word(a, "DROP")) &&
                   (word(c, "ROWIDS") || word(c, "CRCOLS")) && b == c + 1) {
            // Storage of the server's own: nothing to do.
        } else if ((word(a, "MODIFY") && word(c, "NEXT")) || (word(a, "LOCK") && word(c, "MODE"))) {
            // Extent sizes and lock granularity: nothing to do.
        } else if (word(a, "ADD") || word(a, "MODIFY")) {
            if (word(c, "COLUMN"))
                c++;
            IxAlter::Kind kind = word(a, "ADD") ? IxAlter::AddColumn : IxAlter::ModifyColumn;
            for (auto [f, t] : clauseParts(toks, sig, c, b))
                if (!alterColumn(toks, sig, f, t, kind, out))
                    return false;
        } else if (word(a, "DROP")) {
            if (word(c, "COLUMN"))
                c++;
            for (auto [f, t] : clauseParts(toks, sig, c, b)) {
                if (t != f + 1)
                    return false;
                out.alter.push_back(
                    {IxAlter::DropColumn, plainName(toks[sig[f]]), "", "", {-1, 0}});
            }
        } else {
            return false;
        }
    }
    out.special = IxSpecial::AlterTable;
    return true;
}

// CREATE [UNIQUE|DISTINCT] [CLUSTER] INDEX [owner.]i ON t (...) [storage]:
// the index under its stored name, the words SQLite does not know dropped.
bool createIndex(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    size_t k = 1;
    auto word = [&](size_t j, const char* w) { return j < sig.size() && is(toks[sig[j]], w); };
    if (word(k, "UNIQUE") || word(k, "DISTINCT"))
        toks[sig[k++]].out = "UNIQUE";
    if (word(k, "CLUSTER")) {
        clear(toks, sig, k, k + 1);
        k++;
    }
    if (!word(k, "INDEX") || k + 3 >= sig.size())
        return false;
    k++;
    if (word(k, "IF"))
        return false;  // SQLite's own form: left as written
    size_t nameAt = k;
    if (k + 2 < sig.size() && isPunct(toks[sig[k + 1]], ".")) {
        clear(toks, sig, k, k + 2);
        nameAt = k + 2;
    }
    out.index = plainName(toks[sig[nameAt]]);
    toks[sig[nameAt]].out = ixQuoteName(ixIndexName(out.index));
    k = nameAt + 1;
    if (!word(k, "ON") || k + 1 >= sig.size())
        return false;
    k++;
    tableName(toks, sig, k);
    out.table = plainName(toks[sig[k - 1]]);
    if (k < sig.size() && isPunct(toks[sig[k]], "(")) {
        size_t close = closing(toks, sig, k);
        // USING, IN dbspace, FILLFACTOR ...: the server's storage.
        if (close + 1 < sig.size())
            clear(toks, sig, close + 1, sig.size());
    }
    out.special = IxSpecial::CreateIndex;
    return true;
}

// The schema statements of the adapter's own or rewritten for SQLite;
// false for the others.
bool schemaStatement(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, const char* w) { return k < sig.size() && is(toks[sig[k]], w); };
    if (word(0, "ALTER") && word(1, "TABLE"))
        return alterTable(toks, sig, out);
    if (word(0, "ALTER") && word(1, "INDEX") && sig.size() >= 4 &&
        word(sig.size() - 1, "CLUSTER")) {
        out.special = IxSpecial::Ignored;
        return true;
    }
    if (word(0, "CREATE"))
        return createIndex(toks, sig, out);
    if (word(0, "DROP") && word(1, "INDEX") && sig.size() >= 3 && !word(2, "IF")) {
        size_t k = sig.size() - 1;
        while (k > 2 && isPunct(toks[sig[k]], ";"))
            k--;
        out.index = plainName(toks[sig[k]]);
        out.special = IxSpecial::DropIndex;
        return true;
    }
    if (word(0, "RENAME") && word(1, "TABLE") && sig.size() == 5 && word(3, "TO")) {
        toks[sig[0]].out = "ALTER";
        toks[sig[3]].out = "RENAME TO";
        return true;
    }
    if (word(0, "RENAME") && word(1, "COLUMN") && sig.size() == 7 && isPunct(toks[sig[3]], ".") &&
        word(5, "TO")) {
        // RENAME COLUMN t.a TO b
        toks[sig[0]].out = "ALTER";
        toks[sig[1]].out = "TABLE";
        toks[sig[3]].out = " RENAME COLUMN ";
        return true;
    }
    return false;
}

// The units of a DATETIME qualifier, in order, with the text before each
// unit's digits and its strftime() field.
struct TimeUnit {
    const char* name;
    const char* separator;
    const char* field;
};
constexpr TimeUnit TIME_UNITS[] = {
    {"YEAR", "", "%Y"},    {"MONTH", "-", "%m"},  {"DAY", "-", "%d"},  {"HOUR", " ", "%H"},
    {"MINUTE", ":", "%M"}, {"SECOND", ":", "%S"}, {"FRACTION", "", ""}};
constexpr size_t UNIT_SECOND = 5, UNIT_FRACTION = 6;
static_assert(std::size(TIME_UNITS) == UNIT_FRACTION + 1);

size_t timeUnit(const Tok& t) {
    for (size_t u = 0; u < std::size(TIME_UNITS); u++)
        if (is(t, TIME_UNITS[u].name))
            return u;
    return SIZE_MAX;
}

// CURRENT [first TO last]: the local time now in the stored text of that
// qualifier (YEAR TO FRACTION(3) without one); k moves to its last token.
bool currentTime(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t& k) {
    size_t first = 0, last = UNIT_FRACTION, digits = 3;
    size_t end = k + 1;
    if (end < sig.size() && timeUnit(toks[sig[end]]) != SIZE_MAX) {
        first = last = timeUnit(toks[sig[end]]);
        end++;
        if (end + 1 < sig.size() && is(toks[sig[end]], "TO") &&
            timeUnit(toks[sig[end + 1]]) != SIZE_MAX) {
            last = timeUnit(toks[sig[end + 1]]);
            end += 2;
        }
        if (last == UNIT_FRACTION && end + 2 < sig.size() && isPunct(toks[sig[end]], "(")) {
            digits = static_cast<size_t>(std::strtol(toks[sig[end + 1]].text.c_str(), nullptr, 10));
            end = closing(toks, sig, end) + 1;
        }
    }
    if (first > last || first == UNIT_FRACTION || digits < 1 || digits > 5 || end > sig.size())
        return false;
    std::string format;
    for (size_t u = first; u <= last && u <= UNIT_SECOND; u++)
        format += std::string(u > first ? TIME_UNITS[u].separator : "") + TIME_UNITS[u].field;
    std::string expr;
    if (last == UNIT_FRACTION) {
        // %f is the seconds with three digits of fraction.
        if (first == UNIT_SECOND)
            format = "%f";
        else
            format.replace(format.size() - 2, 2, "%f");
        expr = "strftime('" + format + "','now','localtime')";
        // The text's length is fixed by the format (a year 4 characters,
        // %f 6, every other field 2): cutting to a constant length keeps
        // arithmetic out of the generated text.
        size_t width = 0;
        for (size_t i = 0; i < format.size(); i++) {
            if (format[i] != '%') {
                width++;
                continue;
            }
            char f = format[++i];
            width += f == 'Y' ? 4 : f == 'f' ? 6 : 2;
        }
        if (digits < 3)
            expr = "substr(" + expr + ", 1, " + std::to_string(width - (3 - digits)) + ")";
        else if (digits > 3)
            expr = "(" + expr + " || '" + std::string(digits - 3, '0') + "')";
    } else {
        expr = "strftime('" + format + "','now','localtime')";
    }
    clear(toks, sig, k, end);
    toks[sig[k]].out = expr;
    k = end - 1;
    return true;
}

// Owner names before table names ("informix".cliente, informix.cliente
// where a table is named): SQLite has no owners, and would read the owner
// as the name of an attached database. A double-quoted owner goes wherever
// it stands; an unquoted one after TABLE, INTO, UPDATE, FROM, JOIN,
// REFERENCES and the ON of CREATE INDEX (elsewhere a.b is a column).
void ownerNames(std::vector<Tok>& toks) {
    std::vector<size_t> sig = significant(toks);
    bool index = false;
    for (size_t k = 0; k + 2 < sig.size(); k++) {
        const Tok& owner = toks[sig[k]];
        index = index || is(owner, "INDEX");
        if (!isPunct(toks[sig[k + 1]], ".") ||
            (toks[sig[k + 2]].kind != Tok::Word && toks[sig[k + 2]].kind != Tok::Quoted))
            continue;
        bool named = owner.kind == Tok::Quoted;
        if (owner.kind == Tok::Word && k > 0 && !is(owner, "main") && !is(owner, "temp")) {
            const Tok& before = toks[sig[k - 1]];
            named = is(before, "TABLE") || is(before, "INTO") || is(before, "UPDATE") ||
                    is(before, "FROM") || is(before, "JOIN") || is(before, "REFERENCES") ||
                    (index && is(before, "ON"));
        }
        if (!named)
            continue;
        for (size_t i = sig[k]; i <= sig[k + 1]; i++) {
            toks[i].kind = Tok::Space;
            toks[i].out.clear();
        }
        k++;
    }
}

// DATETIME (value) qualifier and INTERVAL (value) qualifier: the value's
// stored text as a string, or the conversion error.
void timeLiterals(std::vector<Tok>& toks, IxStatement& out, const IxCatalog& catalog) {
    std::vector<size_t> sig = significant(toks);
    for (size_t k = 0; k < sig.size(); k++) {
        // A CURRENT alone is the time only after DEFAULT (elsewhere it may
        // be a column's name).
        if (is(toks[sig[k]], "CURRENT") && !(k > 0 && isPunct(toks[sig[k - 1]], ".")) &&
            ((k + 1 < sig.size() && timeUnit(toks[sig[k + 1]]) != SIZE_MAX) ||
             (k > 0 && is(toks[sig[k - 1]], "DEFAULT")))) {
            currentTime(toks, sig, k);
            continue;
        }
        if (k + 3 >= sig.size())
            continue;
        const Tok& head = toks[sig[k]];
        if (!(is(head, "DATETIME") || is(head, "INTERVAL")) || !isPunct(toks[sig[k + 1]], "("))
            continue;
        size_t close = closing(toks, sig, k + 1);
        size_t stop = close + 1;
        std::string phrase = head.text;
        while (stop < sig.size()) {
            const Tok& t = toks[sig[stop]];
            if (timeUnit(t) != SIZE_MAX || is(t, "TO")) {
                phrase += " " + t.text;
                stop++;
            } else if (isPunct(t, "(") && stop > close + 1) {
                size_t end = closing(toks, sig, stop);
                for (size_t j = stop; j <= end && j < sig.size(); j++)
                    phrase += toks[sig[j]].text;
                stop = end + 1;
            } else {
                break;
            }
        }
        SqlColType type;
        if (stop == close + 1 || close >= sig.size() || !catalog.literal ||
            !sqlParseDeclType(phrase.c_str(), type))
            continue;
        std::string value;
        for (size_t i = sig[k + 1] + 1; i < sig[close]; i++)
            value += toks[i].text;
        std::string text;
        int rc = catalog.literal("'" + value + "'", true, type, text);
        if (rc < 0) {
            if (out.error == 0)
                out.error = rc;
            continue;
        }
        if (rc != 0)
            continue;
        for (size_t i = sig[k]; i < sig[stop - 1] + 1; i++) {
            toks[i].kind = Tok::Space;
            toks[i].out.clear();
        }
        toks[sig[k]] = {{text == "NULL" ? Tok::Word : Tok::String, text}, text};
        k = stop - 1;
    }
}

// The database name of DATABASE and CREATE/DROP DATABASE: the tokens up to
// EXCLUSIVE, WITH or the end, as written (a quoted name without quotes).
std::string databaseName(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k,
                         bool& exclusive) {
    std::string name;
    for (; k < sig.size(); k++) {
        const Tok& t = toks[sig[k]];
        if (is(t, "EXCLUSIVE")) {
            exclusive = true;
            break;
        }
        if (is(t, "WITH") || t.text == ";")
            break;
        if (t.kind == Tok::String || t.kind == Tok::Quoted)
            name += t.text.substr(1, t.text.size() >= 2 ? t.text.size() - 2 : 0);
        else
            name += t.text;
    }
    return name;
}

bool specialStatement(const std::vector<Tok>& toks, const std::vector<size_t>& sig,
                      IxStatement& out) {
    if (sig.empty())
        return false;
    auto word = [&](size_t k, const char* w) { return k < sig.size() && is(toks[sig[k]], w); };
    if (word(0, "DATABASE")) {
        out.special = IxSpecial::Database;
        out.kind = SQ_DATABASE;
        out.name = databaseName(toks, sig, 1, out.exclusive);
    } else if (word(0, "CREATE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CreateDatabase;
        out.name = databaseName(toks, sig, 2, out.exclusive);
    } else if (word(0, "CLOSE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CloseDatabase;
    } else if (word(0, "DROP") && word(1, "DATABASE")) {
        out.special = IxSpecial::DropDatabase;
        out.name = databaseName(toks, sig, 2, out.exclusive);
    } else if (word(0, "SET") && word(1, "LOCK") && word(2, "MODE")) {
        out.special = IxSpecial::LockMode;
        size_t k = word(3, "TO") ? 4 : 3;
        if (word(k, "NOT")) {
            out.lockWait = 0;
        } else {
            out.lockWait = -1;
            if (k + 1 < sig.size() && toks[sig[k + 1]].kind == Tok::Number)
                out.lockWait =
                    static_cast<int>(std::strtol(toks[sig[k + 1]].text.c_str(), nullptr, 10));
        }
    } else if ((word(0, "SET") && (word(1, "ISOLATION") || word(1, "EXPLAIN"))) ||
               (word(0, "LOCK") && word(1, "TABLE")) || (word(0, "UNLOCK") && word(1, "TABLE")) ||
               (word(0, "UPDATE") && word(1, "STATISTICS"))) {
        out.special = IxSpecial::Ignored;
    } else if (word(0, "BEGIN") && word(1, "WORK")) {
        out.special = IxSpecial::BeginWork;
    } else if (word(0, "COMMIT") && word(1, "WORK")) {
        out.special = IxSpecial::CommitWork;
    } else if (word(0, "ROLLBACK") && word(1, "WORK")) {
        out.special = IxSpecial::RollbackWork;
    } else {
        return false;
    }
    if (out.kind == SQ_SELECT)
        out.kind = SQ_OTHER;
    return true;
}

// The words that end a list of tables (FROM a x, b y).
bool tableListEnd(const Tok& t) {
    static const char* const words[] = {
        "WHERE", "GROUP",   "ORDER",  "HAVING",    "LIMIT",   "UNION",  "EXCEPT", "INTERSECT",
        "JOIN",  "LEFT",    "RIGHT",  "INNER",     "OUTER",   "CROSS",  "FULL",   "NATURAL",
        "ON",    "USING",   "WINDOW", "SET",       "VALUES",  "SELECT", "INTO",   "FOR",
        "AS",    "INDEXED", "NOT",    "RETURNING", "DEFAULT",
    };
    for (const char* w : words)
        if (is(t, w))
            return true;
    return false;
}

// The columns of the statement's tables (after FROM, JOIN, UPDATE, INTO)
// that hold their decimals as floating point, unless a table of the
// statement has another column of that name.
IxFloatingColumns floatingColumns(const std::vector<Tok>& toks, const std::vector<size_t>& sig,
                                  const IxCatalog& catalog) {
    IxFloatingColumns floating, others;
    std::vector<std::string> seen;
    auto table = [&](size_t k) {
        const Tok& t = toks[sig[k]];
        if (t.kind != Tok::Word && t.kind != Tok::Quoted)
            return;
        std::string name = plainName(t);
        for (const std::string& s : seen)
            if (s == name)
                return;
        seen.push_back(name);
        int serial = -1;
        for (const IxTableColumn& c : tableColumns(name, catalog, serial))
            (c.floating ? floating : others).insert(c.name);
    };
    for (size_t k = 0; k + 1 < sig.size(); k++) {
        const Tok& t = toks[sig[k]];
        if (is(t, "JOIN") || is(t, "UPDATE") || is(t, "INTO")) {
            table(k + 1);
        } else if (is(t, "FROM")) {
            // FROM a [AS] [x], b ...
            for (size_t j = k + 1; j < sig.size(); j++) {
                table(j);
                j++;
                if (j < sig.size() && is(toks[sig[j]], "AS"))
                    j++;
                if (j < sig.size() && toks[sig[j]].kind == Tok::Word && !tableListEnd(toks[sig[j]]))
                    j++;
                if (j >= sig.size() || !isPunct(toks[sig[j]], ","))
                    break;
            }
        }
    }
    for (const std::string& n : others)
        floating.erase(n);
    return floating;
}

}  // namespace

void ixRewrite(const std::string& text, IxStatement& out, const IxCatalog& catalog) {
    out = IxStatement();
    std::vector<Tok> toks = tokenize(text);
    for (Tok& t : toks)
        if (t.kind == Tok::Quoted)
            t.out = asString(t.text);
    ownerNames(toks);
    timeLiterals(toks, out, catalog);
    std::vector<size_t> sig = significant(toks);
    if (specialStatement(toks, sig, out))
        return;

    for (size_t k = 0; k < sig.size(); k++) {
        Tok& t = toks[sig[k]];
        if (t.kind == Tok::Param)
            out.params++;
        else if (is(t, "MATCHES"))
            t.out = "MATCH";
        else if (is(t, "TODAY") && !(k + 1 < sig.size() && toks[sig[k + 1]].text == "(") &&
                 !(k > 0 && toks[sig[k - 1]].text == "."))
            t.out = "date('now','localtime')";
    }
    auto word = [&](size_t k, const char* w) { return k < sig.size() && is(toks[sig[k]], w); };
    if (word(0, "SELECT")) {
        out.kind = SQ_SELECT;
        // FOR UPDATE [OF columns] / FOR READ ONLY at the end.
        for (size_t k = 1; k + 1 < sig.size(); k++) {
            if (!word(k, "FOR"))
                continue;
            if (word(k + 1, "UPDATE")) {
                out.hiddenRowid = true;
                clear(toks, sig, k, sig.size());
                break;
            }
            if (word(k + 1, "READ") && word(k + 2, "ONLY")) {
                clear(toks, sig, k, k + 3);
                break;
            }
        }
        if (out.hiddenRowid) {
            // ", rowid" before the FROM of the outer select.
            int depth = 0;
            for (size_t k = 1; k < sig.size(); k++) {
                const Tok& t = toks[sig[k]];
                if (t.text == "(")
                    depth++;
                else if (t.text == ")")
                    depth--;
                else if (depth == 0 && is(t, "FROM")) {
                    toks[sig[k]].out = ", rowid " + toks[sig[k]].out;
                    break;
                }
            }
        }
    } else if (word(0, "INSERT")) {
        out.kind = SQ_INSERT;
        out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
        insertValues(toks, sig, out, catalog);
    } else if (word(0, "UPDATE") || word(0, "DELETE")) {
        out.kind = word(0, "UPDATE") ? SQ_UPDATE : SQ_DELETE;
        out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
        if (out.kind == SQ_UPDATE)
            updateValues(toks, sig, out, catalog);
        size_t n = sig.size();
        if (n >= 5 && word(n - 4, "WHERE") && word(n - 3, "CURRENT") && word(n - 2, "OF")) {
            out.currentOf = toks[sig[n - 1]].text;
            clear(toks, sig, n - 4, n);
            toks[sig[n - 4]].out = "WHERE rowid = ?";
        }
    } else {
        out.kind = SQ_OTHER;
        out.ddl = word(0, "CREATE") || word(0, "DROP") || word(0, "ALTER") || word(0, "RENAME");
        if (schemaStatement(toks, sig, out)) {
            // rewritten in place, or carried out by the adapter
        } else if (word(0, "CREATE")) {
            size_t k = 1;
            bool temp = word(k, "TEMP") || word(k, "TEMPORARY");
            if (temp)
                k++;
            if (word(k, "TABLE"))
                createTable(toks, sig, k + 1, temp, out);
        }
    }
    for (const Tok& t : toks)
        out.sql += t.out;
    if (out.ddl)
        return;
    IxArith arith = ixExactArith(out.sql, floatingColumns(toks, sig, catalog));
    if (arith.tooDeep) {
        out.error = IX_ERR_SYNTAX;
        out.errorText = "expressions nested more than " + std::to_string(IX_ARITH_DEPTH) + " deep";
        return;
    }
    out.sql = std::move(arith.sql);
    out.results = std::move(arith.results);
}

bool ixSingle(const std::string& text, std::string& statement) {
    statement.clear();
    bool ended = false;
    for (const Tok& t : tokenize(text)) {
        if (ended) {
            if (t.kind != Tok::Space)
                return false;
        } else if (t.kind == Tok::Punct && t.text == ";") {
            ended = true;
        } else {
            statement += t.text;
        }
    }
    return true;
}

std::string ixIndexName(const std::string& name) { return INDEX_PREFIX + lower(name); }

bool ixParseTable(const std::string& sql, IxTableDef& def) {
    def = IxTableDef();
    std::vector<Tok> toks = tokenize(sql);
    std::vector<size_t> sig = significant(toks);
    size_t open = 0;
    while (open < sig.size() && !isPunct(toks[sig[open]], "("))
        open++;
    if (open >= sig.size())
        return false;
    size_t close = 0;
    auto elems = elements(toks, sig, open, close);
    if (close >= sig.size())
        return false;
    for (size_t i = 0; i < sig[open]; i++)
        def.head += toks[i].text;
    for (size_t i = sig[close] + 1; i < toks.size(); i++)
        def.tail += toks[i].text;
    for (auto [from, to] : elems) {
        IxTableDef::Element e;
        const Tok& head = toks[sig[from]];
        e.column = !(is(head, "CONSTRAINT") || is(head, "PRIMARY") || is(head, "UNIQUE") ||
                     is(head, "CHECK") || is(head, "FOREIGN"));
        e.text = spanText(toks, sig, from, to, false);
        if (e.column) {
            e.name = plainName(head);
        } else {
            for (size_t k = from; k < to && !is(toks[sig[k]], "REFERENCES"); k++)
                if (toks[sig[k]].kind == Tok::Word || toks[sig[k]].kind == Tok::Quoted)
                    e.columns.push_back(plainName(toks[sig[k]]));
        }
        def.elements.push_back(std::move(e));
    }
    return true;
}

std::string ixPrimaryAsUnique(const std::string& constraint) {
    std::vector<Tok> toks = tokenize(constraint);
    std::vector<size_t> sig = significant(toks);
    size_t k = !sig.empty() && is(toks[sig[0]], "CONSTRAINT") ? 2 : 0;
    if (k + 1 >= sig.size() || !is(toks[sig[k]], "PRIMARY") || !is(toks[sig[k + 1]], "KEY"))
        return constraint;
    toks[sig[k]].out = "UNIQUE";
    clear(toks, sig, k + 1, k + 2);
    std::string out;
    for (const Tok& t : toks)
        out += t.out;
    return out;
}

bool ixDropColumnConstraint(std::string& column, const std::string& name) {
    std::vector<Tok> toks = tokenize(column);
    std::vector<size_t> sig = significant(toks);
    for (size_t k = 1; k + 1 < sig.size(); k++) {
        if (isPunct(toks[sig[k]], "(")) {
            k = closing(toks, sig, k);
            continue;
        }
        if (!is(toks[sig[k]], "CONSTRAINT") || plainName(toks[sig[k + 1]]) != name)
            continue;
        // The named constraint runs up to the next constraint after its own words.
        size_t end = k + 3;
        while (end < sig.size()) {
            if (isPunct(toks[sig[end]], "(")) {
                end = closing(toks, sig, end) + 1;
                continue;
            }
            if (is(toks[sig[end]], "CONSTRAINT") ||
                (constraintStart(toks, sig, end) && !is(toks[sig[end]], "NULL")))
                break;
            end++;
        }
        clear(toks, sig, k, end);
        column.clear();
        for (const Tok& t : toks)
            column += t.out;
        return true;
    }
    return false;
}
