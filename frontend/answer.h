// Answers of the graphical front end: lines of a word, optionally a blank
// and a value. This module reads and classifies them, queues those that
// arrive while the runner waits for a particular one, retrieves front-end
// variables, and reads the multipart blocks that follow a "mime" answer.
#pragma once

#include <cstddef>

// The answer words; the number is the code that the readers return.
enum class UiAnswer : int {
    Key = 0,
    NextOption = 1,
    NextField = 2,
    MenuEnter = 3,
    ArrayGoto = 4,
    Interrupt = 5,
    Redraw = 6,
    ClientEdit = 7,
    Mime = 8,
    Ok = 9,
    Server = 10,
    Init = 11,
    Version = 12,
    Buffer = 13,
    Retrieve = 14,
    Error = 15,
    Unknown = 16,
};

// The code of an answer word (Unknown for any other word).
UiAnswer uiAnswerCode(const char* word);
// The word of a code, or null for Unknown.
const char* uiAnswerWord(UiAnswer code);

// At most this many answers wait in the queue; later ones are dropped.
constexpr size_t answerQueueMax = 10000;

// Reads one answer line: its length; -2 when a signal broke the read;
// -1402 under the failure rule at the end of input, a read error or the
// time-out. The output is flushed first (its error is returned) and
// Ui::uiAnswerValue cleared. Stops the program with -1410 when not
// connected.
int myReadLine();
// The code of the next answer read (Interrupt for a broken read), or a
// negative error; Ui::uiAnswerValue is its value (null without a blank).
int ifGetAnswer();
// The next answer's code. Mode 0: the head of the queue, else the next
// answer read. Mode 1 (waiting for Retrieve): answers are read until
// Retrieve, Error or an error; the others are queued (Interrupt dropped).
int ifRead(int mode);

// Discards the front end's input that waits to be read (on the daemon's
// connection): the queued answers and the whole lines that have arrived.
// A "mime" answer and what follows it stay (its block is read whole), as
// does a line not yet complete. Taken outside the signal handler, where
// no answer is awaited; nothing on the standard streams.
void flushInput();

// Set when the runner gave the terminal away (Ui::setTerm): the next key
// read on the front end first asks for the focus again (TaskSelect).
extern int uiLostFocus;

// Reads wait at most this long (milliseconds; -1 without end). The
// connection's handshake sets it.
void ifSetReadTimeout(int ms);

// Where the parts of a multipart block go. A part named "b" and a key name
// is a pressed button: button() gives the key code (0 for none). A part
// named by any other letter and a field name is that field's value: field()
// stores it (data holds len bytes and a NUL after them).
struct MimeTarget {
    void* ctx;
    int (*button)(void* ctx, const char* keyName);
    void (*field)(void* ctx, const char* fieldName, const char* data, size_t len);
};

// The largest multipart block (64 MB, far above any form's values); a
// larger count is refused.
constexpr size_t mimeBlockMax = size_t(64) << 20;

// Reads the block of n bytes that follows a "mime n" answer and hands its
// parts to target in order: the key code of the last button (0 without
// one), or -1402 under the failure rule when the block cannot be read or
// its count is above mimeBlockMax (then the block's lines, up to its
// closing boundary, are dropped, and the answers after it stay).
int readMime(long n, const MimeTarget& target);

// Writes a part's data into the file of a large-object field (created or
// truncated): 0, or -1 when it cannot be written.
int mimeWriteFile(const char* path, const char* data, size_t len);
