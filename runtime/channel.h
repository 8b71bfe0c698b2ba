// Channels: named streams through which a 4GL program writes delimited
// text records, one record per line. A channel is created on first use and
// stays for the whole run; it can be opened and closed again.
//
// This module holds files and the standard streams, writing, the delimiter
// and closing.
#pragma once

#include <cstdio>
#include <sys/types.h>

#include "foundation/symbol.h"

class ArgList;

class TovChannel {
public:
    static constexpr int flagPipe = 1;  // the channel is a pipe
    static constexpr int flagEof = 2;   // the last read reached end of file

    Ident name;
    TovChannel* next = nullptr;
    int flags = 0;
    pid_t pid = 0;
    char delimiter;              // 0: none
    FILE* input = nullptr;
    FILE* output = nullptr;

    // The channel of that name, created (at the head of the list) when
    // absent, with the default delimiter.
    static TovChannel* getChannel(const char* name);
    static TovChannel* first;

    // Opens a file by the first letter of mode: "r" for reading, "a" and
    // "w" for writing (the whole mode passed to fopen). An empty path is
    // standard input ("r"), standard output ("a", "w") or both ("u").
    // 0, -2000 (cannot be opened) or -2001 (bad mode).
    int chaOpenFile(const char* path, const char* mode);
    // Closes the streams that are not the standard ones and forgets both.
    int chaClose();
    // Writes one record of the values; 0, -2004 (no output) or -2005.
    int chaWriteL(ArgList& values);

private:
    explicit TovChannel(const char* n);
    void closeInput();
    void closeOutput();
};

// Writes text with a backslash before each newline, backslash and
// delimiter, then the delimiter (when not 0).
void my_fputs(const char* text, FILE* out, char delimiter);

// The builtins (arguments popped last first).
int channel_F_set_delimiter(int nargs);
int channel_F_open_file(int nargs);
int channel_F_close(int nargs);
int channel_F_write(int nargs);
