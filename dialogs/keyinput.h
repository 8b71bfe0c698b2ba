// Key input of the dialogs: the one road by which every dialog reads its
// keys (Ui::inkey). On the terminal the keys come from ttyInkey; on the
// graphical front end they come from its answer lines, which this module
// turns into the same key codes: a key name, a chosen option, field or
// array row, the text of a field, an interrupt, a redraw, and the field
// values that the front end edits itself and sends back.
#pragma once

class Dialog;
class Edit;

namespace Ui {
// The next key of a dialog (null: none), from the terminal or the front
// end; an error shown is removed, and Control-J, -H, -K and -L become
// down, left, up and right. Every dialog reads its keys here.
int inkey(Dialog* dialog);
// The bell: TaskBell on the front end, the terminal's bell otherwise.
void bell();
}  // namespace Ui

// The next key code of a dialog (null: none), from the terminal or the
// front end, before the mapping of Ui::inkey; a negative front-end error.
int inKey(Dialog* dialog);

// The key code of a front-end key name: the key table's code, a name of
// one character its byte (characters through Ui::charTableIn), else 0.
// The OPTIONS interrupt key becomes the interrupt key, which sets int_flag;
// the redraw key redraws the screen.
int theKeyNum(const char* name);

// Splits the value of a "nextfield" answer, "<entry>_<line> <cursor>" (the
// entry name holds the field name, "_" and its screen line): Ui::nextField,
// Ui::nextLine and Ui::nextICur. 0 when the word has not two "_".
int scannSF();

// The editor of a dialog for a front-end field name (the name up to its
// last "_", or the whole name without one); null when none or no dialog.
Edit* getFormField(Dialog* dialog, const char* name);

// Stores a value that the front end sent into a field of the dialog: the
// form field's text for the editor's row (upper-cased for UPSHIFT), then
// the bound variable. The text being edited in the current field stays.
void setFormField(Dialog* dialog, const char* name, const char* value);

// Reads the multipart block of n bytes of a "mime" answer into the
// dialog's fields (large-object fields into their files): the key code of
// the last button in it, 0, or a negative front-end error.
int readMime(Dialog* dialog, long n);

// The next key code without a dialog, for the user functions of custom
// runners.
extern "C" int uiInkey();
