// Form-field dialogs: the base of every dialog that shows or edits program
// values in the fields of a form. It keeps one field editor per screen
// field in field order and moves between them by running small command
// programs (arrays of command codes ended by 0). The key step reads keys,
// lets the current field's editor handle editing keys and turns every
// other key into a program (next field, accept, interrupt ...); running a
// program moves from field to field, stores and validates values, and
// stops whenever a command sets an event for the program to handle.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/dialog.h"
#include "foundation/msg.h"

class Edit;
class Form;
class FormField;
class ScreenField;

// Command codes of the programs.
enum DialogCommand : int {
    CO_END = 0,
    CO_FIRST = 1,         // the first editor of the list becomes current
    CO_NEXT = 2,          // next enterable field
    CO_PREV = 3,          // previous enterable field
    CO_START = 4,         // internBeforeDialog
    CO_ENTER = 5,         // enter the field (BEFORE FIELD)
    CO_DISPLAY = 6,       // display the current field
    CO_FRONT_CURSOR = 7,  // cursor column from the front end
    CO_LEAVE = 9,         // leave the field (store, AFTER FIELD)
    CO_BEFORE = 10,       // before the statement
    CO_AFTER = 11,        // after the statement
    CO_VALIDATE = 12,     // validate every field
    CO_CLEAR_KEY = 13,    // forget the last key
    CO_ARRAY_FIRST = 14,  // 14 to 24 and 27 to 35: array commands
    CO_ARRAY_LAST = 24,
    CO_UP = 25,    // field above
    CO_DOWN = 26,  // field below
    CO_ARRAY2_FIRST = 27,
    CO_ARRAY2_LAST = 35,
};

// The programs of INPUT and of every form dialog that uses them.
extern const int coInputBefore[];
extern const int coInputNext[];
extern const int coInputPrev[];
extern const int coInputUp[];
extern const int coInputDown[];
extern const int coInputAccept[];
extern const int coInputIntr[];
extern const int coNextFinish[];
extern const int coAutoNext[];
extern const int nextFieldSequence[];

// dialogFlags bits.
constexpr uint8_t DF_APPLY_DEFAULTS = 0x01;  // in arrays: newRow
constexpr uint8_t DF_INPUT_MODE = 0x02;
constexpr uint8_t DF_BACKWARDS = 0x04;

class DialogF : public Dialog {
public:
    int fieldTouched = 0;          // the current field's text changed since it was entered
    Edit* currField = nullptr;     // the current field's editor
    Edit* fields = nullptr;        // the editors in field order
    Form* form = nullptr;          // the window's form at registration (held)
    const int* program = nullptr;  // the next command; null when none runs
    uint8_t dialogFlags = 0;
    Edit* targetField = nullptr;  // entered by the next command 5
    Edit* firstField = nullptr;   // first and last enterable fields
    Edit* lastField = nullptr;
    FormField* savedInField;
    std::vector<int> walk;  // the program of a front-end field jump

    // The form field entered last by any dialog (INFIELD), and whether the
    // editor changed a text since a field was entered.
    static FormField* glbInField;
    static int glbBufferTouched;

    DialogF();
    ~DialogF() override;

    DialogF* castDialogF() override;
    void objDebug() override;
    void setFocus() override;

    // The key step: reads keys until it chose a program or found an ON
    // KEY event; 0 or a negative error.
    virtual int enterKey();
    // Validates every enterable field: 1 when one failed, else 0.
    virtual int statusInput();
    virtual void internBeforeDialog();
    virtual void initAttr(Edit* edit);
    // Runs one command: 1 to go on, 0 when the program ended or an event
    // is pending.
    virtual int interprete();
    virtual int nextField(const char* name);
    virtual int setCurrLine(int line, int row);
    // After each step of runFields (a program run, a key step): nothing
    // here; the arrays publish their counts.
    virtual void afterStep();
    // The user changed the current field's text (typed, or edited on the
    // front end): it is stored when the field is left; an array also
    // marks the row touched.
    virtual void textChanged();

    // Registration (setup builtins).
    void registerTarget(Field* var);
    // The same with a CONSTRUCT editor for a query column (null: the
    // field gives no condition).
    void registerColumn(const char* column);
    void insertFF(Edit* edit);
    int registerFormField(const char* name, int line, int last);
    int registerBefore(const char* field, int event);
    int registerAfter(const char* field, int event);
    // Key set-up: default keys, labels, the help key, the order.
    void dSetupKeys();

    Edit* findFF(const char* name);
    // The editor of the screen field with that tag (the name the front end
    // knows a field by), or null.
    Edit* findTag(const char* tag);
    Edit* seekFF(int dir);
    void setCurrFF(Edit* edit);
    int getNewKey();
    int dialogWrap();
    int dialogFieldOrder();
    // Shows message n formatted with the arguments on the error line.
    void error(int n, MsgArg a = {}, MsgArg b = {});
    // Field queries of the builtins.
    int touched(const char* name);
    const char* getFldBuf(const char* name);
    static int infield(const char* name);
    // The program of a front-end jump to another field, or null.
    const int* but1Commands(Edit* target);
    // The enterable editor of the field that the front end jumped to
    // (Ui::nextField, a screen-field tag), or null.
    Edit* frontEndField();
    // What the current field's editor made of a key in a key step.
    enum class EditStep { NextKey, AutoNext, NotMine };
    // Hands the key to the current field's editor: a change marks the field
    // touched (textChanged), a refused key rings the bell, an error is
    // shown; AutoNext when the key left the cursor at the end of an AUTONEXT
    // field, NotMine when the dialog must act on the key itself.
    EditStep editStep(int key);
    // The run of a form dialog: programs until an event, key steps
    // between; a negative key step ends it with that status.
    int runFields();
    // runFields for the dialogs that edit: at an event for the program the
    // screen shows the current field's cursor where the editor left it.
    int runFieldsShowingCursor();
    bool enterable(const Edit* e) const;
    // Commands 2 and 3: true when the program was replaced (after the
    // last field).
    bool moveNext();
    void movePrev();
    Edit* lastEditor() const;
};

// The first member of the screen record a name ending in ".*" names, in
// the current window's form; null otherwise.
FormField* firstSF(const char* name);
// lfActivate with the mode on every enterable editor of a list.
void enableEntrys(Edit* list, int mode);
// Binds a statement's screen-field list (names, or screen-field
// references with their lines): 0 or an error.
int registerForm(DialogF* dialog, ArgList& list);

// DISPLAY ... TO: a form dialog that is never handed to the program; it
// marks the bound fields touched and displays them.
class DialogDisplay : public DialogF {
public:
    DialogDisplay* castDisplay() override;
    int doDialog() override;
    void initAttr(Edit* edit) override;
};
