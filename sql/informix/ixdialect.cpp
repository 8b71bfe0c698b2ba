#include "sql/informix/ixdialect.h"

#include <strings.h>
#include <cctype>
#include <cstdlib>

#include "sql/informix/esql.h"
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
//   TODAY                                date('now','localtime')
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

namespace {

struct Tok {
    enum Kind { Word, Number, String, Quoted, Param, Punct, Space } kind;
    std::string text;  // the token as written
    std::string out;   // what is written for it
};

bool is(const Tok& t, const char* word) {
    return t.kind == Tok::Word && strcasecmp(t.text.c_str(), word) == 0;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::vector<Tok> tokenize(const std::string& s) {
    std::vector<Tok> toks;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        size_t start = i;
        Tok::Kind kind;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i])))
                i++;
            kind = Tok::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                i++;
            toks.push_back({Tok::Space, s.substr(start, i - start), " "});
            continue;
        } else if (c == '{') {
            while (i < n && s[i] != '}')
                i++;
            if (i < n)
                i++;
            toks.push_back({Tok::Space, s.substr(start, i - start), " "});
            continue;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            toks.push_back({Tok::Space, s.substr(start, i - start), " "});
            continue;
        } else if (c == '\'' || c == '"') {
            i++;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                i++;
            }
            kind = c == '\'' ? Tok::String : Tok::Quoted;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                i++;
            kind = Tok::Number;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                i++;
            kind = Tok::Word;
        } else if (c == '?') {
            i++;
            kind = Tok::Param;
        } else {
            i++;
            kind = Tok::Punct;
        }
        std::string text = s.substr(start, i - start);
        toks.push_back({kind, text, text});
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
    // WITH NO LOG after the elements.
    for (size_t j = close + 1; j + 2 < sig.size(); j++) {
        if (is(toks[sig[j]], "WITH") && is(toks[sig[j + 1]], "NO") && is(toks[sig[j + 2]], "LOG"))
            clear(toks, sig, j, j + 3);
    }
}

// A value stored into a column: a parameter's column is noted, a literal
// is turned into the column's stored form.
void columnValue(std::vector<Tok>& toks, const std::vector<size_t>& sig, size_t from, size_t to,
                 const IxTableColumn& column, IxStatement& out, const IxCatalog& catalog) {
    if (to != from + 1 || column.type.type < 0)
        return;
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
        int rc = catalog.literal(v.text, v.kind != Tok::Number, column.type, text);
        if (rc == 0)
            v.out = text;
        else if (rc < 0 && out.error == 0)
            out.error = rc;
    }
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

// INSERT INTO table [(columns)] VALUES (values): the serial column's 0 or
// NULL becomes NULL (a new serial value), the other values go to their
// columns' stored forms.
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
    // The column of each value.
    std::vector<int> target;
    if (k < sig.size() && toks[sig[k]].text == "(") {
        size_t close = 0;
        for (auto [from, to] : elements(toks, sig, k, close))
            target.push_back(columnIndex(columns, rawText(toks, sig, from, to)));
        k = close + 1;
    } else {
        for (size_t i = 0; i < columns.size(); i++)
            target.push_back(static_cast<int>(i));
    }
    if (k + 1 >= sig.size() || !is(toks[sig[k]], "VALUES") || toks[sig[k + 1]].text != "(")
        return;
    size_t close = 0;
    auto values = elements(toks, sig, k + 1, close);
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

}  // namespace

void ixRewrite(const std::string& text, IxStatement& out, const IxCatalog& catalog) {
    out = IxStatement();
    std::vector<Tok> toks = tokenize(text);
    for (Tok& t : toks)
        if (t.kind == Tok::Quoted)
            t.out = asString(t.text);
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
        if (word(0, "CREATE")) {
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
