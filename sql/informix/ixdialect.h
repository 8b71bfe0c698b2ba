// The statement texts of 4GL programs, rewritten where SQLite cannot read
// them. The comment at the head of ixdialect.cpp lists every rewrite with
// what SQLite gets for it, by the step of ixRewrite that makes it;
// everything else passes through as written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sql/informix/ixarith.h"
#include "sql/sqltypes.h"

// Statements the adapter carries out itself instead of SQLite.
enum class IxSpecial {
    None,
    Database,        // DATABASE name [EXCLUSIVE]
    CreateDatabase,  // CREATE DATABASE name [WITH ...]
    CloseDatabase,   // CLOSE DATABASE
    DropDatabase,    // DROP DATABASE name
    LockMode,        // SET LOCK MODE TO WAIT [n] | NOT WAIT
    Ignored,         // SET ISOLATION, SET EXPLAIN, LOCK TABLE, UNLOCK TABLE,
                     // UPDATE STATISTICS, GRANT, REVOKE, the ROLE statements,
                     // SET CONSTRAINTS: accepted, nothing to do
    BeginWork,
    CommitWork,
    RollbackWork,
    AlterTable,   // ALTER TABLE: the table rebuilt (sql/informix/ixschema.h)
    CreateIndex,  // CREATE INDEX: under its stored name, after a check of both
    DropIndex,    // DROP INDEX: the stored name, else the name as written
};

// One change of an ALTER TABLE.
struct IxAlter {
    enum Kind { AddColumn, DropColumn, ModifyColumn, AddConstraint, DropConstraint } kind;
    std::string name;        // the column (lower case, no quotes) or constraint
    std::string definition;  // the column definition or table constraint for SQLite
    std::string before;      // AddColumn ... BEFORE column: that column
    SqlColType type{-1, 0};  // Add/ModifyColumn: the type, -1 when not one of ours
};

struct IxStatement {
    std::string sql;  // the text for SQLite
    int kind = 0;     // StatementType (esql.h)
    IxSpecial special = IxSpecial::None;
    std::string name;          // the database of a DATABASE statement
    bool exclusive = false;    // DATABASE ... EXCLUSIVE
    int lockWait = 0;          // LockMode: seconds, -1 without limit
    int params = 0;            // "?" of the program's text
    int serialParam = 0;       // from 1: binds NULL for 0 (a new serial value)
    std::string currentOf;     // WHERE CURRENT OF: the cursor whose row's
                               // rowid is the last parameter
    bool hiddenRowid = false;  // FOR UPDATE: the rowid is a last, hidden column
    bool ddl = false;          // CREATE, DROP, ALTER, RENAME
    // The column each parameter is stored into (INSERT values, UPDATE SET),
    // by parameter from 0; type -1 when it is not a column's value.
    std::vector<SqlColType> paramTypes;
    int error = 0;                    // a literal that does not convert to its column's type,
                                      // a statement nested too deeply, or one written
                                      // otherwise than the server takes it
    std::string errorText;            // the error's parameter
    std::vector<std::string> before;  // to run before the statement
    std::vector<std::string> after;   // to run after the statement
    // INSERT into a table with a serial column that the adapter numbers: the
    // query of the serial of the row inserted last.
    std::string serialOf;
    // SELECT: what the items of the outer select list give (empty when not
    // known), for the columns without a declared type.
    std::vector<IxResult> results;
    // Their types where the statement fixes them (a DATE, DATETIME or
    // INTERVAL computed), type -1 elsewhere.
    std::vector<SqlColType> resultTypes;
    // ALTER TABLE and the INDEX statements: the table and the index as the
    // program names them, and the changes of the table.
    std::string table;
    std::string index;
    std::string schema;  // the attached schema of another database's table or index, else ""
    std::vector<IxAlter> alter;
    bool ifExists = false;  // IF [NOT] EXISTS: CREATE INDEX of an index that is
                            // there, DROP INDEX of one that is not, do nothing
};

struct IxTableColumn {
    std::string name;  // lower case
    SqlColType type;   // type -1 when the declared type is not one of ours
    // A DECIMAL or MONEY column whose values SQLite holds as floating point
    // (declared without TEXT, by the sqlite3 shell or a script).
    bool floating = false;
    // A SERIAL column that SQLite does not number (declared without
    // INTEGER PRIMARY KEY AUTOINCREMENT): its first value; 0 for others.
    int32_t serialFrom = 0;
};

// What the rewriting asks of the database: the columns of a table (or a
// view; they replace what the vector given holds) and the position of its
// serial column (-1 when it has none), false for an unknown table; the stored form of a literal (a
// quoted string or a number as written) for a column of type t: 0 with out set, 1 to leave it, or a
// negative conversion error; the name of the current database as the program gave it ("" when none
// is open); the CREATE VIEW text of a view, false when the name is not a view's; the schema under
// which another database (db of db:table) is attached, attached now when it is not yet: 0 with
// schema set, or the error of the database that does not open, with its parameter in schema. The
// tables of an attached database are asked for as "schema.table".
struct IxCatalog {
    std::function<bool(const std::string& table, std::vector<IxTableColumn>& columns, int& serial)>
        table;
    std::function<int(const std::string& literal, bool quoted, const SqlColType& t,
                      std::string& out)>
        literal;
    std::function<std::string()> database;
    std::function<bool(const std::string& name, std::string& sql)> view;
    std::function<int(const std::string& db, std::string& schema)> attach;
};

// Rewrites one statement.
void ixRewrite(const std::string& text, IxStatement& out, const IxCatalog& catalog);

// The name under which an index is stored: indexes have a namespace of
// their own, apart from the tables (an index may bear its table's name).
std::string ixIndexName(const std::string& name);

// A stored CREATE TABLE text taken apart: what comes before the elements'
// "(", the elements as written, and what follows the ")".
struct IxTableDef {
    struct Element {
        bool column = false;
        std::string name;                  // a column's name (lower case, no quotes)
        std::string text;                  // as written
        std::vector<std::string> columns;  // a table constraint: the words of
                                           // its own columns (lower case)
    };
    std::string head, tail;
    std::vector<Element> elements;
};
bool ixParseTable(const std::string& sql, IxTableDef& def);
// A table constraint "[CONSTRAINT n] PRIMARY KEY (...)" as "[CONSTRAINT n]
// UNIQUE (...)", for a table whose serial column is its key already;
// other constraints unchanged.
std::string ixPrimaryAsUnique(const std::string& constraint);
// Removes the constraint "CONSTRAINT name ..." from a column definition;
// false when the column has none of that name.
bool ixDropColumnConstraint(std::string& column, const std::string& name);

// The one statement of a text: the text up to its first semicolon outside
// quotes and comments. False when anything but blanks and comments follows
// that semicolon (a second statement, or a second semicolon).
bool ixSingle(const std::string& text, std::string& statement);

// The statements of a server that SQLite cannot carry out in any form: SPL
// and external routines (CREATE, ALTER, DROP, EXECUTE of a PROCEDURE,
// FUNCTION or ROUTINE), triggers that execute procedures, casts,
// user-defined types, operator classes, aggregates and access methods.
// True with the reason and the statement's first words in why.
bool ixRefused(const std::string& text, std::string& why);
