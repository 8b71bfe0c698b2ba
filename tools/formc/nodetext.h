// The texts of the syntax tree's token nodes as the form's building reads
// them; shared by the files that build the form.
#pragma once

#include "tools/formc/node.h"

using K = NodeKind;

// The number of an integer token, kept within 0..32767 (positions, widths
// and sizes of a screen).
int smallNumber(const Node* n);

// The text of a token node, "" when there is none.
const char* textOf(const Node* n);
