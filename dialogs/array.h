// DISPLAY ARRAY and INPUT ARRAY: a program array of records shown in a
// screen array (a screen record of several lines), which is a window of
// pageSize lines over the array's rows. The user scrolls row by row or
// page by page; INPUT ARRAY also edits the rows, inserts and deletes rows
// and appends rows after the last one. The editors are bound to the
// members of the current row; showing a line binds them to that line's
// row for a moment.
//
// Row numbers are 32-bit throughout, so arrays of any size the program
// can declare scroll without wrapping.
//
// Divided by job: the rows and lines (arrayrows.cpp), the programs and
// their commands (arrayprogram.cpp), DISPLAY ARRAY (displayarray.cpp),
// INPUT ARRAY (inputarray.cpp) and the builtins (arraybuiltins.cpp).
#pragma once

#include <cstdint>

#include "dialogs/dialogf.h"
#include "values/field.h"

class ScreenRecord;

// Errors shown on the error line (the dialog goes on).
constexpr int ARR_ERR_FULL = -1126;     // insert into a full array
constexpr int ARR_ERR_NO_ROWS = -1128;  // moving or paging outside the rows

// Array command codes (the programs' codes 14 to 24 and 27 to 35).
enum ArrayCommand : int {
    CA_NEXT_IN_ROW = CO_NEXT,  // 2: next field of the row, else the next row
    CA_COMPLETE_ROW = 12,      // validate and complete a new row
    CA_BIND = 14,              // current row bound to its line, line selected
    CA_ROW_FRESH = 15,         // touched marks cleared, then as 34
    CA_LEAVE_ROW = 16,         // fields shown again, row left
    CA_APPEND = 17,            // a new row after the last one
    CA_DROP_ROW = 18,          // leave a new row without checks
    CA_ROW_TOUCHED = 19,       // the new row's touched mark gathered
    CA_LEAVE_NEW_ROW = 20,     // drop an untouched last new row, else as 12
    CA_NEXT_ROW = 21,          // setArrCurr(currRow + 1)
    CA_PREV_ROW = 22,          // setArrCurr(currRow - 1)
    CA_NEXT_PAGE = 23,         // setArrOffs(rowOffset + pageSize)
    CA_PREV_PAGE = 24,         // setArrOffs(rowOffset - pageSize)
    CA_BEFORE_DELETE = 27,
    CA_DELETE = 28,
    CA_INSERT = 29,
    CA_SCROLL = 30,       // the front end's scroll position
    CA_CLICK = 31,        // the front end's clicked line
    CA_CLICK_FIELD = 32,  // the same for a field of another row
    CA_ROW_ENTERED = 34,
    CA_ROW_LEFT = 35,
};

// rowFlags bit: the user changed a field of the current new row.
constexpr uint8_t ROW_TOUCHED = 0x01;
// In the array dialogs the applyDefaults bit of dialogFlags is newRow:
// the current row was started by insert or append and is not complete.
constexpr uint8_t DF_NEW_ROW = DF_APPLY_DEFAULTS;

// The programs of the arrays.
extern const int coDaBefore[];
extern const int coDaNextRow[];
extern const int coDaPrevRow[];
extern const int coDaNextPage[];
extern const int coDaPrevPage[];
extern const int coDaAccept[];
extern const int coDaIntr[];
extern const int coDaScroll[];
extern const int coDaButton1[];
extern const int coDaButton1H[];
extern const int coIaBefore[];
extern const int coIaInputNext[];
extern const int coIaNextRow[];
extern const int coIaPrevRow[];
extern const int coIaNextPage[];
extern const int coIaPrevPage[];
extern const int coIaScroll[];
extern const int coIaButtonFL[];
extern const int coIaInsRow[];
extern const int coIaDelRow[];
extern const int coIaAccept[];
extern const int coIaIntr[];

class DialogDisplayArray : public DialogF {
public:
    int32_t pageSize = 0;   // lines of the screen array
    int32_t rowCount = 0;   // rows in use
    int32_t rowOffset = 0;  // the row on the first line
    int32_t currRow = 0;    // its line is currRow - rowOffset
    uint8_t rowFlags = 0;
    Field array;  // the program array (its storage is the program's)
    ScreenRecord* screenRecord = nullptr;

    // Read by arr_count, arr_curr and scr_line, set by set_count; written
    // after every step of a running array dialog.
    static int32_t glbArrCount;
    static int32_t glbArrCurr;  // 0-based
    static int32_t glbScrLine;  // 0-based

    explicit DialogDisplayArray(Field* array);
    ~DialogDisplayArray() override;

    const char* className() override;
    int doDialog() override;
    int enterKey() override;
    void internBeforeDialog() override;
    int interprete() override;
    int setCurrLine(int line, int row) override;
    // The three statics after each step.
    void afterStep() override;
    // Makes a row current, the page following it: 0 (a row outside the
    // rows shows -1128 and changes nothing).
    virtual int setArrCurr(int row);

    // Pages to a row offset; the current row moves by as many rows.
    int setArrOffs(int offset);
    // Every line shown again, the current row bound and loaded.
    void displayComplete();
    // The current row's line selected in every field.
    void selectLine();
    void daSetupKeys();
    // The program of a front-end click on a field.
    const int* arrBut1Commands(Edit* target);
    // The array's declared element count.
    int32_t arraySize() const;
    // The three statics from the dialog's state.
    void writeStatics();

protected:
    // The current row is a new last row the user has not changed: leaving
    // it drops it.
    bool untouchedLastNewRow() const;
    // The current row, bound to its line, starts as a new row: defaults
    // shown, untouched, its event, the first field current.
    void startNewRow();
    // The new row's fields checked: a failure ends the program (false);
    // else the row is complete (its event, no longer new).
    bool completeNewRow();
    // The page follows currRow; redrawn when its offset changed.
    void followPage();
    // The lines shown again after the offset moved from old.
    void redisplay(int32_t old);
    // The current row bound to its line.
    void bindCurrent();
    void showLines();
    void displayEnterable();
    void scrollBar();
};

class DialogInputArray : public DialogDisplayArray {
public:
    DialogInputArray(Field* array, int applyDefaults);
    ~DialogInputArray() override;

    const char* className() override;
    int doDialog() override;
    int enterKey() override;
    void internBeforeDialog() override;
    int nextField(const char* name) override;
    int setArrCurr(int row) override;
    void textChanged() override;
};

// Rows and lines over a list of editors (bound to the array's members in
// member order).
// The element row of the array bound to every editor at screen line line.
int bindRow(Edit* list, Field& array, int row, int line);
// Every editor's attribute set and its value shown.
void showRow(Edit* list, DialogF* dialog);
// Line line of every editor's field cleared.
void clearRow(Edit* list, int line);
// Every editor's default applied, its touched mark cleared.
void initRow(Edit* list);
// Moves the elements from index from on to index to, as far as the array
// reaches (deleting row r is moveFromTo(r + 1, r), inserting at r is
// moveFromTo(r, r + 1)). The elements pushed off the end of the moved
// range go to the places left free, so that every element, with the BYTE
// and TEXT locators it holds, is still there exactly once.
void moveFromTo(Field* array, int from, int to);

// DISPLAY ARRAY: handle, array, screen array ("record.*"), actions,
// attributes. "tovpulldown.*" shows a pull-down list instead.
int rts_displayArray(int nargs);
// INPUT ARRAY: handle, array, withoutDefaults, screen array, actions,
// attributes.
int rts_inputArray(int nargs);
// The row count, current row and screen line of the array dialog
// (1-based), and SET_COUNT.
int arr_count(int nargs);
int arr_curr(int nargs);
int scr_line(int nargs);
int set_count(int nargs);
