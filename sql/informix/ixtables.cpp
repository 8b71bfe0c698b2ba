// What the rewriting of a statement reads of the schema: the columns of a
// table or view with their types as the program declared them (or as
// declared outside it), a table's serial column and a view's text, read
// from SQLite once and kept until the schema changes.
#include <strings.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sql/informix/ixitems.h"
#include "sql/informix/ixlex.h"
#include "sql/informix/ixsqlite.h"
#include "sql/informix/ixviews.h"
#include "sql/sqltypes.h"

// --- the table information the dialect needs -------------------------------------

namespace {

// The affinity SQLite gives a column of a declared type: 'i' INTEGER,
// 't' TEXT, 'b' BLOB, 'r' REAL, 'n' NUMERIC.
char affinity(const std::string& declared) {
    std::string d = declared;
    for (char& c : d)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (d.find("INT") != std::string::npos)
        return 'i';
    if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
        d.find("TEXT") != std::string::npos)
        return 't';
    if (d.empty() || d.find("BLOB") != std::string::npos)
        return 'b';
    if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
        d.find("DOUB") != std::string::npos)
        return 'r';
    return 'n';
}

// What a column declared outside the program (by the sqlite3 shell, a
// script) is to the adapter: a DECIMAL or MONEY column of numeric
// affinity holds its values as floating point; a SERIAL column is not
// numbered by SQLite, and starts at the number in SERIAL(n).
void outsideType(const std::string& declared, IxTableColumn& column) {
    char a = affinity(declared);
    column.floating = (column.type.type == SQLDECIMAL || column.type.type == SQLMONEY) &&
                      (a == 'i' || a == 'r' || a == 'n');
    if (column.type.type == SQLSERIAL) {
        size_t open = declared.find('(');
        long from =
            open == std::string::npos ? 1 : std::strtol(declared.c_str() + open + 1, nullptr, 10);
        column.serialFrom = static_cast<int32_t>(from < 1 || from > INT32_MAX ? 1 : from);
    }
}

bool tableInfo(const std::string& table, std::vector<IxTableColumn>& columns, int& serial);
const IxTableInfo* describeTable(const std::string& table);

bool attachedSchema(const std::string& schema) {
    for (const auto& [db, name] : ixConn.attached)
        if (name == schema)
            return true;
    return false;
}

// A view's column that is its table's serial column is the view's serial
// (an INSERT through the view numbers the row).
void viewSerial(IxTableInfo& info) {
    IxCatalog tables;
    tables.table = tableInfo;
    IxView view;
    if (!ixParseView(info.view, tables, view))
        return;
    const IxTableInfo* base = describeTable(view.table);
    if (!base || base->serial < 0)
        return;
    const std::string& serial = base->columns[static_cast<size_t>(base->serial)].name;
    for (size_t i = 0; i < view.columns.size() && i < info.columns.size(); i++)
        if (ixViewColumn(view, view.columns[i].first) == serial) {
            info.serial = static_cast<int>(i);
            info.columns[i].type = {SQLSERIAL, 4};
        }
}

// What the dialect knows of a table or a view, read once until the schema
// changes; null for an unknown name.
const IxTableInfo* describeTable(const std::string& table) {
    if (!ixConn.db)
        return nullptr;
    std::string key = ixLower(table);
    auto it = ixConn.tables.find(key);
    if (it != ixConn.tables.end())
        return &it->second;
    IxTableInfo info;
    sqlite3_stmt* st = nullptr;
    // A table of an attached database is asked for as "schema.table".
    std::string schema, name = table;
    if (std::string_view s = ixAttachedSchema(key); !s.empty() && attachedSchema(std::string(s))) {
        schema = ixQuoteName(s) + ".";
        name = key.substr(s.size() + 1);
    }
    std::string sql =
        schema.empty()
            ? "SELECT type, sql FROM (SELECT sql, name, type FROM sqlite_temp_master UNION ALL "
              "SELECT sql, name, type FROM sqlite_master) WHERE type IN ('table', 'view') AND "
              "name = ?1 COLLATE NOCASE"
            : "SELECT type, sql FROM " + schema +
                  "sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE";
    bool autoincrement = false;
    if (sqlite3_prepare_v2(ixConn.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            autoincrement = text && strcasestr(text, "AUTOINCREMENT");
            if (type && text && std::strcmp(type, "view") == 0)
                info.view = text;
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    std::string pragma = "PRAGMA " + schema + "table_info(" + ixQuoteName(name) + ")";
    if (sqlite3_prepare_v2(ixConn.db, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            IxTableColumn column{ixLower(name ? name : ""), {-1, 0}};
            if (!sqlParseDeclType(type, column.type))
                column.type = {-1, 0};
            if (autoincrement && sqlite3_column_int(st, 5) == 1 && type &&
                strcasecmp(type, "INTEGER") == 0) {
                info.serial = static_cast<int>(info.columns.size());
                column.type = {SQLSERIAL, 4};
            } else {
                outsideType(type ? type : "", column);
            }
            info.columns.push_back(std::move(column));
        }
    }
    sqlite3_finalize(st);
    if (info.columns.empty())
        return nullptr;
    if (!info.view.empty())
        viewSerial(info);
    return &ixConn.tables.emplace(key, std::move(info)).first->second;
}

bool tableInfo(const std::string& table, std::vector<IxTableColumn>& columns, int& serial) {
    const IxTableInfo* info = describeTable(table);
    if (!info)
        return false;
    columns = info->columns;
    serial = info->serial;
    return true;
}

bool viewText(const std::string& name, std::string& sql) {
    const IxTableInfo* info = describeTable(name);
    if (!info || info->view.empty())
        return false;
    sql = info->view;
    return true;
}

std::string currentDatabase() { return ixConn.db ? ixConn.name : std::string(); }

}  // namespace

const IxCatalog ixCatalog = {tableInfo, ixLiteral, currentDatabase, viewText, ixAttachDatabase};
