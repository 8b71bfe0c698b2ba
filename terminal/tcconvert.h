// The termcap entry of a terminal type that the shipped termcap file does
// not hold, made at run time from the system's terminfo database through
// the `infocmp` program. The shipped file is made by the same code
// (etc/gen-termcap.py runs it), so a terminal added to the system later
// gets the entry the file would hold.
#pragma once

#include <string>
#include <vector>

// The entry text of name as the reader holds it (its lines joined), or ""
// when name is not a plain terminal name, infocmp is missing or fails, or
// the database has no such type.
std::string tcConvert(const char* name);

// The lines of that entry as the termcap file writes them (continued
// with a backslash, each after the first on a line of its own after a
// tab): the names and ":", then the capabilities, flags, numbers and
// strings each sorted, each line beginning with ":". Empty when tcConvert
// gives "".
std::vector<std::string> tcConvertEntry(const char* name);

// The lines made from infocmp's output: termcap is `infocmp -CrT`,
// terminfo `infocmp -1 -x` of the same type (empty when the names are
// missing); tcConvertText joins them.
std::vector<std::string> tcConvertLines(const std::string& termcap, const std::string& terminfo);
std::string tcConvertText(const std::string& termcap, const std::string& terminfo);
