// The loaded program: modules, p-code functions, call-table rows and the
// variable blocks of modules and activations; linking binds every call row
// to a p-code function or to a builtin by name.
#pragma once

#include <cstdint>

#include "runtime/ext.h"
#include "values/field.h"

struct FunctionI;
struct Module;
struct FrameTemplate;

// One row of a module's call table: a function the module calls.
struct FunctionD {
    const char* name;     // in the image
    int16_t nArgs;        // arguments this call passes
    int16_t nRets;        // results this call expects
    FunctionI* function;  // p-code target, null for a builtin
    BuiltinFn cFunction;  // builtin target when function is null
};

// WHENEVER kinds and actions of an exception row.
enum WheneverKind : uint8_t { WK_WARNING = 0, WK_NOTFOUND = 1, WK_ERROR = 2, WK_ANYERROR = 3 };
enum WheneverAction : uint8_t { WA_CONTINUE = 0, WA_STOP = 1, WA_CALL = 2, WA_GOTO = 3 };

// One WHENEVER row of a function (6 bytes in the file).
struct ExceptionRow {
    uint16_t offset;  // code offset from which the row is in force
    uint8_t kind;     // WheneverKind
    uint8_t action;   // WheneverAction
    uint16_t arg;     // CALL: call-table row; GOTO: code offset
};

// Module data or the locals of a function: a RECORD type built from the
// declarations; with storage (module data) also the cells and the block.
struct Data {
    FieldType type;  // code 16, the declarations as members
    int nCells;      // cells of all variables, members flattened
    Field* cells;    // first variable's cell (cell 0 of the block is the record)
    char* storage;
};

struct FunctionI {
    const char* name;
    FunctionI* next;
    int16_t nArgs;  // declared counts, -1 any
    int16_t nRets;
    int nLines;       // line table
    uint16_t* lines;  // source lines (0 to 65535)
    uint16_t* lineOffsets;
    int nExceptions;  // WHENEVER rows in code order
    ExceptionRow* exceptions;
    uint8_t* code;  // in the image; null for a stub
    int codeSize;
    Data locals;    // type and cell count only
    void* symbols;  // the debugger's
    int depth;      // activations running
    Module* module;
    bool hasLocators;      // locals own BYTE/TEXT values or handles: free them on return
    FrameTemplate* frame;  // the locals as initialised, copied per activation

    static FunctionI* first;
    // The function of that name (newest first), or null.
    static FunctionI* fLookup(const char* name);
    // The function of that name, created as a stub of module m when absent.
    static FunctionI* fFindOrCreate(const char* name, Module* m);
    // Loads the module of a stub (first call of a function of a program
    // file) and links it; fatal when that does not give it code.
    void fLoadDynamic();
};

// What the loader knows of each type entry: its alignment, the value cells
// it needs and the number of nodes of its member and element tree.
struct TypeFacts {
    int32_t align;
    int32_t cells;
    int32_t weight;
};

// Module flag bits.
enum ModuleFlag { MF_LINKED = 1, MF_REFERENCED = 2, MF_SCANNED = 4 };

struct Module {
    const char* name;
    Module* next;
    FunctionD* calls;
    int nCalls;
    Field* constants;
    int nConstants;
    FieldType* types;
    TypeFacts* typeFacts;  // parallel to types
    int nTypes;
    Data data;           // module variables, with storage
    FieldType globType;  // the module's global declarations
    Field** globRefs;    // every cell of every declared global
    int nGlobRefs;
    int flags;                 // ModuleFlag bits
    const uint8_t* scanStart;  // module body in the image
    const uint8_t* scanEnd;    // its end section
    char** srcLines;           // the 4GL source, for the listing and debugger
    int nSrcLines;

    static Module* first;
    static Module* mLookup(const char* name);
    // The module of that name, created (unscanned) when absent.
    static Module* mFindOrCreate(const char* name);
    // Loads the module's file (search along the program's path).
    void mLoad();
    // Binds the call table: 0, or -1339 when a name stayed unbound (with
    // flag 0 each such name is reported; with flag 1 nothing is said).
    int mLink(int flag);
    // Reads the source text ("name.4gl" along the source path); fatal when
    // it cannot be read.
    void mLoadSrc();
    // Line n for display (tabs expanded, cut after 80 columns), "" outside
    // the source, " " for an empty line. Static result.
    const char* mSrcLine(int n);
    // The module's tables as the listing prints them.
    void mDebug();
};

// Display form of a function name: every "_X_" becomes ".". Static result.
const char* vName(const char* name);

// Forgets the name indexes of modules and functions (tests only).
void moduleIndexReset();
