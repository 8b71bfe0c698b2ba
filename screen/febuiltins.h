// Extension builtins of the graphical front end: Tcl commands and script
// files sent, front-end variables read, buttons made, the last button and
// scroll-bar events read back, the main window's size and title. On the
// terminal they do nothing (a variable reads as an empty text); on the
// front end they connect the screen first when it is not yet shown.
#pragma once

#include <string>

int tov_uisendcommand(int nargs);
int tov_uisendsource(int nargs);
int button_F_create(int nargs);
int button_F_init(int nargs);
int tov_uiretrieve(int nargs);
int tov_scrollbarcurr(int nargs);
int tov_button_x(int nargs);
int tov_button_y(int nargs);
int tov_button_field(int nargs);
int tov_setsize(int nargs);
int tov_settitle(int nargs);

// The front-end variable that marks a script file as sent: the file's
// name part followed by "_loaded".
std::string sourceLoadedName(const char* file);
