// The form scanner: the form source as tokens, in three conditions. Normal:
// blanks, tabs and carriage returns skipped, lines counted, "--" comments
// to the end of the line, "{" ... "}" comments; the tokens of the grammar.
// Right after reset, a "{" is a token instead: the rest of its line is
// skipped and the screen body begins, whose every line is one screen-text
// token until a line that begins with "}" (returned, the rest of that line
// dropped). Keywords come out as identifiers; the reserved-word layer and
// the parser decide (tools/formc/parser.h).
#pragma once

#include <string>

#include "foundation/clex.h"

class FrmLex : public CLex {
public:
    int tokenLine = 0;    // line on which the last token began
    int commentLine = 0;  // line of the "{" of the comment being skipped

    FrmLex();
    ~FrmLex();
    FrmLex(const FrmLex&) = delete;
    FrmLex& operator=(const FrmLex&) = delete;

    // Reads the file from line 1; a file that cannot be opened or read is
    // an internal error. A source saved as UTF-8 is read as ISO 8859-1
    // (nodeSourceUtf8 tells); one with a character beyond ISO 8859-1 gives
    // an error at its line and false (nothing is scanned).
    bool open(const char* file);
    // The next token; 0 at the end of the input.
    int lex();
    // The text of the last token.
    const char* text();
    // The next "{" opens a screen body; disarm takes that back.
    void reset();
    void disarm();

    // Counts a line (never past the largest int).
    void countLine();

private:
    void* scanner = nullptr;
    void* buffer_ = nullptr;  // the scanner's buffer over text_
    std::string text_;        // the source being scanned, two NULs behind it
};
