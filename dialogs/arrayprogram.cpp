// The programs of the array dialogs (their command lists, run by
// interprete) and the array commands of the interpreter.
#include <algorithm>

#include "dialogs/array.h"
#include "dialogs/arrayshared.h"
#include "dialogs/edit.h"
#include "frontend/ui.h"
#include "screen/formscreen.h"

using namespace arrayrow;

// Each program is a list of commands ending in CO_END, and interprete runs one command per call.
// DISPLAY ARRAY opens by entering the current row and then runs its before event.
const int coDaBefore[] = {CO_START, CA_ROW_ENTERED, CO_BEFORE, CO_END};
// Each row move sends row left before the move and row entered after it, so the first event sees
// the old row and the second sees the new one.
const int coDaNextRow[] = {CA_ROW_LEFT, CA_NEXT_ROW, CA_ROW_ENTERED, CO_END};
const int coDaPrevRow[] = {CA_ROW_LEFT, CA_PREV_ROW, CA_ROW_ENTERED, CO_END};
const int coDaNextPage[] = {CA_ROW_LEFT, CA_NEXT_PAGE, CA_ROW_ENTERED, CO_END};
const int coDaPrevPage[] = {CA_ROW_LEFT, CA_PREV_PAGE, CA_ROW_ENTERED, CO_END};
// Accept and interrupt run the same steps, and the row is entered again after CO_AFTER.
const int coDaAccept[] = {CA_ROW_LEFT, CO_AFTER, CO_CLEAR_KEY, CA_ROW_ENTERED, CO_END};
const int coDaIntr[] = {CA_ROW_LEFT, CO_AFTER, CO_CLEAR_KEY, CA_ROW_ENTERED, CO_END};
const int coDaScroll[] = {CA_ROW_LEFT, CA_SCROLL, CA_ROW_ENTERED, CO_END};
const int coDaButton1[] = {CA_ROW_LEFT, CA_CLICK, CA_ROW_ENTERED, CO_END};
// The same as coDaButton1, with CO_AFTER run once the clicked row has been entered.
const int coDaButton1H[] = {CA_ROW_LEFT, CA_CLICK, CA_ROW_ENTERED, CO_AFTER, CO_END};
// CA_APPEND starts a new row only when currRow is at or past rowCount. With rowCount 0 and currRow
// 0, for example, the dialog opens on a new row.
const int coIaBefore[] = {CO_START, CA_ROW_FRESH, CA_APPEND, CO_BEFORE,
                          CO_ENTER, CO_DISPLAY,   CO_END};
const int coIaInputNext[] = {CO_LEAVE, CA_NEXT_IN_ROW, CO_ENTER, CO_DISPLAY, CO_END};
// Forward moves check and complete a new row (CA_COMPLETE_ROW) before leaving it.
const int coIaNextRow[] = {CO_LEAVE,  CA_COMPLETE_ROW, CA_LEAVE_ROW, CA_NEXT_ROW, CA_ROW_FRESH,
                           CA_APPEND, CO_ENTER,        CO_DISPLAY,   CO_END};
// Backward moves first gather the touched mark, so that CA_LEAVE_NEW_ROW can drop an untouched
// last new row instead of checking it.
const int coIaPrevRow[] = {CA_ROW_TOUCHED, CO_LEAVE,  CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CA_PREV_ROW,
                           CA_ROW_FRESH,   CA_APPEND, CO_ENTER,         CO_DISPLAY,   CO_END};
const int coIaNextPage[] = {CO_LEAVE,  CA_COMPLETE_ROW, CA_LEAVE_ROW, CA_NEXT_PAGE, CA_ROW_FRESH,
                            CA_APPEND, CO_ENTER,        CO_DISPLAY,   CO_END};
const int coIaPrevPage[] = {CA_ROW_TOUCHED, CO_LEAVE,  CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CA_PREV_PAGE,
                            CA_ROW_FRESH,   CA_APPEND, CO_ENTER,         CO_DISPLAY,   CO_END};
const int coIaScroll[] = {CO_LEAVE,  CA_COMPLETE_ROW, CA_LEAVE_ROW, CA_SCROLL, CA_ROW_FRESH,
                          CA_APPEND, CO_ENTER,        CO_DISPLAY,   CO_END};
const int coIaButtonFL[] = {
    CA_ROW_TOUCHED, CO_LEAVE, CA_LEAVE_NEW_ROW, CA_LEAVE_ROW,    CA_CLICK_FIELD, CA_ROW_FRESH,
    CA_APPEND,      CO_ENTER, CO_DISPLAY,       CO_FRONT_CURSOR, CO_END};
// Insert has no CA_APPEND: CA_INSERT itself starts the new row, and CO_FIRST then goes to its
// first field.
const int coIaInsRow[] = {CA_ROW_TOUCHED, CO_LEAVE, CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CA_INSERT,
                          CO_FIRST,       CO_ENTER, CO_DISPLAY,       CO_END};
// Delete sends its before event with no CO_LEAVE, so the current field is not left first.
const int coIaDelRow[] = {CA_BEFORE_DELETE, CA_DELETE, CA_LEAVE_ROW, CA_ROW_FRESH,
                          CA_APPEND,        CO_ENTER,  CO_DISPLAY,   CO_END};
const int coIaAccept[] = {CA_ROW_TOUCHED, CO_LEAVE,     CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CO_AFTER,
                          CO_CLEAR_KEY,   CA_ROW_FRESH, CA_APPEND,        CO_ENTER,     CO_DISPLAY,
                          CO_END};
// Interrupt drops or ends the new row without any field checks.
const int coIaIntr[] = {CA_DROP_ROW, CA_LEAVE_ROW, CO_AFTER,   CO_CLEAR_KEY, CA_ROW_FRESH,
                        CA_APPEND,   CO_ENTER,     CO_DISPLAY, CO_END};

// Only the last row counts: a new row inserted in the middle is kept even when untouched.
bool DialogDisplayArray::untouchedLastNewRow() const {
    return (dialogFlags & DF_NEW_ROW) && currRow == rowCount - 1 && !(rowFlags & ROW_TOUCHED);
}

// The touched mark is cleared before initRow fills the editors with defaults, so the defaults do
// not count as a change by the user.
void DialogDisplayArray::startNewRow() {
    rowFlags &= static_cast<uint8_t>(~ROW_TOUCHED);
    initRow(fields);
    showRow(fields, this);
    currentEvent = events[ACT_ROW_STARTED];
    if (fields)
        setCurrFF(fields);
}

// When statusInput reports a failure, the current field is shown again and program is cleared so
// the interpreter stops. The row then keeps its new-row flag.
bool DialogDisplayArray::completeNewRow() {
    if (statusInput()) {
        if (currField)
            currField->lfDisplay();
        program = nullptr;
        return false;
    }
    currentEvent = events[ACT_ROW_COMPLETED];
    dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
    // A row at or past rowCount has no element shown, so only rows in use are redrawn.
    if (currRow < rowCount)
        displayEnterable();
    return true;
}

// Returns 1 when the step set no event and the next command can run, and 0 when an event is
// pending or the program has stopped.
int DialogDisplayArray::interprete() {
    if (!program)
        return 0;
    switch (*program) {
        case CO_START:
            internBeforeDialog();
            // internBeforeDialog may clear program, for instance when there is nothing to enter.
            if (!program)
                return 0;  // nothing to enter: the statement ends
            break;
        case CA_NEXT_IN_ROW: {
            Edit* e = seekFF(WALK_NEXT);
            // At the end of the row the program is switched to coIaNextRow. Returning before
            // program++ makes it start at that program's first command.
            if (!e) {
                program = coIaNextRow;
                return 0;
            }
            setCurrFF(e);
            break;
        }
        case CA_COMPLETE_ROW:
            if ((dialogFlags & DF_NEW_ROW) && !completeNewRow())
                return 0;
            break;
        case CA_ROW_FRESH:
            for (Edit* e = fields; e; e = e->next)
                e->lfSetTouched(0);
            rowFlags &= static_cast<uint8_t>(~ROW_TOUCHED);
            currentEvent = events[ACT_ROW_ENTERED];
            bindCurrent();
            selectLine();
            break;
        case CA_BIND:
            bindCurrent();
            selectLine();
            break;
        case CA_ROW_ENTERED:
            currentEvent = events[ACT_ROW_ENTERED];
            bindCurrent();
            selectLine();
            break;
        case CA_LEAVE_ROW:
            if (currRow < rowCount)
                displayEnterable();
            currentEvent = events[ACT_ROW_LEFT];
            break;
        case CA_APPEND:
            // With rowCount 3 and an array of 3 elements, nothing is appended and the new-row flag
            // is cleared.
            if (currRow >= rowCount && rowCount < arraySize()) {
                currRow = rowCount;
                rowCount++;
                dialogFlags |= DF_NEW_ROW;
            } else {
                dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            }
            if (dialogFlags & DF_NEW_ROW)
                startNewRow();
            break;
        case CA_DROP_ROW:
            // An untouched last new row is removed. Any other row that is still new gets its row
            // completed event without checks, and the flag is cleared in both cases.
            if (untouchedLastNewRow()) {
                rowCount--;
                dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            }
            if (dialogFlags & DF_NEW_ROW)
                currentEvent = events[ACT_ROW_COMPLETED];
            dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            break;
        case CA_ROW_TOUCHED:
            // Only enterable fields can mark the row as touched.
            if (dialogFlags & DF_NEW_ROW)
                for (Edit* e = fields; e; e = e->next)
                    if (enterable(e) && e->lfIsTouched())
                        rowFlags |= ROW_TOUCHED;
            break;
        case CA_LEAVE_NEW_ROW:
            if (untouchedLastNewRow()) {
                rowCount--;
                // The dropped row's screen line is cleared, since no element is shown there any
                // more.
                clearRow(fields, currRow - rowOffset);
                dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            } else if ((dialogFlags & DF_NEW_ROW) && !completeNewRow()) {
                return 0;
            }
            break;
        case CA_NEXT_ROW:
            setArrCurr(currRow + 1);
            break;
        case CA_PREV_ROW:
            setArrCurr(currRow - 1);
            break;
        case CA_NEXT_PAGE:
            // The sum is taken as long long, so rowOffset + pageSize cannot overflow before rowOf
            // takes it.
            setArrOffs(rowOf(static_cast<long long>(rowOffset) + pageSize));
            break;
        case CA_PREV_PAGE:
            setArrOffs(rowOf(static_cast<long long>(rowOffset) - pageSize));
            break;
        case CA_BEFORE_DELETE:
            currentEvent = events[ACT_BEFORE_DELETE];
            break;
        case CA_DELETE:
            // Rows after currRow move up one place, and the deleted element goes to the freed
            // place at the end. The after delete event is sent even when no row was deleted.
            if (currRow < rowCount) {
                moveFromTo(&array, currRow + 1, currRow);
                rowCount--;
                displayComplete();
            }
            currentEvent = events[ACT_AFTER_DELETE];
            break;
        case CA_INSERT:
            // The row is bound before startNewRow, so the defaults go into the element just freed
            // at currRow.
            if (arraySize() > rowCount) {
                moveFromTo(&array, currRow, currRow + 1);
                rowCount++;
                dialogFlags |= DF_NEW_ROW;
                bindCurrent();
                startNewRow();
                displayComplete();
            } else {
                error(ARR_ERR_FULL);
                program = nullptr;
                return 0;
            }
            break;
        case CA_SCROLL:
            // The front end's scroll position is used directly as the new row offset.
            setArrOffs(Ui::nextOption);
            break;
        case CA_CLICK:
        case CA_CLICK_FIELD:
            setArrCurr(rowOf(static_cast<long long>(rowOffset) + Ui::nextLine));
            break;
        case CA_ROW_LEFT:
            currentEvent = events[ACT_ROW_LEFT];
            break;
        default:
            return DialogF::interprete();
    }
    // Only a finished step advances the program. Early returns leave program on the same command,
    // on a new program or null.
    program++;
    return currentEvent == 0 ? 1 : 0;
}
