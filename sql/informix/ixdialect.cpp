#include "sql/informix/ixdialect.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixrewrite.h"
#include "sql/informix/ixstatements.h"
#include "sql/informix/ixviews.h"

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
// Statements of the adapter's own (ixSpecialStatement, ixspecial.cpp)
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
// The statement (selectStatement; ixInsertStatement and ixChangeStatement,
// ixchange.cpp; ixOtherStatement and the schema statements, ixcreate.cpp
// and ixalter.cpp)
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
    size_t from = ixOuterWord(toks, sig, 1, "FROM");
    if (from < sig.size())
        toks[sig[from]].out = ", rowid " + toks[sig[from]].out;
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
// in order, handed to each a table at a time, for the arithmetic pass:
// addStatementTypes gives what it reads of them. A table named twice is
// handed twice, which changes nothing for the callers (the floating check
// is any-of, and a table added again agrees with itself); the catalog is
// asked once, through tables.
void statementColumns(const IxToks& toks, const IxSig& sig, IxTables& tables,
                      const std::function<void(const std::vector<IxTableColumn>&)>& each) {
    auto table = [&](size_t k) {
        const Tok& t = toks[sig[k]];
        if (t.kind != Tok::Word && t.kind != Tok::Quoted)
            return;
        int serial = -1;
        each(tables.columns(ixPlainName(t), serial));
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

size_t ixOuterWord(const IxToks& toks, const IxSig& sig, size_t k, IxWord w) {
    int depth = 0;
    for (; k < sig.size(); k++) {
        const Tok& t = toks[sig[k]];
        if (ixIsPunct(t, "("))
            depth++;
        else if (ixIsPunct(t, ")"))
            depth--;
        else if (depth == 0 && ixIsWord(t, w))
            break;
    }
    return k;
}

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
    if (ixSpecialStatement(toks, sig, out))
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
        ixInsertStatement(toks, sig, out, catalog, columnsOf);
    else if (first("UPDATE") || first("DELETE"))
        ixChangeStatement(toks, sig, out, catalog, columnsOf);
    else
        ixOtherStatement(toks, sig, out);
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
