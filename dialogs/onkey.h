// ON KEY lists: the keys a dialog handles (ON KEY, COMMAND KEY), its
// default keys and the help key. The key test of a dialog walks the list
// in order; the graphical front end shows it as a frame of buttons, one
// per labelled key, whose labels follow the current field and the
// key-label builtins.
#pragma once

#include <cstdint>

#include "foundation/obj.h"
#include "foundation/symbol.h"
#include "frontend/gicmd.h"

class KeyLabel;
class OnkeyList;

// Flag bits of an Onkey.
constexpr uint8_t OK_LABELLED = 0x01;  // shown on the front end
constexpr uint8_t OK_HIDDEN = 0x02;    // a hidden menu option's key: neither fires nor shows

class Onkey : public PoolCounted<Onkey> {
public:
    Onkey* next = nullptr;
    int16_t event;      // the event it fires; -1: a label only
    int16_t key;        // 4GL key code; codes up to 255 in upper case
    int16_t order = 0;  // display order from the key-name table, 0 when not there
    uint8_t okFlags = OK_LABELLED;
    Ident keyName;                    // front-end name, null when not in the table
    char* text = nullptr;             // the label (owned), null when none
    const char* fieldText = nullptr;  // the current field's label for the key

    // A registration at the head of the list.
    Onkey(int key, int event, OnkeyList& list);
    // Destroys the entries after it too.
    ~Onkey();
    Onkey(const Onkey&) = delete;
    Onkey& operator=(const Onkey&) = delete;

    void setText(const char* label);
    // Sends one front-end command for the key (nothing when it is not
    // labelled): 0 or the send error.
    int giOnkey(GiCmd cmd);
};

class OnkeyList {
public:
    Onkey* first = nullptr;
    // The list whose buttons the front end shows now.
    static OnkeyList* okList;

    OnkeyList() = default;
    ~OnkeyList();
    OnkeyList(const OnkeyList&) = delete;
    OnkeyList& operator=(const OnkeyList&) = delete;

    // Puts the entries in ascending display order; entries of equal order
    // keep their relative order, so that of two registrations of one key
    // the same one fires every time.
    void okSort();
    // Shows the buttons unless force is 0 and they are shown already;
    // the last send result.
    int okDisplay(int force);
    // A key's own label, and its button.
    void okSetLabel(int key, const char* text);
    // The labels of the field being entered.
    void okUpdate(KeyLabel* fieldLabels);
    // Keys whose event is that of a menu option hide or show with it.
    void okHideEvent(int event, bool hidden);
};
