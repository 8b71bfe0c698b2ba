/*
 * Module-level state of the running program with plain setters and getters. rtsSetSearchPaths
 * derives the form path from the help path and the install directory.
 */
#include "runtime/progenv.h"

#include "foundation/file.h"

char defaultDelimiter = '|';

static char** progArgv = nullptr;
static int progArgc = 0;
static std::string progName;
static std::string resDir;
static std::string helpPath;
static std::string formPath;
static pid_t initPid = 0;
static int32_t windowIdForChildren = 0;

void rtsSetArgs(int argc, char** argv) {
    progArgv = argv;
    // argc counts the program name, so argc 3 gives 2 arguments; argc 0 gives 0.
    progArgc = argc > 0 ? argc - 1 : 0;
}

int rtsNumArgs() { return progArgc; }

// Valid indexes run 0..progArgc inclusive; with 2 arguments, index 2 is the last.
const char* rtsArgVal(int i) { return progArgv && i >= 0 && i <= progArgc ? progArgv[i] : nullptr; }

void rtsSetProgName(const char* argv0) {
    const char* tail = File::namePart(argv0 ? argv0 : "");
    const char* name = File::rootname(tail);
    // When rootname yields null, the tail is kept whole.
    progName = name ? name : tail;  // too long for a file name: as it stands
}

const char* rtsProgName() { return progName.c_str(); }

void rtsSetWindowId(int32_t id) { windowIdForChildren = id; }
int32_t rtsWindowId() { return windowIdForChildren; }

void rtsSetPid(pid_t pid) { initPid = pid; }
pid_t rtsPid() { return initPid; }

void rtsSetResDir(const char* dir) { resDir = dir ? dir : ""; }
const char* rtsResDir() { return resDir.c_str(); }

std::string rtsInstallPath(const char* name) {
    return std::string(File::topDir ? File::topDir : "") + "/" + name;
}

void rtsSetSearchPaths(const char* dbpath) {
    helpPath = dbpath ? dbpath : "";
    // For example, DBPATH "/a" gives "/a:<topDir>/lib"; a null DBPATH gives ":<topDir>/lib".
    formPath = helpPath + ":" + rtsInstallPath("lib");
}

const char* rtsHelpPath() { return helpPath.c_str(); }
const char* rtsFormPath() { return formPath.c_str(); }
