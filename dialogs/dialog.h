// The dialog base and its event protocol. Every interactive statement is
// run by a Dialog kept in a handle variable of the program: a setup
// builtin builds it, then the program calls rts_dialogDoit in a loop; each
// call runs the dialog until something happens that the program handles
// (a BEFORE or AFTER block, an ON KEY block, a menu command) and hands
// back that event's number in rtsAccu. An event below 1 ends the
// statement: the dialog is destroyed and the handle is null again.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/onkey.h"
#include "foundation/obj.h"
#include "screen/attrlist.h"  // getAttr, for the statements' attribute lists

class ArgList;
class TovWindow;
struct Field;

// Errors of the dialogs.
constexpr int DLG_ERR_ROW = -1107;         // a screen-array line out of range
constexpr int DLG_ERR_PAIRS = -1109;       // variables and screen fields do not pair
constexpr int DLG_ERR_NEXT_FIELD = -1119;  // NEXT FIELD to a field the statement does not use
constexpr int DLG_ERR_FIELD = -1129;  // BEFORE/AFTER FIELD of a field the statement does not use
constexpr int DLG_ERR_UNKNOWN_NAME = -1373;  // a field name unknown to the dialog

// Action codes: the index of an action in Dialog::events.
enum DialogAction : int {
    ACT_ON_KEY = 0,
    ACT_BEFORE_FIELD = 1,
    ACT_BEFORE_DELETE = 2,
    ACT_BEFORE = 3,  // BEFORE INPUT, CONSTRUCT, DISPLAY, MENU
    ACT_ROW_ENTERED = 4,
    ACT_ROW_STARTED = 5,
    ACT_AFTER_FIELD = 6,
    ACT_AFTER_DELETE = 7,
    ACT_AFTER = 8,  // AFTER INPUT, CONSTRUCT, DISPLAY
    ACT_ROW_LEFT = 9,
    ACT_ROW_COMPLETED = 10,
};
constexpr int DIALOG_ACTIONS = 11;

// How a dialog walks its fields (DialogF::seekFF) or a menu its options
// (DialogMenu::gotoField).
enum WalkDir : int {
    WALK_FIRST = 0,
    WALK_LAST = 1,
    WALK_PREV_ANY = 4,
    WALK_NEXT_ANY = 5,
    WALK_PREV = 6,
    WALK_NEXT = 7,
    WALK_ABOVE = 9,
    WALK_BELOW = 10,
};

class Dialog : public Obj {
public:
    int32_t dialogNumber;
    OnkeyList keys;
    int16_t events[DIALOG_ACTIONS];
    int16_t attribute = static_cast<int16_t>(0x8000);  // ATTRIBUTE clause; 0x8000 none
    int16_t helpNumber = 0;                            // HELP clause; 0 none
    int16_t currentEvent = 0;  // the event handed back; 0 while none is pending
    int16_t lastAction = 0;
    int16_t status = 1;  // 1 until set up, 0 ready, negative: the error that ended it
    TovWindow* window;   // the window it works in

    // Field order of front-end field jumps ("Dialog.fieldOrder").
    static int fieldOrder;
    // The last key a dialog read.
    static int dialogLastKey;

    Dialog();
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const char* className() override;
    Dialog* castDialog() override;

    // Runs until an event is pending or it fails: 0 or a negative error.
    virtual int doDialog();
    // Its window, form and key labels current again.
    virtual void setFocus();

    void registerKey(int key, int event);
    void setKeyLabel(int key, const char* text);
    // The keys of the resource "<className>.defKeys", labels only.
    void registerDefKeys();
    // 1 when the key fires an ON KEY action (currentEvent set), else 0.
    int testUserKey(int key);
    // An OPTIONS key as its action, any other key as it is.
    int virtualKey(int key);

    // The dialog that was current when this one became current; it is
    // current again when this one ends.
    Dialog* outer = nullptr;
    bool ran = false;  // it has been current
    Dialog* liveNext = nullptr;
    Dialog* livePrev = nullptr;
};

// The dialog of the latest rts_dialogDoit; null when none.
extern Dialog* currentDialog;
// The event of the latest rts_dialogDoit (also in rtsAccu).
extern int rtsEventNo;
// Makes a dialog current (the one it replaces is remembered).
void dialogMakeCurrent(Dialog* d);
// The dialog whose window, form and fields were made current since the
// program last ran (so that reading the next key of the same run does
// not walk every field again); null after every return to the program.
extern Dialog* dialogFocused;

class DialogF;
class DialogMenu;
// The dialog of a handle; an internal error when the handle is null or
// holds another kind of object.
Dialog* id2Dialog(Obj** handle);
DialogF* idToDialogF(Obj** handle);
DialogMenu* idToMenu(Obj** handle);
// Destroys what a handle holds (nothing when null) and empties it.
void dialogDestroyHandle(Obj** handle);

// Registration of a statement's action list: 0 or an error.
int registerActions(DialogF* dialog, ArgList& list);
// Every key named in a text of names separated by single blanks.
void registerKeys(Dialog* dialog, Field* names, int event);
// An attribute list into attribute and helpNumber.
void setDialogAttr(Dialog* dialog, ArgList& list);
// Calls f with each word of a blank-separated name list; an empty word
// ends the list.
template <class F>
void forEachName(const char* text, F f);

// The builtins that every dialog shares.
int rts_dialogDoit(int nargs);
int rts_dialogDestroy(int nargs);

// --- template definitions ---------------------------------------------------------------

template <class F>
void forEachName(const char* text, F f) {
    if (!text)
        return;
    const char* p = text;
    for (;;) {
        const char* end = p;
        while (*end && *end != ' ')
            end++;
        if (end == p)
            return;  // an empty word ends the list
        std::string name(p, static_cast<size_t>(end - p));
        f(name.c_str());
        if (*end == '\0')
            return;
        p = end + 1;
    }
}
