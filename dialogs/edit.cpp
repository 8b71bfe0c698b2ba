// The field editor's shared buffer and what every editor knows of its
// field: the list it heads, its screen field, word wrap and capacity.
#include <algorithm>
#include <cstring>

#include "dialogs/edit.h"
#include "dialogs/editshared.h"
#include "forms/form.h"
#include "screen/formscreen.h"

using namespace editbuf;

namespace {

// The buffer starts as the classic 2049 bytes and grows on demand; it is
// never given back (eBuff keeps it reachable).
char initialBuffer[2049];
int bufferBytes = sizeof initialBuffer;

}  // namespace

Edit* editVerifyPending = nullptr;

char* eBuff = initialBuffer;
int eBuffSize = 0;
int eCol = 0;
int eModeInsert = 0;
int eWW = 0;
int eWidth = 0;

int eReserve(int n) {
    n = std::clamp(n, 0, EDIT_MAX);
    // Room for the text, its NUL and a spare byte for shifting.
    if (n + 2 > bufferBytes) {
        int bytes = n + 2;
        char* grown = new char[static_cast<size_t>(bytes)];
        std::memcpy(grown, eBuff, static_cast<size_t>(bufferBytes));
        if (eBuff != initialBuffer)
            delete[] eBuff;
        eBuff = grown;
        bufferBytes = bytes;
    }
    return n;
}

int eLen() { return static_cast<int>(strnlen(eBuff, static_cast<size_t>(bufferBytes - 1))); }

void editResetVerify() { editVerifyPending = nullptr; }

// --- Edit -------------------------------------------------------------------------

Edit::~Edit() {
    if (editVerifyPending == this)
        editVerifyPending = nullptr;
    // The rest of the list goes too, one after the other.
    Edit* rest = next;
    next = nullptr;
    while (rest) {
        Edit* e = rest;
        rest = e->next;
        e->next = nullptr;
        delete e;
    }
}

ScreenField* Edit::screenField() const { return formField ? formField->screenField : nullptr; }

bool Edit::wordWrap() const {
    ScreenField* sf = screenField();
    return (flags & EF_WORDWRAP) && sf && sf->width > 0 && sf->entryCount() > 0;
}

void Edit::setWrapState() {
    ScreenField* sf = screenField();
    eWW = wordWrap() ? 1 : 0;
    eWidth = sf ? sf->width : 0;
}

int Edit::capacity() { return eReserve(lfCapacity()); }

int Edit::lfCapacity() {
    ScreenField* sf = screenField();
    return sf ? sf->width : 0;
}

int Edit::lfFixed() { return 0; }

const char* Edit::lfBlobFile() { return nullptr; }
