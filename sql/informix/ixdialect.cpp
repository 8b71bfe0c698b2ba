#include "sql/informix/ixdialect.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "sql/informix/esql.h"
#include "sql/informix/ixdates.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixrewrite.h"
#include "sql/informix/ixserial.h"
#include "sql/informix/ixviews.h"
#include "sql/sqltypes.h"

// The rewrites, by the steps of ixRewrite that make them, in their order.
//
//   what the program writes              what SQLite gets
//
// The text (quotedTexts; ixRefused and ixSingle run before, in the adapter)
//   "text"                               'text' (a string, not a name)
//   { comment }                          a blank
//   CREATE/DROP/ALTER/EXECUTE PROCEDURE, FUNCTION, ROUTINE; triggers that
//   EXECUTE PROCEDURE; CAST, TYPE, OPCLASS, AGGREGATE, ACCESS_METHOD
//                                        refused (-201), nothing runs
// Synonyms (ixSynonym, ixviews.cpp; the rest of the rewrite runs on the view)
//   CREATE [PUBLIC|PRIVATE] SYNONYM s FOR t
//                                        CREATE VIEW s AS /* synonym */
//                                        SELECT * FROM t (-206 when t is
//                                        none)
//   DROP SYNONYM s                       DROP VIEW s, when s was made so;
//                                        else refused (-201), or -206
// Names (ixQualifiedNames, ixnames.cpp)
//   'owner'.t, "owner".t; owner.t where a table is named (after TABLE,
//   INTO, UPDATE, FROM and its commas, JOIN, REFERENCES, VIEW, TRUNCATE,
//   CREATE INDEX's ON) and after CONSTRAINT
//                                        t
//   db:t, db@server:t, db:owner.t        t when db is the current
//                                        database, else refused (-201)
// Time literals (ixTimeLiterals, ixtime.cpp)
//   DATETIME (2024-03-07 10:30) YEAR TO MINUTE, INTERVAL (5) DAY TO DAY
//                                        the value's stored text '...'
//   CURRENT first TO last; CURRENT alone where a value stands (VALUES,
//   SET's right, WHERE, HAVING, DEFAULT) or before + and -
//                                        strftime(...,'now','localtime'): the
//                                        stored text of that qualifier
// Statements of the adapter's own (specialStatement)
//   DATABASE, CREATE/CLOSE/DROP DATABASE carried out by the adapter (the
//                                        storage and logging of CREATE
//                                        DATABASE dropped)
//   SET LOCK MODE TO [NOT] WAIT [n]      the adapter's busy timeout
//   SET ISOLATION, SET EXPLAIN, LOCK TABLE, UNLOCK TABLE, UPDATE STATISTICS,
//   GRANT, REVOKE, CREATE/DROP/SET ROLE, SET CONSTRAINTS
//                                        accepted, nothing done
//   BEGIN WORK, COMMIT WORK, ROLLBACK WORK
//                                        transactions: COMMIT and ROLLBACK
//                                        close the cursors without HOLD
//                                        (SQLite's own BEGIN, COMMIT
//                                        TRANSACTION ... close none)
// Keywords as names (ixKeywordNames, ixnames.cpp)
//   CREATE TABLE group (order INTEGER, from DATE, ...), t.order, SET
//   default = ...                        "group", "order", "from", "default"
// Words inside expressions (ixExpressionWords, ixwords.cpp)
//   a MATCHES b [ESCAPE c]               a MATCH b [ESCAPE c]: match(b, a, c)
//   TODAY                                date('now','localtime')
//   USER where a value stands            user()
//   NVL(a, b)                            ifnull(a, b)
//   DECODE(e, s1, r1, ..., d)            CASE (e) WHEN (s1) THEN (r1) ...
//                                        ELSE (d) END
//   column[m,n], column[m]               substr(column, m, n - m + 1)
// Time arithmetic (ixTimeArithmetic, ixtime.cpp; the functions: ixdates.h)
//   EXTEND(v [, first TO last])          extend(v, qualifier, v's qualifier)
//   n UNITS unit                         units(n, unit)
//   v + n UNITS unit, v - n UNITS unit   units_add(v, n, unit, v's
//                                        qualifier), units_sub(...)
// The statement (selectStatement, insertStatement, changeStatement,
// otherStatement and the schema statements)
//   SELECT ... FOR UPDATE [OF ...]       SELECT ..., rowid (hidden) ...
//   SELECT ... FOR READ ONLY             dropped
//   UPDATE/DELETE ... WHERE CURRENT OF c ... WHERE rowid = ? (c's row)
//   INSERT: 0 or NULL for a serial       NULL (SQLite numbers the row)
//   INSERT/UPDATE values of typed columns:
//     a literal, with its sign           the column's stored form, or the
//                                        statement fails (conversion error)
//     an expression, number column       dec_fit(expression, type, length)
//     a word or an expression, DATE or DATETIME column
//                                        extend(expression, qualifier, 0)
//     a word or an expression, INTERVAL column
//                                        dec_fit(expression, type, qualifier)
//   CREATE [TEMP|RAW|STANDARD] TABLE [IF NOT EXISTS] t (...)
//                                        CREATE [TEMP] TABLE ... (RAW and
//                                        STANDARD: how the server logs it)
//                    column DECIMAL(p,s) TEXT DECIMAL(p,s) COLLATE decimal
//                    column MONEY(p,s)   TEXT MONEY(p,s) COLLATE decimal
//                    column DATETIME q   "DATETIME q"
//                    column INTERVAL q   "INTERVAL q"
//                    column SERIAL(n), SERIAL8(n), BIGSERIAL(n)
//                                        INTEGER PRIMARY KEY AUTOINCREMENT
//                                        (the serial starts at n; another
//                                        PRIMARY KEY becomes UNIQUE)
//                    ... WITH NO LOG, IN dbspace, EXTENT SIZE ... dropped
//   ... UNIQUE (a) CONSTRAINT n          ... CONSTRAINT n UNIQUE (a) (a
//                                        name after its constraint goes
//                                        before it; DISTINCT is UNIQUE)
//   ... DEFAULT TODAY, CURRENT, USER     DEFAULT (date('now','localtime')) ...
//   CREATE [UNIQUE|DISTINCT] [CLUSTER] INDEX [IF NOT EXISTS] i ON t (...)
//   [storage]                            CREATE [UNIQUE] INDEX "idx#i" ON t
//                                        (...): indexes have their own
//                                        names; the adapter refuses a name
//                                        taken in either form
//   DROP INDEX [IF EXISTS] i             DROP INDEX "idx#i", else i (an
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
//   TRUNCATE [TABLE] t [storage]         DELETE FROM t
// Views (ixThroughView, ixviews.cpp)
//   INSERT, UPDATE, DELETE on a view of one table
//                                        the same on the table (ixviews.h)
// Arithmetic (ixExactArith, ixarith.cpp)
//   + - * /, unary minus, fractional or long number literals
//                                        the exact functions (dec_time for
//                                        DATETIME and INTERVAL operands)
//   LIMIT and OFFSET of an expression    dec_fit(expression, INTEGER)

namespace {

using Tok = IxTok;

// A double-quoted text as a single-quoted SQL string.
std::string asString(std::string_view quoted) {
    std::string_view body = quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0);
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

// The text of the tokens [from, to) of the significant list, as written.
std::string rawText(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                    size_t to) {
    std::string s;
    for (size_t k = from; k < to && k < sig.size(); k++)
        s += toks[sig[k]].text;
    return s;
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
    std::string phrase;
    for (size_t j = k; j < stop; j++)
        phrase.append(j > k ? " " : "").append(toks[sig[j]].text);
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
                          columnType(toks, sig, from + 1, to, !haveSerial, serialStart);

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
        constraints(toks, sig, tableConstraint(toks[sig[from]]) ? from : from + 1, to);
    // WITH NO LOG after the elements.
    for (size_t j = close + 1; j + 2 < sig.size(); j++) {
        if (ixIsWord(toks[sig[j]], "WITH") && ixIsWord(toks[sig[j + 1]], "NO") &&
            ixIsWord(toks[sig[j + 2]], "LOG"))
            ixClear(toks, sig, j, j + 3);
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

// An expression stored into a number, DATE, DATETIME or INTERVAL column:
// its value is brought to the column's type as a literal's is (a DATETIME
// to the column's qualifier, as EXTEND does), the statement failing when
// it does not convert or fit. A column that holds its decimals as floating point is
// named, for its own check.
void fitExpression(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                   const IxTableColumn& column) {
    const SqlColType& t = column.type;
    bool number = t.type == SQLDECIMAL || t.type == SQLMONEY || t.type == SQLSMINT ||
                  t.type == SQLINT || t.type == SQLSERIAL;
    std::string call, args;
    if (number) {
        call = "dec_fit(";
        args = std::to_string(t.type) + ", " + std::to_string(t.length);
        if (column.floating)
            args += ", " + ixQuoteString(column.name.data(), column.name.size());
    } else if (t.type == SQLDTIME || t.type == SQLDATE) {
        call = "extend(";
        args = std::to_string(t.type == SQLDATE ? QUAL_DT_YEAR_TO_DAY : t.length) + ", " +
               std::to_string(IX_FROM_TEXT);
    } else if (t.type == SQLINTERVAL) {
        call = "dec_fit(";
        args = std::to_string(t.type) + ", " + std::to_string(t.length);
    } else {
        return;
    }
    toks[sig[from]].out = call + toks[sig[from]].out;
    toks[sig[to - 1]].out += ", " + args + ")";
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
    bool time = column.type.type == SQLDTIME || column.type.type == SQLDATE ||
                column.type.type == SQLINTERVAL;
    if (time && v.kind == Tok::Word && !ixIsWord(v, "NULL"))
        return fitExpression(toks, sig, from, to, column);  // TODAY, CURRENT, a column
    if (v.kind == Tok::Param) {
        int ordinal = 0;
        for (size_t i = 0; i <= sig[from]; i++)
            if (toks[i].kind == Tok::Param)
                ordinal++;
        if (ordinal >= 1 && static_cast<size_t>(ordinal) <= out.paramTypes.size())
            out.paramTypes[static_cast<size_t>(ordinal - 1)] = column.type;
    } else if ((v.kind == Tok::String || v.kind == Tok::Quoted || v.kind == Tok::Number) &&
               catalog.literal) {
        // The literal as written: what is written for it still, most often.
        // The sign belongs to the number: -25.555 is rounded as 25.555 is.
        std::string text, written;
        bool negative = sign && toks[sig[from - 1]].text == "-";
        const std::string* literal = &v.out;
        if (negative || v.out != v.text) {
            written.assign(negative ? "-" : "").append(v.text);
            literal = &written;
        }
        if (sign)
            ixClear(toks, sig, from - 1, from);
        int rc = catalog.literal(*literal, v.kind != Tok::Number, column.type, text);
        if (rc == 0)
            v.out = std::move(text);
        else if (rc < 0 && out.error == 0)
            out.error = rc;
    }
    // The value, converted, is checked against what the column keeps.
    if (column.floating)
        fitExpression(toks, sig, from, from + 1, column);
}

// A name as written, in double quotes or not: lower case, without them.
std::string plainWritten(std::string_view name) {
    return ixPlainName(!name.empty() && name[0] == '"' ? IxToken::Quoted : IxToken::Word, name);
}

int columnIndex(const std::vector<IxTableColumn>& columns, std::string_view name) {
    std::string n = plainWritten(name);
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].name == n)
            return static_cast<int>(i);
    return -1;
}

// A table name at sig[k] (owner.table too); k moves past it.
std::string tableName(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t& k) {
    std::string table(toks[sig[k]].text);
    if (k + 2 < sig.size() && ixIsPunct(toks[sig[k + 1]], ".")) {
        table = toks[sig[k + 2]].text;
        k += 2;
    }
    k++;
    return table;
}

// A SERIAL column that SQLite does not number (a table made outside the
// program): a trigger of the connection's own gives a row inserted with 0
// or NULL there the next number, as the server does, and the statement
// asks for the number it gave. A trigger cannot change a table of an
// attached database (its UPDATE would name the current database's): there
// the value is numbered in the statement itself, through the same function;
// the table returned holds it, "" for the others.
std::string numberSerial(const std::string& written, const IxTableColumn& column,
                         IxStatement& out) {
    std::string table = plainWritten(written);
    bool attached = !ixAttachedSchema(table).empty();
    if (!attached)
        out.before.push_back(ixSerialTrigger(table, column.name, column.serialFrom));
    out.serialOf = "SELECT " + ixQuoteName(column.name) + " FROM " + ixQuoteTable(table) +
                   " WHERE rowid = last_insert_rowid()";
    return attached ? table : std::string();
}

// INSERT INTO table [(columns)] SELECT items FROM ...: an item stored into
// a column that holds its decimals as floating point is checked against
// what the column keeps, as a value of VALUES is.
void selectedValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k,
                    const std::vector<int>& target, const std::vector<IxTableColumn>& columns) {
    k++;
    if (k < sig.size() && (ixIsWord(toks[sig[k]], "DISTINCT") || ixIsWord(toks[sig[k]], "ALL")))
        k++;
    std::vector<std::pair<size_t, size_t>> items;
    size_t from = k;
    int depth = 0;
    for (; k <= sig.size(); k++) {
        bool end = k == sig.size() ||
                   (depth == 0 &&
                    (ixIsWord(toks[sig[k]], "FROM") || ixIsWord(toks[sig[k]], "UNION") ||
                     ixIsWord(toks[sig[k]], "EXCEPT") || ixIsWord(toks[sig[k]], "INTERSECT") ||
                     ixIsWord(toks[sig[k]], "WHERE") || ixIsWord(toks[sig[k]], "ORDER") ||
                     ixIsWord(toks[sig[k]], "GROUP") || ixIsWord(toks[sig[k]], "LIMIT")));
        if (end || (depth == 0 && ixIsPunct(toks[sig[k]], ","))) {
            if (from == k || (k == from + 1 && ixIsPunct(toks[sig[from]], "*")))
                return;  // an empty item, or columns of their own
            items.push_back({from, k});
            from = k + 1;
            if (end)
                break;
        } else if (ixIsPunct(toks[sig[k]], "(")) {
            depth++;
        } else if (ixIsPunct(toks[sig[k]], ")")) {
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
                  const IxCatalog& catalog, IxTables& tables) {
    if (sig.size() < 4 || !ixIsWord(toks[sig[1]], "INTO"))
        return;
    size_t k = 2;
    std::string table = tableName(toks, sig, k);
    int serial = -1;
    const std::vector<IxTableColumn>& columns = tables.columns(table, serial);
    if (columns.empty())
        return;
    int numbered = -1;  // the serial the adapter numbers
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].serialFrom > 0 && numbered < 0)
            numbered = static_cast<int>(i);
    std::string inStatement;  // the attached table whose serial the statement numbers
    if (numbered >= 0)
        inStatement = numberSerial(table, columns[static_cast<size_t>(numbered)], out);
    // The call that numbers that serial's value (before the value and ")").
    std::string numbering;
    if (!inStatement.empty()) {
        const IxTableColumn& c = columns[static_cast<size_t>(numbered)];
        numbering = ixSerialCall(inStatement, c.name, c.serialFrom);
    }
    const char* numberingEnd = numbering.empty() ? "" : ")";
    // The column of each value.
    std::vector<int> target;
    target.reserve(columns.size());  // (a list may name more, or fewer)
    size_t listClose = SIZE_MAX;
    if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
        for (auto [from, to] : ixElements(toks, sig, k, listClose))
            target.push_back(columnIndex(columns, rawText(toks, sig, from, to)));
        k = listClose + 1;
    } else {
        for (size_t i = 0; i < columns.size(); i++)
            target.push_back(static_cast<int>(i));
    }
    if (k < sig.size() && ixIsWord(toks[sig[k]], "SELECT")) {
        // The rows of a SELECT have no value of their own to number: such
        // rows would keep a serial of 0, so none is inserted.
        if (!numbering.empty() && out.error == 0) {
            std::string named = inStatement.substr(IX_ATTACHED.size());
            named[named.find('.')] = ':';
            out.error = IX_ERR_SYNTAX;
            out.errorText = "INSERT ... SELECT cannot number the serial of " + named;
        }
        selectedValues(toks, sig, k, target, columns);
        return;
    }
    if (k + 1 >= sig.size() || !ixIsWord(toks[sig[k]], "VALUES") ||
        !ixIsPunct(toks[sig[k + 1]], "("))
        return;
    size_t close = 0;
    auto values = ixElements(toks, sig, k + 1, close);
    bool numberedGiven = false;
    for (size_t i = 0; i < values.size() && i < target.size(); i++) {
        auto [from, to] = values[i];
        int c = target[i];
        if (c < 0)
            continue;
        if (c == serial && to == from + 1) {
            Tok& v = toks[sig[from]];
            if (v.kind == Tok::Number && std::strtod(std::string(v.text).c_str(), nullptr) == 0) {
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
            toks[sig[from]].out = numbering + "coalesce(" + toks[sig[from]].out;
            toks[sig[to - 1]].out += std::string(", 0)") + numberingEnd;
        }
    }
    if (numbered >= 0 && !numberedGiven && listClose != SIZE_MAX && close < sig.size() &&
        values.size() == target.size()) {
        const std::string& name = columns[static_cast<size_t>(numbered)].name;
        toks[sig[listClose]].out = ", " + ixQuoteName(name) + toks[sig[listClose]].out;
        toks[sig[close]].out = ", " + numbering + "0" + numberingEnd + toks[sig[close]].out;
    }
}

// UPDATE table SET column = value, ... | (columns) = (values): the values
// go to their columns' stored forms.
void updateValues(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out,
                  const IxCatalog& catalog, IxTables& tables) {
    size_t k = 1;
    if (k >= sig.size())
        return;
    std::string table = tableName(toks, sig, k);
    if (k >= sig.size() || !ixIsWord(toks[sig[k]], "SET"))
        return;
    int serial = -1;
    const std::vector<IxTableColumn>& columns = tables.columns(table, serial);
    if (columns.empty())
        return;
    // The assignments end at the WHERE of depth 0.
    size_t end = sig.size();
    int depth = 0;
    for (size_t j = k + 1; j < sig.size(); j++) {
        const Tok& t = toks[sig[j]];
        if (ixIsPunct(t, "("))
            depth++;
        else if (ixIsPunct(t, ")"))
            depth--;
        else if (depth == 0 && ixIsWord(t, "WHERE")) {
            end = j;
            break;
        }
    }
    size_t j = k + 1;
    while (j < end) {
        if (ixIsPunct(toks[sig[j]], "(")) {
            // (columns) = (values)
            size_t closeNames = 0;
            auto names = ixElements(toks, sig, j, closeNames);
            size_t eq = closeNames + 1;
            if (eq + 1 >= end || !ixIsPunct(toks[sig[eq]], "=") ||
                !ixIsPunct(toks[sig[eq + 1]], "("))
                return;
            size_t closeValues = 0;
            auto values = ixElements(toks, sig, eq + 1, closeValues);
            for (size_t i = 0; i < names.size() && i < values.size(); i++) {
                int c = columnIndex(columns, rawText(toks, sig, names[i].first, names[i].second));
                if (c >= 0)
                    columnValue(toks, sig, values[i].first, values[i].second,
                                columns[static_cast<size_t>(c)], out, catalog);
            }
            j = closeValues + 1;
        } else {
            // column = value
            if (j + 1 >= end || !ixIsPunct(toks[sig[j + 1]], "="))
                return;
            size_t from = j + 2, to = from;
            int d = 0;
            while (to < end) {
                const Tok& t = toks[sig[to]];
                if (ixIsPunct(t, "("))
                    d++;
                else if (ixIsPunct(t, ")"))
                    d--;
                else if (ixIsPunct(t, ",") && d == 0)
                    break;
                to++;
            }
            int c = columnIndex(columns, toks[sig[j]].text);
            if (c >= 0)
                columnValue(toks, sig, from, to, columns[static_cast<size_t>(c)], out, catalog);
            j = to;
        }
        if (j < end && ixIsPunct(toks[sig[j]], ","))
            j++;
        else
            break;
    }
}

// --- schema statements -------------------------------------------------------------

constexpr const char* INDEX_PREFIX = "idx#";

// The words that begin a constraint of a column or table definition.
bool constraintStart(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t k) {
    const Tok& t = toks[sig[k]];
    if (ixIsWord(t, "NULL"))
        return !(k > 0 && ixIsWord(toks[sig[k - 1]], "NOT"));
    return ixIsWord(t, "NOT") || ixIsWord(t, "UNIQUE") || ixIsWord(t, "DISTINCT") ||
           ixIsWord(t, "PRIMARY") || ixIsWord(t, "REFERENCES") || ixIsWord(t, "CHECK") ||
           ixIsWord(t, "FOREIGN") || ixIsWord(t, "DEFAULT");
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
        if (!constraintStart(toks, sig, k) || (foreign && ixIsWord(t, "REFERENCES")))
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

// The declared type of a column definition [from, to) (the name first),
// type -1 when it is not one of ours.
SqlColType declaredType(const std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from,
                        size_t to) {
    size_t end = from + 1;
    while (end < to && !constraintStart(toks, sig, end) &&
           !ixIsWord(toks[sig[end]], "CONSTRAINT") && !ixIsWord(toks[sig[end]], "BEFORE") &&
           !ixIsWord(toks[sig[end]], "COLLATE")) {
        if (ixIsPunct(toks[sig[end]], "("))
            end = ixClosing(toks, sig, end);
        end++;
    }
    SqlColType t{-1, 0};
    std::string phrase;
    for (size_t k = from + 1; k < end && k < to; k++)
        phrase.append(k > from + 1 ? " " : "").append(toks[sig[k]].text);
    if (!sqlParseDeclType(phrase.c_str(), t))
        t = {-1, 0};
    return t;
}

// A column definition of ALTER TABLE ADD or MODIFY [from, to).
bool alterColumn(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 IxAlter::Kind kind, IxStatement& out) {
    if (from >= to || (toks[sig[from]].kind != Tok::Word && toks[sig[from]].kind != Tok::Quoted))
        return false;
    IxAlter a{kind, ixPlainName(toks[sig[from]]), "", "", {-1, 0}};
    if (kind == IxAlter::AddColumn && to >= from + 3 && ixIsWord(toks[sig[to - 2]], "BEFORE")) {
        a.before = ixPlainName(toks[sig[to - 1]]);
        to -= 2;
    }
    a.type = declaredType(toks, sig, from, to);
    std::string serialStart;
    columnType(toks, sig, from + 1, to, true, serialStart);
    constraints(toks, sig, from + 1, to);
    a.definition = ixSpanText(toks, sig, from, to, true);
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
        {IxAlter::AddConstraint, "", ixSpanText(toks, sig, from, to, true), "", {-1, 0}});
    return true;
}

// The parts of a clause after its words: a parenthesised list, or the rest
// as one part.
std::vector<std::pair<size_t, size_t>> clauseParts(const std::vector<Tok>& toks,
                                                   const std::vector<size_t>& sig, size_t k,
                                                   size_t end) {
    if (k < end && ixIsPunct(toks[sig[k]], "(")) {
        size_t close = 0;
        auto parts = ixElements(toks, sig, k, close);
        if (close + 1 == end)
            return parts;
    }
    return {{k, end}};
}

// An attached database's table or index ("schema.name"): the schema apart,
// into schema; false, name as it was, for the current database's.
bool splitSchema(std::string& name, std::string& schema) {
    std::string_view attached = ixAttachedSchema(name);
    if (attached.empty())
        return false;
    schema = attached;
    name.erase(0, schema.size() + 1);
    return true;
}

// ALTER TABLE t clause, ...: false when a clause is not one the adapter
// carries out (SQLite gets the text as written).
bool alterTable(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    size_t k = 2;
    if (k >= sig.size())
        return false;
    out.table = tableName(toks, sig, k);
    if (out.table.size() >= 2 && out.table[0] == '"')
        out.table = out.table.substr(1, out.table.size() - 2);
    splitSchema(out.table, out.schema);  // another database's table
    size_t end = sig.size();
    while (end > k && ixIsPunct(toks[sig[end - 1]], ";"))
        end--;
    // The clauses, split at the commas outside parentheses.
    std::vector<std::pair<size_t, size_t>> clauses;
    size_t from = k;
    for (size_t j = k; j < end; j++) {
        if (ixIsPunct(toks[sig[j]], "("))
            j = ixClosing(toks, sig, j);
        else if (ixIsPunct(toks[sig[j]], ",")) {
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
            bool nameFirst = c + 2 < b && !constraintStart(toks, sig, c + 1) &&
                             !ixIsPunct(toks[sig[c + 1]], "(");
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
                    {IxAlter::DropConstraint, ixPlainName(toks[sig[f]]), "", "", {-1, 0}});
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
                    {IxAlter::DropColumn, ixPlainName(toks[sig[f]]), "", "", {-1, 0}});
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
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (word(k, "UNIQUE") || word(k, "DISTINCT"))
        toks[sig[k++]].out = "UNIQUE";
    if (word(k, "CLUSTER")) {
        ixClear(toks, sig, k, k + 1);
        k++;
    }
    if (!word(k, "INDEX") || k + 3 >= sig.size())
        return false;
    k++;
    if (word(k, "IF") && word(k + 1, "NOT") && word(k + 2, "EXISTS")) {
        out.ifExists = true;
        k += 3;
    }
    size_t nameAt = k;
    if (k + 2 < sig.size() && ixIsPunct(toks[sig[k + 1]], ".")) {
        ixClear(toks, sig, k, k + 2);
        nameAt = k + 2;
    }
    out.index = ixPlainName(toks[sig[nameAt]]);
    toks[sig[nameAt]].out = ixQuoteName(ixIndexName(out.index));
    k = nameAt + 1;
    if (!word(k, "ON") || k + 1 >= sig.size())
        return false;
    k++;
    tableName(toks, sig, k);
    out.table = ixPlainName(toks[sig[k - 1]]);
    if (splitSchema(out.table, out.schema)) {
        // Another database's table: SQLite takes the schema on the index's
        // name, the table's alone.
        toks[sig[nameAt]].out = ixQuoteName(out.schema) + "." + toks[sig[nameAt]].out;
        toks[sig[k - 1]].out = ixQuoteName(out.table);
    }
    if (k < sig.size() && ixIsPunct(toks[sig[k]], "(")) {
        size_t close = ixClosing(toks, sig, k);
        // USING, IN dbspace, FILLFACTOR ...: the server's storage.
        if (close + 1 < sig.size())
            ixClear(toks, sig, close + 1, sig.size());
    }
    out.special = IxSpecial::CreateIndex;
    return true;
}

// The schema statements of the adapter's own or rewritten for SQLite;
// false for the others.
bool schemaStatement(std::vector<Tok>& toks, const std::vector<size_t>& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    if (word(0, "ALTER") && word(1, "TABLE"))
        return alterTable(toks, sig, out);
    if (word(0, "ALTER") && word(1, "INDEX") && sig.size() >= 4 &&
        word(sig.size() - 1, "CLUSTER")) {
        out.special = IxSpecial::Ignored;
        return true;
    }
    if (word(0, "CREATE"))
        return createIndex(toks, sig, out);
    if (word(0, "DROP") && word(1, "INDEX") && sig.size() >= 3) {
        out.ifExists = word(2, "IF") && word(3, "EXISTS") && sig.size() >= 5;
        size_t k = sig.size() - 1;
        while (k > 2 && ixIsPunct(toks[sig[k]], ";"))
            k--;
        out.index = ixPlainName(toks[sig[k]]);
        splitSchema(out.index, out.schema);  // another database's index
        out.special = IxSpecial::DropIndex;
        return true;
    }
    if (word(0, "RENAME") && word(1, "TABLE") && sig.size() == 5 && word(3, "TO")) {
        toks[sig[0]].out = "ALTER";
        toks[sig[3]].out = "RENAME TO";
        return true;
    }
    if (word(0, "RENAME") && word(1, "COLUMN") && sig.size() == 7 && ixIsPunct(toks[sig[3]], ".") &&
        word(5, "TO")) {
        // RENAME COLUMN t.a TO b
        toks[sig[0]].out = "ALTER";
        toks[sig[1]].out = "TABLE";
        toks[sig[3]].out = " RENAME COLUMN ";
        return true;
    }
    return false;
}

// The database name of DATABASE and CREATE/DROP DATABASE: the tokens
// written together from position k (a path, name@server), a quoted name
// without its quotes; k moves past them.
std::string databaseName(const IxToks& toks, const IxSig& sig, size_t& k) {
    std::string name;
    for (size_t first = k; k < sig.size() && (k == first || sig[k] == sig[k - 1] + 1); k++) {
        const Tok& t = toks[sig[k]];
        if (ixIsPunct(t, ";"))
            break;
        if (t.kind == Tok::String || t.kind == Tok::Quoted)
            name += t.text.substr(1, t.text.size() >= 2 ? t.text.size() - 2 : 0);
        else
            name += t.text;
    }
    return name;
}

// What may follow the name of CREATE DATABASE: where the server keeps the
// database and its logging, which mean nothing to a SQLite file. True
// when the words from position k are those.
bool databaseOptions(const IxToks& toks, const IxSig& sig, size_t k) {
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (word(k, "IN") && k + 1 < sig.size() && toks[sig[k + 1]].kind == Tok::Word)
        k += 2;
    if (word(k, "WITH")) {
        k++;
        if (word(k, "BUFFERED") || word(k, "NO"))
            k++;
        if (!word(k, "LOG"))
            return false;
        k++;
        if (word(k, "MODE") && word(k + 1, "ANSI"))
            k += 2;
    }
    if (word(k, "NLSCASE") && (word(k + 1, "SENSITIVE") || word(k + 1, "INSENSITIVE")))
        k += 2;
    return k >= sig.size() || ixIsPunct(toks[sig[k]], ";");
}

// The statements of users and their privileges, and the checking of
// constraints at the end of a transaction: SQLite has no users and checks
// every constraint at once, so they change nothing. False when the
// statement is not written as the server takes it.
bool accessStatement(const IxToks& toks, const IxSig& sig) {
    size_t n = sig.size();
    while (n > 0 && ixIsPunct(toks[sig[n - 1]], ";"))
        n--;
    auto word = [&](size_t k, IxWord w) { return k < n && ixIsWord(toks[sig[k]], w); };
    if (word(0, "GRANT") || word(0, "REVOKE")) {
        // GRANT privileges [ON object] TO grantees ...;
        // REVOKE privileges [ON object] FROM grantees ...
        IxWord to = word(0, "GRANT") ? IxWord("TO") : IxWord("FROM");
        int depth = 0;
        for (size_t k = 2; k + 1 < n; k++) {
            const Tok& t = toks[sig[k]];
            depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
            if (depth == 0 && ixIsWord(t, to))
                return true;
        }
        return false;
    }
    if (word(1, "ROLE"))  // CREATE ROLE r, DROP ROLE r, SET ROLE r
        return n >= 3;
    // SET CONSTRAINTS {ALL | names} {DEFERRED | IMMEDIATE}
    return n >= 4 && (word(n - 1, "DEFERRED") || word(n - 1, "IMMEDIATE"));
}

bool specialStatement(const IxToks& toks, const IxSig& sig, IxStatement& out) {
    // The first words of the statements below (most statements begin otherwise).
    static constexpr IxWordSet heads = {"DATABASE", "CREATE", "CLOSE",   "DROP",  "SET",
                                        "LOCK",     "UNLOCK", "UPDATE",  "GRANT", "REVOKE",
                                        "BEGIN",    "COMMIT", "ROLLBACK"};
    if (sig.empty() || !ixIsAnyWord(toks[sig[0]], heads) ||
        (ixIsWord(toks[sig[0]], "UPDATE") &&
         !(sig.size() > 1 && ixIsWord(toks[sig[1]], "STATISTICS"))))
        return false;
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    size_t k = 0;
    if (word(0, "DATABASE")) {
        out.special = IxSpecial::Database;
        out.kind = SQ_DATABASE;
        k = 1;
        out.name = databaseName(toks, sig, k);
        out.exclusive = word(k, "EXCLUSIVE");
        if (out.exclusive)
            k++;
    } else if (word(0, "CREATE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CreateDatabase;
        k = 2;
        out.name = databaseName(toks, sig, k);
        if (databaseOptions(toks, sig, k))
            k = sig.size();
    } else if (word(0, "CLOSE") && word(1, "DATABASE")) {
        out.special = IxSpecial::CloseDatabase;
        k = 2;
    } else if (word(0, "DROP") && word(1, "DATABASE")) {
        out.special = IxSpecial::DropDatabase;
        k = 2;
        out.name = databaseName(toks, sig, k);
    } else if (word(0, "SET") && word(1, "LOCK") && word(2, "MODE")) {
        out.special = IxSpecial::LockMode;
        size_t at = word(3, "TO") ? 4 : 3;
        if (word(at, "NOT")) {
            out.lockWait = 0;
        } else {
            out.lockWait = -1;
            if (at + 1 < sig.size() && toks[sig[at + 1]].kind == Tok::Number)
                out.lockWait = static_cast<int>(
                    std::strtol(std::string(toks[sig[at + 1]].text).c_str(), nullptr, 10));
        }
        k = sig.size();
    } else if ((word(0, "SET") && (word(1, "ISOLATION") || word(1, "EXPLAIN"))) ||
               (word(0, "LOCK") && word(1, "TABLE")) || (word(0, "UNLOCK") && word(1, "TABLE")) ||
               (word(0, "UPDATE") && word(1, "STATISTICS"))) {
        out.special = IxSpecial::Ignored;
        k = sig.size();
    } else if (word(0, "GRANT") || word(0, "REVOKE") ||
               ((word(0, "CREATE") || word(0, "DROP") || word(0, "SET")) && word(1, "ROLE")) ||
               (word(0, "SET") && word(1, "CONSTRAINTS"))) {
        out.special = IxSpecial::Ignored;
        k = accessStatement(toks, sig) ? sig.size() : sig.size() - 1;
    } else if (word(0, "BEGIN") && word(1, "WORK")) {
        out.special = IxSpecial::BeginWork;
        k = word(2, "WITHOUT") && word(3, "REPLICATION") ? 4 : 2;  // nothing to replicate
    } else if (word(0, "COMMIT") && word(1, "WORK")) {
        out.special = IxSpecial::CommitWork;
        k = 2;
    } else if (word(0, "ROLLBACK") && word(1, "WORK")) {
        out.special = IxSpecial::RollbackWork;
        k = 2;
    } else {
        return false;
    }
    if (out.kind == SQ_SELECT)
        out.kind = SQ_OTHER;
    // Nothing but a semicolon after the statement's own words: the error
    // names the words up to the first one not taken.
    if (k < sig.size() && !ixIsPunct(toks[sig[k]], ";") && out.error == 0) {
        out.error = IX_ERR_SYNTAX;
        out.errorText = ixSpanText(toks, sig, 0, k + 1);
    }
    return true;
}

// "text": a string in a program's text, a name in SQLite's.
void quotedTexts(IxToks& toks) {
    for (Tok& t : toks)
        if (t.kind == Tok::Quoted)
            t.out = asString(t.text);
}

void countParams(const IxToks& toks, IxStatement& out) {
    for (const Tok& t : toks)
        if (t.kind == Tok::Param)
            out.params++;
}

// SELECT ... FOR UPDATE [OF columns] (the rowid a hidden last column) and
// FOR READ ONLY.
void selectStatement(IxToks& toks, const IxSig& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    out.kind = SQ_SELECT;
    for (size_t k = 1; k + 1 < sig.size(); k++) {
        if (!word(k, "FOR"))
            continue;
        if (word(k + 1, "UPDATE")) {
            out.hiddenRowid = true;
            ixClear(toks, sig, k, sig.size());
            break;
        }
        if (word(k + 1, "READ") && word(k + 2, "ONLY")) {
            ixClear(toks, sig, k, k + 3);
            break;
        }
    }
    if (!out.hiddenRowid)
        return;
    // ", rowid" before the FROM of the outer select.
    int depth = 0;
    for (size_t k = 1; k < sig.size(); k++) {
        const Tok& t = toks[sig[k]];
        if (ixIsPunct(t, "("))
            depth++;
        else if (ixIsPunct(t, ")"))
            depth--;
        else if (depth == 0 && ixIsWord(t, "FROM")) {
            toks[sig[k]].out = ", rowid " + toks[sig[k]].out;
            break;
        }
    }
}

void insertStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                     IxTables& tables) {
    out.kind = SQ_INSERT;
    out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
    insertValues(toks, sig, out, catalog, tables);
}

// UPDATE and DELETE: the values of UPDATE, and WHERE CURRENT OF a cursor
// as the rowid of its row.
void changeStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                     IxTables& tables) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    out.kind = word(0, "UPDATE") ? SQ_UPDATE : SQ_DELETE;
    out.paramTypes.assign(static_cast<size_t>(out.params), SqlColType{-1, 0});
    if (out.kind == SQ_UPDATE)
        updateValues(toks, sig, out, catalog, tables);
    size_t n = sig.size();
    if (n >= 5 && word(n - 4, "WHERE") && word(n - 3, "CURRENT") && word(n - 2, "OF")) {
        out.currentOf = std::string(toks[sig[n - 1]].text);
        ixClear(toks, sig, n - 4, n);
        toks[sig[n - 4]].out = "WHERE rowid = ?";
    }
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

// The schema statements and whatever else passes to SQLite.
void otherStatement(IxToks& toks, const IxSig& sig, IxStatement& out) {
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    out.kind = SQ_OTHER;
    out.ddl = word(0, "CREATE") || word(0, "DROP") || word(0, "ALTER") || word(0, "RENAME");
    if (schemaStatement(toks, sig, out))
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

// The first word of a text, after its blanks and comments ("" when it
// begins otherwise).
std::string_view firstWord(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            i++;
        } else if (text[i] == '{') {
            size_t end = text.find('}', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (text.compare(i, 2, "--") == 0) {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            break;
        }
    }
    size_t start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        i++;
    return std::string_view(text).substr(start, i - start);
}

// The words that end a list of tables (FROM a x, b y).
bool tableListEnd(const Tok& t) {
    return ixIsAnyWord(
        t, {"WHERE", "GROUP",   "ORDER",  "HAVING",    "LIMIT",  "UNION",  "EXCEPT", "INTERSECT",
            "JOIN",  "LEFT",    "RIGHT",  "INNER",     "OUTER",  "CROSS",  "FULL",   "NATURAL",
            "ON",    "USING",   "WINDOW", "SET",       "VALUES", "SELECT", "INTO",   "FOR",
            "AS",    "INDEXED", "NOT",    "RETURNING", "DEFAULT"});
}

// The columns of the statement's tables (after FROM, JOIN, UPDATE, INTO)
// in order (each table once), handed to each a table at a time, for the
// arithmetic pass: addStatementTypes gives what it reads of them.
void statementColumns(const IxToks& toks, const IxSig& sig, IxTables& tables,
                      const std::function<void(const std::vector<IxTableColumn>&)>& each) {
    std::string first;              // the first table's name, when there is one
    std::vector<std::string> seen;  // the others'
    bool any = false;
    auto table = [&](size_t k) {
        const Tok& t = toks[sig[k]];
        if (t.kind != Tok::Word && t.kind != Tok::Quoted)
            return;
        std::string name = ixPlainName(t);
        if (any && name == first)
            return;
        for (const std::string& s : seen)
            if (s == name)
                return;
        (any ? seen.emplace_back() : first) = name;
        any = true;
        int serial = -1;
        each(tables.columns(name, serial));
    };
    for (size_t k = 0; k + 1 < sig.size(); k++) {
        const Tok& t = toks[sig[k]];
        if (ixIsWord(t, "JOIN") || ixIsWord(t, "UPDATE") || ixIsWord(t, "INTO")) {
            table(k + 1);
        } else if (ixIsWord(t, "FROM")) {
            // FROM a [AS] [x], b ...
            for (size_t j = k + 1; j < sig.size(); j++) {
                table(j);
                j++;
                if (j < sig.size() && ixIsWord(toks[sig[j]], "AS"))
                    j++;
                if (j < sig.size() && toks[sig[j]].kind == Tok::Word && !tableListEnd(toks[sig[j]]))
                    j++;
                if (j >= sig.size() || !ixIsPunct(toks[sig[j]], ","))
                    break;
            }
        }
    }
}

// The columns of a table added by name: a name that two tables give with
// other types has none, and holds its decimals as floating point only
// where every table holds them so.
void addStatementTypes(IxColumnTypes& types, const std::vector<IxTableColumn>& columns) {
    for (const IxTableColumn& c : columns) {
        auto [at, added] = types.try_emplace(c.name, IxColumnInfo{c.type, c.floating});
        IxColumnInfo& known = at->second;
        if (added)
            continue;
        if (known.type.type != c.type.type || known.type.length != c.type.length)
            known.type = {-1, 0};
        known.floating = known.floating && c.floating;
    }
}

// The name at position k as the written text gives it to a reader of its
// tokens (in lower case, without quotes), when what is written up to it is
// the statement as read (blanks aside) and what follows it begins as it
// did: such a reader finds the same tokens there. False when that is not
// so (the text is to be read).
bool writtenName(const IxToks& toks, const IxSig& sig, size_t k, std::string& name) {
    if (k >= sig.size() || !ixIsName(toks[sig[k]]))
        return false;
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (size_t i = 0; i <= sig[k]; i++) {
        const Tok& t = toks[i];
        if (t.kind != Tok::Space ? t.out != t.text
                                 : t.out.empty() || !std::all_of(t.out.begin(), t.out.end(), blank))
            return false;
    }
    if (sig[k] + 1 < toks.size()) {
        const Tok& next = toks[sig[k] + 1];
        if (next.out.empty() ||
            (next.kind == Tok::Space ? !blank(next.out[0]) : next.out[0] != next.text[0]))
            return false;
    }
    name = ixPlainName(toks[sig[k]]);
    return true;
}

// The tokens of the statement rewritten last in this thread, and their
// positions, used again by the next rewrite: a program's stream of
// statements then takes no allocation for them. A rewrite inside another
// has room of its own; a long statement's room is let go.
class SpareTokens {
public:
    struct Room {
        IxToks toks;
        IxSig sig;
        IxTablePositions tables;
        IxTables::Room columns;  // of the tables the statement names
    };
    explicit SpareTokens(const std::string& text)
        : nested_(inUse()), room_(nested_ ? own_ : kept()), text_(text) {
        inUse() = true;
    }
    ~SpareTokens() {
        if (nested_)
            return;
        inUse() = false;
        if (text_.size() > KEPT_TEXT || room_.toks.capacity() > KEPT_TOKENS)
            room_ = Room();
    }
    SpareTokens(const SpareTokens&) = delete;
    SpareTokens& operator=(const SpareTokens&) = delete;

    Room& room() { return room_; }

private:
    static constexpr size_t KEPT_TEXT = 16384, KEPT_TOKENS = 1024;
    static Room& kept() {
        thread_local Room room;
        return room;
    }
    static bool& inUse() {
        thread_local bool used = false;
        return used;
    }
    bool nested_;  // (before room_, which it chooses)
    Room own_;
    Room& room_;
    const std::string& text_;
};

}  // namespace

void ixRewrite(const std::string& text, IxStatement& out, const IxCatalog& catalog) {
    out = IxStatement();
    // The statement is read into tokens once; every step works on them. The
    // positions of the significant tokens and of the tables' names are
    // found again only when a step drops or replaces tokens.
    SpareTokens spare(text);
    IxToks& toks = spare.room().toks;
    ixTokensInto(text, toks);
    // What the statement holds: a step without the words or signs it acts
    // on has nothing to do (steps only ever take words away).
    // (The positions of the significant tokens are found on the way.)
    IxWordSet held;
    bool qualified = false, bracketed = false;
    IxSig& sig = spare.room().sig;
    sig.clear();
    for (size_t i = 0; i < toks.size(); i++) {
        const Tok& t = toks[i];
        held.add(t.word);
        qualified = qualified || ixIsPunct(t, ".") || ixIsPunct(t, ":");
        bracketed = bracketed || t.kind == Tok::Name;
        if (t.kind != Tok::Space)
            sig.push_back(i);
    }
    // A synonym's statements are rewritten as those of the view it is.
    if (held.meets({"SYNONYM"}) && ixSynonym(text, out, catalog))
        return;
    quotedTexts(toks);
    IxTablePositions& tables = spare.room().tables;
    ixTablePositions(toks, sig, tables);
    bool changed = qualified && ixQualifiedNames(toks, sig, tables, out, catalog);
    if (changed)
        ixSignificant(toks, sig);
    bool times =
        held.meets({"CURRENT", "DATETIME", "INTERVAL"}) && ixTimeLiterals(toks, sig, out, catalog);
    if (times)
        ixSignificant(toks, sig);
    if (changed || times)
        ixTablePositions(toks, sig, tables);
    if (specialStatement(toks, sig, out))
        return;
    ixKeywordNames(toks, sig, tables);
    if (bracketed || held.meets({"MATCHES", "TODAY", "USER", "NVL", "DECODE"}))
        ixExpressionWords(toks, sig);
    IxTables columnsOf(catalog, spare.room().columns);
    if (held.meets({"EXTEND", "UNITS"}))
        ixTimeArithmetic(toks, sig, tables, columnsOf);
    countParams(toks, out);
    auto first = [&](IxWord w) { return !sig.empty() && ixIsWord(toks[sig[0]], w); };
    if (first("SELECT"))
        selectStatement(toks, sig, out);
    else if (first("INSERT"))
        insertStatement(toks, sig, out, catalog, columnsOf);
    else if (first("UPDATE") || first("DELETE"))
        changeStatement(toks, sig, out, catalog, columnsOf);
    else
        otherStatement(toks, sig, out);
    out.sql = ixWritten(toks);
    if (out.kind == SQ_INSERT || out.kind == SQ_UPDATE || out.kind == SQ_DELETE) {
        std::string name;  // UPDATE v, INSERT INTO v, DELETE FROM v
        bool known = writtenName(toks, sig, out.kind == SQ_UPDATE ? 1 : 2, name);
        ixThroughView(out, catalog, known ? &name : nullptr);
    }
    if (out.ddl)
        return;
    // The arithmetic pass is asked whether it has anything to do before the
    // columns are told it by name (a column of floating point makes it run).
    bool floating = false;
    statementColumns(toks, sig, columnsOf, [&](const std::vector<IxTableColumn>& columns) {
        floating = floating || std::any_of(columns.begin(), columns.end(),
                                           [](const IxTableColumn& c) { return c.floating; });
    });
    if (!floating && !ixMayCompute(out.sql))
        return;           // as it is
    IxColumnTypes types;  // of every table, in turn
    statementColumns(toks, sig, columnsOf, [&](const std::vector<IxTableColumn>& columns) {
        addStatementTypes(types, columns);
    });
    IxArith arith = ixExactArith(out.sql, types);
    if (arith.tooDeep) {
        out.error = IX_ERR_SYNTAX;
        out.errorText = "expressions nested more than " + std::to_string(IX_ARITH_DEPTH) + " deep";
        return;
    }
    out.sql = std::move(arith.sql);
    out.results = std::move(arith.results);
    out.resultTypes = std::move(arith.types);
}

bool ixSingle(const std::string& text, std::string& statement) {
    statement.clear();
    bool ended = false;
    for (const Tok& t : ixTokens(text)) {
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

bool ixRefused(const std::string& text, std::string& why) {
    static constexpr const char* spl = "SPL routines are not available";
    static constexpr const char* types = "server extensions are not available";
    // (Synonyms are not refused: they are made as views, by ixSynonym.)
    // clang-format off
    static constexpr struct {
        IxWord object;
        const char* reason;
    } refused[] = {
        {"PROCEDURE", spl},
        {"FUNCTION", spl},
        {"ROUTINE", spl},
        {"TRIGGER", "triggers that execute procedures are not available"},
        {"CAST", types},
        {"TYPE", types},
        {"OPCLASS", types},
        {"AGGREGATE", types},
        {"ACCESS_METHOD", types},
    };
    // clang-format on
    // Only these statements are read whole (the others are most of them).
    static constexpr IxWordSet heads = {"CREATE", "DROP", "ALTER", "EXECUTE"};
    std::string_view head = firstWord(text);
    if (!heads.has(ixWordNumber(head.data(), head.size())))
        return false;
    IxToks toks = ixTokens(text);
    IxSig sig = ixSignificant(toks);
    auto word = [&](size_t k, IxWord w) { return k < sig.size() && ixIsWord(toks[sig[k]], w); };
    // A word, or two words in a row, before the statement's last word.
    auto after = [&](IxWord first, IxWord second) {
        for (size_t k = 0; k + 1 < sig.size(); k++)
            if (word(k, first) && word(k + 1, second))
                return true;
        return false;
    };
    auto before = [&](IxWord w) {
        for (size_t k = 0; k + 1 < sig.size(); k++)
            if (word(k, w))
                return true;
        return false;
    };
    bool create = word(0, "CREATE");
    // CREATE DBA PROCEDURE, CREATE DISTINCT TYPE ...
    size_t k = 1;
    static constexpr IxWord modifiers[] = {"DBA",      "PUBLIC", "PRIVATE", "IMPLICIT",  "EXPLICIT",
                                           "DISTINCT", "ROW",    "OPAQUE",  "SECONDARY", "PRIMARY"};
    for (IxWord modifier : modifiers)
        if (word(1, modifier))
            k = 2;
    for (const auto& r : refused) {
        if (!word(k, r.object))
            continue;
        bool routine = r.reason == spl;
        if (ixIsWord(toks[sig[k]], "TRIGGER") &&
            !(create && (after("EXECUTE", "PROCEDURE") || after("EXECUTE", "FUNCTION"))))
            return false;  // a trigger of SQL statements goes to SQLite
        const char* reason = routine && create && before("EXTERNAL")
                                 ? "external routines are not available"
                                 : r.reason;
        why = std::string(reason) + " (" + ixSpanText(toks, sig, 0, k + 1) + ")";
        return true;
    }
    return false;
}

std::string ixIndexName(const std::string& name) { return INDEX_PREFIX + ixLower(name); }

bool ixParseTable(const std::string& sql, IxTableDef& def) {
    def = IxTableDef();
    std::vector<Tok> toks = ixTokens(sql);
    std::vector<size_t> sig = ixSignificant(toks);
    size_t open = 0;
    while (open < sig.size() && !ixIsPunct(toks[sig[open]], "("))
        open++;
    if (open >= sig.size())
        return false;
    size_t close = 0;
    auto elems = ixElements(toks, sig, open, close);
    if (close >= sig.size())
        return false;
    for (size_t i = 0; i < sig[open]; i++)
        def.head += toks[i].text;
    for (size_t i = sig[close] + 1; i < toks.size(); i++)
        def.tail += toks[i].text;
    for (auto [from, to] : elems) {
        IxTableDef::Element e;
        const Tok& head = toks[sig[from]];
        e.column =
            !(ixIsWord(head, "CONSTRAINT") || ixIsWord(head, "PRIMARY") ||
              ixIsWord(head, "UNIQUE") || ixIsWord(head, "CHECK") || ixIsWord(head, "FOREIGN"));
        e.text = ixSpanText(toks, sig, from, to);
        if (e.column) {
            e.name = ixPlainName(head);
        } else {
            for (size_t k = from; k < to && !ixIsWord(toks[sig[k]], "REFERENCES"); k++)
                if (toks[sig[k]].kind == Tok::Word || toks[sig[k]].kind == Tok::Quoted)
                    e.columns.push_back(ixPlainName(toks[sig[k]]));
        }
        def.elements.push_back(std::move(e));
    }
    return true;
}

std::string ixPrimaryAsUnique(const std::string& constraint) {
    std::vector<Tok> toks = ixTokens(constraint);
    std::vector<size_t> sig = ixSignificant(toks);
    size_t k = !sig.empty() && ixIsWord(toks[sig[0]], "CONSTRAINT") ? 2 : 0;
    if (k + 1 >= sig.size() || !ixIsWord(toks[sig[k]], "PRIMARY") ||
        !ixIsWord(toks[sig[k + 1]], "KEY"))
        return constraint;
    toks[sig[k]].out = "UNIQUE";
    ixClear(toks, sig, k + 1, k + 2);
    return ixWritten(toks);
}

bool ixDropColumnConstraint(std::string& column, const std::string& name) {
    std::vector<Tok> toks = ixTokens(column);
    std::vector<size_t> sig = ixSignificant(toks);
    for (size_t k = 1; k + 1 < sig.size(); k++) {
        if (ixIsPunct(toks[sig[k]], "(")) {
            k = ixClosing(toks, sig, k);
            continue;
        }
        if (!ixIsWord(toks[sig[k]], "CONSTRAINT") || ixPlainName(toks[sig[k + 1]]) != name)
            continue;
        // The named constraint runs up to the next constraint after its own words.
        size_t end = k + 3;
        while (end < sig.size()) {
            if (ixIsPunct(toks[sig[end]], "(")) {
                end = ixClosing(toks, sig, end) + 1;
                continue;
            }
            if (ixIsWord(toks[sig[end]], "CONSTRAINT") ||
                (constraintStart(toks, sig, end) && !ixIsWord(toks[sig[end]], "NULL")))
                break;
            end++;
        }
        ixClear(toks, sig, k, end);
        column.clear();
        for (const Tok& t : toks)
            column += t.out;
        return true;
    }
    return false;
}
