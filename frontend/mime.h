// Multipart blocks from the front end: a first line with the boundary, then
// parts of header lines (one of them "Content-Disposition: ...; name=\"...\""),
// an empty line and the data up to the next boundary. Mime walks a block in
// place (it writes NUL bytes into it) and yields its parts one by one.
#pragma once

#include <cstddef>

class Mime {
public:
    // The current part: its name, its data (with a NUL after it) and the
    // data's length.
    const char* name = nullptr;
    char* data = nullptr;
    size_t length = 0;

    // The block must stay valid and writable while it is walked; a byte
    // past its end is never touched.
    Mime(char* block, size_t size);

    // The next part with name, data and length set: this, or null when no
    // further part is found.
    Mime* getNextContent();
    // Advances to the next line (ended by a carriage return and line feed,
    // which become NUL bytes): 1, or 0 when no line end is left.
    int mimeRead();
    // The current line, or null before the first and after the last.
    const char* currentLine() const { return line; }

    // The separator holds a carriage return, a line feed, the boundary and
    // a NUL: longer boundaries give a block without parts.
    static constexpr size_t separatorMax = 256;

private:
    char* block;
    size_t size;
    size_t pos = 0;
    char* line = nullptr;
    char separator[separatorMax];
    size_t sepLen = 0;
};
