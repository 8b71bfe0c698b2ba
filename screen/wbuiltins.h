// The builtins of the window and form statements (OPEN, CLEAR, CURRENT and
// CLOSE WINDOW, CLEAR SCREEN, OPEN, CLOSE, DISPLAY and CLEAR FORM), of
// ERROR, MESSAGE, DISPLAY and DISPLAY ... AT, CLEAR and SCROLL of form
// fields, and ERR_PRINT and the box drawing. Each connects the screen
// when it needs it, stores its result in status and raises a failure as
// an error.
#pragma once

class ArgList;
class TovWindow;

int window_F_open(int nargs);
int window_F_openwithform(int nargs);
int window_F_clear(int nargs);
int window_F_current(int nargs);
int window_F_close(int nargs);
int rts_wndClearScreen(int nargs);
int rts_wndClearWindowScreen(int nargs);
int rts_formOpen(int nargs);
int rts_formClose(int nargs);
int rts_formClear(int nargs);

int rts_error(int nargs);
int rts_message(int nargs);
int rts_display(int nargs);
int rts_displayAt(int nargs);
int rts_formDisplay(int nargs);
int rts_formFieldClear(int nargs);
int rts_formFieldScrollUp(int nargs);
int rts_formFieldScrollDown(int nargs);

int err_print(int nargs);
int tov_drawbox(int nargs);

// The attribute list of OPEN WINDOW, (code, value) pairs applied to the
// window: its own prompt, menu, comment, error, form and message lines,
// the border, and the attribute word.
void wConfigure(TovWindow* w, ArgList& list);
