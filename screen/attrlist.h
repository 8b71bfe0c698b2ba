// The attribute list of a screen statement (OPEN WINDOW, DISPLAY FORM,
// INPUT, PROMPT, ...): pairs of a code and a value, or a code alone.
#pragma once

class ArgList;

// The codes of the list that take a value.
constexpr int ATTR_LIST_ATTRIBUTE = 3;  // a display attribute; several are ORed
constexpr int ATTR_LIST_HELP = 5;       // the HELP number

// Reads a list: the ORed attribute (given tells whether there was one) and
// the HELP number (left as it is without one); other codes stand alone.
void attrListRead(ArgList& list, int& attribute, bool& given, int& help);
// The attribute of a list, the default when none is given.
int getAttr(ArgList& list, int dflt);
