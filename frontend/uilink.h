// The byte link between the runner and its graphical front end: the
// descriptors (the socket to the display daemon, or the standard input and
// output), the output buffer that collects command lines, the input buffer
// from which answer lines and multipart blocks are read, and the rule by
// which link failures are reported.
#pragma once

#include <cstddef>
#include <string>

// 1 while the link is open; the descriptors it reads and writes (0 and 1
// until a socket is opened).
extern int ifConnected;
extern int ifFdIn;
extern int ifFdOut;

// Opens the link on the descriptors; a socket is written with send().
void linkOpen(int fdIn, int fdOut, bool socket);
// Closes the link: a socket is closed, buffered input is dropped.
void linkClose();

// The failure rule of the link: the first failure returns its error
// number; every later one stops the program with it (runError).
int guiFail(int code);
// The first failure so far, or 0.
int guiFirstError();
// The link is being closed (at exit): failures from now on are returned,
// never raised.
void linkClosing();

// The output buffer: flushed when full, before every answer is read, and
// by Ui::flushinterface.
constexpr size_t msBufferSize = 16384;
// Appends count bytes (-1: up to the NUL); 0 or the error of the flush that
// a full buffer caused. Stops the program with -1409 when not connected.
int ms_send(const char* bytes, long count);
// Writes the buffered bytes: 0, or -1401 under the failure rule.
int ms_flush();
// "set dummy 0" straight to the front end, past the buffer.
void ms_sendClose();

// Longest answer line; a longer one is dropped whole.
constexpr size_t answerLineMax = size_t(1) << 20;

// Results of the reads below besides a length.
constexpr int linkInterrupted = -2;  // a signal broke the wait
constexpr int linkEnded = -1;        // end of input or a read error
constexpr int linkTimedOut = -3;     // nothing came within the time-out

// Interrupts counted from count on break the next line read (count < 0:
// from the read's own start). A key read notes the count before it asks
// the front end for a key, so that an interrupt between the two is seen.
void linkInterruptsSince(long count);

// One line without its newline into line: its length, or one of the
// results above. timeoutMs < 0 waits without end.
int linkReadLine(std::string& line, int timeoutMs);
// The next line as linkReadLine gives it, left to be read again.
int linkPeekLine(std::string& line, int timeoutMs);
// Exactly n bytes (those already buffered first): n, or linkEnded or
// linkTimedOut. A signal does not break it: a block is read whole, so that
// the line after it is found.
long linkReadBytes(std::string& out, size_t n, int timeoutMs);
// Drops the whole lines that have arrived and not been read, up to the
// first one that keep(line, length) wants kept; that line, what follows it
// and a line not yet complete stay to be read. Nothing waits.
void linkDiscardInput(bool (*keep)(const char* line, size_t n));
