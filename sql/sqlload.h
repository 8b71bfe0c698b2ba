// LOAD and UNLOAD: delimited text files of rows. Each value is followed by
// the delimiter and each row by a newline; a NULL is written as nothing; a
// backslash goes before every newline, backslash and delimiter inside a
// value (and takes the next character literally when read); BYTE values are
// two lower-case hexadecimal digits per byte; numbers are written exactly
// in the general format.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The reader of LOAD files: logical lines (a newline after an odd number of
// backslashes belongs to the line) split into fields.
class LoadReader {
public:
    // Lines longer than max bytes are refused (LOAD_LINE_MAX by default).
    LoadReader(FILE* in, char delimiter, long max = 0);

    // Reads the next logical line: 1 read, 0 end of file (a last line
    // without a newline is read too), SQL_ERR_LOAD_LONG for a line longer
    // than the maximum (the rest of the file is not read), or
    // SQL_ERR_LOAD_OPEN when the file cannot be read.
    int next();
    // The raw line (escapes as in the file, without its final newline).
    const char* line() const { return buf.data(); }
    size_t length() const { return len; }
    // The physical line number of the line's first line (from 1).
    long lineNumber() const { return first; }

    // Splits the line in place into its fields, escapes resolved, each
    // NUL-terminated; an empty field after a final delimiter is not a
    // field. The pointers are valid until the next call of next().
    const std::vector<char*>& split();
    // The size of each field of the last split (a field may hold NUL bytes).
    const std::vector<size_t>& sizes() const { return fieldSizes; }

private:
    FILE* in;
    char delimiter;
    size_t max;
    std::vector<char> chunk;  // read ahead from the file
    size_t pos = 0, end = 0;  // unread bytes of chunk
    std::vector<char> buf;    // the line, then a NUL
    size_t len = 0;
    long first = 0;  // first physical line of the current line
    long lines = 0;  // physical lines read
    bool eof = false;
    std::vector<char*> fields;
    std::vector<size_t> fieldSizes;

    bool fill();
};

// LOAD FROM file [DELIMITER d] INSERT INTO table [(columns)]: inserts one
// row per line; the result (0, or the error that stopped the load, the rows
// before it kept); the row count goes to sqlerrd[2].
int sqlLoad(const char* file, const char* delimiter, const char* statement);
// UNLOAD TO file [DELIMITER d] SELECT ...: 100 after the last row, or the
// error; the row count goes to sqlerrd[2].
int sqlUnload(const char* file, const char* delimiter, const char* statement, struct SqlVars* use);

// A number in the general format with every digit of its decimal value
// (no exponent form); false for a value that has no decimal (NaN, an
// infinity).
bool unloadNumberText(const struct Field* value, std::string& out);

int sql_F_load(int nargs);
int sql_F_unload(int nargs);
