// Names as the server takes them: owners and databases before table
// names, and SQLite's keywords where the server takes them as names.
#include <sqlite3.h>

#include <array>
#include <iterator>

#include "sql/informix/ixerrors.h"
#include "sql/informix/ixrewrite.h"

namespace {

// The clauses that end a FROM list.
bool endsFromList(const IxTok& t) {
    return ixIsAnyWord(t, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT",
                           "LIMIT", "ON", "USING", "SET", "VALUES", "INTO", "FOR", "WINDOW"});
}

// A "(" after position k opens a list of column names or definitions:
// after KEY, UNIQUE, DISTINCT, and ALTER TABLE's ADD, MODIFY and DROP (after
// the name of a table, too: ixTablePositions knows those).
bool nameListAfter(const IxToks& toks, const IxSig& sig, size_t k) {
    bool alter =
        sig.size() > 1 && ixIsWord(toks[sig[0]], "ALTER") && ixIsWord(toks[sig[1]], "TABLE");
    return ixIsAnyWord(toks[sig[k]], {"KEY", "UNIQUE", "DISTINCT"}) ||
           (alter && ixIsAnyWord(toks[sig[k]], {"ADD", "MODIFY", "DROP"}));
}

// The name of the current database as the server's prefixes give it: no
// directory, no server, in lower case.
std::string baseName(std::string name) {
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return ixLower(name.substr(0, name.find('@')));
}

// db:table or db@server:table from position k: the position of the name
// after ":" (k when there is no database), and the database in db.
size_t databasePrefix(const IxToks& toks, const IxSig& sig, size_t k, std::string& db) {
    size_t colon = k + 1;
    if (colon + 1 < sig.size() && ixIsPunct(toks[sig[colon]], "@"))
        colon += 2;
    if (toks[sig[k]].kind != IxToken::Word || colon + 1 >= sig.size() ||
        !ixIsPunct(toks[sig[colon]], ":") ||
        !(ixIsName(toks[sig[colon + 1]]) || toks[sig[colon + 1]].kind == IxToken::String))
        return k;
    db = toks[sig[k]].text;
    return colon + 1;
}

// Whether the statement may name another database's table at position k
// (the first table it names when first): SELECT, INSERT, UPDATE and DELETE
// anywhere; the table that CREATE TABLE makes, DROP TABLE drops, ALTER
// TABLE changes and CREATE INDEX indexes. A temporary table belongs to the
// connection, and the other statements' tables (a view's, REFERENCES')
// stay in the current database.
bool reachesOtherDatabase(const IxToks& toks, const IxSig& sig, size_t k, bool first) {
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (ixIsAnyWord(toks[sig[0]], {"SELECT", "INSERT", "UPDATE", "DELETE"}))
        return true;
    if (!first || k == 0)
        return false;
    if ((word(0, "DROP") || word(0, "ALTER")) && word(1, "TABLE"))
        return true;
    if (!word(0, "CREATE"))
        return false;
    size_t j = 1;
    if (word(j, "RAW") || word(j, "STANDARD"))
        return word(j + 1, "TABLE");
    if (word(j, "TABLE"))
        return true;
    if (word(j, "UNIQUE") || word(j, "DISTINCT"))
        j++;
    if (word(j, "CLUSTER"))
        j++;
    return word(j, "INDEX") && word(k - 1, "ON");
}

// A table of another database than the current one (db:table, the table's
// name at position name): the schema the catalog attaches that database
// under. A statement that does not reach such tables, and a database that
// does not open, are errors of the statement.
void attachedSchema(const IxToks& toks, const IxSig& sig, size_t name, const std::string& db,
                    bool reaches, IxStatement& out, const IxCatalog& catalog, std::string& schema) {
    if (!reaches || !catalog.attach) {
        out.error = IX_ERR_SYNTAX;
        // A view or synonym kept in one database file cannot name another
        // file's tables (SQLite keeps each file whole), and a temporary
        // table is the connection's own, in no database.
        out.errorText = "only tables and their indexes reach another database (" + db + ":" +
                        std::string(toks[sig[name]].text) + ")";
        return;
    }
    int rc = catalog.attach(db, schema);
    if (rc != 0) {
        out.error = rc;
        out.errorText = schema;
        schema.clear();
    }
}

// owner.name, 'owner'.name or "owner".name from position k: true when the
// tokens at k and k + 1 are an owner and its dot.
bool ownerPrefix(const IxToks& toks, const IxSig& sig, size_t k) {
    if (k + 2 >= sig.size() || !ixIsPunct(toks[sig[k + 1]], ".") || !ixIsName(toks[sig[k + 2]]))
        return false;
    const IxTok& owner = toks[sig[k]];
    return owner.kind == IxToken::String || owner.kind == IxToken::Quoted ||
           (owner.kind == IxToken::Word && !ixIsWord(owner, "main") && !ixIsWord(owner, "temp"));
}

// SQLite's keywords and the words that begin an expression or a part of
// one, which are never taken as a name where an operand stands.
bool sqliteKeyword(const IxTok& t) {
    if (t.kind != IxToken::Word)
        return false;
    if (t.word != 0) {
        // The words of IX_WORDS asked of SQLite once (it reads them in any case).
        static const std::array<bool, std::size(IX_WORDS)> keywords = [] {
            std::array<bool, std::size(IX_WORDS)> k{};
            for (size_t i = 1; i < k.size(); i++)
                k[i] = sqlite3_keyword_check(IX_WORDS[i].data(),
                                             static_cast<int>(IX_WORDS[i].size())) != 0;
            return k;
        }();
        return keywords[t.word];
    }
    return sqlite3_keyword_check(t.text.data(), static_cast<int>(t.text.size())) != 0;
}
bool beginsOperand(const IxTok& t) {
    return ixIsAnyWord(t, {"NOT",     "NULL",         "CASE",         "WHEN",
                           "THEN",    "ELSE",         "END",          "EXISTS",
                           "CAST",    "SELECT",       "DISTINCT",     "ALL",
                           "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                           "RAISE",   "REPLACE",      "IGNORE",       "ABORT",
                           "FAIL",    "ROLLBACK",     "VALUES"});
}
bool operators(const IxTok& t) {
    if (t.kind != IxToken::Punct)
        return false;
    static const char* const ops[] = {
        "=", "<", ">", "<=", ">=", "<>", "!=", "==", "+", "-", "*", "/", "%", "||"};
    for (const char* op : ops)
        if (ixIsPunct(t, op))
            return true;
    return false;
}
// After t an operand is expected.
bool beforeOperand(const IxTok& t) {
    return ixIsPunct(t, "(") || ixIsPunct(t, ",") || operators(t) ||
           ixIsAnyWord(t, {"SELECT", "DISTINCT", "WHERE", "AND", "OR", "HAVING", "BY", "WHEN",
                           "THEN", "ELSE", "LIKE", "MATCH", "MATCHES", "BETWEEN", "GLOB"});
}
// t may follow an operand (k past the end: the statement ends).
bool afterOperand(const IxToks& toks, const IxSig& sig, size_t k) {
    if (k >= sig.size())
        return true;
    const IxTok& t = toks[sig[k]];
    return ixIsPunct(t, ",") || ixIsPunct(t, ")") || ixIsPunct(t, ";") || operators(t) ||
           ixIsAnyWord(t, {"FROM",    "WHERE", "AS",      "IS",    "IN",      "NOT",    "LIKE",
                           "MATCHES", "MATCH", "BETWEEN", "AND",   "OR",      "ASC",    "DESC",
                           "ORDER",   "GROUP", "HAVING",  "UNION", "COLLATE", "ESCAPE", "GLOB",
                           "INTO",    "THEN",  "ELSE",    "END",   "WHEN"});
}

// The positions of the names of columns that definitions and lists give:
// the first word of each column definition of CREATE TABLE and of ALTER
// TABLE's ADD and MODIFY, the columns of ALTER TABLE's DROP, the elements
// of the lists after INSERT's table, an index's table, KEY, UNIQUE,
// DISTINCT, REFERENCES' table and a view's name, and the columns SET
// assigns.
std::vector<bool> columnPositions(const IxToks& toks, const IxSig& sig,
                                  const IxTablePositions& tables) {
    std::vector<bool> at(sig.size(), false);
    bool alter =
        sig.size() > 1 && ixIsWord(toks[sig[0]], "ALTER") && ixIsWord(toks[sig[1]], "TABLE");
    bool update = !sig.empty() && ixIsWord(toks[sig[0]], "UPDATE");
    int depth = 0;
    bool set = false;
    for (size_t k = 0; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        depth += ixIsPunct(t, "(") ? 1 : ixIsPunct(t, ")") ? -1 : 0;
        if (update && depth == 0) {
            if (ixIsWord(t, "WHERE"))
                set = false;
            else if (ixIsWord(t, "SET"))
                set = true;
            if (set && (ixIsWord(t, "SET") || ixIsPunct(t, ",")) && k + 1 < sig.size())
                at[k + 1] = true;
        }
        bool list =
            k > 0 && ixIsPunct(t, "(") && (tables[k - 1] || nameListAfter(toks, sig, k - 1));
        if (list) {
            size_t close = 0;
            for (auto [from, to] : ixElements(toks, sig, k, close))
                at[from] = !ixIsAnyWord(toks[sig[from]], {"PRIMARY", "UNIQUE", "DISTINCT", "CHECK",
                                                          "FOREIGN", "CONSTRAINT"});
            continue;
        }
        if (alter && ixIsAnyWord(t, {"ADD", "MODIFY", "DROP"}) && k + 1 < sig.size()) {
            size_t n = ixIsWord(toks[sig[k + 1]], "COLUMN") ? k + 2 : k + 1;
            if (n < sig.size() && !ixIsPunct(toks[sig[n]], "(") &&
                !ixIsAnyWord(toks[sig[n]], {"CONSTRAINT", "ROWIDS", "CRCOLS", "NEXT"}))
                at[n] = true;
        }
    }
    return at;
}

// db of db:name names another database than the current one.
bool otherDatabase(const std::string& db, const IxCatalog& catalog) {
    std::string current = catalog.database ? catalog.database() : std::string();
    return !current.empty() && ixLower(db) != baseName(current);
}

// DROP INDEX [IF EXISTS] db[@server]:[owner.]i: the database's prefix goes;
// an index of another database becomes one token "schema.i", attached as
// its tables are. True when tokens were dropped.
bool otherDatabaseIndex(IxToks& toks, const IxSig& sig, IxStatement& out,
                        const IxCatalog& catalog) {
    auto word = [&](size_t j, IxWord w) { return j < sig.size() && ixIsWord(toks[sig[j]], w); };
    if (!word(0, "DROP") || !word(1, "INDEX"))
        return false;
    size_t k = word(2, "IF") && word(3, "EXISTS") ? 4 : 2;
    std::string db;
    if (k >= sig.size())
        return false;
    size_t name = databasePrefix(toks, sig, k, db);
    if (name == k)
        return false;
    size_t index = ownerPrefix(toks, sig, name) ? name + 2 : name;
    std::string schema;
    if (otherDatabase(db, catalog) && out.error == 0)
        attachedSchema(toks, sig, index, db, true, out, catalog, schema);
    ixDrop(toks, sig[k], sig[name - 1]);
    if (!schema.empty())
        toks[sig[index]] = ixToken(IxToken::Word, schema + "." + ixPlainName(toks[sig[index]]));
    return true;
}

}  // namespace

void ixTablePositions(const IxToks& toks, const IxSig& sig, IxTablePositions& at) {
    at.assign(sig.size(), false);
    bool index = false;
    // By depth of parentheses: a FROM list is open; the list holds names
    // (of columns: a FROM there is a column's name). A byte per depth, in a
    // string: the depths of most statements take no allocation.
    constexpr char FROM_LIST = 1, NAMES = 2;
    std::string levels(1, '\0');
    for (size_t k = 0; k < sig.size(); k++) {
        const IxTok& t = toks[sig[k]];
        if (ixIsPunct(t, "(")) {
            levels += k > 0 && (at[k - 1] || nameListAfter(toks, sig, k - 1)) ? NAMES : '\0';
            continue;
        }
        if (ixIsPunct(t, ")")) {
            if (levels.size() > 1)
                levels.pop_back();
            continue;
        }
        if ((levels.back() & NAMES) || (k > 0 && ixIsPunct(toks[sig[k - 1]], ".")))
            continue;  // a name, not a clause
        index = index || (k <= 3 && ixIsWord(t, "INDEX"));
        if (endsFromList(t))
            levels.back() = static_cast<char>(levels.back() & ~FROM_LIST);
        if (k + 1 >= sig.size() ||
            !(ixIsName(toks[sig[k + 1]]) || toks[sig[k + 1]].kind == IxToken::String))
            continue;
        bool table = false;
        if (ixIsWord(t, "TABLE"))  // not BYTE IN TABLE, nor TABLE IF [NOT] EXISTS
            table =
                !(k > 0 && ixIsWord(toks[sig[k - 1]], "IN")) && !ixIsWord(toks[sig[k + 1]], "IF");
        else if (ixIsWord(t, "EXISTS"))
            table = k >= 2 && (ixIsWord(toks[sig[k - 2]], "TABLE") ||
                               (k >= 3 && ixIsWord(toks[sig[k - 3]], "TABLE")));
        else if (ixIsWord(t, "FROM"))
            table = (levels.back() |= FROM_LIST) != 0;
        else if (ixIsPunct(t, ","))
            table = (levels.back() & FROM_LIST) != 0;
        else if (ixIsAnyWord(t, {"INTO", "JOIN", "REFERENCES", "VIEW", "TRUNCATE"}))
            table = !ixIsWord(toks[sig[k + 1]], "TABLE") && !ixIsWord(toks[sig[k + 1]], "TEMP");
        else if (ixIsWord(t, "UPDATE"))
            table = k == 0;
        else if (ixIsWord(t, "ON"))
            table = index;
        at[k + 1] = table;
    }
}

bool ixQualifiedNames(IxToks& toks, const IxSig& sig, const IxTablePositions& tables,
                      IxStatement& out, const IxCatalog& catalog) {
    bool dropped = otherDatabaseIndex(toks, sig, out, catalog);
    bool first = true;  // the statement's first table
    for (size_t k = 0; k < sig.size(); k++) {
        // A quoted owner goes wherever it stands (elsewhere a.b is a
        // column): SQLite has no owners, and would read one as the name
        // of an attached database.
        const IxTok& t = toks[sig[k]];
        bool quoted = t.kind == IxToken::String || t.kind == IxToken::Quoted;
        bool constraint = k > 0 && ixIsWord(toks[sig[k - 1]], "CONSTRAINT");
        if (!tables[k]) {
            if ((quoted || constraint) && ownerPrefix(toks, sig, k)) {
                ixDrop(toks, sig[k], sig[k + 1]);
                dropped = true;
            }
            continue;
        }
        bool firstTable = first;
        first = false;
        std::string db;
        size_t name = databasePrefix(toks, sig, k, db);
        std::string schema;  // another database's, attached
        bool owner = ownerPrefix(toks, sig, name);
        size_t table = owner ? name + 2 : name;
        if (name != k) {
            if (otherDatabase(db, catalog) && out.error == 0)
                attachedSchema(toks, sig, table, db, reachesOtherDatabase(toks, sig, k, firstTable),
                               out, catalog, schema);
            ixDrop(toks, sig[k], sig[name - 1]);
            dropped = true;
        }
        if (owner) {
            ixDrop(toks, sig[name], sig[name + 1]);
            dropped = true;
        }
        if (!schema.empty()) {
            // One token for the attached table: the catalog knows it as
            // schema.table, SQLite reads it as the schema's table.
            toks[sig[table]] = ixToken(IxToken::Word, schema + "." + ixPlainName(toks[sig[table]]));
            toks[sig[table]].out = ixQuoteTable(toks[sig[table]].text);
        }
    }
    return dropped;
}

void ixKeywordNames(IxToks& toks, const IxSig& sig, const IxTablePositions& tables) {
    // A column's name stands only after a "(", or in UPDATE and ALTER
    // TABLE: the positions are found when a keyword may stand at one.
    bool anywhere =
        !sig.empty() && (ixIsWord(toks[sig[0]], "UPDATE") || ixIsWord(toks[sig[0]], "ALTER"));
    bool opened = false;  // a "(" before k
    std::vector<bool> columns;
    auto column = [&](size_t k) {
        if (!anywhere && !opened)
            return false;
        if (columns.empty())
            columns = columnPositions(toks, sig, tables);
        return static_cast<bool>(columns[k]);
    };
    for (size_t k = 0; k < sig.size(); k++) {
        IxTok& t = toks[sig[k]];
        opened = opened || (k > 0 && ixIsPunct(toks[sig[k - 1]], "("));
        if (t.kind != IxToken::Word || t.out != t.text || !sqliteKeyword(t))
            continue;
        // A table or column position; a name before or after a dot, or
        // after AS; a word where an operand stands that no operand begins.
        const IxTok* before = k > 0 ? &toks[sig[k - 1]] : nullptr;
        bool dotAfter = k + 1 < sig.size() && ixIsPunct(toks[sig[k + 1]], ".");
        bool name =
            tables[k] || column(k) || dotAfter ||
            (before && (ixIsPunct(*before, ".") || ixIsWord(*before, "AS")) && !beginsOperand(t)) ||
            (before && beforeOperand(*before) && !beginsOperand(t) &&
             afterOperand(toks, sig, k + 1));
        if (name)
            t.out = ixQuoteName(t.text);
    }
}

const std::vector<IxTableColumn>& IxTables::columns(const std::string& table, int& serial) {
    for (size_t i = 0; i < asked_; i++)
        if (room_[i].name == table) {
            serial = room_[i].serial;
            return room_[i].columns;
        }
    if (asked_ == room_.size())
        room_.emplace_back();
    Table& t = room_[asked_++];
    t.name = table;
    t.serial = -1;
    if (!catalog_.table || !catalog_.table(table, t.columns, t.serial))
        t.columns.clear();
    serial = t.serial;
    return t.columns;
}

bool ixColumnType(const IxToks& toks, const IxSig& sig, const IxTablePositions& tables, size_t k,
                  IxTables& columns, SqlColType& type) {
    if (k >= sig.size() || !ixIsName(toks[sig[k]]))
        return false;
    std::string column = ixPlainName(toks[sig[k]]);
    std::string qualifier;
    if (k >= 2 && ixIsPunct(toks[sig[k - 1]], "."))
        qualifier = ixPlainName(toks[sig[k - 2]]);
    // The tables the statement names, each with its alias.
    for (size_t j = 0; j < sig.size(); j++) {
        if (!tables[j])
            continue;
        std::string table = ixPlainName(toks[sig[j]]);
        // (an attached database's table: "schema.table", qualified as table)
        std::string bare =
            toks[sig[j]].out == toks[sig[j]].text ? table : table.substr(table.find('.') + 1);
        size_t a = j + 1 < sig.size() && ixIsWord(toks[sig[j + 1]], "AS") ? j + 2 : j + 1;
        std::string alias =
            a < sig.size() && toks[sig[a]].kind == IxToken::Word && !sqliteKeyword(toks[sig[a]])
                ? ixPlainName(toks[sig[a]])
                : bare;
        if (!qualifier.empty() && qualifier != alias && qualifier != bare)
            continue;
        int serial = -1;
        for (const IxTableColumn& c : columns.columns(table, serial))
            if (c.name == column) {
                type = c.type;
                return type.type >= 0;
            }
    }
    return false;
}
