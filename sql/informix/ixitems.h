// A statement text read into nested items: the contents of parentheses
// and of CASE ... END are levels of their own, and every item knows the
// tokens it was written with. The arithmetic pass (ixarith.h) rewrites
// the levels.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sql/informix/ixlex.h"

struct IxLevel;

// A piece of a level: blanks, an operand, an operator, or anything else
// (keywords, commas, comparisons).
struct IxItem {
    enum Kind { Space, Operand, Op, Other } kind = Other;
    enum Form { Plain, Group, Call, Case } form = Plain;
    // Plain: as written (an exact literal as a text); Call: the name and the
    // blanks before "("; Case: the word CASE.
    std::string text;
    std::string close;               // Group, Call: ")"; Case: END; empty when the text ends first
    std::unique_ptr<IxLevel> inner;  // Group, Call: inside the parentheses; Case: CASE ... END
    size_t first = 0, last = 0;      // its tokens [first, last)
    bool word = false;               // a bare name: "(" after it makes a call
    bool integer = false;            // an integer literal
    bool exact = false;              // a number literal turned into a text
    bool string = false;             // a string literal
    std::string column;              // a name: its last part, lower case, unquoted
};

struct IxLevel {
    std::vector<IxItem> items;
    std::vector<size_t> sig;  // the items that are not blanks
};

// Reads the tokens into levels, at most maxDepth deep; deeper, tooDeep is
// set and the rest is not read.
std::unique_ptr<IxLevel> ixReadLevels(const std::vector<IxToken>& lx, int maxDepth, bool& tooDeep);

bool ixIsWord(const std::string& t, const char* w);
std::string ixLower(std::string s);
