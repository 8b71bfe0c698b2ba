// Channels: named streams through which a 4GL program reads and writes
// delimited text records, one record per line, on files, the standard
// streams and commands run through the shell. A channel is created on
// first use and stays for the whole run; it can be opened and closed again.
//
// Record format: each value's text followed by the delimiter (also after
// the last value), then a newline. Inside a value a backslash goes before
// every newline, backslash and delimiter character; on input a backslash
// takes the next character literally, so an escaped newline continues the
// record on the next physical line.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "foundation/symbol.h"

class ArgList;
class IOPipe;

// Status codes of the channel operations (message numbers).
constexpr int CHA_ERR_OPEN = -2000;       // file cannot be opened
constexpr int CHA_ERR_FILE_MODE = -2001;  // bad mode for a file
constexpr int CHA_ERR_PIPE = -2002;       // pipe or process cannot be created
constexpr int CHA_ERR_PIPE_MODE = -2003;  // bad mode for a pipe
constexpr int CHA_ERR_NO_OUTPUT = -2004;  // write without an output stream
constexpr int CHA_ERR_WRITE = -2005;      // writing or flushing fails
constexpr int CHA_ERR_NO_INPUT = -2006;   // read without an input stream
constexpr int CHA_ERR_TOO_LONG = -2007;   // record longer than chaRecordMax

// Longest record a read accepts, escapes and continuation lines counted.
// A longer one is reported and skipped, never split; no read takes more
// than this many bytes, so an endless line cannot hold the program.
constexpr size_t chaRecordMax = size_t(16) << 20;

// One record read from a stream: the unescaped fields, each NUL-terminated
// inside text. The buffers are kept from record to record, and so is what
// the next read must know of the stream.
struct ChaRecord {
    std::vector<char> text;  // length bytes in use
    size_t length = 0;
    std::vector<size_t> starts;  // offset of each field in text
    bool longTail = false;       // the rest of a too long record comes first

    int count() const { return static_cast<int>(starts.size()); }
    const char* field(int i) const { return text.data() + starts[i]; }
    // The bytes of field i, a NUL byte read from the stream among them.
    size_t fieldLength(int i) const {
        size_t end = i + 1 < count() ? starts[static_cast<size_t>(i) + 1] : length;
        return end - starts[static_cast<size_t>(i)] - 1;
    }
};

// Reads one record: 1 when one was read (a last line without a newline
// included), 0 at the end of the input, CHA_ERR_TOO_LONG once a record
// passes max bytes; the reads after skip its rest (max bytes at a time,
// each more also CHA_ERR_TOO_LONG) before they read the next one. A field
// ends at each delimiter (0: none); the text after the last delimiter is a
// field only when it is not empty. A read broken by a signal is resumed
// once a signal that ends the program has been acted on.
int chaReadRecord(FILE* in, char delimiter, ChaRecord& rec, size_t max = chaRecordMax);

// Writes text with a backslash before each newline, backslash and
// delimiter, then the delimiter (when not 0).
void my_fputs(const char* text, FILE* out, char delimiter);

class TovChannel {
public:
    static constexpr int flagPipe = 1;  // the channel is a pipe
    static constexpr int flagEof = 2;   // the last read reached end of file

    Ident name;
    TovChannel* next = nullptr;
    int flags = 0;
    pid_t pid = 0;   // child of a pipe, 0 otherwise
    char delimiter;  // 0: none
    FILE* input = nullptr;
    FILE* output = nullptr;
    bool outputUtf8Terminal = false;  // charsetToUtf8Terminal of output, asked as it opens
    IOPipe* child = nullptr;          // the command of a pipe
    ChaRecord record;                 // the last record read, and the input's state

    // The channel of that name, created (at the head of the list) when
    // absent, with the default delimiter.
    static TovChannel* getChannel(const char* name);
    static TovChannel* first;

    // Opens a file by the first letter of mode: "r" for reading, "a" and
    // "w" for writing (the whole mode passed to fopen). An empty path is
    // standard input ("r"), standard output ("a", "w") or both ("u").
    // The stream it replaces is closed (a pipe entirely); on a failure the
    // channel stays as it was. 0, CHA_ERR_OPEN or CHA_ERR_FILE_MODE.
    int chaOpenFile(const char* path, const char* mode);
    // Starts the command through "sh -c": mode "r" reads its standard
    // output, "w" writes its standard input, "u" both. The channel is
    // closed first. 0, CHA_ERR_PIPE_MODE or CHA_ERR_PIPE.
    int chaOpenPipe(const char* command, const char* mode);
    // A pipe: closes its streams and waits for the command. Otherwise
    // closes the streams that are not the standard ones. Always 0.
    int chaClose();
    // Writes one record of the values (a RECORD member by member) and
    // flushes it. 0, CHA_ERR_NO_OUTPUT or CHA_ERR_WRITE.
    int chaWriteL(ArgList& values);
    // Reads one record into the variables (a RECORD member by member);
    // variables left without a field become NULL, extra fields are
    // ignored. 1 when a record was read, 0 at the end of the input (the
    // variables untouched), CHA_ERR_NO_INPUT or CHA_ERR_TOO_LONG.
    int chaReadL(ArgList& variables);

private:
    explicit TovChannel(const char* n);
    void closeInput();
    void closeOutput();
};

// The builtins (arguments popped last first); each stores its result code
// in status and raises a non-zero one as an error, except set_delimiter.
int channel_F_set_delimiter(int nargs);
int channel_F_open_file(int nargs);
int channel_F_open_pipe(int nargs);
int channel_F_close(int nargs);
int channel_F_write(int nargs);
// Pushes TRUE when a record was read, FALSE at the end of the input and
// after an error (so that the WHENEVER rows see the error).
int channel_F_read(int nargs);
