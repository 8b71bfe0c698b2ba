#include "tools/tovschema/dbschema.h"

#include <sqlite3.h>
#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/record.h"
#include "sql/sqltypes.h"

// When sqlParseDeclType cannot read the name, SQLite's affinity rules decide, tested in SQLite's
// order. A name holding both INT and CHAR takes SQLINT, because INT is tested first.
void dbSchemaColumnType(const char* declared, bool notNull, bool serial, int32_t& type,
                        int32_t& length) {
    SqlColType t{-1, 0};
    if (serial) {
        t = {SQLSERIAL, 4};
    } else if (!sqlParseDeclType(declared, t)) {
        // SQLite's own reading of a type name (its affinity).
        std::string d = declared ? declared : "";
        // Upper-cased so that the searches below ignore case. A null declared type has already
        // become the empty string here.
        for (char& c : d)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Any name containing INT matches, so "BIGINT" and "POINT" both give SQLINT with length 4.
        // Every text name gets length 255, whatever length it declares.
        if (d.find("INT") != std::string::npos)
            t = {SQLINT, 4};
        else if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
                 d.find("TEXT") != std::string::npos)
            t = {SQLVCHAR, 255};
        else if (d.empty() || d.find("BLOB") != std::string::npos)
            t = {SQLBYTES, 56};
        else if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
                 d.find("DOUB") != std::string::npos)
            t = {SQLFLOAT, 8};
        else
            t = {SQLDECIMAL, 32 << 8 | 255};
    }
    // NOT NULL is ORed in as 0x100 above the type's own code. For example, a NOT NULL column read
    // as SQLINT gives SQLINT | 0x100.
    type = t.type | (notNull ? 0x100 : 0);
    length = t.length;
}

namespace {

std::string lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The statement is finalized when its scope ends, so each early return below releases it. The null
// a failed prepare leaves is passed to sqlite3_finalize, which does nothing with it.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

bool dbSchemaRecords(const std::string& path, std::string& records, std::string& error) {
    sqlite3* db = nullptr;
    // A failed open can still hand back a handle. Its message is read into error first, and then
    // the handle is closed.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open the database " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    struct Table {
        std::string name;
        bool autoincrement;
    };
    std::vector<Table> tables;
    {
        Statement s;
        // The ESCAPE makes the underscore literal, so only SQLite's own "sqlite_" tables are left
        // out. Without it, "_" would match any character. Ordering by rowid lists the tables in
        // the order they were created.
        if (sqlite3_prepare_v2(db,
                               "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                               "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                               -1, &s.st, nullptr) != SQLITE_OK) {
            error = std::string("not a database: ") + path + ": " + sqlite3_errmsg(db);
            sqlite3_close(db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
            const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1));
            // The flag comes from a case-insensitive search for AUTOINCREMENT anywhere in the
            // table's CREATE text. A null name is kept as an empty one.
            tables.push_back({name ? name : "", sql && strcasestr(sql, "AUTOINCREMENT")});
        }
        // Only SQLITE_DONE ends the read normally. Any other code after the last row is reported
        // as a read failure.
        if (rc != SQLITE_DONE) {
            error = std::string("cannot read the database ") + path + ": " + sqlite3_errmsg(db);
            sqlite3_close(db);
            return false;
        }
    }
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    for (const Table& t : tables) {
        std::string quoted;
        // Embedded double quotes are doubled so that the name can be a quoted identifier. For
        // example, my"t becomes "my""t".
        for (char c : t.name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        Statement s;
        std::string pragma = "PRAGMA table_info(\"" + quoted + "\")";
        if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &s.st, nullptr) != SQLITE_OK)
            continue;
        UniStr table(lower(t.name.c_str()).c_str());
        while (sqlite3_step(s.st) == SQLITE_ROW) {
            const char* column = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1));
            const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2));
            bool notNull = sqlite3_column_int(s.st, 3) != 0;
            // The pk column is the column's 1-based place in the primary key, so only the first
            // key column counts.
            bool key = sqlite3_column_int(s.st, 5) == 1;
            // SERIAL needs the declared type to be exactly INTEGER, ignoring case. "INT" or
            // "BIGINT" keys stay ordinary integers.
            bool serial =
                t.autoincrement && key && declared && strcasecmp(declared, "INTEGER") == 0;
            int32_t type = 0, length = 0;
            dbSchemaColumnType(declared, notNull, serial, type, length);
            UniStr name(lower(column).c_str());
            // One record per column: table, column, type code and length word, written in the
            // "UUdd" form xwrite takes.
            xwrite(out, "UUdd", &table, &name, &type, &length);
        }
    }
    // fclose flushes the memory stream, which makes buf and len final. The text is then copied
    // into records, and buf is freed.
    std::fclose(out);
    records.assign(buf, len);
    std::free(buf);
    sqlite3_close(db);
    return true;
}
