/*
 * Implements the Dialog base that every interactive statement shares. The constructor puts each
 * dialog on a list of live dialogs, and the destructor takes it off again and repoints any outer
 * link and both globals that still refer to it. dialogMakeCurrent records, on a dialog's first
 * run, the dialog it interrupted, and those links form the chain that the destructor walks back.
 * The registration helpers fill a dialog's key list, event table and BEFORE/AFTER FIELD numbers
 * from a statement's arguments. rts_dialogDoit runs a handle's dialog once, hands back the event
 * number, and destroys the dialog when that number is below 1.
 */
#include "dialogs/dialog.h"

#include <cctype>
#include <string>

#include "dialogs/dialogf.h"
#include "dialogs/menu.h"
#include "foundation/msg.h"
#include "foundation/res.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keyval.h"

Dialog* currentDialog = nullptr;
Dialog* dialogFocused = nullptr;
int rtsEventNo = 0;
int Dialog::fieldOrder = 0;
int Dialog::dialogLastKey = 0;

namespace {

// Source of dialogNumber: each constructed dialog takes the next value, so the first one built
// gets 1.
int dialogCounter = 0;
// Every dialog alive, for the outer links of currentDialog.
Dialog* liveHead = nullptr;

}  // namespace

// window is whatever window is current at construction. A zero in events means no handler. The new
// dialog goes to the front of the live list.
Dialog::Dialog() : dialogNumber(++dialogCounter), window(currWindow) {
    for (int16_t& e : events)
        e = 0;
    events[ACT_AFTER] = -1;  // without AFTER handler accept and interrupt end the statement
    liveNext = liveHead;
    if (liveHead)
        liveHead->livePrev = this;
    liveHead = this;
}

// Unlinking from the live list uses livePrev, so no walk is needed; a null livePrev means this
// dialog is the list head.
Dialog::~Dialog() {
    if (livePrev)
        livePrev->liveNext = liveNext;
    else
        liveHead = liveNext;
    if (liveNext)
        liveNext->livePrev = livePrev;
    // Each dialog that this one interrupted now points at this one's outer. For example, a chain
    // C→B→A with B destroyed becomes C→A.
    for (Dialog* d = liveHead; d; d = d->liveNext)
        if (d->outer == this)
            d->outer = outer;
    // The dialog it interrupted is current again; nothing dangles.
    if (currentDialog == this)
        currentDialog = outer;
    if (dialogFocused == this)
        dialogFocused = nullptr;
}

const char* Dialog::className() { return "Dialog"; }

Dialog* Dialog::castDialog() { return this; }

// The base runs nothing. rts_dialogDoit calls it only when status is 0, and status starts at 1.
int Dialog::doDialog() { return 0; }

void Dialog::setFocus() {}

void dialogMakeCurrent(Dialog* d) {
    if (!d || currentDialog == d)
        return;
    // The outer link is made when a dialog first runs, so the links always
    // point at dialogs that ran earlier: they never form a cycle.
    if (!d->ran) {
        d->ran = true;
        // When d is already on the current chain, it is returning to the front rather than
        // interrupting, so its outer link is left as it is.
        bool earlier = false;
        for (Dialog* o = currentDialog; o; o = o->outer)
            if (o == d)
                earlier = true;
        if (!earlier)
            d->outer = currentDialog;
    }
    currentDialog = d;
}

// An event of -1, as registerDefKeys and dSetupKeys pass, gives a key that testUserKey never
// fires; such a key only carries a label.
void Dialog::registerKey(int key, int event) { new Onkey(key, event, keys); }

void Dialog::setKeyLabel(int key, const char* text) { keys.okSetLabel(key, text); }

// Looks up the resource "<className>.defKeys", splits it at commas and trims blanks from each
// item. For example, "Dialog.defKeys" = "a, b" yields "a" and then "b". Names that keyval maps to
// 0 register nothing.
void Dialog::registerDefKeys() {
    const char* name = className();
    if (!name)
        return;
    std::string key = std::string(name) + ".defKeys";
    const char* list = Res::resGet(key.c_str());
    if (!list || !*list)
        return;
    std::string all = list;
    size_t at = 0;
    while (at <= all.size()) {
        size_t comma = all.find(',', at);
        std::string item =
            all.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t b = item.find_first_not_of(' ');
        size_t e = item.find_last_not_of(' ');
        item = b == std::string::npos ? "" : item.substr(b, e - b + 1);
        // Items are cut to 79 characters before keyval sees them.
        if (item.size() > 79)
            item.resize(79);
        if (int code = KeyVal::keyval(item.c_str()))
            registerKey(code, -1);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

// Codes 0–255 are upper-cased before matching. The first entry in list order that has the same
// key, an event of 0 or more and no OK_HIDDEN flag wins, and its event becomes currentEvent.
int Dialog::testUserKey(int key) {
    if (key >= 0 && key <= 255)
        key = std::toupper(key);
    for (Onkey* o = keys.first; o; o = o->next) {
        if (o->key != key || o->event < 0 || (o->okFlags & OK_HIDDEN))
            continue;
        currentEvent = o->event;
        return 1;
    }
    return 0;
}

int Dialog::virtualKey(int key) { return windowVirtualKey(key); }

// --- handles ------------------------------------------------------------------------

Dialog* id2Dialog(Obj** handle) {
    // castDialog yields null for an object of another kind, so an empty handle and a wrong kind
    // both report the internal error. The two functions below follow the same pattern for their
    // own kinds.
    Dialog* d = handle && *handle ? (*handle)->castDialog() : nullptr;
    if (!d)
        msgInternalError("r_dialog", 101);
    return d;
}

DialogF* idToDialogF(Obj** handle) {
    DialogF* d = handle && *handle ? (*handle)->castDialogF() : nullptr;
    if (!d)
        msgInternalError("r_dialog", 102);
    return d;
}

DialogMenu* idToMenu(Obj** handle) {
    DialogMenu* d = handle && *handle ? (*handle)->castDialogMenu() : nullptr;
    if (!d)
        msgInternalError("r_dialog", 103);
    return d;
}

// The handle is emptied before the delete, so it never holds the freed object.
void dialogDestroyHandle(Obj** handle) {
    if (!handle || !*handle)
        return;
    Obj* o = *handle;
    *handle = nullptr;
    delete o;
}

// --- registration ---------------------------------------------------------------------

void registerKeys(Dialog* dialog, Field* names, int event) {
    if (!dialog || !names)
        return;
    std::string text = names->tmpChar(0);
    // Each blank-separated name is turned into a key code; names whose code is 0 are skipped.
    forEachName(text.c_str(), [&](const char* name) {
        if (int code = KeyVal::keyval(name))
            dialog->registerKey(code, event);
    });
}

// Each action takes an event number n, its 1-based position among the actions. ON KEY and
// BEFORE/AFTER FIELD also take the next argument as their name list. For example, (ACT_BEFORE,
// ACT_ON_KEY, "x", ACT_AFTER) gives BEFORE 1, the key 2 and AFTER 3.
int registerActions(DialogF* dialog, ArgList& list) {
    int n = 1;
    for (Field* f = *list; f; f = *++list, n++) {
        int code = f->the_short();
        switch (code) {
            case ACT_ON_KEY: {
                Field* names = *++list;
                if (!names)
                    return 0;
                registerKeys(dialog, names, n);
                break;
            }
            case ACT_BEFORE_FIELD:
            case ACT_AFTER_FIELD: {
                Field* names = *++list;
                if (!names)
                    return 0;
                std::string text = names->tmpChar(0);
                int rc = 0;
                // After the first field name that fails, the remaining names are still visited but
                // register nothing, and that first error is returned.
                forEachName(text.c_str(), [&](const char* name) {
                    if (rc == 0)
                        rc = code == ACT_BEFORE_FIELD ? dialog->registerBefore(name, n)
                                                      : dialog->registerAfter(name, n);
                });
                if (rc != 0)
                    return rc;
                break;
            }
            default:
                // A code outside the table, negative ones included, is an
                // impossible program and touches nothing.
                if (code < 0 || code >= DIALOG_ACTIONS) {
                    msgInternalError("r_dialog", 196);
                    break;
                }
                // Every other action stores its event number directly in the event table at its
                // code.
                dialog->events[code] = static_cast<int16_t>(n);
                break;
        }
    }
    return 0;
}

void setDialogAttr(Dialog* dialog, ArgList& list) {
    // The attribute counts only when attrListRead reports one as given; otherwise it is 0x8000.
    // help enters with the dialog's current HELP number.
    int attribute = 0x8000, help = dialog->helpNumber;
    bool given = false;
    attrListRead(list, attribute, given, help);
    dialog->attribute = static_cast<int16_t>(given ? attribute : 0x8000);
    dialog->helpNumber = static_cast<int16_t>(help);
}

// --- builtins ----------------------------------------------------------------------

int rts_dialogDoit(int nargs) {
    builtinArgs(nargs, 1, "r_dialog", __LINE__);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    // With an empty handle there is nothing to run or destroy, and the event is -1.
    Dialog* d = handle && *handle ? id2Dialog(handle) : nullptr;
    if (!d) {
        rtsEventNo = rtsAccu = -1;
        return 0;
    }
    dialogMakeCurrent(d);
    dialogFocused = nullptr;  // the program ran: everything is shown afresh
    int event = -1;
    // Only a dialog that is set up and has not failed (status 0) runs. Any other status leaves the
    // event at -1, so the dialog is destroyed below.
    if (d->status == 0) {
        int rc = windowConnect();
        if (rc == 0)
            rc = d->doDialog();
        if (rc != 0) {
            // The statement ends with the error: no handler runs again
            // (event -1) and the dialog goes with its window lock.
            builtinRaise(rc);
            rtsEventNo = rtsAccu = -1;
            dialogDestroyHandle(handle);
            return 0;
        }
        event = d->currentEvent;
    }
    rtsEventNo = rtsAccu = event;
    // An event of 0 or -1 ends the statement. A positive event leaves the dialog in the handle so
    // that the program runs the handler and calls again.
    if (event < 1)
        dialogDestroyHandle(handle);
    return 0;
}

// Destroys the dialog a handle holds and empties the handle; an empty handle is left as it is.
int rts_dialogDestroy(int nargs) {
    builtinArgs(nargs, 1, "r_dialog", __LINE__);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    dialogDestroyHandle(handle);
    return 0;
}
