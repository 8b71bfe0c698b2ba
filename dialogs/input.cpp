/*
 * Runs INPUT. rts_input pops its arguments, builds a DialogInput in the handle and registers the
 * targets, with each RECORD as its members. It then registers the fields, actions and attributes
 * and sets up the keys. internBeforeDialog marks fields that cannot be entered to be skipped, then
 * activates, clears, defaults and displays each one. enterKey reads keys for the current field:
 * editStep takes the editing keys, and the rest become program steps. The destructor unlocks the
 * window and, when status is not positive, switches every field off.
 */
#include "dialogs/input.h"

#include <algorithm>
#include <cstring>

#include "dialogs/edit.h"
#include "dialogs/keyinput.h"
#include "forms/form.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

// applyDefaults sets DF_APPLY_DEFAULTS; rts_input passes true unless WITHOUT DEFAULTS was given.
DialogInput::DialogInput(int applyDefaults) {
    windowLock(window);
    program = coInputBefore;
    lastAction = 0;
    dialogFlags = DF_INPUT_MODE | (applyDefaults ? DF_APPLY_DEFAULTS : 0);
}

DialogInput::~DialogInput() {
    windowUnlock(window);
    // The comment line is cleared only when this dialog's window is the current one.
    if (window && window == currWindow)
        windowDisplayComment("");
    if (status <= 0)
        for (Edit* e = fields; e; e = e->next)
            e->lfActivate(0);
}

const char* DialogInput::className() { return "Input"; }

void DialogInput::internBeforeDialog() {
    if (fields)
        setCurrFF(fields);
    for (Edit* e = fields; e; e = e->next) {
        ScreenField* sf = e->screenField();
        // Skip flags are recomputed on every start, so a field whose NOENTRY or removed flag
        // changed is taken as it is now.
        if (!sf || (sf->flags & (SF_NOENTRY | SF_REMOVED)))
            e->flags |= EF_SKIP;
        else
            e->flags &= static_cast<uint8_t>(~EF_SKIP);
        if (enterable(e))
            e->lfActivate(1);
        e->lfSetTouched(0);
        if (dialogFlags & DF_APPLY_DEFAULTS)
            e->lfSetDefault();
        e->lfDisplay();
    }
    lastField = seekFF(WALK_LAST);
    firstField = seekFF(WALK_FIRST);
}

int DialogInput::doDialog() { return runFieldsShowingCursor(); }

int DialogInput::enterKey() {
    targetField = nullptr;
    if (!currField) {
        msgInternalError("i_input", 880);
        return DLG_ERR_PAIRS;
    }
    // A field that cannot be entered is passed in the direction of the last move; when no field
    // can be entered at all, the dialog finishes.
    if (!enterable(currField)) {
        if (!firstField)
            program = coNextFinish;  // no field can be entered at all
        else
            program = (dialogFlags & DF_BACKWARDS) ? coInputPrev : coInputNext;
        return 0;
    }
    // The direction returns to forward once a field is entered; only Up and Left set it again.
    dialogFlags &= static_cast<uint8_t>(~DF_BACKWARDS);
    for (;;) {
        int key = getNewKey();
        if (key < 0)
            return key;
        int mapped = virtualKey(key);
        // Redraw is handled here and the same field goes on reading. Help without a help number
        // falls through to the user keys.
        if (mapped == KC_REDRAW) {
            windowRefresh();
            continue;
        }
        if (mapped == KC_HELP) {
            if (helpNumber != 0) {
                Help::helpShow(helpNumber);
                continue;
            }
        } else if (mapped == KC_INTERRUPT || mapped == KC_ACCEPT) {
            dialogLastKey = mapped;
        }
        if (testUserKey(dialogLastKey))
            return 0;
        // AutoNext (an AUTONEXT field filled) moves on like Tab, NextKey reads the next key, and
        // NotMine passes the key to the moves below.
        switch (editStep(key)) {
            case EditStep::AutoNext:
                program = coInputNext;
                return 0;
            case EditStep::NextKey:
                continue;
            case EditStep::NotMine:
                break;
        }
        switch (dialogLastKey) {
            case KC_TAB:
            case KC_RETURN:
            case KC_RIGHT:
                program = coInputNext;
                return 0;
            case KC_UP:
                dialogFlags |= DF_BACKWARDS;
                program = coInputUp;
                return 0;
            case KC_DOWN:
                program = coInputDown;
                return 0;
            case KC_LEFT:
                dialogFlags |= DF_BACKWARDS;
                program = coInputPrev;
                return 0;
            case KC_INTERRUPT:
                program = coInputIntr;
                return 0;
            case KC_ACCEPT:
                program = coInputAccept;
                return 0;
            // A field clicked on the front end: another field moves there through but1Commands;
            // the same field moves the cursor to the clicked column, and its line in word-wrap.
            case KC_NEXTFIELD: {
                Edit* target = frontEndField();
                if (!target)
                    continue;
                targetField = nullptr;
                if (target != currField) {
                    program = but1Commands(target);
                    return 0;
                }
                eCol = std::clamp(Ui::nextICur, 0, eLen());
                if (eWW)
                    wwSetYX(Ui::nextLine, Ui::nextICur);
                continue;
            }
            default:
                // Printable keys the editor refused are ignored.
                if (dialogLastKey >= 32 && dialogLastKey <= 255)
                    continue;
                // Other keys in a word-wrap field end the key step.
                if (currField->flags & EF_WORDWRAP)
                    return 0;  // dropped; the next key step begins
                // Other keys store the value: an error is shown, and a successful store redisplays
                // the value and rings the bell.
                eCol = 0;
                if (int store = currField->lfStore()) {
                    error(store);
                } else {
                    currField->lfDisplay();
                    Ui::bell();
                }
                continue;
        }
    }
}

// --- setup -------------------------------------------------------------------------

bool dialogSetupStart(Obj** handle) {
    int rc = windowConnect();
    if (rc != 0) {
        builtinRaise(rc);
        return false;
    }
    dialogDestroyHandle(handle);
    return true;
}

bool dialogRegister(DialogF* dialog, ArgList& fields, ArgList& actions, ArgList& attributes) {
    setDialogAttr(dialog, attributes);
    int rc = registerForm(dialog, fields);
    if (rc == 0)
        rc = registerActions(dialog, actions);
    if (rc != 0) {
        builtinRaise(rc);
        return false;
    }
    return true;
}

// Arguments are popped from the last to the first: attributes, actions, fields, withoutDefaults,
// targets, handle.
int rts_input(int nargs) {
    builtinArgs(nargs, 6, "r_dialog", __LINE__);
    ArgList attributes, actions, fields, targets;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    op_popArg_ArgList(fields);
    int16_t withoutDefaults = 0;
    op_popArg_short(withoutDefaults);
    op_popArg_ArgList(targets);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    // With no handle, or a screen that cannot be used, nothing is made.
    if (!handle || !dialogSetupStart(handle))
        return 0;
    auto* d = new DialogInput(withoutDefaults == 0);
    *handle = d;
    // A RECORD target stands for its members, in member order.
    for (Field* f = *targets; f; f = *++targets)
        for (StructIter it(f); it.cur; it.next())
            d->registerTarget(it.cur);
    if (!dialogRegister(d, fields, actions, attributes))
        return 0;
    // Keys are set up and status set to 0 only after every registration has succeeded.
    d->dSetupKeys();
    d->status = 0;
    return 0;
}
