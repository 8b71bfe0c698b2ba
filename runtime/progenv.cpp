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

void rtsSetArgs(int argc, char** argv) {
    progArgv = argv;
    progArgc = argc > 0 ? argc - 1 : 0;
}

int rtsNumArgs() { return progArgc; }

const char* rtsArgVal(int i) {
    return progArgv && i >= 0 && i <= progArgc ? progArgv[i] : nullptr;
}

void rtsSetProgName(const char* argv0) {
    std::string name = argv0 ? argv0 : "";
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    progName = name;
}

const char* rtsProgName() { return progName.c_str(); }

void rtsSetPid(pid_t pid) { initPid = pid; }
pid_t rtsPid() { return initPid; }

void rtsSetResDir(const char* dir) { resDir = dir ? dir : ""; }
const char* rtsResDir() { return resDir.c_str(); }

std::string rtsInstallPath(const char* name) {
    return std::string(File::topDir ? File::topDir : "") + "/" + name;
}

void rtsSetSearchPaths(const char* dbpath) {
    helpPath = dbpath ? dbpath : "";
    formPath = helpPath + ":" + rtsInstallPath("lib");
}

const char* rtsHelpPath() { return helpPath.c_str(); }
const char* rtsFormPath() { return formPath.c_str(); }
