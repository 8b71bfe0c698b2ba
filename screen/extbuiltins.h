// Extension builtins that need only windows, forms and the terminal: a
// window's options and geometry, lines, a refresh, a shell command, the
// process id, a text quoted for the front end, a screen record's scroll
// bar.
#pragma once

#include <string>

class ScreenRecord;

int window_F_getoption(int nargs);
int tov_getwin_x(int nargs);
int tov_getwin_y(int nargs);
int tov_getwin_width(int nargs);
int tov_getwin_height(int nargs);
int tov_drawline(int nargs);
int tov_refresh(int nargs);
int tov_system(int nargs);
int tov_getpid(int nargs);
int tov_strtosend(int nargs);
int tov_scrollbar(int nargs);

// The line piece of a tov_drawline kind: empty or "-..." 4 (horizontal),
// "I..." or "|..." 5 (vertical), else its number n gives n - 1 for 1 to 11
// and 0 otherwise.
int drawLinePiece(const char* kind);
// A text quoted for Tcl: each byte but the newline through the front
// end's output table, a newline as backslash and "n", a backslash before
// each of " $ , ; [ \ ] { }.
std::string strToSend(const char* text);
// The screen record of that name in the current window's form, the screen
// connected first: 0, or the error of the connection, WND_ERR_NO_FORM or
// FORM_ERR_NO_RECORD (the name kept for the message) with out null.
int windowRecord(const char* name, ScreenRecord*& out);
