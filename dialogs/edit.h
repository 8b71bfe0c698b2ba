// The field editor: one Edit per form field that a dialog works on. All
// editors share one edit buffer; only the field with the cursor is edited
// at a time. The dialog hands each key to lfEdit, which edits the shared
// buffer, keeps the field on the screen up to date and says whether the
// key was used. The virtual operations convert between the program value
// and the text, validate, supply defaults and set the indicators that the
// graphical front end shows. EditF edits a field bound to a program
// variable.
//
// Word-wrap fields: each screen line of the field takes exactly eWidth
// bytes of the buffer; a line broken before the width is padded with the
// filler byte, so that the cursor offset is line x eWidth + column.
//
// Divided by job: the shared buffer and the editor's field (edit.cpp), its
// keys (editkeys.cpp), its marks and indicators (editstatus.cpp), word wrap
// (wordwrap.cpp) and EditF (editf.cpp).
#pragma once

#include <cstdint>

#include "foundation/obj.h"
#include "values/field.h"

class FormField;
class ScreenField;
class KeyLabel;
class Entry;

// Results of lfEdit besides the negative errors below.
enum EditResult : int {
    ED_USED = 0,      // the key was used, the text did not change
    ED_NOT_MINE = 1,  // not an editing key: the dialog acts on it
    ED_REFUSED = 2,   // refused by the PICTURE
    ED_FULL = 3,      // the field is full
    ED_CHANGED = 4,   // the text changed
};

constexpr int EDIT_ERR_PICTURE = -1105;   // characters would shift in a PICTURE field
constexpr int EDIT_ERR_REQUIRED = -1124;  // a value is required
constexpr int EDIT_ERR_INCLUDE = -1301;   // the value is not in the INCLUDE list
constexpr int EDIT_ERR_VERIFY = -1302;    // the second entry of a VERIFY field differs
constexpr int EDIT_ERR_AGAIN = -1306;     // VERIFY: type the value again
constexpr int EDIT_ERR_PROGRAM = -1360;   // "!" in a TEXT or BYTE field without PROGRAM

// The byte that pads a word-wrap line; shown blank.
constexpr char EDIT_FILLER = 25;
// The largest capacity of an edit: the buffer grows to it. A word-wrap
// field of 80 x 30 needs 2400 bytes, a SCROLL field its variable's length.
constexpr int EDIT_MAX = 32767;

// Flag bits of an editor.
constexpr uint8_t EF_SKIP = 0x01;      // not enterable (NOENTRY, REMOVED)
constexpr uint8_t EF_WORDWRAP = 0x02;  // word-wrap editing
constexpr uint8_t EF_COMPRESS = 0x04;  // fillers dropped on storing
constexpr uint8_t EF_TEXTVAR = 0x08;   // bound to a text variable (types 0, 2, 7)

// The shared editing state.
extern char* eBuff;      // NUL-terminated text of the edit in progress
extern int eBuffSize;    // its capacity (0 .. EDIT_MAX)
extern int eCol;         // cursor offset in eBuff
extern int eModeInsert;  // 0 overwrite, 1 insert (Control-A toggles)
extern int eWW;          // 1 while a word-wrap field is edited
extern int eWidth;       // the width of that field

// Makes room for a text of n bytes (at most EDIT_MAX) and returns n
// clamped to 0 .. EDIT_MAX; the capacity of an edit is set through it.
int eReserve(int n);
// The text length of eBuff.
int eLen();

class Edit : public PoolCounted<Edit> {
public:
    FormField* formField = nullptr;
    int16_t row = 0;          // the row of the screen field edited
    Entry* entry = nullptr;   // that row
    int16_t afterEvent = 0;   // AFTER FIELD event of the dialog, 0 none
    int16_t beforeEvent = 0;  // BEFORE FIELD event
    uint8_t flags = 0;        // EF_ bits
    Edit* next = nullptr;     // the next editor of the dialog

    Edit() = default;
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    // Slot 1: one character typed.
    virtual int lfPutChar(int key);
    // Slot 2: destroys the rest of the list, then itself.
    virtual ~Edit();
    // Slot 3: how many characters the field takes.
    virtual int lfCapacity();
    virtual void lfDump() = 0;
    // Slot 5: validation of the value; final set when the statement is
    // accepted. 0 or an error.
    virtual int lfStatusInput(int final) = 0;
    virtual void lfSetDefault() = 0;
    // Slot 7: the value as text into the buffer and the field.
    virtual void lfDisplay() = 0;
    // Slot 8: the buffer into the value: 0 or an error.
    virtual int lfStore() = 0;
    // Slot 9: non-zero when characters cannot shift (a PICTURE).
    virtual int lfFixed();
    // Slot 10: the file of a large object, or null.
    virtual const char* lfBlobFile();
    // Slot 11: the field's text into the buffer, capacity and cursor set.
    virtual void lfBegin() = 0;
    // Slot 12: the field enabled in a mode (0 off, 1 input, 2 display, 3
    // query).
    virtual void lfActivate(int on);
    // Slot 13: the status indicator of the front end.
    virtual void lfSetStatus(int on);

    // One key: an EditResult or a negative error.
    int lfEdit(int key);
    // The front end's copy of the field's text becomes the edit buffer, as
    // far as the field holds it, with the cursor at cursor (at most the
    // text's end): as if typed, ED_CHANGED.
    int lfTakeText(const char* text, int cursor);
    // After the buffer changed: redrawn, marked touched; ED_CHANGED.
    int lfChanged();
    // The terminal or front-end cursor at eCol in the field.
    void lfDisplayCursor();
    // The status text: the first two characters of text, then "D", "U"
    // or a blank by the shift attributes when shift is set.
    void lfSetEdit(const char* text, int shift);
    void lfSetTouched(int touched);
    int lfIsTouched();
    void lfSelect(int n);
    void lfEnableList(int on);
    // The field is redrawn from the buffer.
    void lfRedraw();

    ScreenField* screenField() const;
    // The capacity clamped to what the buffer holds.
    int capacity();
    // eWW and eWidth for this field.
    void setWrapState();
    bool wordWrap() const;
};

// An editor of a field bound to a program variable.
class EditF : public Edit {
public:
    Field var;  // the variable edited (its storage is the program's)

    explicit EditF(Field* variable);
    ~EditF() override;

    int lfPutChar(int key) override;
    int lfCapacity() override;
    void lfDump() override;
    int lfStatusInput(int final) override;
    void lfSetDefault() override;
    void lfDisplay() override;
    int lfStore() override;
    int lfFixed() override;
    const char* lfBlobFile() override;
    void lfBegin() override;
    void lfActivate(int on) override;
    void lfSetStatus(int on) override;

    // Binds another variable (array rows).
    void bind(const Field& variable);
};

// The list of a form field enabled: a list box as a whole, else each row.
void ffActivate(FormField* field, int on);
// The cursor of a word-wrap edit at a line and column.
void wwSetYX(int line, int column);
// eBuff without fillers: a newline followed by a filler is swapped so the
// filler comes first, then fillers are dropped (compress) or become blanks.
void wwFitBuffer(Edit* edit);
// Lays eBuff out over the rows of the editor's word-wrap field and shows
// them.
void wwLayout(Edit* edit);
// The first key label of a list with that key, or null.
KeyLabel* findKl(KeyLabel* list, int key);
// Forgets the VERIFY field waiting for its second entry (tests).
void editResetVerify();
