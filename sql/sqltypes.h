// SQL types of database columns: the type codes of the system catalogue
// and the reading of a declared column type ("CHAR(10)", "DECIMAL(10,2)",
// "DATETIME YEAR TO SECOND", "INTERVAL DAY(3) TO HOUR" ...) into a code and
// a length word, as DESCRIBE gives them and the schema files store them.
#pragma once

#include <cstdint>
#include <string>

enum SqlTypeCode {
    SQLCHAR = 0,
    SQLSMINT = 1,
    SQLINT = 2,
    SQLFLOAT = 3,
    SQLSMFLOAT = 4,
    SQLDECIMAL = 5,
    SQLSERIAL = 6,
    SQLDATE = 7,
    SQLMONEY = 8,
    SQLDTIME = 10,
    SQLBYTES = 11,
    SQLTEXT = 12,
    SQLVCHAR = 13,
    SQLINTERVAL = 14,
    SQLNCHAR = 15,
    SQLNVCHAR = 16,
};
constexpr int SQL_TYPE_MAX = 16;

// A column type: the code and the length word (CHAR: the length; VARCHAR:
// maximum | minimum << 8; DECIMAL, MONEY: precision << 8 | scale, scale 255
// floating; DATETIME, INTERVAL: the qualifier word; other types their
// storage size).
struct SqlColType {
    int type;
    int32_t length;
};

// Reads a declared type, without regard to case; false for an empty or
// unknown one. A leading "TEXT" before DECIMAL, DEC, NUMERIC or MONEY is
// the storage class of the value and is skipped.
bool sqlParseDeclType(const char* decl, SqlColType& out);

// The qualifier word of a text "unit[(n)] TO unit[(n)]" (a lone unit is
// "unit TO unit"); 0 when the text is not one. Sets *used to the characters
// read.
int32_t sqlParseQualifier(const char* text, bool interval, int* used = nullptr);

// The declared type text of a code and length word ("DECIMAL(10,2)",
// "DATETIME YEAR TO SECOND" ...).
std::string sqlDeclText(const SqlColType& t);
