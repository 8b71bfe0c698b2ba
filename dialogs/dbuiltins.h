// The builtins that statements inside dialog blocks compile to (NEXT
// FIELD, FIELD_TOUCHED, GET_FLDBUF, INFIELD, DISPLAY ... TO), the last key
// and key codes by name, and the extension builtins that reach the
// running dialog: its current field, edit buffer and cursor, key labels
// and the field order, and the enabling of a screen record's lists.
#pragma once

#include "screen/window.h"

class Obj;

int rts_dialogNextFieldNext(int nargs);
int rts_dialogNextFieldPrev(int nargs);
int rts_dialogNextField(int nargs);
int rts_dialogFieldTouched(int nargs);
int rts_dialogGetFieldBuffer(int nargs);
int rts_dialogGetFieldBuffer2(int nargs);
int rts_dialogInfield(int nargs);
int rts_displayTo(int nargs);

int tov_lastkey(int nargs);
int tov_keyval(int nargs);
int tov_keysetlabel(int nargs);

int dialog_F_fieldname(int nargs);
int formfield_F_getoption(int nargs);
int tov_buffertouched(int nargs);
int tov_getcursor(int nargs);
int dialog_X_keysetlabel(int nargs);
int dialog_F_setkeylabel(int nargs);
int dialog_X_setcursor(int nargs);
int dialog_X_fieldorder(int nargs);
int dialog_X_setcurrline(int nargs);
int dialog_X_getbuffer(int nargs);
int dialog_X_setbuffer(int nargs);

// The entries or list boxes of a screen record's fields enabled (flag not
// 0) or disabled on the front end.
int tov_listbox_enable(int nargs);

// Start-up of the dialogs: the field order of the resources.
void dialogsInit();
// The window layer's routines of the dialogs (a window's menu and key
// labels), for the start-up to install (wndDialogOps).
extern const WndDialogOps dialogWindowOps;
// A handle variable whose frame ends: a dialog it still holds is
// destroyed (its window unlocked); other objects are left alone.
void dialogHandleFree(Obj** handle);
