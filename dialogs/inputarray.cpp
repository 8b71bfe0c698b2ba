// INPUT ARRAY: the display dialog's rows edited, with its own start, row
// limits, NEXT FIELD and keys.
#include <algorithm>
#include <cstring>

#include "dialogs/array.h"
#include "dialogs/arrayshared.h"
#include "dialogs/edit.h"
#include "dialogs/input.h"
#include "dialogs/keyinput.h"
#include "forms/form.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "runtime/errors.h"
#include "screen/formscreen.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

using namespace arrayrow;

// DialogInputArray edits the rows that the display-array dialog shows. The constructor sets input
// mode, can clear the row count, and starts the run at coIaBefore. internBeforeDialog marks the
// fields that cannot be entered and finds the first and last fields. After that, enterKey turns
// each key into one of the coIa programs that the dialog then runs. nextField picks the target
// field and starts nextFieldSequence unless a row-event program is still under way.
DialogInputArray::DialogInputArray(Field* a, int applyDefaults) : DialogDisplayArray(a) {
    program = coIaBefore;
    dialogFlags = DF_INPUT_MODE | (applyDefaults ? DF_APPLY_DEFAULTS : 0);
    if (applyDefaults)
        glbArrCount = 0;  // the array starts empty
}

DialogInputArray::~DialogInputArray() {
    // The comment line is cleared only when this dialog's window is the current one.
    if (window && window == currWindow)
        windowDisplayComment("");
}

const char* DialogInputArray::className() { return "InputArray"; }

void DialogInputArray::internBeforeDialog() {
    for (Edit* e = fields; e; e = e->next) {
        e->lfSetStatus(1);
        ScreenField* sf = e->screenField();
        // Fields with no screen field, or marked NOENTRY or REMOVED, get EF_SKIP; every other
        // field has the flag cleared so a mark left by an earlier run does not stay.
        if (!sf || (sf->flags & (SF_NOENTRY | SF_REMOVED)))
            e->flags |= EF_SKIP;
        else
            e->flags &= static_cast<uint8_t>(~EF_SKIP);
    }
    // The applyDefaults bit is newRow from here on.
    dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
    DialogDisplayArray::internBeforeDialog();
    lastField = seekFF(WALK_LAST);
    firstField = fields;
    // With no last field there is nothing to enter: currentEvent -1 and a null program end the
    // statement at once.
    if (!lastField) {
        currentEvent = -1;
        program = nullptr;
        return;
    }
    setCurrFF(fields);
}

// A row outside 0..arraySize()-1 raises ARR_ERR_NO_ROWS and leaves currRow as it was. Otherwise
// the row is held at rowCount, so row 7 with 3 rows gives currRow 3. The page follows in both
// cases.
int DialogInputArray::setArrCurr(int row) {
    if (row < 0 || row >= arraySize())
        error(ARR_ERR_NO_ROWS);
    else
        currRow = std::min(row, rowCount);
    followPage();
    return 0;
}

int DialogInputArray::nextField(const char* name) {
    Edit* target;
    if (name && std::strcmp(name, "NEXT") == 0) {
        target = seekFF(WALK_NEXT_ANY);
    } else if (name && std::strcmp(name, "PREV") == 0) {
        target = seekFF(WALK_PREV_ANY);
    } else {
        target = findFF(name);
        if (!target) {
            rtsSetFormMsg(name ? name : "");
            return DLG_ERR_NEXT_FIELD;
        }
    }
    // NEXT or PREV with no field to reach is an internal error; the current program is kept.
    if (!target) {
        msgInternalError(ARRAY_SRC, 700);
        return 0;
    }
    targetField = target;
    // A program stopped at a row event goes on; its command 5 enters the
    // target.
    if (program && *program != CO_END && *program != CO_LEAVE && *program != CO_ENTER)
        return 0;
    // No program is running, or it stopped at END, LEAVE or ENTER, so the jump sequence replaces
    // it.
    program = nextFieldSequence;
    return 0;
}

void DialogInputArray::textChanged() {
    DialogF::textChanged();
    // Any edit marks the row as touched.
    rowFlags |= ROW_TOUCHED;
}

int DialogInputArray::doDialog() { return runFieldsShowingCursor(); }

// Reads keys for the current field until one picks a program, then returns 0 so the caller runs
// it. A negative key is returned as an error.
int DialogInputArray::enterKey() {
    if (!currField) {
        msgInternalError(ARRAY_SRC, 820);
        return 0;
    }
    // A field that cannot be entered is passed over by moving to the next field.
    if (!enterable(currField)) {
        program = coIaInputNext;
        return 0;
    }
    targetField = nullptr;
    for (;;) {
        int key = getNewKey();
        if (key < 0)
            return key;  // as in DISPLAY ARRAY
        int mapped = virtualKey(key);
        if (mapped == KC_REDRAW) {
            windowRefresh();
            continue;
        }
        if (mapped == KC_HELP && helpNumber != 0) {
            Help::helpShow(helpNumber);
            continue;
        }
        // These mapped keys are stored so that testUserKey and the switch below see the mapped
        // code.
        switch (mapped) {
            case KC_NEXTPAGE:
            case KC_PREVPAGE:
            case KC_INTERRUPT:
            case KC_INSERT:
            case KC_DELETE:
            case KC_ACCEPT:
                dialogLastKey = mapped;
                break;
            default:
                break;
        }
        if (testUserKey(dialogLastKey))
            return 0;
        // AutoNext means the field is full and the cursor moves on; NextKey means the editor used
        // the key.
        EditStep step = editStep(key);
        if (step == EditStep::AutoNext) {
            program = coIaInputNext;
            return 0;
        }
        if (step == EditStep::NextKey)
            continue;
        switch (dialogLastKey) {
            case KC_TAB:
            case KC_RETURN:
            case KC_RIGHT:
                // TAB or RETURN on the last field goes to the next row at its first field.
                if (currField == lastField) {
                    targetField = firstField;
                    program = coIaNextRow;
                } else {
                    program = coIaInputNext;
                }
                return 0;
            case KC_UP:
                program = coIaPrevRow;
                return 0;
            case KC_DOWN:
                program = coIaNextRow;
                return 0;
            case KC_LEFT:
                // LEFT on the first field goes back to the previous row.
                program = currField == seekFF(WALK_FIRST) ? coIaPrevRow : coInputPrev;
                return 0;
            case KC_NEXTPAGE:
                program = coIaNextPage;
                return 0;
            case KC_PREVPAGE:
                program = coIaPrevPage;
                return 0;
            case KC_INTERRUPT:
                program = coIaIntr;
                return 0;
            case KC_INSERT:
                program = coIaInsRow;
                return 0;
            case KC_DELETE:
                program = coIaDelRow;
                return 0;
            case KC_ACCEPT:
                program = coIaAccept;
                return 0;
            case KC_ARRAYGOTO:
                program = coIaScroll;
                return 0;
            case KC_NEXTFIELD: {
                Edit* target = frontEndField();
                if (!target)
                    continue;
                // Same field on the same screen line means only the cursor moves. The sum is taken
                // in long long so it cannot overflow int. A cursor of 40 in 12 characters gives
                // eCol 12.
                if (target == currField &&
                    static_cast<long long>(rowOffset) + Ui::nextLine == currRow) {
                    eCol = std::clamp(Ui::nextICur, 0, eLen());
                    continue;
                }
                // A field elsewhere is reached by the program that arrBut1Commands gives; without
                // one the key is ignored.
                if (const int* p = arrBut1Commands(target)) {
                    program = p;
                    return 0;
                }
                continue;
            }
            default:
                // Any other key rings the bell and puts the cursor at column 0.
                eCol = 0;
                Ui::bell();
                continue;
        }
    }
}
