// The command-line option parser of the runner and the tools, and the
// user's name for the front-end commands.
//
// The parser keeps its state in the POSIX variables optarg, optind, opterr
// and optopt (those of <unistd.h>); setting optind to 0 restarts a scan.
// Unlike the C library's parser it never permutes arguments, and an
// argument "--" is the option character '-' rather than the end.
#pragma once

#include <unistd.h>

// The next option character of argv; '?' for an unknown option or a
// missing argument (reported on the standard error when opterr is set);
// -1 at the first argument that is not an option, or a lone "-".
int getopt(int argc, char** argv, const char* options);

// USERNAME, else LOGNAME, or null; cached once found.
const char* getUserName();
