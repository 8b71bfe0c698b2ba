/*
 * Maps SQLite failures to the numbers 4GL programs test for and records them in sqlca.
 * ixSqliteError takes the extended code and message from the connection, or from rc alone without
 * one, and picks a number by the primary code. For constraint and schema errors it pulls the
 * object's name out of SQLite's message text with after and between. ixError then writes the code
 * and parameter into sqlca, and ixSqliteError adds the operating system's errno for I/O, open and
 * full failures. An error whose code or text matches none of the cases keeps IX_ERR_OTHER, with
 * SQLite's whole message as its parameter.
 */
#include "sql/informix/ixerrors.h"
#include "sql/informix/ixexact.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "sql/sqlback.h"

// sqlerrm is cleared in full first so no tail of an earlier, longer text survives; copying at most
// size - 1 bytes keeps the last byte a terminating zero. A null parameter leaves sqlerrm empty.
// The code is returned so callers can write return ixError(...).
int ixError(int code, const char* parameter) {
    sqlca.sqlcode = code;
    std::memset(sqlca.sqlerrm, 0, sizeof sqlca.sqlerrm);
    if (parameter)
        std::strncpy(sqlca.sqlerrm, parameter, sizeof sqlca.sqlerrm - 1);
    return code;
}

namespace {

// The text after prefix in message, up to the end, quotes removed; empty
// when message does not start with prefix.
std::string after(const std::string& message, const char* prefix) {
    // Quotes go only when the rest is at least two long and opens and closes with the same quote,
    // so "no such table: \"t\"" gives t. A matching prefix followed by nothing also gives "",
    // which ixSqliteError reads as no match.
    size_t n = std::strlen(prefix);
    if (message.compare(0, n, prefix) != 0)
        return std::string();
    std::string rest = message.substr(n);
    if (rest.size() >= 2 && (rest[0] == '"' || rest[0] == '\'') && rest.back() == rest[0])
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

// "table x already exists": the name between the prefix and the suffix.
std::string between(const std::string& message, const char* prefix, const char* suffix) {
    // The length test comes before the compares so that message.size() - m cannot wrap around;
    // with prefix "table " and suffix " already exists", "table x already exists" gives x.
    size_t n = std::strlen(prefix), m = std::strlen(suffix);
    if (message.size() < n + m || message.compare(0, n, prefix) != 0 ||
        message.compare(message.size() - m, m, suffix) != 0)
        return std::string();
    std::string name = message.substr(n, message.size() - n - m);
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0])
        name = name.substr(1, name.size() - 2);
    return name;
}

// The texts of an INSERT or UPDATE whose values and columns differ in
// number: "table t has 2 columns but 3 values were supplied", "3 values
// for 2 columns", "2 columns assigned 3 values", "all VALUES must have the
// same number of terms".
bool valueCount(const std::string& message) {
    // Each text is looked for anywhere in the message, not only at its start.
    static const char* const texts[] = {" values were supplied", " values for ",
                                        " columns assigned ", "must have the same number of terms"};
    for (const char* t : texts)
        if (message.find(t) != std::string::npos)
            return true;
    return false;
}

}  // namespace

int ixSqliteError(sqlite3* db, int rc) {
    // Without a connection, rc stands in for the extended code and sqlite3_errstr's generic text
    // for the message.
    int extended = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // An extended code keeps its primary code in the low byte, so SQLITE_CONSTRAINT_UNIQUE & 0xFF
    // is SQLITE_CONSTRAINT.
    int primary = extended & 0xFF;
    std::string name;
    int code = IX_ERR_OTHER;
    // Each case below keeps SQLite's full text as the parameter unless it finds a name to put in
    // its place.
    std::string parameter = message;
    switch (primary) {
        case SQLITE_CONSTRAINT:
            // Unique, primary-key and rowid conflicts all count as one duplicate-value error for
            // the program.
            if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
                extended == SQLITE_CONSTRAINT_ROWID) {
                code = IX_ERR_DUPLICATE;
                parameter = after(message, "UNIQUE constraint failed: ");
            } else if (extended == SQLITE_CONSTRAINT_NOTNULL) {
                code = IX_ERR_NOT_NULL;
                parameter = after(message, "NOT NULL constraint failed: ");
            } else if (extended == SQLITE_CONSTRAINT_FOREIGNKEY) {
                code = IX_ERR_REFERENCE;
            } else if (extended == SQLITE_CONSTRAINT_COMMITHOOK) {
                // The adapter's commit hook refuses a commit into a
                // database file that was moved or removed.
                code = IX_ERR_MOVED;
                parameter = db ? sqlite3_db_filename(db, "main") : "";
            } else {
                code = IX_ERR_CONSTRAINT;
                parameter = after(message, "CHECK constraint failed: ");
            }
            // Covers a prefix that did not match, so the parameter is never left empty.
            if (parameter.empty())
                parameter = message;
            break;
        case SQLITE_FULL:
            code = IX_ERR_DISK_FULL;
            break;
        case SQLITE_IOERR:
            // Only a lack of space or quota makes an I/O error a full disk; any other I/O error
            // stays IX_ERR_OTHER.
            if (db && (sqlite3_system_errno(db) == ENOSPC || sqlite3_system_errno(db) == EDQUOT))
                code = IX_ERR_DISK_FULL;
            break;
        case SQLITE_READONLY:
            // Only a moved database file is named by its path; any other read-only error keeps
            // SQLite's text.
            code = extended == SQLITE_READONLY_DBMOVED ? IX_ERR_MOVED : IX_ERR_READ_ONLY;
            if (code == IX_ERR_MOVED && db)
                parameter = sqlite3_db_filename(db, "main");
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            code = IX_ERR_LOCKED;
            break;
        case SQLITE_INTERRUPT:
            code = IX_ERR_INTERRUPTED;
            break;
        case SQLITE_ERROR:
            // Tried first: an error raised by the adapter's own SQL functions carries its number
            // and detail in the message text. The later tests run in order, and the first text
            // that matches decides.
            if (int refused = ixExactErrorCode(message.c_str(), &name)) {
                code = refused;
                parameter = name;
            } else if (!(name = after(message, "no such table: ")).empty()) {
                code = IX_ERR_NO_TABLE;
                // CREATE INDEX names the table with its schema: the program
                // named the table alone.
                for (const char* schema : {"main.", "temp."})
                    if (name.rfind(schema, 0) == 0)
                        name.erase(0, std::strlen(schema));
                parameter = name;
            } else if (!(name = after(message, "no such column: ")).empty()) {
                code = IX_ERR_NO_COLUMN;
                parameter = name;
            } else if (!(name = between(message, "table ", " already exists")).empty() ||
                       !(name = between(message, "view ", " already exists")).empty()) {
                // Tables and views (synonyms among them) share one namespace.
                code = IX_ERR_TABLE_EXISTS;
                parameter = name;
            } else if (!(name = between(message, "index ", " already exists")).empty()) {
                code = IX_ERR_INDEX_EXISTS;
                parameter = name;
            } else if (!(name = after(message, "duplicate column name: ")).empty()) {
                code = IX_ERR_COLUMN_TWICE;
                parameter = name;
            } else if (valueCount(message)) {
                code = IX_ERR_VALUE_COUNT;
            } else if (message.find("syntax error") != std::string::npos ||
                       message.rfind("incomplete input", 0) == 0 ||
                       message.rfind("unrecognized token", 0) == 0) {
                code = IX_ERR_SYNTAX;
            } else if (message.rfind("cannot start a transaction within a transaction", 0) == 0) {
                code = IX_ERR_IN_TRANSACTION;
            } else if (message.find("no transaction is active") != std::string::npos) {
                code = IX_ERR_NO_TRANSACTION;
            }
            break;
        default:
            break;
    }
    ixError(code, parameter.c_str());
    // CANTOPEN also records errno, though its number stays IX_ERR_OTHER; without a connection
    // sqlerrd[1] is 0.
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)
        sqlca.sqlerrd[1] = db ? sqlite3_system_errno(db) : 0;
    return code;
}
