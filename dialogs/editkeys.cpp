// The field editor's keys: a character typed, the cursor moves and the
// deletions, the front end's copy of the text, and the field redrawn with
// its cursor.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialogs/dialogf.h"
#include "dialogs/edit.h"
#include "dialogs/editshared.h"
#include "forms/form.h"
#include "foundation/msg.h"
#include "frontend/ui.h"
#include "screen/formscreen.h"
#include "terminal/keycodes.h"

using namespace editbuf;

namespace {

// Removes the character under the cursor; the text after it moves left.
void deleteAtCursor() {
    // The move includes the terminating NUL, so the text shortens by one; at the text end nothing
    // changes.
    int len = eLen();
    if (eCol < len)
        std::memmove(eBuff + eCol, eBuff + eCol + 1, static_cast<size_t>(len - eCol));
}

}  // namespace

// The plain editor's typing: no picture and no replace-all, and insert mode shifts the rest right.
// A missing screen field or a zero capacity is reported as an internal error.
int Edit::lfPutChar(int key) {
    ScreenField* sf = screenField();
    if (eBuffSize <= 0 || !sf) {
        msgInternalError("i_edit", 801);
        return ED_NOT_MINE;
    }
    // Key 256 and above are no characters (a NUL byte would end the text).
    if (key < 32 || key > 255 || eCol >= eBuffSize)
        return ED_NOT_MINE;
    key = shiftedKey(*sf, key);
    if (eModeInsert)
        shiftRight();
    putAt(eCol, static_cast<char>(key));
    eCol++;
    return ED_USED;
}

void Edit::lfRedraw() {
    if (!formField)
        return;
    if (wordWrap())
        wwLayout(this);
    else
        ffBufferSet(*formField, eBuff, row);
}

// Moves return ED_USED, keys for the dialog ED_NOT_MINE, and edits go through lfChanged for
// ED_CHANGED. Picture fields refuse the edits that would move literals, with EDIT_ERR_PICTURE.
int Edit::lfEdit(int key) {
    int len = eLen();
    eCol = std::clamp(eCol, 0, len);
    bool changed = false;
    switch (key) {
        case 1:  // Control-A
            if (lfFixed())
                return EDIT_ERR_PICTURE;
            eModeInsert ^= 1;
            return ED_USED;
        // Cuts the text at the cursor.
        case 4:  // Control-D
            if (lfFixed())
                return EDIT_ERR_PICTURE;
            eBuff[eCol] = '\0';
            changed = true;
            break;
        case KC_UP:
            // Up moves one wrapped line back, only in word-wrap and not from the first line: with
            // width 20, column 25 becomes 5.
            if (!wordWrap() || eCol < eWidth)
                return ED_NOT_MINE;
            eCol -= eWidth;
            backOverFillers();
            lfRedraw();
            return ED_USED;
        case KC_DOWN:
            // Down pads with blanks up to the new column: with width 20, text length 8 and cursor
            // 8, the cursor moves to 28 and the text is padded to 28.
            if (!wordWrap() || eCol >= eBuffSize - eWidth)
                return ED_NOT_MINE;
            eCol += eWidth;
            while (len < eCol && len < eBuffSize)
                eBuff[len++] = ' ';
            eBuff[len] = '\0';
            lfRedraw();
            return ED_USED;
        // Right skips the fillers of a wrapped line. At the text end it types a blank to extend
        // the text, and at the capacity it gives the key back.
        case KC_RIGHT: {
            int rc = ED_USED;
            if (eCol < len) {
                eCol++;
                while (eCol < len && eBuff[eCol] == EDIT_FILLER)
                    eCol++;
            } else if (eCol < eBuffSize) {
                rc = lfPutChar(' ');
            } else {
                rc = ED_NOT_MINE;
            }
            lfRedraw();
            return rc;
        }
        case KC_LEFT:
            if (eCol == 0) {
                lfRedraw();
                return ED_NOT_MINE;
            }
            eCol--;
            backOverFillers();
            lfRedraw();
            return ED_USED;
        case KC_BACKSPACE:
            // With a PICTURE, BackSpace only moves left and deletes nothing.
            if (lfFixed())
                return lfEdit(KC_LEFT);
            if (eCol == 0)
                return ED_USED;
            eCol--;
            // In a word-wrap field the padding of a line is passed over,
            // so that BackSpace at the start of a line joins it to the
            // line above.
            if (wordWrap())
                backOverFillers();
            deleteAtCursor();
            changed = true;
            break;
        case 24:  // Control-X
        case KC_FRONTDELETE:
            if (lfFixed())
                return EDIT_ERR_PICTURE;
            deleteAtCursor();
            changed = true;
            break;
        // The front end sends the whole text and the cursor position.
        case KC_BUFFER:
            return lfTakeText(Ui::uiAnswerValue, Ui::nextICur);
        default: {
            // Every other key goes through the virtual lfPutChar, so EditF's picture and
            // replace-all rules apply.
            int rc = lfPutChar(key);
            if (rc != ED_USED)
                return rc;
            changed = true;
            break;
        }
    }
    return changed ? lfChanged() : ED_USED;
}

// Each change redraws the field and marks both the field and the dialog's buffer touched.
int Edit::lfChanged() {
    lfRedraw();
    lfSetTouched(1);
    DialogF::glbBufferTouched = 1;
    return ED_CHANGED;
}

int Edit::lfTakeText(const char* text, int cursor) {
    if (!text)
        text = "";
    // Text from the front end is cut to the capacity; a null counts as empty. The cursor is kept
    // within the new text.
    int n = static_cast<int>(strnlen(text, static_cast<size_t>(std::max(eBuffSize, 0))));
    std::memcpy(eBuff, text, static_cast<size_t>(n));
    eBuff[n] = '\0';
    eCol = std::clamp(cursor, 0, n);
    return lfChanged();
}

void Edit::lfDisplayCursor() {
    ScreenField* sf = screenField();
    if (!sf || !entry)
        return;
    Entry* e = entry;
    if (wordWrap()) {
        int line = std::min(eCol / static_cast<int>(sf->width), sf->entryCount() - 1);
        e = &sfEntry(*sf, line);
    }
    sf->cursor = static_cast<int16_t>(std::clamp(eCol, 0, 32767));
    giEntry(*e, sf->listMode ? GiCmd::ListCursor : GiCmd::EntryCursor);
}
