// What the run-time keeps about the program it runs and the settings read
// at start: the arguments, the program's name, the runner's process id,
// the resource directory, the help and form search paths and the default
// delimiter. rtsInit fills them; tools and tests may set them directly.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

// The arguments: argv[0] is the program as given to the runner.
void rtsSetArgs(int argc, char** argv);
int rtsNumArgs();              // arguments after the program name
const char* rtsArgVal(int i);  // 0 the program; null outside 0..rtsNumArgs()

// The program's name: the tail of argv[0] without its extension.
void rtsSetProgName(const char* argv0);
const char* rtsProgName();

// The window id exported to RUN children as TOVWINDOWID; the front end
// sets it when it starts (0 before).
void rtsSetWindowId(int32_t id);
int32_t rtsWindowId();

// The process that ran rtsInit (0 before).
void rtsSetPid(pid_t pid);
pid_t rtsPid();

// The resource directory: TOVRESDIR, else "etc" under the install
// directory.
void rtsSetResDir(const char* dir);
const char* rtsResDir();

// "dir/name" under the install directory (File::topDir).
std::string rtsInstallPath(const char* name);

// Search paths from DBPATH: the help files, and the forms (DBPATH, ":" and
// the install directory's "lib").
void rtsSetSearchPaths(const char* dbpath);
const char* rtsHelpPath();
const char* rtsFormPath();

// The default delimiter of LOAD, UNLOAD and channels (DBDELIMITER's first
// character, else '|').
extern char defaultDelimiter;
