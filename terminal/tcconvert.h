// The termcap entry of a terminal type that the shipped termcap file does
// not hold, made at run time from the system's terminfo database through
// the `infocmp` program, exactly as etc/gen-termcap.py makes the entries of
// the shipped file (a terminal added to the system later works too).
#pragma once

#include <string>

// The entry text of name as the reader holds it (continuation lines
// joined), or "" when name is not a plain terminal name, infocmp is
// missing or fails, or the database has no such type.
std::string tcConvert(const char* name);

// The entry text made from infocmp's output: termcap is `infocmp -CrT`,
// terminfo `infocmp -1 -x` of the same type ("" when the names are missing).
std::string tcConvertText(const std::string& termcap, const std::string& terminfo);
