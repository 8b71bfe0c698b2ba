#include "sql/informix/ixschema.h"

#include <strings.h>
#include <algorithm>
#include <string>
#include <vector>

#include "sql/informix/esql.h"
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixlex.h"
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
    bool row() { return rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW; }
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

// The schema ("temp" first: a temporary table hides a permanent one) and
// the name and CREATE text of an object of a type; false when none.
bool findObject(sqlite3* db, const char* type, const std::string& name, std::string& schema,
                std::string& stored, std::string* sql) {
    for (const char* s : {"temp", "main"}) {
        Query q(db, std::string("SELECT name, sql FROM ") + s +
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
    if (findObject(db, "index", ixIndexName(s.index), schema, stored, nullptr) ||
        findObject(db, "index", s.index, schema, stored, nullptr))
        return s.ifExists ? 0 : ixError(IX_ERR_INDEX_EXISTS, s.index.c_str());
    return exec(db, s.sql);
}

int dropIndex(sqlite3* db, const IxStatement& s) {
    std::string schema, stored;
    if (findObject(db, "index", ixIndexName(s.index), schema, stored, nullptr) ||
        findObject(db, "index", s.index, schema, stored, nullptr))
        return exec(db, "DROP INDEX " + schema + "." + ixQuoteName(stored));
    if (s.ifExists)
        return 0;
    return exec(db, "DROP INDEX " + ixQuoteName(s.index));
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
    return 0;
}

// The new table's name while it is built.
std::string rebuildName(const std::string& table) { return "tov_rebuild_" + table; }

// The steps of the rebuild, inside the savepoint.
int rebuild(sqlite3* db, const std::string& schema, const std::string& stored,
            const IxTableDef& def, const std::vector<Element>& elements,
            const std::vector<IxAlter>& changes) {
    std::string table = schema + "." + ixQuoteName(stored);
    std::string fresh = schema + "." + ixQuoteName(rebuildName(stored));

    // What the table takes with it when it is dropped: its indexes and
    // triggers, and its serial counter.
    std::vector<std::string> dependents;
    {
        Query q(db, "SELECT sql FROM " + schema +
                        ".sqlite_master WHERE tbl_name = ?1 AND type IN ('index', 'trigger') "
                        "AND sql IS NOT NULL ORDER BY type");
        sqlite3_bind_text(q.st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
        while (q.row())
            dependents.push_back(q.text(0));
    }
    sqlite3_int64 counter = -1;
    {
        Query q(db, "SELECT seq FROM " + schema + ".sqlite_sequence WHERE name = ?1");
        if (q.rc == SQLITE_OK) {
            sqlite3_bind_text(q.st, 1, stored.c_str(), -1, SQLITE_TRANSIENT);
            if (q.row())
                counter = sqlite3_column_int64(q.st, 0);
        }
    }

    std::string create = "CREATE TABLE " + fresh + " (";
    // The rows keep their rowids (ROWID of the program's queries).
    std::string kept = strcasestr(def.tail.c_str(), "WITHOUT") ? "" : "rowid";
    for (size_t i = 0; i < elements.size(); i++) {
        create += (i ? ", " : "") + elements[i].text;
        bool added = std::any_of(changes.begin(), changes.end(), [&](const IxAlter& a) {
            return a.kind == IxAlter::AddColumn && a.name == elements[i].name;
        });
        if (elements[i].column && !added && columnAt(def.elements, elements[i].name) >= 0)
            kept += (kept.empty() ? "" : ", ") + ixQuoteName(elements[i].name);
    }
    create += ")" + def.tail;
    int rc = exec(db, create);
    if (rc == 0 && !kept.empty() && kept != "rowid")
        rc = exec(db, "INSERT INTO " + fresh + " (" + kept + ") SELECT " + kept + " FROM " + table);
    for (const IxAlter& a : changes)
        if (rc == 0 && a.kind == IxAlter::ModifyColumn)
            rc = convertColumn(db, fresh, a);
    if (rc == 0)
        rc = exec(db, "DROP TABLE " + table);
    if (rc == 0)
        rc = exec(db, "ALTER TABLE " + fresh + " RENAME TO " + ixQuoteName(stored));
    for (const std::string& sql : dependents) {
        if (rc != 0)
            break;
        // An index or trigger on a dropped column is dropped with it.
        int step = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (step != SQLITE_OK && std::string(sqlite3_errmsg(db)).rfind("no such column", 0) != 0)
            rc = ixSqliteError(db, step);
    }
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
    if (!findObject(db, "table", s.table, schema, stored, &sql))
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
    }
    sqlite3_exec(db, "PRAGMA legacy_alter_table = ON", nullptr, nullptr, nullptr);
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
