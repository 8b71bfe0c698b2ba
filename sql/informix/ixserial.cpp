#include "sql/informix/ixserial.h"

#include <string>
#include <unordered_map>

#include "sql/informix/ixlex.h"

namespace {

// The last number given to a table's serial, and the data version of the
// database when it was last read from the table: while no other connection
// has committed since, no other number can have come. The version is read
// with a statement, which costs a preparation; the file's own count of
// changes (fileVersion), read without one, moves whenever the data version
// can have moved (at any commit, the connection's own too), so while it
// stands the version is not read again: a LOAD in one transaction reads it
// once.
struct Counter {
    sqlite3_int64 last = 0;
    sqlite3_int64 version = -1;
    unsigned fileVersion = 0;
};

using Counters = std::unordered_map<std::string, Counter>;

sqlite3_int64 single(sqlite3* db, const std::string& sql, sqlite3_int64 otherwise) {
    sqlite3_stmt* st = nullptr;
    sqlite3_int64 v = otherwise;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// ix_serial(table, column, from, value): for a row inserted with value
// into the serial column: 0 or NULL gives the next number (one above the
// largest given, at least from); another value is kept and counted.
void serial(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* counters = static_cast<Counters*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const unsigned char* table = sqlite3_value_text(argv[0]);
    const unsigned char* column = sqlite3_value_text(argv[1]);
    if (!table || !column) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string name = reinterpret_cast<const char*>(table);
    Counter& c = (*counters)[name];
    // (An attached database's table: that database's version.)
    std::string schema(ixAttachedSchema(name));
    unsigned fileVersion = 0;
    bool fileKnown = sqlite3_file_control(db, schema.empty() ? "main" : schema.c_str(),
                                          SQLITE_FCNTL_DATA_VERSION, &fileVersion) == SQLITE_OK;
    sqlite3_int64 version = c.version;
    if (!fileKnown || fileVersion != c.fileVersion || c.version == -1) {
        version = single(db,
                         schema.empty() ? "PRAGMA data_version"
                                        : "PRAGMA " + ixQuoteName(schema) + ".data_version",
                         -2);
        c.fileVersion = fileVersion;
    }
    if (c.version != version) {
        sqlite3_int64 largest =
            single(db,
                   "SELECT max(" + ixQuoteName(reinterpret_cast<const char*>(column)) + ") FROM " +
                       ixQuoteTable(name),
                   0);
        sqlite3_int64 from = sqlite3_value_int64(argv[2]);
        c.last = largest > from - 1 ? largest : from - 1;
        c.version = version;
    }
    sqlite3_value* value = argv[3];
    if (sqlite3_value_type(value) == SQLITE_NULL || sqlite3_value_int64(value) == 0) {
        sqlite3_result_int64(ctx, ++c.last);
        return;
    }
    sqlite3_int64 given = sqlite3_value_int64(value);
    if (given > c.last)
        c.last = given;
    sqlite3_result_value(ctx, value);
}

}  // namespace

int ixSerialRegister(sqlite3* db) {
    return sqlite3_create_function_v2(db, "ix_serial", 4, SQLITE_UTF8, new Counters, serial,
                                      nullptr, nullptr,
                                      [](void* p) { delete static_cast<Counters*>(p); });
}

std::string ixSerialCall(const std::string& table, const std::string& column, int32_t from) {
    return "ix_serial(" + ixQuoteString(table.data(), table.size()) + ", " +
           ixQuoteString(column.data(), column.size()) + ", " + std::to_string(from) + ", ";
}

std::string ixSerialTrigger(const std::string& table, const std::string& column, int32_t from) {
    std::string t = ixQuoteName(table), c = ixQuoteName(column);
    std::string call = ixSerialCall(table, column, from) + "new." + c + ")";
    return "CREATE TEMP TRIGGER IF NOT EXISTS " + ixQuoteName("serial#" + table) +
           " AFTER INSERT ON " + t + " FOR EACH ROW BEGIN UPDATE " + t + " SET " + c + " = " +
           call + " WHERE rowid = new.rowid AND (new." + c + " IS NULL OR new." + c +
           " = 0); SELECT " + call + " WHERE new." + c + " <> 0; END";
}
