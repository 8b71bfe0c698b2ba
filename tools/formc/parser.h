// The form parser: the form source through the reserved-word layer into an
// LALR(1) parser whose actions build the syntax tree. Keywords are not
// reserved: a keyword that the parser cannot take in its state is passed
// as an identifier.
#pragma once

#include "foundation/clex.h"
#include "tools/formc/node.h"

// Parses the file into nodes of the arena: the root node, or null when
// the parse failed. Syntax errors are stored in the error list; within
// ATTRIBUTES the parse goes on at the next field, elsewhere it ends.
// lines, when given, receives the number of lines of the file.
Node* parseFormFile(const char* file, NodeArena& arena, int* lines = nullptr);

// The 98 keywords, sorted, with their tokens; ends with a row of token 0.
const CLex::Reserved* formKeywordTable();
