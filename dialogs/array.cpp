/*
 * Runs the DISPLAY ARRAY and INPUT ARRAY statements over a program array of records shown through
 * a screen array, plus the builtins that read and set the row count, the current row and the
 * screen line. The rts_ builtins pop their arguments, build a dialog into the program's handle and
 * register its screen array and actions. The dialog's key reader then picks one of the command
 * sequences below, and interprete steps through it one command at a time: it moves the current row
 * and page, binds each editor to a member of the current element, and sets the event that hands
 * control back. The row state lives in currRow, rowCount and rowOffset. afterStep copies it into
 * the class's statics, which arr_count, arr_curr and scr_line read; set_count writes the count
 * that internBeforeDialog reads back, clamped.
 */
#include "dialogs/array.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/edit.h"
#include "dialogs/input.h"
#include "dialogs/keyinput.h"
#include "dialogs/prompt.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/stack.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

// Each sequence ends in CO_END and is run by interprete from its first command; the CA_ commands
// used here are handled in this file and the CO_ ones by DialogF::interprete.
const int coDaBefore[] = {CO_START, CA_ROW_ENTERED, CO_BEFORE, CO_END};
const int coDaNextRow[] = {CA_ROW_LEFT, CA_NEXT_ROW, CA_ROW_ENTERED, CO_END};
const int coDaPrevRow[] = {CA_ROW_LEFT, CA_PREV_ROW, CA_ROW_ENTERED, CO_END};
const int coDaNextPage[] = {CA_ROW_LEFT, CA_NEXT_PAGE, CA_ROW_ENTERED, CO_END};
const int coDaPrevPage[] = {CA_ROW_LEFT, CA_PREV_PAGE, CA_ROW_ENTERED, CO_END};
// In DISPLAY ARRAY, accept and interrupt run the same steps: the row is left, CO_AFTER runs, the
// key is cleared and the row is entered again.
const int coDaAccept[] = {CA_ROW_LEFT, CO_AFTER, CO_CLEAR_KEY, CA_ROW_ENTERED, CO_END};
const int coDaIntr[] = {CA_ROW_LEFT, CO_AFTER, CO_CLEAR_KEY, CA_ROW_ENTERED, CO_END};
const int coDaScroll[] = {CA_ROW_LEFT, CA_SCROLL, CA_ROW_ENTERED, CO_END};
const int coDaButton1[] = {CA_ROW_LEFT, CA_CLICK, CA_ROW_ENTERED, CO_END};
// The click of coDaButton1 with CO_AFTER at the end; enterKey picks it when Ui::gui is 2.
const int coDaButton1H[] = {CA_ROW_LEFT, CA_CLICK, CA_ROW_ENTERED, CO_AFTER, CO_END};
// Starting INPUT ARRAY: the current row is entered fresh, and CA_APPEND turns it into a new row
// when currRow is past the last row and the array has room.
const int coIaBefore[] = {CO_START, CA_ROW_FRESH, CA_APPEND, CO_BEFORE,
                          CO_ENTER, CO_DISPLAY,   CO_END};
const int coIaInputNext[] = {CO_LEAVE, CA_NEXT_IN_ROW, CO_ENTER, CO_DISPLAY, CO_END};
// Forward moves complete a new row first (CA_COMPLETE_ROW). Backward moves and the exits below
// first check whether a new row was typed into (CA_ROW_TOUCHED), then drop it if untouched or
// complete it (CA_LEAVE_NEW_ROW).
const int coIaNextRow[] = {CO_LEAVE,  CA_COMPLETE_ROW, CA_LEAVE_ROW, CA_NEXT_ROW, CA_ROW_FRESH,
                           CA_APPEND, CO_ENTER,        CO_DISPLAY,   CO_END};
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
const int coIaInsRow[] = {CA_ROW_TOUCHED, CO_LEAVE, CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CA_INSERT,
                          CO_FIRST,       CO_ENTER, CO_DISPLAY,       CO_END};
// Delete raises the before-delete event and rotates the array. It then enters the row that took
// the deleted row's place, or a new row when the deleted row was the last.
const int coIaDelRow[] = {CA_BEFORE_DELETE, CA_DELETE, CA_LEAVE_ROW, CA_ROW_FRESH,
                          CA_APPEND,        CO_ENTER,  CO_DISPLAY,   CO_END};
const int coIaAccept[] = {CA_ROW_TOUCHED, CO_LEAVE,     CA_LEAVE_NEW_ROW, CA_LEAVE_ROW, CO_AFTER,
                          CO_CLEAR_KEY,   CA_ROW_FRESH, CA_APPEND,        CO_ENTER,     CO_DISPLAY,
                          CO_END};
// Interrupt drops an untouched new row without blanking its line; a touched one gets the
// row-completed event without completeNewRow's check.
const int coIaIntr[] = {CA_DROP_ROW, CA_LEAVE_ROW, CO_AFTER,   CO_CLEAR_KEY, CA_ROW_FRESH,
                        CA_APPEND,   CO_ENTER,     CO_DISPLAY, CO_END};

// The 0-based row state shared with the builtins at the end of this file; INPUT ARRAY with
// defaults resets the count to 0.
int32_t DialogDisplayArray::glbArrCount = 0;
int32_t DialogDisplayArray::glbArrCurr = 0;
int32_t DialogDisplayArray::glbScrLine = 0;

namespace {

// Tag for msgInternalError; the number passed beside it tells the call sites apart.
const char* const SRC = "i_array";

// A row number from a sum that may leave the 32-bit range (numbers from
// the program or the front end), kept inside it.
int rowOf(long long n) { return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)); }

// The storage of element i of an array (i within its count).
char* elementData(const Field& array, int32_t i) {
    // Element size times index: with elements of 40 bytes, element 3 starts 120 bytes in; the
    // product is taken as ptrdiff_t.
    return array.data + static_cast<ptrdiff_t>(i) * array.type->elem->len;
}

}  // namespace

// --- rows ------------------------------------------------------------------------------

int bindRow(Edit* list, Field& array, int row, int line) {
    // A non-array or a row outside 0 .. qual - 1 raises an internal error and binds nothing; the
    // result is 0 either way.
    if (array.type->type != TY_ARRAY || row < 0 || row >= array.type->qual) {
        msgInternalError(SRC, 120);
        return 0;
    }
    // StructIter walks the element's members in the order the constructor registered the editors,
    // so the nth editor gets the nth member.
    Field element{elementData(array, row), array.type->elem};
    StructIter it(&element);
    for (Edit* e = list; e; e = e->next, it.next()) {
        ScreenField* sf = e->screenField();
        // The first editor whose screen field lacks the line stops the binding part way, leaving
        // the earlier editors on the new row.
        if (!sf || line < 0 || line >= sf->entryCount()) {
            msgInternalError(SRC, 128);
            return 0;
        }
        e->row = static_cast<int16_t>(line);
        e->entry = &sfEntry(*sf, line);
        // An editor past the last member gets its line but no member.
        if (it.cur)
            static_cast<EditF*>(e)->bind(*it.cur);
    }
    return 0;
}

void showRow(Edit* list, DialogF* dialog) {
    for (Edit* e = list; e; e = e->next) {
        dialog->initAttr(e);
        e->lfDisplay();
    }
}

// Blanks one screen line in every member of the screen array and leaves the array data alone;
// unlike bindRow, it quietly skips editors whose screen field lacks the line.
void clearRow(Edit* list, int line) {
    for (Edit* e = list; e; e = e->next) {
        ScreenField* sf = e->screenField();
        if (!sf || line < 0 || line >= sf->entryCount())
            continue;
        e->row = static_cast<int16_t>(line);
        e->entry = &sfEntry(*sf, line);
        ffClear(*e->formField, line);
    }
}

// Each editor's member gets its default and is marked untouched, so CA_ROW_TOUCHED finds nothing
// until the user types.
void initRow(Edit* list) {
    for (Edit* e = list; e; e = e->next) {
        e->lfSetDefault();
        e->lfSetTouched(0);
    }
}

// Rotates rather than shifts, so no element is lost. With 5 elements, a delete at row 2 is from 3
// to 2: elements 3 and 4 move down and the old element 2 ends at index 4. An insert at row 2 is
// from 2 to 3: elements 2 and 3 move up and the old last element lands at index 2.
void moveFromTo(Field* array, int from, int to) {
    if (!array || array->type->type != TY_ARRAY) {
        msgInternalError(SRC, 160);
        return;
    }
    int32_t size = array->type->qual;
    int32_t low = std::min(from, to), shift = std::abs(from - to);
    // Nothing moves when the rows are equal or either lies outside the array.
    if (low < 0 || shift == 0 || std::max(from, to) >= size)
        return;
    // The range low .. size - 1 turns by shift elements: towards its
    // start for a delete, towards its end for an insert.
    size_t es = static_cast<size_t>(array->type->elem->len);
    // total counts the bytes from low to the array's end and moved those that slide: 5 elements of
    // 10 bytes, low 2 and shift 1 give 30 and 20.
    size_t total = static_cast<size_t>(size - low) * es, moved = total - shift * es;
    char* base = elementData(*array, low);
    std::vector<char> spare(shift * es);
    // A delete: the first shift elements of the range go to its end.
    if (from > to) {
        std::memcpy(spare.data(), base, spare.size());
        std::memmove(base, base + spare.size(), moved);
        std::memcpy(base + moved, spare.data(), spare.size());
    } else {
        // An insert: the last shift elements of the array go to the start of the range.
        std::memcpy(spare.data(), base + moved, spare.size());
        std::memmove(base + spare.size(), base, moved);
        std::memcpy(base, spare.data(), spare.size());
    }
}

// --- DISPLAY ARRAY ---------------------------------------------------------------------

DialogDisplayArray::DialogDisplayArray(Field* a) : array(*a) {
    // The window stays locked for the dialog's life; the destructor unlocks it.
    windowLock(window);
    // DialogInputArray's constructor replaces this sequence after this one runs.
    program = coDaBefore;
    lastAction = 0;
    // One editor per member of the first element, in member order, so that
    // editors and screen-record members pair in order.
    Field element{elementData(array, 0), array.type->elem};
    for (StructIter it(&element); it.cur; it.next())
        registerTarget(it.cur);
}

DialogDisplayArray::~DialogDisplayArray() {
    windowUnlock(window);
    // Only when status is 0 or below (the builtins set 0 once setup succeeded) are the scroll bar
    // reset and the editors taken out of list mode.
    if (status <= 0) {
        if (screenRecord)
            srSetSB(*screenRecord, 0, 0, 0);
        for (Edit* e = fields; e; e = e->next) {
            e->lfSetStatus(0);
            e->lfEnableList(0);
        }
    }
}

const char* DialogDisplayArray::className() { return "DisplayArray"; }

// The capacity, the declared element count, as against rowCount, the rows in use.
int32_t DialogDisplayArray::arraySize() const { return array.type->qual; }

void DialogDisplayArray::writeStatics() {
    glbArrCurr = currRow;
    glbArrCount = rowCount;
    glbScrLine = currRow - rowOffset;
}

void DialogDisplayArray::daSetupKeys() {
    dSetupKeys();
    // After the common key setup, the ON KEY entry for the OPTIONS accept key loses OK_LABELLED.
    int accept = optionsGet(OPT_ACCEPT_KEY);
    for (Onkey* o = keys.first; o; o = o->next)
        if (o->key == accept)
            o->okFlags &= static_cast<uint8_t>(~OK_LABELLED);
}

void DialogDisplayArray::internBeforeDialog() {
    firstField = fields;
    if (fields)
        setCurrFF(fields);
    // The count the program set with set_count is held to 0 .. arraySize(), so a count above the
    // capacity shows only the capacity; list mode is 1 for input and 2 for display.
    rowCount = std::clamp(glbArrCount, 0, arraySize());
    int mode = (dialogFlags & DF_INPUT_MODE) ? 1 : 2;
    // The page is as long as the shortest member of the screen array, so
    // that no line outside a member is ever bound.
    pageSize = 0;
    for (Edit* e = fields; e; e = e->next) {
        e->lfEnableList(mode);
        ScreenField* sf = e->screenField();
        int n = sf ? sf->entryCount() : 0;
        // Screen arrays of 10 and 8 lines give a page of 8. An editor without a screen field makes
        // the page 0, and displayComplete then shows nothing.
        pageSize = e == fields ? n : std::min(pageSize, n);
    }
    // The scroll bar belongs to the screen record of the first editor's form field, if it has one.
    screenRecord = fields && fields->formField ? fields->formField->screenRecord : nullptr;
    scrollBar();
    displayComplete();
}

void DialogDisplayArray::scrollBar() {
    // The bar is shown only when the rows outnumber the page.
    if (screenRecord)
        srSetSB(*screenRecord, pageSize < rowCount, rowCount, rowOffset);
}

// Binds the editors to the current element on its page line; bindRow raises an error if that line
// is not on the page.
void DialogDisplayArray::bindCurrent() { bindRow(fields, array, currRow, currRow - rowOffset); }

// Page line i shows row rowOffset + i while that row exists and is blanked past the last row, so a
// line freed by a delete empties.
void DialogDisplayArray::showLines() {
    for (int32_t i = 0; i < pageSize; i++) {
        if (rowOffset + i < rowCount) {
            bindRow(fields, array, rowOffset + i, i);
            showRow(fields, this);
        } else {
            clearRow(fields, i);
        }
    }
}

void DialogDisplayArray::displayComplete() {
    if (!fields || pageSize <= 0)
        return;
    showLines();
    // setArrCurr checks currRow against the count and brings the page to it. The editors are then
    // bound again, because showLines left them on the last row it drew.
    setArrCurr(currRow);
    bindCurrent();
    if (currField)
        currField->lfBegin();
}

void DialogDisplayArray::displayEnterable() {
    for (Edit* e = fields; e; e = e->next)
        if (enterable(e))
            e->lfDisplay();
}

// Marks the current row's line as selected in every member of the screen array.
void DialogDisplayArray::selectLine() {
    for (Edit* e = fields; e; e = e->next)
        e->lfSelect(currRow - rowOffset);
}

void DialogDisplayArray::redisplay(int32_t old) {
    for (Edit* e = fields; e; e = e->next)
        if (ScreenField* sf = e->screenField(); sf && sf->listMode == 1)
            sfScroll(*sf, static_cast<int>(std::clamp(old - rowOffset, -32768, 32767)));
    showLines();
    bindCurrent();
}

// Moves the offset as little as keeps currRow on the page: with a page of 5 at offset 0, row 7
// makes the offset 3, and row 2 at offset 3 makes it 2.
void DialogDisplayArray::followPage() {
    if (!fields || pageSize <= 0)
        return;
    int32_t old = rowOffset;
    if (currRow >= rowOffset + pageSize)
        rowOffset = currRow - pageSize + 1;
    if (currRow < rowOffset)
        rowOffset = currRow;
    if (rowOffset != old)
        redisplay(old);
    if (currField)
        currField->lfBegin();
    scrollBar();
}

int DialogDisplayArray::setArrCurr(int row) {
    // A row outside 0 .. rowCount - 1 raises ARR_ERR_NO_ROWS and keeps the current row; the page
    // still follows.
    if (row < 0 || row >= rowCount)
        error(ARR_ERR_NO_ROWS);
    else
        currRow = row;
    followPage();
    return 0;
}

int DialogDisplayArray::setArrOffs(int offset) {
    // Refused only when moving past an edge already reached: backwards at offset 0, or forwards
    // beyond the count while the last page is already shown.
    if ((offset < 0 && rowOffset <= 0) ||
        (offset >= rowCount && rowOffset >= rowCount - pageSize)) {
        error(ARR_ERR_NO_ROWS);
        return 0;
    }
    int32_t last = rowCount <= 1 ? rowCount - 1 : 0;
    // A negative offset always ends at 0, and a large one at rowCount - 1.
    int32_t wanted = offset < 0 ? last : std::min(offset, rowCount - 1);
    wanted = std::max(wanted, 0);
    int32_t old = rowOffset;
    // The current row moves by the same amount, kept inside the rows: with 50 rows, a page of 10,
    // offset 0 and row 3, offset 10 makes row 13.
    currRow = rowOf(static_cast<long long>(currRow) + wanted - old);
    currRow = std::clamp(currRow, 0, std::max(rowCount - 1, 0));
    rowOffset = wanted;
    if (rowOffset != old && fields && pageSize > 0)
        redisplay(old);
    if (currField)
        currField->lfBegin();
    scrollBar();
    return 0;
}

int DialogDisplayArray::setCurrLine(int line, int row) {
    setArrOffs(rowOf(static_cast<long long>(row) - line));
    if (int rc = setArrCurr(rowOf(static_cast<long long>(row) - 1)))
        return rc;
    if (currRow >= rowCount)
        rowCount = currRow + 1;
    bindCurrent();
    selectLine();
    writeStatics();
    return 0;
}

const int* DialogDisplayArray::arrBut1Commands(Edit* target) {
    // A click on the current row's line goes to the common click handling. A click on another line
    // keeps the field as the target and runs coIaButtonFL, which leaves this row for the clicked
    // one.
    if (static_cast<long long>(rowOffset) + Ui::nextLine == currRow)
        return but1Commands(target);
    targetField = target;
    return coIaButtonFL;
}

bool DialogDisplayArray::completeNewRow() {
    // A nonzero statusInput redraws the current field and stops the program, so the row stays new
    // and current.
    if (statusInput()) {
        if (currField)
            currField->lfDisplay();
        program = nullptr;
        return false;
    }
    // Otherwise the row-completed event is set and the row is no longer new.
    currentEvent = events[ACT_ROW_COMPLETED];
    dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
    if (currRow < rowCount)
        displayEnterable();
    return true;
}

// Runs the command that program points at and advances past it. It returns 1 when that step set no
// event, and 0 when the step set one, stopped the program or replaced it.
int DialogDisplayArray::interprete() {
    if (!program)
        return 0;
    switch (*program) {
        case CO_START:
            internBeforeDialog();
            if (!program)
                return 0;  // nothing to enter: the statement ends
            break;
        case CA_NEXT_IN_ROW: {
            Edit* e = seekFF(WALK_NEXT);
            // With no next field in the row, the program becomes coIaNextRow at its first command;
            // it is not advanced, so the next call starts it there.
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
            // Entering a row makes every editor and the row untouched, so only new typing marks
            // it.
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
            // A currRow past the last row, with room left, becomes a new last row: with 4 rows of
            // 10 and currRow 4 there are now 5 rows and the fifth is new.
            if (currRow >= rowCount && rowCount < arraySize()) {
                currRow = rowCount;
                rowCount++;
                dialogFlags |= DF_NEW_ROW;
            } else {
                dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            }
            if (dialogFlags & DF_NEW_ROW) {
                rowFlags &= static_cast<uint8_t>(~ROW_TOUCHED);
                initRow(fields);
                showRow(fields, this);
                currentEvent = events[ACT_ROW_STARTED];
                if (fields)
                    setCurrFF(fields);
            }
            break;
        case CA_DROP_ROW:
            // An untouched new last row leaves the count; a touched new row gets the row-completed
            // event and stays.
            if ((dialogFlags & DF_NEW_ROW) && currRow == rowCount - 1 &&
                !(rowFlags & ROW_TOUCHED)) {
                rowCount--;
                dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            }
            if (dialogFlags & DF_NEW_ROW)
                currentEvent = events[ACT_ROW_COMPLETED];
            dialogFlags &= static_cast<uint8_t>(~DF_NEW_ROW);
            break;
        case CA_ROW_TOUCHED:
            // A new row counts as touched when any enterable editor was touched.
            if (dialogFlags & DF_NEW_ROW)
                for (Edit* e = fields; e; e = e->next)
                    if (enterable(e) && e->lfIsTouched())
                        rowFlags |= ROW_TOUCHED;
            break;
        case CA_LEAVE_NEW_ROW:
            // An untouched new last row is removed and its line blanked; any other new row must
            // pass completeNewRow or the program stops here.
            if ((dialogFlags & DF_NEW_ROW) && currRow == rowCount - 1 &&
                !(rowFlags & ROW_TOUCHED)) {
                rowCount--;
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
            setArrOffs(rowOf(static_cast<long long>(rowOffset) + pageSize));
            break;
        case CA_PREV_PAGE:
            setArrOffs(rowOf(static_cast<long long>(rowOffset) - pageSize));
            break;
        case CA_BEFORE_DELETE:
            currentEvent = events[ACT_BEFORE_DELETE];
            break;
        case CA_DELETE:
            if (currRow < rowCount) {
                // The deleted element rotates to the end, outside the counted rows, and the page
                // is redrawn from the new count.
                moveFromTo(&array, currRow + 1, currRow);
                rowCount--;
                displayComplete();
            }
            currentEvent = events[ACT_AFTER_DELETE];
            break;
        case CA_INSERT:
            if (arraySize() > rowCount) {
                // The elements from currRow move up and the former last element, outside the
                // count, lands at currRow, where initRow writes the defaults; nothing moves when
                // currRow is the array's last index.
                moveFromTo(&array, currRow, currRow + 1);
                rowCount++;
                rowFlags &= static_cast<uint8_t>(~ROW_TOUCHED);
                dialogFlags |= DF_NEW_ROW;
                bindCurrent();
                initRow(fields);
                showRow(fields, this);
                currentEvent = events[ACT_ROW_STARTED];
                if (fields)
                    setCurrFF(fields);
                displayComplete();
            } else {
                // A full array raises ARR_ERR_FULL and ends the program without an event.
                error(ARR_ERR_FULL);
                program = nullptr;
                return 0;
            }
            break;
        case CA_SCROLL:
            // The offset comes from the front end in Ui::nextOption.
            setArrOffs(Ui::nextOption);
            break;
        case CA_CLICK:
        case CA_CLICK_FIELD:
            // The clicked page line becomes a row; setArrCurr decides whether it may be current.
            setArrCurr(rowOf(static_cast<long long>(rowOffset) + Ui::nextLine));
            break;
        case CA_ROW_LEFT:
            currentEvent = events[ACT_ROW_LEFT];
            break;
        default:
            return DialogF::interprete();
    }
    program++;
    return currentEvent == 0 ? 1 : 0;
}

// Refreshes the statics that arr_count, arr_curr and scr_line read.
void DialogDisplayArray::afterStep() { writeStatics(); }

int DialogDisplayArray::doDialog() { return runFields(); }

int DialogDisplayArray::enterKey() {
    // When this resource number is 0, the reads below leave dialogLastKey as it was.
    bool keep = Res::resGetNum("tovrun.ix6") != 0;
    for (;;) {
        int saved = dialogLastKey;
        int key = getNewKey();
        if (!keep)
            dialogLastKey = saved;
        // A failed read (a front end gone) ends the dialog with that
        // status; reading again would fail again.
        if (key < 0)
            return key;
        // The front end's accept is the OPTIONS accept key, so that an ON
        // KEY for that key sees it.
        if (key == KC_ACCEPT)
            key = optionsGet(OPT_ACCEPT_KEY);
        // A key that the program's ON KEY list takes ends the read before any movement.
        if (testUserKey(key))
            return 0;
        // Keys are matched after virtualKey mapping; a redraw key just reads again.
        int mapped = virtualKey(key);
        if (mapped == KC_REDRAW)
            continue;
        if (mapped == KC_HELP && helpNumber != 0) {
            Help::helpShow(helpNumber);
            continue;
        }
        // Tab, return, down and right all move one row down; up and left move one row up.
        switch (mapped) {
            case KC_TAB:
            case KC_RETURN:
            case KC_DOWN:
            case KC_RIGHT:
                program = coDaNextRow;
                return 0;
            case KC_UP:
            case KC_LEFT:
                program = coDaPrevRow;
                return 0;
            case KC_NEXTPAGE:
                program = coDaNextPage;
                return 0;
            case KC_PREVPAGE:
                program = coDaPrevPage;
                return 0;
            case KC_INTERRUPT:
                program = coDaIntr;
                return 0;
            case KC_ACCEPT:
                program = coDaAccept;
                return 0;
            case KC_NEXTFIELD:
                // A click on a row of the array's fields; one on another
                // field of the form chooses no row.
                if (!findTag(Ui::nextField))
                    continue;
                // With Ui::gui 2, the click also runs CO_AFTER.
                program = Ui::gui == 2 ? coDaButton1H : coDaButton1;
                return 0;
            case KC_ARRAYGOTO:
                program = coDaScroll;
                return 0;
            default:
                // Any other key rings the bell and is read over.
                Ui::bell();
                continue;
        }
    }
}

// --- INPUT ARRAY -----------------------------------------------------------------------

DialogInputArray::DialogInputArray(Field* a, int applyDefaults) : DialogDisplayArray(a) {
    program = coIaBefore;
    dialogFlags = DF_INPUT_MODE | (applyDefaults ? DF_APPLY_DEFAULTS : 0);
    // With defaults applied, the statement starts on an empty array, whatever set_count stored.
    if (applyDefaults)
        glbArrCount = 0;  // the array starts empty
}

DialogInputArray::~DialogInputArray() {
    // The comment line is cleared only in this dialog's window and only while that window is
    // current.
    if (window && window == currWindow)
        windowDisplayComment("");
}

const char* DialogInputArray::className() { return "InputArray"; }

void DialogInputArray::internBeforeDialog() {
    for (Edit* e = fields; e; e = e->next) {
        e->lfSetStatus(1);
        ScreenField* sf = e->screenField();
        // Editors on missing, NOENTRY or removed screen fields get EF_SKIP, so the field walk
        // passes them.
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
    // No enterable field gives event -1 and a null program, which the CO_START step turns into the
    // end of the statement.
    if (!lastField) {
        currentEvent = -1;
        program = nullptr;
        return;
    }
    setCurrFF(fields);
}

int DialogInputArray::setArrCurr(int row) {
    // Any row within the capacity is taken but held to rowCount, one past the last row: with 4
    // rows of 100, row 9 becomes row 4, where CA_APPEND starts a new row.
    if (row < 0 || row >= arraySize())
        error(ARR_ERR_NO_ROWS);
    else
        currRow = std::min(row, rowCount);
    followPage();
    return 0;
}

int DialogInputArray::nextField(const char* name) {
    Edit* target;
    // NEXT and PREV walk from the current field. Any other name must be a field of the dialog;
    // otherwise the form message gets the name and DLG_ERR_NEXT_FIELD is returned.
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
    // A walk that found nothing is an internal error, and nothing moves.
    if (!target) {
        msgInternalError(SRC, 700);
        return 0;
    }
    targetField = target;
    // A program stopped at a row event goes on; its command 5 enters the
    // target.
    if (program && *program != CO_END && *program != CO_LEAVE && *program != CO_ENTER)
        return 0;
    // Otherwise the jump runs as its own sequence toward targetField.
    program = nextFieldSequence;
    return 0;
}

void DialogInputArray::textChanged() {
    DialogF::textChanged();
    // Any edit marks the row touched, so leaving or interrupting keeps a new row.
    rowFlags |= ROW_TOUCHED;
}

int DialogInputArray::doDialog() {
    int rc = runFields();
    // When the run ends with an event, the edit column is stored as the screen field's cursor and
    // the window is refreshed.
    if (rc == 0 && currentEvent != 0) {
        if (ScreenField* sf = currField ? currField->screenField() : nullptr)
            sf->cursor = static_cast<int16_t>(eCol);
        windowRefresh();
    }
    return rc;
}

int DialogInputArray::enterKey() {
    if (!currField) {
        msgInternalError(SRC, 820);
        return 0;
    }
    // A current field that cannot be entered is passed over at once.
    if (!enterable(currField)) {
        program = coIaInputNext;
        return 0;
    }
    // Cleared so that only the keys below set a jump target.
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
        // These keys are kept in dialogLastKey for the ON KEY test and the switch below; the
        // switch dispatches any other key on dialogLastKey as it stands.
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
        // The edit step sees the key first: AutoNext goes to the next field and NextKey reads
        // again; only other results reach the movement switch.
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
                // Tab, return or right on the last field go to the first field of the next row.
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
                // Left on the first field goes to the previous row, and elsewhere to the previous
                // field.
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
                // A click nowhere is ignored; a click on the current field of the current row only
                // moves the edit column, held to 0 .. eLen().
                Edit* target = frontEndField();
                if (!target)
                    continue;
                if (target == currField &&
                    static_cast<long long>(rowOffset) + Ui::nextLine == currRow) {
                    eCol = std::clamp(Ui::nextICur, 0, eLen());
                    continue;
                }
                if (const int* p = arrBut1Commands(target)) {
                    program = p;
                    return 0;
                }
                continue;
            }
            default:
                // Other keys reset the edit column and ring the bell.
                eCol = 0;
                Ui::bell();
                continue;
        }
    }
}

// --- builtins ------------------------------------------------------------------------

namespace {

// The screen array argument: a name ending in ".*".
std::string popScreenArray() {
    // A screen field gives its name, anything else its text; a missing argument gives an empty
    // name.
    Field* f = nullptr;
    op_popArg_FieldP(f);
    if (!f)
        return "";
    if (f->type->type == TY_ScrFld) {
        SF* sf = f->the_SF();
        return sf->name ? sf->name : "";
    }
    return f->tmpChar(0);
}

// The array argument, an internal error unless it is an array of at
// least one element.
bool popArray(Field& out) {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    if (!f || f->type->type != TY_ARRAY || f->type->qual < 1 || !f->type->elem) {
        msgInternalError("r_dialog", 980);
        return false;
    }
    out = *f;
    return true;
}

// The common steps after the dialog is in the handle: the attribute
// list, the screen array, the actions. False when one failed (raised).
bool arrayRegister(DialogDisplayArray* d, const std::string& screenArray, ArgList& actions,
                   ArgList& attributes) {
    // The screen array is registered, then the actions; the first nonzero code is raised and the
    // rest is skipped.
    setDialogAttr(d, attributes);
    int rc = d->registerFormField(screenArray.c_str(), 0, 1);
    if (rc == 0)
        rc = registerActions(d, actions);
    if (rc != 0) {
        builtinRaise(rc);
        return false;
    }
    return true;
}

}  // namespace

int rts_displayArray(int nargs) {
    // Arguments come off the stack last first: attributes, actions, screen array, array, handle.
    // All five are popped before any check.
    builtinArgs(nargs, 5, "r_dialog", __LINE__);
    ArgList attributes, actions;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    std::string screenArray = popScreenArray();
    Field array{nullptr, nullptr};
    bool ok = popArray(array);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (!ok || !handle || !dialogSetupStart(handle))
        return 0;
    if (screenArray == "tovpulldown.*") {
        // The list is shown and its answer read now; the statement ends at
        // the first rts_dialogDoit.
        *handle = new DialogPdm(&array);
        return 0;
    }
    // The dialog is in the handle before registration, so a failed registration leaves it there
    // without status 0.
    auto* d = new DialogDisplayArray(&array);
    *handle = d;
    if (!arrayRegister(d, screenArray, actions, attributes))
        return 0;
    d->daSetupKeys();
    d->status = 0;
    return 0;
}

int rts_inputArray(int nargs) {
    // As DISPLAY ARRAY with a sixth argument, a short: 0 applies the defaults and starts the array
    // empty.
    builtinArgs(nargs, 6, "r_dialog", __LINE__);
    ArgList attributes, actions;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    std::string screenArray = popScreenArray();
    int16_t withoutDefaults = 0;
    op_popArg_short(withoutDefaults);
    Field array{nullptr, nullptr};
    bool ok = popArray(array);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (!ok || !handle || !dialogSetupStart(handle))
        return 0;
    auto* d = new DialogInputArray(&array, withoutDefaults == 0);
    *handle = d;
    if (!arrayRegister(d, screenArray, actions, attributes))
        return 0;
    // Only the common key setup runs, so the accept key's ON KEY keeps OK_LABELLED.
    d->dSetupKeys();
    d->status = 0;
    return 0;
}

// The row numbers are INTEGER values: an array may have more rows than a
// SMALLINT counts.
int arr_count(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 42);
    op_pushVal_long(DialogDisplayArray::glbArrCount);
    return 1;
}

int arr_curr(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 43);
    // Rows are 0-based inside and 1-based for the program: current row 0 is reported as 1.
    op_pushVal_long(DialogDisplayArray::glbArrCurr + 1);
    return 1;
}

int scr_line(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 44);
    op_pushVal_long(DialogDisplayArray::glbScrLine + 1);
    return 1;
}

int set_count(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 45);
    // Stored as given; the next dialog clamps it to 0 .. capacity when it starts.
    DialogDisplayArray::glbArrCount = op_popArg_int();
    return 0;
}
