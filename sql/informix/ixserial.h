// The numbering of SERIAL columns that SQLite does not number (tables made
// outside the program, where SERIAL is a plain declared type): a trigger
// of the connection's own, in the temporary schema, gives a row inserted
// with 0 or NULL there the next number, as the server does.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Registers the function the triggers call (ix_serial) on a connection;
// its counters live and die with the connection.
int ixSerialRegister(sqlite3* db);

// The call of ix_serial for a value of the serial column of table (both
// lower case, the table an attached database's as ixQuoteTable reads it),
// up to the value: the value and ")" follow.
std::string ixSerialCall(const std::string& table, const std::string& column, int32_t from);

// The statement that makes the trigger numbering column of table (both
// lower case), from `from` on, unless the connection has it already.
std::string ixSerialTrigger(const std::string& table, const std::string& column, int32_t from);
