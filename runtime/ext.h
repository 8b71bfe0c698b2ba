// The registry of compiled builtin tables that p-code calls by name, and
// the reading of whole p-code files into memory of the runner's own.
#pragma once

// A builtin: pops its nargs arguments (last pushed first), pushes its
// results and returns how many it pushed.
typedef int (*BuiltinFn)(int nargs);

// One row of a builtin table; a table ends with a row whose name is null.
struct UsrFunction {
    const char* name;
    BuiltinFn function;
    int nArgs;  // -1: any number
    int nRets;  // -1: any number
};

// A global of the user's C code: a name and the cells of its value.
struct Field;
struct UsrData {
    const char* name;
    Field* field;
};

class Ext {
public:
    // Adds a table; a later table shadows the rows of earlier ones, and
    // within one table the first row of a name wins. The table must live
    // until the process ends.
    static void registerF(const UsrFunction* table);
    // The row of that name, newest table first; null when none.
    static const UsrFunction* lookup(const char* name);
    // Forgets every table (tests only).
    static void reset();
};

// Set from the resource "tovrun.mmapDisable"; files are read into memory
// whatever it says.
extern int mapFileDeny;

// The whole file at path read into memory of the process's own, private
// and writable (breakpoints patch it); size gets the file size. The file
// must be a regular file below 2 GB (File::openRegular). Null on every
// failure, errno telling why (EISDIR or EINVAL: not a regular file; EFBIG:
// too large). The memory stays until the process ends (Load::reset frees
// it in tests).
char* mapFile(const char* path, int& size);
