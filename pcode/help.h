// HELP texts: the help file that OPTIONS HELP FILE opens, the display of a
// help message by the library program's help session, and the builtins
// through which that session reads the text line by line.
#pragma once

#include "foundation/helpfile.h"

class Help {
public:
    // The runner's one help file (closed until helpOpen).
    static HelpFile file;

    // Finds name along the help search path (DBPATH) and opens it: -1 when
    // it is not found, else what HelpFile::hfOpen gives.
    static int helpOpen(const char* name);
    // Shows help message n: pushes n as INTEGER and runs the library
    // program's "helpsession" with that argument. Returns 0.
    static int helpShow(int n);
};

// help_F_find(n): SMALLINT 0 when message n of the help file was found
// (it becomes the current text), else -1 and no current text.
int help_F_find(int nargs);
// help_F_read(): the next line of the current text, tabs expanded to
// multiples of 8 columns; an empty line comes back as one blank, the end
// of the text (or no text) as an empty text.
int help_F_read(int nargs);
// SHOWHELP(n): Help::helpShow(n).
int showhelp(int nargs);
