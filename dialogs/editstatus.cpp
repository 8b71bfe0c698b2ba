// The editor's marks and indicators: its status text, touched mark,
// selected line, and a field or its list enabled for the front end.
#include <algorithm>
#include <string>

#include "dialogs/edit.h"
#include "dialogs/editshared.h"
#include "forms/form.h"
#include "frontend/ui.h"
#include "screen/formscreen.h"

using namespace editbuf;

namespace {

// A line of a field enabled in a mode, the front end told when it changed.
void entryActivate(Entry& e, int on) {
    // The front end is told only when the state actually changes.
    if (e.enabled == on)
        return;
    e.enabled = static_cast<int16_t>(on);
    giEntry(e, GiCmd::EntryActivate);
}

}  // namespace

void Edit::lfSetEdit(const char* text, int shift) {
    ScreenField* sf = screenField();
    if (!sf)
        return;
    std::string status = text ? text : "";
    // With shift, the status keeps its first two characters and gets the field's case letter: "IA"
    // with UPSHIFT becomes "IAU".
    if (shift) {
        status = status.substr(0, 2);
        status += shiftLetter(*sf);
    }
    sf->status = Ident(status.c_str());
    sf->capacity = static_cast<int16_t>(std::min(lfCapacity(), 32767));
}

// Sets both the used and the touched mark to the same value.
void Edit::lfSetTouched(int touched) {
    if (ScreenField* sf = screenField())
        sf->used = sf->touched = static_cast<int16_t>(touched);
}

int Edit::lfIsTouched() {
    ScreenField* sf = screenField();
    return sf ? sf->touched : 0;
}

void Edit::lfSelect(int n) {
    if (ScreenField* sf = screenField())
        sfSetHighlight(*sf, n);
}

void Edit::lfEnableList(int on) { ffActivate(formField, on); }

void Edit::lfActivate(int on) {
    ScreenField* sf = screenField();
    if (!sf || !entry)
        return;
    // lastField is 1 when the editor has a before or after event, or when it is the last in the
    // chain.
    sf->lastField = (afterEvent != 0 || beforeEvent != 0 || next == nullptr) ? 1 : 0;
    // In list mode the whole list is switched on or off, highlighting the editor's row when on and
    // none when off.
    if (sf->listMode) {
        if (sf->listEnabled != on) {
            sf->listEnabled = on;
            giScreenField(*sf, GiCmd::ListActivate);
            sfSetHighlight(*sf, on ? row : -1);
        }
        return;
    }
    if (wordWrap()) {
        for (Entry& e : sf->entries)
            entryActivate(e, on);
    } else {
        entryActivate(*entry, on);
    }
}

void Edit::lfSetStatus(int) {
    if (ScreenField* sf = screenField()) {
        sf->status = Ident();
        sf->capacity = 0;
    }
}

// Unlike Edit::lfActivate, in list mode this always tells the front end, and switching off also
// clears the current entry.
void ffActivate(FormField* ff, int on) {
    ScreenField* sf = ff ? ff->screenField : nullptr;
    if (!sf)
        return;
    if (sf->listMode) {
        sf->listEnabled = on;
        giScreenField(*sf, GiCmd::ListActivate);
        if (!on)
            sf->currentEntry = -1;
        return;
    }
    for (Entry& e : sf->entries)
        entryActivate(e, on);
}

// The first label for the key in the chain, or nullptr when none matches.
KeyLabel* findKl(KeyLabel* list, int key) {
    for (; list; list = list->next)
        if (list->key == key)
            return list;
    return nullptr;
}
