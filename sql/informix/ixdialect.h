// The statement texts of 4GL programs, rewritten where SQLite cannot read
// them. Every rewrite is a row of the table in ixdialect.cpp; everything
// else passes through as written.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
                     // UPDATE STATISTICS: accepted, nothing to do
    BeginWork,
    CommitWork,
    RollbackWork,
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
    int error = 0;                   // a literal that does not convert to its column's type
    std::vector<std::string> after;  // to run after the statement
};

struct IxTableColumn {
    std::string name;  // lower case
    SqlColType type;   // type -1 when the declared type is not one of ours
};

// What the rewriting asks of the database: the columns of a table and the
// position of its serial column (-1 when it has none), false for an unknown
// table; and the stored form of a literal (a quoted string or a number as
// written) for a column of type t: 0 with out set, 1 to leave it, or a
// negative conversion error.
struct IxCatalog {
    std::function<bool(const std::string& table, std::vector<IxTableColumn>& columns, int& serial)>
        table;
    std::function<int(const std::string& literal, bool quoted, const SqlColType& t,
                      std::string& out)>
        literal;
};

// Rewrites one statement.
void ixRewrite(const std::string& text, IxStatement& out, const IxCatalog& catalog);

// The one statement of a text: the text up to its first semicolon outside
// quotes and comments. False when anything but blanks and comments follows
// that semicolon (a second statement, or a second semicolon).
bool ixSingle(const std::string& text, std::string& statement);
