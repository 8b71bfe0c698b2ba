#include "sql/informix/ixschema.h"

#include <strings.h>
#include <algorithm>
#include <string>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixrewrite.h"
#include "sql/informix/ixvalues.h"
#include "sql/sqlback.h"

namespace {

// A statement of the adapter's own, finalized with its scope.
struct Query {
    sqlite3_stmt* st = nullptr;
    int rc;
    Query(sqlite3* db, const std::string& sql) {
        rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() { sqlite3_finalize(st); }
    // The next row; false at the end, or on an error, which rc then holds.
    bool row() {
        if (rc != SQLITE_OK)
            return false;
        int step = sqlite3_step(st);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            rc = step;
        return step == SQLITE_ROW;
    }
    // 0, or the mapped error of the prepare or of a step.
    int error(sqlite3* db) const { return rc == SQLITE_OK ? 0 : ixSqliteError(db, rc); }
    std::string text(int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
};

// Runs one statement; 0 or the mapped error.
int exec(sqlite3* db, const std::string& sql) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? 0 : ixSqliteError(db, rc);
}

// The schema, as SQL names it ("temp" first: a temporary table hides a
// permanent one; an attached database's when the statement names one), and
// the name and CREATE text of an object of a type; false when none.
bool findObject(sqlite3* db, const char* type, const std::string& name, const std::string& in,
                std::string& schema, std::string& stored, std::string* sql) {
    std::vector<std::string> schemas{"temp", "main"};
    if (!in.empty())
        schemas = {ixQuoteName(in)};
    for (const std::string& s : schemas) {
        Query q(db, "SELECT name, sql FROM " + s +
                        ".sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE");
        sqlite3_bind_text(q.st, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(q.st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (q.row()) {
            schema = s;
            stored = q.text(0);
            if (sql)
                *sql = q.text(1);
            return true;
        }
    }
    return false;
}

int createIndex(sqlite3* db, const IxStatement& s) {
    std::string schema, stored;
    if (findObject(db, "index", ixIndexName(s.index), s.schema, schema, stored, nullptr) ||
        findObject(db, "index", s.index, s.schema, schema, stored, nullptr))
        return s.ifExists ? 0 : ixError(IX_ERR_INDEX_EXISTS, s.index.c_str());
    return exec(db, s.sql);
}

int dropIndex(sqlite3* db, const IxStatement& s) {
    std::string schema, stored;
    if (findObject(db, "index", ixIndexName(s.index), s.schema, schema, stored, nullptr) ||
        findObject(db, "index", s.index, s.schema, schema, stored, nullptr))
        return exec(db, "DROP INDEX " + schema + "." + ixQuoteName(stored));
    if (s.ifExists)
        return 0;
    return exec(db, "DROP INDEX " + (s.schema.empty() ? "" : ixQuoteName(s.schema) + ".") +
                        ixQuoteName(s.index));
}

// --- ALTER TABLE -------------------------------------------------------------------

using Element = IxTableDef::Element;

int columnAt(const std::vector<Element>& elements, const std::string& name) {
    for (size_t i = 0; i < elements.size(); i++)
        if (elements[i].column && elements[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool hasSerial(const std::vector<Element>& elements) {
    for (const Element& e : elements)
        if (e.column && strcasestr(e.text.c_str(), "AUTOINCREMENT"))
            return true;
    return false;
}

// The table's elements after the changes; 0 or the error.
int applyChanges(std::vector<Element>& elements, const std::vector<IxAlter>& changes) {
    for (const IxAlter& a : changes) {
        switch (a.kind) {
            case IxAlter::AddColumn: {
                Element e;
                e.column = true;
                e.name = a.name;
                e.text = a.definition;
                auto at = elements.end();
                if (!a.before.empty()) {
                    int i = columnAt(elements, a.before);
                    if (i < 0)
                        return ixError(IX_ERR_NO_COLUMN, a.before.c_str());
                    at = elements.begin() + i;
                } else {
                    // After the last column, before the table constraints.
                    at = std::find_if(elements.begin(), elements.end(),
                                      [](const Element& x) { return !x.column; });
                }
                elements.insert(at, std::move(e));
                break;
            }
            case IxAlter::ModifyColumn: {
                int i = columnAt(elements, a.name);
                if (i < 0)
                    return ixError(IX_ERR_NO_COLUMN, a.name.c_str());
                elements[static_cast<size_t>(i)].text = a.definition;
                break;
            }
            case IxAlter::DropColumn: {
                int i = columnAt(elements, a.name);
                if (i < 0)
                    return ixError(IX_ERR_NO_COLUMN, a.name.c_str());
                elements.erase(elements.begin() + i);
                // The table constraints on the column go with it.
                std::erase_if(elements, [&](const Element& e) {
                    return !e.column &&
                           std::find(e.columns.begin(), e.columns.end(), a.name) != e.columns.end();
                });
                break;
            }
            case IxAlter::AddConstraint: {
                Element e;
                e.text = hasSerial(elements) ? ixPrimaryAsUnique(a.definition) : a.definition;
                elements.push_back(std::move(e));
                break;
            }
            case IxAlter::DropConstraint: {
                auto named = std::find_if(elements.begin(), elements.end(), [&](const Element& e) {
                    return !e.column && e.columns.size() >= 2 && e.columns[0] == "constraint" &&
                           e.columns[1] == a.name;
                });
                if (named != elements.end()) {
                    elements.erase(named);
                    break;
                }
                bool found = false;
                for (Element& e : elements)
                    if (e.column && ixDropColumnConstraint(e.text, a.name)) {
                        found = true;
                        break;
                    }
                if (!found) {
                    std::string text = "no such constraint: " + a.name;
                    return ixError(IX_ERR_OTHER, text.c_str());
                }
                break;
            }
        }
    }
    return 0;
}

// The values of a column whose type changed, converted to the new type as
// the program's own values are; 0 or the conversion error.
int convertColumn(sqlite3* db, const std::string& table, const IxAlter& a) {
    if (a.type.type < 0 || a.type.type == SQLSERIAL)
        return 0;
    Query read(db, "SELECT rowid, " + ixQuoteName(a.name) + " FROM " + table + " WHERE " +
                       ixQuoteName(a.name) + " IS NOT NULL");
    if (read.rc != SQLITE_OK)
        return ixSqliteError(db, read.rc);
    while (read.row()) {
        int kind = sqlite3_column_type(read.st, 1);
        if (kind == SQLITE_BLOB)
            continue;
        std::string value = read.text(1);
        bool quoted = kind == SQLITE_TEXT;
        std::string literal = quoted ? ixQuoteString(value.data(), value.size()) : value;
        std::string stored;
        int rc = ixLiteral(literal, quoted, a.type, stored);
        if (rc < 0)
            return ixError(rc, nullptr);
        if (rc != 0 || stored == literal)
            continue;
        rc = exec(db, "UPDATE " + table + " SET " + ixQuoteName(a.name) + " = " + stored +
                          " WHERE rowid = " + read.text(0));
        if (rc != 0)
            return rc;
    }
    return read.error(db);
}

// The new table's name while it is built.
std::string rebuildName(const std::string& table) { return "tov_rebuild_" + table; }

// An attached database's schema as SQL names it ("db#name" in quotes);
// "main" and "temp" as they stand.
bool attachedName(const std::string& schema) { return !schema.empty() && schema[0] == '"'; }

// A stored CREATE INDEX or CREATE TRIGGER text to make the object again in
// its schema: SQLite stores it without the schema, and would make an
// attached database's in the current one.
std::string inSchema(const std::string& sql, const std::string& schema) {
    if (!attachedName(schema))
        return sql;
    IxToks toks = ixTokens(sql);
    IxSig sig = ixSignificant(toks);
    size_t k = 1;
    while (k < sig.size() && !ixIsAnyWord(toks[sig[k]], {"INDEX", "TRIGGER"}))
        k++;
    k++;
    if (k + 2 < sig.size() && ixIsWord(toks[sig[k]], "IF") && ixIsWord(toks[sig[k + 1]], "NOT"))
        k += 3;
    if (k >= sig.size())
        return sql;
    toks[sig[k]].out = schema + "." + toks[sig[k]].out;
    return ixWritten(toks);
}

// True when the index names one of the columns: among its key columns, or
// (an index on expressions, or of some rows) anywhere in its text.
int indexUses(sqlite3* db, const std::string& schema, const std::string& index,
              const std::string& sql, const std::vector<std::string>& columns, bool& uses) {
    uses = false;
    bool expressions = false;
    Query q(db, "SELECT cid, name FROM pragma_index_xinfo(?1, ?2) WHERE key = 1");
    std::string name = attachedName(schema) ? ixPlainName(IxToken::Quoted, schema) : schema;
    sqlite3_bind_text(q.st, 1, index.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q.st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    while (q.row()) {
        expressions = expressions || sqlite3_column_int(q.st, 0) == -2;
        std::string name = ixLower(q.text(1));
        uses = uses || std::find(columns.begin(), columns.end(), name) != columns.end();
    }
    if (int rc = q.error(db))
        return rc;
    IxToks toks = ixTokens(sql);
    IxSig sig = ixSignificant(toks);
    size_t on = 0;
    while (on < sig.size() && !ixIsWord(toks[sig[on]], "ON"))
        on++;
    for (size_t k = on; k < sig.size(); k++) {
        expressions = expressions || ixIsWord(toks[sig[k]], "WHERE");
        if (expressions && !uses)
            uses = std::find(columns.begin(), columns.end(), ixPlainName(toks[sig[k]])) !=
                   columns.end();
    }
    return 0;
}

// The CREATE texts of what the table takes with it when it is dropped: its
// triggers, and its indexes but those on a dropped column (they go with
// it); 0 or the error.
int dependents(sqlite3* db, const std::string& schema, const std::string& stored,
               const std::vector<IxAlter>& changes, std::vector<std::string>& out) {
    std::vector<std::string> dropped;
    for (const IxAlter& a : changes)
        if (a.kind == IxAlter::DropColumn)
            dropped.push_back(a.name);
    Query q(db, "SELECT type, name, sql FROM " + schema +
                    ".sqlite_master WHERE tbl_name = ?1 AND type IN ('index', 'trigger') "
                    "AND sql IS NOT NULL ORDER BY type");
    sqlite3_bind_text(q.st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
    while (q.row()) {
        std::string sql = q.text(2);
        bool uses = false;
        if (q.text(0) == "index" && !dropped.empty())
            if (int rc = indexUses(db, schema, q.text(1), sql, dropped, uses))
                return rc;
        if (!uses)
            out.push_back(inSchema(sql, schema));
    }
    return q.error(db);
}

// The table's serial counter, -1 when it has none; 0 or the error.
int serialCounter(sqlite3* db, const std::string& schema, const std::string& stored,
                  sqlite3_int64& counter) {
    counter = -1;
    Query exists(db, "SELECT 1 FROM " + schema +
                         ".sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'");
    bool have = exists.row();
    if (int rc = exists.error(db))
        return rc;
    if (!have)
        return 0;  // no table of the schema has ever had a serial
    Query q(db, "SELECT seq FROM " + schema + ".sqlite_sequence WHERE name = ?1");
    sqlite3_bind_text(q.st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
    if (q.row())
        counter = sqlite3_column_int64(q.st, 0);
    return q.error(db);
}

// The steps of the rebuild, inside the savepoint.
int rebuild(sqlite3* db, const std::string& schema, const std::string& stored,
            const IxTableDef& def, const std::vector<Element>& elements,
            const std::vector<IxAlter>& changes) {
    std::string table = schema + "." + ixQuoteName(stored);
    std::string fresh = schema + "." + ixQuoteName(rebuildName(stored));

    // What the table takes with it when it is dropped: its indexes and
    // triggers, and its serial counter.
    std::vector<std::string> kept;
    sqlite3_int64 counter = -1;
    int rc = dependents(db, schema, stored, changes, kept);
    if (rc == 0)
        rc = serialCounter(db, schema, stored, counter);
    if (rc != 0)
        return rc;

    std::string create = "CREATE TABLE " + fresh + " (";
    // The rows keep their rowids (ROWID of the program's queries).
    std::string columns = strcasestr(def.tail.c_str(), "WITHOUT") ? "" : "rowid";
    for (size_t i = 0; i < elements.size(); i++) {
        create += (i ? ", " : "") + elements[i].text;
        bool added = std::any_of(changes.begin(), changes.end(), [&](const IxAlter& a) {
            return a.kind == IxAlter::AddColumn && a.name == elements[i].name;
        });
        if (elements[i].column && !added && columnAt(def.elements, elements[i].name) >= 0)
            columns += (columns.empty() ? "" : ", ") + ixQuoteName(elements[i].name);
    }
    create += ")" + def.tail;
    rc = exec(db, create);
    if (rc == 0 && !columns.empty() && columns != "rowid")
        rc = exec(
            db, "INSERT INTO " + fresh + " (" + columns + ") SELECT " + columns + " FROM " + table);
    for (const IxAlter& a : changes)
        if (rc == 0 && a.kind == IxAlter::ModifyColumn)
            rc = convertColumn(db, fresh, a);
    if (rc == 0)
        rc = exec(db, "DROP TABLE " + table);
    if (rc == 0)
        rc = exec(db, "ALTER TABLE " + fresh + " RENAME TO " + ixQuoteName(stored));
    for (const std::string& sql : kept)
        if (rc == 0)
            rc = exec(db, sql);
    if (rc == 0 && counter >= 0 && hasSerial(elements)) {
        // The counter goes on from where it was, whatever rows are left.
        std::string seq = schema + ".sqlite_sequence";
        for (const char* sql : {"UPDATE %s SET seq = max(seq, ?2) WHERE name = ?1",
                                "INSERT INTO %s (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                                "(SELECT 1 FROM %s WHERE name = ?1)"}) {
            std::string text = sql;
            for (size_t at; (at = text.find("%s")) != std::string::npos;)
                text.replace(at, 2, seq);
            Query q(db, text);
            if (q.rc != SQLITE_OK)
                return ixSqliteError(db, q.rc);
            sqlite3_bind_text(q.st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(q.st, 2, counter);
            int step = sqlite3_step(q.st);
            if (step != SQLITE_DONE)
                return ixSqliteError(db, step);
        }
    }
    return rc;
}

int alterTable(sqlite3* db, const IxStatement& s) {
    std::string schema, stored, sql;
    if (!findObject(db, "table", s.table, s.schema, schema, stored, &sql))
        return ixError(IX_ERR_NO_TABLE, s.table.c_str());
    IxTableDef def;
    if (!ixParseTable(sql, def))
        return ixError(IX_ERR_SYNTAX, sql.c_str());
    std::vector<Element> elements = def.elements;
    int rc = applyChanges(elements, s.alter);
    if (rc != 0)
        return rc;
    if (s.alter.empty())
        return 0;

    // Views and triggers elsewhere are not read again while the table is
    // away for a moment.
    int legacy = 0;
    {
        Query q(db, "PRAGMA legacy_alter_table");
        if (q.row())
            legacy = sqlite3_column_int(q.st, 0);
        if ((rc = q.error(db)) != 0)
            return rc;
    }
    if ((rc = exec(db, "PRAGMA legacy_alter_table = ON")) != 0)
        return rc;
    // The rebuild is one transaction: the program's own, or one of its own.
    bool own = sqlite3_get_autocommit(db) != 0;
    rc = exec(db, "SAVEPOINT tov_alter");
    if (rc == 0) {
        rc = rebuild(db, schema, stored, def, elements, s.alter);
        if (rc != 0) {
            // The error stays in sqlca, naming the table as the program
            // does; the table is as it was.
            std::string errm = sqlca.sqlerrm;
            std::string fresh = rebuildName(stored);
            for (size_t at; (at = errm.find(fresh)) != std::string::npos;)
                errm.replace(at, fresh.size(), stored);
            ixError(rc, errm.c_str());
        } else {
            rc = exec(db, "RELEASE tov_alter");
        }
        if (rc != 0) {
            // Nothing of the rebuild is kept; a commit that failed (a lock
            // held too long by another process) leaves no transaction open.
            if (own && !sqlite3_get_autocommit(db)) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            } else if (!own) {
                sqlite3_exec(db, "ROLLBACK TO tov_alter", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE tov_alter", nullptr, nullptr, nullptr);
            }
        }
    }
    if (!legacy)
        sqlite3_exec(db, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr);
    return rc;
}

}  // namespace

int ixSchema(sqlite3* db, const IxStatement& s) {
    switch (s.special) {
        case IxSpecial::AlterTable:
            return alterTable(db, s);
        case IxSpecial::CreateIndex:
            return createIndex(db, s);
        case IxSpecial::DropIndex:
            return dropIndex(db, s);
        default:
            return 0;
    }
}
