// The p-code loader: reads program and module files and turns their records
// into modules, functions, globals, constants and type tables. Everything a
// file says is checked before it is used: counts, lengths, names, type
// references, layouts, and every operand and jump target of the code.
#pragma once

#include <cstdint>

#include "foundation/msg.h"

struct FieldType;
struct Module;
struct FunctionI;

// Loader and linker errors.
constexpr int LOAD_ERR_GLOBAL_TYPE = -1337;  // global name (declared otherwise before)
constexpr int LOAD_ERR_UNBOUND = -1339;      // calls left unbound after linking
constexpr int LOAD_ERR_OPEN = -4448;         // file name (system error)
constexpr int LOAD_ERR_CALL_COUNTS = -5000;  // module, function, declared counts
constexpr int LOAD_ERR_VERSION = -5001;      // file name
constexpr int LOAD_ERR_NOT_PCODE = -5002;    // file name
constexpr int LOAD_ERR_DUPLICATE = -5003;    // module, function, earlier module
constexpr int LOAD_ERR_DAMAGED = -5004;      // file name
constexpr int LOAD_ERR_ALIGNMENT = -5005;    // a type with alignment 0
constexpr int LOAD_ERR_NO_MODULE = -5006;    // module file name
constexpr int LOAD_ERR_NO_FUNCTION = -5007;  // module, function
constexpr int LOAD_ERR_TWICE = -5008;        // module name
constexpr int LOAD_ERR_MALFORMED = -5011;    // file name, detail
constexpr int LOAD_ERR_CODE = -5012;         // module, function, detail
constexpr int LOAD_ERR_NOT_REGULAR = -5017;  // file name (directory, device, FIFO)
constexpr int LOAD_ERR_TOO_LARGE = -5018;    // file name (2 GB or more)
// Largest member and element tree of one type or declaration list (it
// bounds every walk over a type and the cells a variable needs).
constexpr long long LOAD_MAX_WEIGHT = 1 << 20;
// Largest storage of all module variables and globals together.
constexpr long long LOAD_MAX_STORAGE = 1LL << 30;

// How a fatal loader error ends: the default runs rtsExit, prints the
// numbered message (the system-error form when sysErrno is not 0) and
// exits with 255. Tests and the fuzzer replace it with one that throws.
typedef void (*LoadErrorProc)(int n, int sysErrno, const char* a, const char* b, const char* c);

class Load {
public:
    static uint8_t* ip;           // loader read position and instruction pointer
    static const uint8_t* end;    // end of the image being read
    static const char* fileName;  // file being loaded
    static int tSize;             // name and declaration bytes read (-s)
    static const char* progDir;   // directory of the program file
    static LoadErrorProc errorProc;

    // The program: the name as given, else with ".pzx", ".pzr", ".pzm".
    static void loadProgram(const char* name);
    // The module file "name.pzm" along the program's directory,
    // TOVLDPATH and the install directory's "lib".
    static void loadModule(const char* name);
    // Reads one file into memory and all its images.
    static void loadPCode(const char* fileName);
    // Reads the images of a file already in memory (kept in place).
    static void loadImage(const char* fileName, uint8_t* mem, int size);
    // Loads every function that is still a stub (debugger start).
    static void loadDeep();
    // Reads count declarations into the RECORD type rec, typed by the
    // module's type table; returns the cells they need.
    static int loadDecl(FieldType* rec, const Module* m, int count);
    // A fatal loader error with up to three texts.
    [[noreturn]] static void lError(int n, MsgArg a = {}, MsgArg b = {}, MsgArg c = {});
    [[noreturn]] static void lSysError(int n, int sysErrno, const char* name);
    // True when a file on that device with that inode was read.
    static bool loadedFrom(unsigned long long device, unsigned long long inode);
    // Forgets every module, function, global and image (tests only).
    static void reset();
};

// The 4GL source of a module: "name.4gl" along the program's directory,
// TOVLDPATH and TOVSOURCEPATH. Fatal -4448 when not found. Static result.
const char* srcName(const char* name);
