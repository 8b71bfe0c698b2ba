// Forms on screen: the list of loaded forms and the form search path,
// laying a form out in a window at the window's form line, drawing its
// screens and fields (on the terminal, or as front-end commands), and the
// row operations on screen fields that the field editor and the dialogs
// use: text, highlight, attribute, clearing and scrolling; CLEAR FORM and
// CLEAR of fields.
#pragma once

#include "forms/form.h"
#include "frontend/gicmd.h"

// Errors of the form operations (besides FORM_ERR_NO_FIELD and
// FORM_ERR_NO_RECORD of the form model).
constexpr int FORM_ERR_NOT_FOUND = -1110;  // no such form file, or it does not load
constexpr int FORM_ERR_ROW = -1107;        // a row outside the field

// The loaded forms, in load order.
extern Form* forms;
// The amount of the last list scroll (sent to the front end).
extern int scrollSize;

// OPEN FORM: the form file (extension ".pzf") searched along the form
// path and loaded under the name; a form of that name from the same file
// is reused, one from another file replaced. 0, or FORM_ERR_NOT_FOUND.
int openForm(Form*& out, const char* name, const char* file);
// Shows the form in the current window unless it is already its form.
int windowRedrawForm(Form* form);
// Moves every row to the form line and gives it the attribute and an
// empty text; rows and records lose their highlight, enabling and scroll
// bar.
void foInit(Form& form, int line, int attribute);
// Draws the form's screen and fields in the current window. On the
// terminal only the current screen shows, with its own fields.
void foDisplay(Form& form);
// Makes screen n the form's current one (on the terminal it is drawn).
void setScreen(Form& form, int n);

// CLEAR FORM in the current window: 0 or WND_ERR_NO_FORM.
int clearForm();
// CLEAR of a field row ("record.*" for every member of a screen record):
// 0, WND_ERR_NO_FORM, FORM_ERR_NO_FIELD, FORM_ERR_NO_RECORD or
// FORM_ERR_ROW (the members before it are cleared).
int formFieldClear(const char* name, int row);
// SCROLL of a field or record by count rows (down when positive).
int formFieldScroll(const char* name, int count);

// Rows of a screen field. sfEntry of a row outside the field is an
// internal error.
Entry& sfEntry(ScreenField& field, int i);
const char* sfBufferGet(ScreenField& field, int i);
void sfBufferSet(ScreenField& field, const char* text, int i);
void sfSetHighlight(ScreenField& field, int i);
void sfSetAttribute(ScreenField& field, int attribute, int i);
// Empty text and no attribute for row i (every row with WORDWRAP), shown.
void sfClear(ScreenField& field, int i);
void sfScroll(ScreenField& field, int n);
void ffClear(FormField& field, int i);
void ffScroll(FormField& field, int n);
const char* ffBufferGet(FormField& field, int i);
void ffBufferSet(FormField& field, const char* text, int i);

// Shows a row (the command says how) in the current window's form.
int giEntry(Entry& entry, GiCmd command);
int giScreenField(ScreenField& field, GiCmd command);
// The scroll bar of a screen record: total rows, shown rows, offset.
void srSetSB(ScreenRecord& record, int total, int shown, int offset);

// A form that a dialog works on stays in memory while held, even when
// OPEN FORM replaces it by a form of the same name.
void formHold(Form* form);
void formRelease(Form* form);
// Destroys the replaced forms that nothing shows or holds any more.
void formSweep();
// Destroys every form (program end).
void formExit();
