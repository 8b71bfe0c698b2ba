// The program linker (option -l of tovrun): links p-code modules into a
// program file, a function directory that names for each function the
// module defining it, so that the runner loads modules on demand.
#pragma once

// Loads the module files argv[0..argc-1] and links them: from P_main, when
// there is one, only the modules it reaches (all names must bind); else
// every loaded module, unbound names allowed. Writes the program file
// outName (null or empty: P_main's module name with ".pzx", in the current
// directory) through a temporary name renamed into place; it may not be
// one of the files read (same device and inode). Modules loaded
// before the call (the runtime library program, which the runner always
// loads itself) are linked against but not written. Returns 0; every
// failure ends the process through the loader's error routine.
int pLink(const char* outName, int argc, const char** argv);

// Errors of the linker beside the loader's (-1338, -1339, -4448, -500x).
constexpr int PLINK_ERR_TOO_MANY = -5030;  // program file name
constexpr int PLINK_ERR_NAME = -5031;      // the name too long
constexpr int PLINK_ERR_WRITE = -5032;     // program file name (system error)
constexpr int PLINK_ERR_SAME = -5033;      // the output is one of the files read

// The largest count and name length (with its NUL) a program file holds.
constexpr unsigned PLINK_MAX_U16 = 0xFFFF;
