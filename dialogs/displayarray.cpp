// DISPLAY ARRAY: paging and scrolling over the rows, the row statics, and
// the keys of the display dialog.
#include <algorithm>

#include "dialogs/array.h"
#include "dialogs/arrayshared.h"
#include "dialogs/edit.h"
#include "dialogs/keyinput.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "pcode/help.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

using namespace arrayrow;

// The row statics are shared by every display array: glbArrCount is read once, in
// internBeforeDialog, as the number of filled rows, and writeStatics overwrites all three after
// each step, so they always describe the last dialog that stepped.
int32_t DialogDisplayArray::glbArrCount = 0;
int32_t DialogDisplayArray::glbArrCurr = 0;
int32_t DialogDisplayArray::glbScrLine = 0;

DialogDisplayArray::DialogDisplayArray(Field* a) : array(*a) {
    windowLock(window);
    // Running starts with the program coDaBefore, which the dialog's first program run executes.
    program = coDaBefore;
    lastAction = 0;
    // One editor per member of the first element, in member order, so that
    // editors and screen-record members pair in order.
    Field element{elementData(array, 0), array.type->elem};
    for (StructIter it(&element); it.cur; it.next())
        registerTarget(it.cur);
}

// The window lock taken in the constructor is released here in every case; the scroll bar and the
// editors' lists and indicators are reset only when status is 0 or negative.
DialogDisplayArray::~DialogDisplayArray() {
    windowUnlock(window);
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

int32_t DialogDisplayArray::arraySize() const { return array.type->qual; }

void DialogDisplayArray::writeStatics() {
    glbArrCurr = currRow;
    glbArrCount = rowCount;
    glbScrLine = currRow - rowOffset;
}

// The accept key keeps its ON KEY entry but loses OK_LABELLED, so it gets no key label.
void DialogDisplayArray::daSetupKeys() {
    dSetupKeys();
    int accept = optionsGet(OPT_ACCEPT_KEY);
    for (Onkey* o = keys.first; o; o = o->next)
        if (o->key == accept)
            o->okFlags &= static_cast<uint8_t>(~OK_LABELLED);
}

void DialogDisplayArray::internBeforeDialog() {
    firstField = fields;
    if (fields)
        setCurrFF(fields);
    // Example: a glbArrCount of 50 on a 20-row array gives 20 rows, and a negative count gives 0.
    rowCount = std::clamp(glbArrCount, 0, arraySize());
    // Mode 1 when DF_INPUT_MODE is set, otherwise 2; every editor's list is enabled in it.
    int mode = (dialogFlags & DF_INPUT_MODE) ? 1 : 2;
    // The page is as long as the shortest member of the screen array, so
    // that no line outside a member is ever bound.
    pageSize = 0;
    for (Edit* e = fields; e; e = e->next) {
        e->lfEnableList(mode);
        ScreenField* sf = e->screenField();
        int n = sf ? sf->entryCount() : 0;
        // Example: members with 10 and 8 lines give a page of 8; an editor without a screen field
        // makes the page 0, and then displayComplete and followPage do nothing.
        pageSize = e == fields ? n : std::min(pageSize, n);
    }
    // The scroll bar belongs to the screen record of the first editor's form field.
    screenRecord = fields && fields->formField ? fields->formField->screenRecord : nullptr;
    scrollBar();
    displayComplete();
}

void DialogDisplayArray::scrollBar() {
    // The bar is shown only when the rows outnumber the page: 20 rows on an 8-line page show it,
    // with rowOffset as its position.
    if (screenRecord)
        srSetSB(*screenRecord, pageSize < rowCount, rowCount, rowOffset);
}

void DialogDisplayArray::bindCurrent() { bindRow(fields, array, currRow, currRow - rowOffset); }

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

void DialogDisplayArray::followPage() {
    if (!fields || pageSize <= 0)
        return;
    int32_t old = rowOffset;
    // Example: an 8-line page at offset 0 with currRow 9 moves to offset 2; currRow 1 at offset 2
    // moves it back to 1.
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
    // A row outside 0 to rowCount - 1 shows the error and keeps currRow; the page is followed
    // anyway and the result is always 0.
    if (row < 0 || row >= rowCount)
        error(ARR_ERR_NO_ROWS);
    else
        currRow = row;
    followPage();
    return 0;
}

int DialogDisplayArray::setArrOffs(int offset) {
    // Scrolling back while the page is at the top, or past the end while the last page shows, is
    // refused with an error.
    if ((offset < 0 && rowOffset <= 0) ||
        (offset >= rowCount && rowOffset >= rowCount - pageSize)) {
        error(ARR_ERR_NO_ROWS);
        return 0;
    }
    int32_t last = rowCount <= 1 ? rowCount - 1 : 0;
    // A negative offset always ends at 0; a large one stops at rowCount - 1, not at the last full
    // page.
    int32_t wanted = offset < 0 ? last : std::min(offset, rowCount - 1);
    wanted = std::max(wanted, 0);
    int32_t old = rowOffset;
    // The current row moves with the page: at offset 0 with currRow 3, an offset of 8 over 20 rows
    // gives currRow 11.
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
    // A click on the current row's line is a plain field jump; a click on another line keeps the
    // target for command 5 of coIaButtonFL.
    if (static_cast<long long>(rowOffset) + Ui::nextLine == currRow)
        return but1Commands(target);
    targetField = target;
    return coIaButtonFL;
}
void DialogDisplayArray::afterStep() { writeStatics(); }

int DialogDisplayArray::doDialog() { return runFields(); }

int DialogDisplayArray::enterKey() {
    // Unless this resource number is non-zero, the last key is restored after every read, so keys
    // read here leave dialogLastKey unchanged.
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
        // An ON KEY match returns with the program unchanged, so the event is handled first.
        if (testUserKey(key))
            return 0;
        int mapped = virtualKey(key);
        if (mapped == KC_REDRAW)
            continue;
        // Without a help number KC_HELP reaches the default case and rings the bell.
        if (mapped == KC_HELP && helpNumber != 0) {
            Help::helpShow(helpNumber);
            continue;
        }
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
                // The program depends on the front end's gui mode.
                program = Ui::gui == 2 ? coDaButton1H : coDaButton1;
                return 0;
            case KC_ARRAYGOTO:
                program = coDaScroll;
                return 0;
            default:
                // Every other key rings the bell and reading goes on; the loop ends only on a
                // program, an event or a failed read.
                Ui::bell();
                continue;
        }
    }
}
