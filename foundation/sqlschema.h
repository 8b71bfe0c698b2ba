// The database schema model of the form compiler: tables and columns with
// their types, lengths and default form attributes, read from a schema file
// and two optional attribute files exported from a database beforehand.
//
// Files (record lines, foundation/record.h), all beside each other:
//   name.sch  "UUdd"        table, column, type word, length word
//   name.val  "UUUS"        table, column, attribute name, value
//   name.att  "UUddUUUUSU"  table, column, (unused), display attribute word,
//                           three yes/no texts, (unused), format, (unused)
// A table's schema records must stand together: a record whose table
// differs from the previous record's starts a new table.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/symbol.h"

// SQL type codes of the database catalogue (low byte of the type word).
enum SqlType : uint8_t {
    SQL_CHAR = 0,
    SQL_SMALLINT = 1,
    SQL_INTEGER = 2,
    SQL_FLOAT = 3,
    SQL_SMALLFLOAT = 4,
    SQL_DECIMAL = 5,
    SQL_SERIAL = 6,
    SQL_DATE = 7,
    SQL_MONEY = 8,
    SQL_TYPE9 = 9,
    SQL_DATETIME = 10,
    SQL_BYTE = 11,
    SQL_TEXT = 12,
    SQL_VARCHAR = 13,
    SQL_INTERVAL = 14,
    SQL_NCHAR = 15,
    SQL_NVARCHAR = 16,
};
constexpr int SQL_TYPE_LAST = SQL_NVARCHAR;

// Type-word flag of a column that does not allow NULL.
constexpr uint16_t SQL_FLAG_NOT_NULL = 0x0100;

// getRangeStr: the include text cannot be read as a range list.
constexpr int SQL_ERR_RANGE = -4416;

// The name of a type code ("SqlType9" for 9); null above SQL_TYPE_LAST.
const char* sqlTypeName(int type);
// True when the text begins with "1", "Y" or "y".
bool isTrue(const Ident& text);

// A column's default form attributes.
struct ColVal {
    Ident defaultValue, comments, include, shift, format, picture;
    uint8_t flags = 0;            // FLAG_AUTONEXT, FLAG_VERIFY
    uint16_t attribute = 0x8000;  // display attribute word; 0x8000 none

    static constexpr uint8_t FLAG_AUTONEXT = 0x01;
    static constexpr uint8_t FLAG_VERIFY = 0x02;
};

class SqlTable;

class SqlColumn {
public:
    Ident name;
    SqlColumn* next = nullptr;
    int unused = 0;
    SqlType type;
    uint32_t length;  // length word
    uint16_t flags;   // the type word's high byte, in place (& 0xFF00)
    ColVal attr;

    // Appended to the table's columns.
    SqlColumn(SqlTable* table, const Ident& name, SqlType type, uint32_t length, uint16_t flags);

    // CHAR, NCHAR: the length word; VARCHAR, NVARCHAR: its low byte; else 0.
    int charLength() const;
    // DECIMAL, MONEY: precision (high byte of the length word); else 0.
    int decLength() const;
    // DECIMAL, MONEY: scale (low byte of the length word); else 0.
    int decPrec() const;
    // The include text as a range text: items separated by "|", a range
    // as low ":" high, ":", "|" and "\" inside an item escaped by "\";
    // NULL gives an empty item. 0, or SQL_ERR_RANGE (out is then undefined).
    int getRangeStr(std::string& out) const;
};

class SqlTable {
public:
    Ident name;
    SqlTable* next = nullptr;
    SqlColumn* columns = nullptr;
    int unused = 0;

    // Appended to the database's tables.
    SqlTable(class SqlDatabase* db, const Ident& name);
    ~SqlTable();
    SqlTable(const SqlTable&) = delete;
    SqlTable& operator=(const SqlTable&) = delete;
};

class SqlDatabase {
public:
    Ident name;
    SqlDatabase* next = nullptr;
    SqlTable* tables = nullptr;

    // Load results.
    static constexpr int LOAD_CANNOT_OPEN = -1;  // schema file unreadable
    static constexpr int LOAD_BAD_TYPE = -2;     // a type code above SQL_TYPE_LAST
    static constexpr int LOAD_BAD_LINE = -3;     // a record line beyond the longest read
    // The message of a column whose type code is none (schema file, table,
    // column, type word).
    static constexpr int ERR_BAD_TYPE = -7001;

    // An empty database.
    explicit SqlDatabase(const Ident& name);
    // The database read from the schema file (and the attribute files
    // beside it); a bad type code is an error naming the file and column
    // (ERR_BAD_TYPE), any other damage an internal error.
    SqlDatabase(const Ident& name, const char* schemaFile);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Reads the schema file into the (empty) model, then the ".val" and
    // ".att" files beside it when they exist. 0 or a LOAD_ result; records
    // of unknown tables or columns in the attribute files are ignored.
    int sdLoad(const char* schemaFile);
    // After LOAD_BAD_TYPE: the record that carried it.
    std::string badTable, badColumn;
    int32_t badType = 0;

private:
    SqlTable* tail = nullptr;
    friend class SqlTable;
};

// Lookups by name (interned pointer) along a list; null when absent.
SqlDatabase* dbLookup(SqlDatabase* list, const Ident& name);
SqlTable* taLookup(SqlTable* list, const Ident& name);
SqlColumn* coLookup(SqlColumn* list, const Ident& name);
// Appends at the tail of a list.
void dbInsert(SqlDatabase*& list, SqlDatabase* db);
void taInsert(SqlTable*& list, SqlTable* table);
void coInsert(SqlColumn*& list, SqlColumn* column);
