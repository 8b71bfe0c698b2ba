// Page layout and PRINT: the line buffer that PRINT fills, how it becomes
// lines on the destination, page headers and trailers with their margins,
// SKIP, NEED, SKIP TO TOP OF PAGE, PAUSE, WORDWRAP, PRINT FILE, PAGENO and
// LINENO. The layout itself is done by members of Report (report/report.h).
#pragma once

#include <vector>

#include "values/concat.h"

struct Field;

// The current output line(s) of a report: a growing Concat (a PRINT is never
// cut at a fixed width) that also remembers where ASCII 0 was printed, so
// that only those places become a byte 0 in a file.
class PrintBuffer : public Concat {
public:
    std::vector<int> nulAt;  // offsets of the "\0x0" texts that stand for ASCII 0

    PrintBuffer();
    void clear();
    bool empty() const { return length == 0; }
    // Start of the current line (after the last newline).
    int lineStart() const;
    int column() const { return length - lineStart(); }
    // A value as a display list shows it; COLUMN pads the current line.
    void append(const Field* value);
    void appendText(const char* text, int n);
};

// The four characters that ASCII 0 prints on the screen (and the value
// rts_reportAscii pushes for code 0).
extern const char repAsciiNul[5];

// Builtins (arguments in push order).
int rep_F_print(int nargs);         // value
int rep_F_printList(int nargs);     // list of values
int rts_print(int nargs);           // list of values, then the line ends
int rts_printNoNewLine(int nargs);  // list of values
int rep_F_flush(int nargs);         // the line ends
int rep_F_printWW(int nargs);       // value: WORDWRAP to the right margin
int rep_F_printWWRM(int nargs);     // value, right margin
int rts_reportPrintFile(int nargs);
int rts_reportSkip(int nargs);
int rts_reportNeed(int nargs);
int rts_reportSkipToTopOfPage(int nargs);
int rts_reportPause(int nargs);
int rts_reportPageNo(int nargs);
int rts_reportLineNo(int nargs);
int rts_reportAscii(int nargs);
