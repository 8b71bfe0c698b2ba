/*
 * Keeps each dialog's list of key registrations and shows it on the graphical front end as a frame
 * of buttons. Each Onkey constructor pushes itself at the head of its OnkeyList, then looks its
 * key up in the key-name table for a display order, a front-end name and a default label, which
 * the current form's own label for the key replaces. okDisplay sends the frame and one button per
 * named, unhidden entry and records the list in okList, so a later call without force sends
 * nothing. okSetLabel and okUpdate first make sure the buttons are shown, then change labels and
 * resend only the buttons they touch.
 */
#include "dialogs/onkey.h"

#include <cctype>
#include <cstring>

#include "dialogs/edit.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "screen/window.h"
#include "terminal/keyval.h"

// Null until some list is displayed; the destructor of that list resets it.
OnkeyList* OnkeyList::okList = nullptr;

namespace {

// Returns a copy from newChar that setText and the destructor release with deleteChar; a null text
// gives null.
char* copyText(const char* text) {
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    char* copy = newChar(static_cast<int>(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

Onkey::Onkey(int k, int ev, OnkeyList& list) {
    // Codes 0 to 255 are folded to upper case, so 'a' and 'A' register as one key; okSetLabel
    // folds the same way before it compares.
    if (k >= 0 && k <= 255)
        k = std::toupper(k);
    key = static_cast<int16_t>(k);
    event = static_cast<int16_t>(ev);
    // The entry joins the list before the table lookup, so a key missing from the table is still
    // registered, with order 0, a null name and no label.
    next = list.first;
    list.first = this;
    const KeyValEntry* row = KeyVal::findTovNum(k);
    if (!row)
        return;
    keyName = Ident(row->tclName);
    order = row->order;
    const char* label = row->label;
    Form* form = currWindow ? currWindow->form : nullptr;
    if (form)
        if (KeyLabel* kl = findKl(form->keyLabels, k))
            label = kl->label.get();
    text = copyText(label);
}

Onkey::~Onkey() {
    if (text)
        deleteChar(text);
    // The chain after this entry is deleted in a loop, each entry unlinked first so that its own
    // destructor finds no successor and the deletes do not nest.
    Onkey* rest = next;
    next = nullptr;
    while (rest) {
        Onkey* o = rest;
        rest = o->next;
        o->next = nullptr;
        delete o;
    }
}

void Onkey::setText(const char* label) {
    if (text)
        deleteChar(text);
    text = copyText(label);
}

int Onkey::giOnkey(GiCmd cmd) {
    if (!(okFlags & OK_LABELLED))
        return 0;
    if (Ui::gui != 0) {
        // Template codes: l the label, with the current field's text taking precedence over the
        // key's own; n the front-end key name.
        int rc = giExpand(giGetCap(cmd), [this](char code) -> int {
            switch (code) {
                case 'l':
                    return giPutStr(fieldText ? fieldText : text ? text : "");
                case 'n':
                    return giPutIde(keyName.isNull() ? "" : keyName.get());
                default:
                    return 0;
            }
        });
        if (rc == 0)
            rc = giSendCmd();
        if (rc != 0)
            return rc;
    }
    // The flush depends only on this resource, so it also runs when no front end is in use.
    if (Res::resGetNum("gui.local.edit") == 0)
        return Ui::flushinterface();
    return 0;
}

// --- OnkeyList ---------------------------------------------------------------------

OnkeyList::~OnkeyList() {
    if (okList == this)
        okList = nullptr;
    // Deleting the head deletes the whole chain through Onkey's destructor.
    delete first;
}

void OnkeyList::okSort() {
    // Each entry, in list order, goes after the entries of equal order
    // already placed: the sort is stable.
    Onkey* sorted = nullptr;
    Onkey* rest = first;
    while (rest) {
        Onkey* o = rest;
        rest = o->next;
        Onkey** at = &sorted;
        // With <= the scan passes entries of equal order: the list A(2), B(1), C(2) becomes B, A,
        // C.
        while (*at && (*at)->order <= o->order)
            at = &(*at)->next;
        o->next = *at;
        *at = o;
    }
    first = sorted;
}

int OnkeyList::okDisplay(int force) {
    if (!force && okList == this)
        return 0;
    okList = this;
    int rc = giSimple(GiCmd::ButtonFrameCreate, nullptr);
    for (Onkey* o = first; o; o = o->next)
        if (!o->keyName.isNull() && !(o->okFlags & OK_HIDDEN))
            rc = o->giOnkey(GiCmd::ButtonCreate);
    return rc;
}

void OnkeyList::okSetLabel(int key, const char* text) {
    okDisplay(0);
    if (key >= 0 && key <= 255)
        key = std::toupper(key);
    for (Onkey* o = first; o; o = o->next)
        if (o->key == key) {
            o->setText(text);
            o->giOnkey(GiCmd::ButtonSet);
            return;
        }
}

void OnkeyList::okUpdate(KeyLabel* fieldLabels) {
    okDisplay(0);
    for (Onkey* o = first; o; o = o->next) {
        // A label left from the previous field is cleared and its button resent before the new
        // field's labels apply.
        if (o->fieldText) {
            o->fieldText = nullptr;
            o->giOnkey(GiCmd::ButtonSet);
        }
        if (KeyLabel* kl = findKl(fieldLabels, o->key)) {
            // The pointer borrows the field list's label; a null label becomes an empty text,
            // which still overrides the key's own label.
            o->fieldText = kl->label.isNull() ? "" : kl->label.get();
            o->giOnkey(GiCmd::ButtonSet);
        }
    }
}

// Only the flag changes; no button is sent here.
void OnkeyList::okHideEvent(int event, bool hidden) {
    for (Onkey* o = first; o; o = o->next)
        if (o->event == event) {
            if (hidden)
                o->okFlags |= OK_HIDDEN;
            else
                o->okFlags &= static_cast<uint8_t>(~OK_HIDDEN);
        }
}
