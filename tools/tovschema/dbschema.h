// The schema files of a SQLite database for the form compiler: one record
// line "table^column^type^length" per column (".sch"), tables in the order
// they were created and their columns in order, with empty ".val" and
// ".att" files beside it.
#pragma once

#include <string>

// The records of the ".sch" file of the database file path; false with
// error set when the file is not a database.
bool dbSchemaRecords(const std::string& path, std::string& records, std::string& error);

// The SQL type code (high byte: 0x100 for NOT NULL) and length word of a
// column's declared type; a SERIAL for the table's autoincrement key. A
// type not of the 4GL takes the type of SQLite's reading of its name.
void dbSchemaColumnType(const char* declared, bool notNull, bool serial, int32_t& type,
                        int32_t& length);
