// INPUT: the user edits program variables in form fields. The dialog
// locks its window while it runs; its start displays every field (with
// its DEFAULT unless WITHOUT DEFAULTS) and enters the first; its key step
// gives editing keys to the field's editor and turns the others into
// moves, accept and interrupt.
#pragma once

#include "dialogs/dialogf.h"

class DialogInput : public DialogF {
public:
    explicit DialogInput(int applyDefaults);
    ~DialogInput() override;

    const char* className() override;
    int doDialog() override;
    int enterKey() override;
    void internBeforeDialog() override;
};

// INPUT: handle, targets, withoutDefaults, fields, actions, attributes.
int rts_input(int nargs);

// The registration steps every form dialog shares once its dialog is made
// and stored in the handle and its targets are registered: the attribute
// list, the screen fields, the actions. The first error is raised; true
// when all went well (the key set-up and status 0 follow).
bool dialogRegister(DialogF* dialog, ArgList& fields, ArgList& actions, ArgList& attributes);
// The first part of every setup builtin: the screen connected, the
// handle's old dialog destroyed. False (the error raised) when the screen
// cannot be used.
bool dialogSetupStart(Obj** handle);
