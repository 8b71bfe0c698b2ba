// The rows of the array dialogs: binding an element to a line of editors,
// showing, clearing and initialising a line, and turning elements when a
// row is inserted or deleted.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dialogs/array.h"
#include "dialogs/arrayshared.h"
#include "dialogs/edit.h"
#include "forms/form.h"
#include "foundation/msg.h"
#include "screen/formscreen.h"

using namespace arrayrow;

// Binds, shows, clears and initialises the line of editors that stands for one array element, and
// turns the elements of an array when a row is inserted or deleted. bindRow walks the editor list
// and a StructIter over the element in step, so that each editor gets its screen entry on the
// given line and the element member at the same position. showRow, clearRow and initRow then walk
// the same list. moveFromTo rotates the raw bytes of the array's tail in place through a spare
// buffer that holds the shifted elements.
int bindRow(Edit* list, Field& array, int row, int line) {
    if (array.type->type != TY_ARRAY || row < 0 || row >= array.type->qual) {
        msgInternalError(ARRAY_SRC, 120);
        return 0;
    }
    Field element{elementData(array, row), array.type->elem};
    StructIter it(&element);
    for (Edit* e = list; e; e = e->next, it.next()) {
        ScreenField* sf = e->screenField();
        if (!sf || line < 0 || line >= sf->entryCount()) {
            msgInternalError(ARRAY_SRC, 128);
            return 0;
        }
        e->row = static_cast<int16_t>(line);
        e->entry = &sfEntry(*sf, line);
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

void clearRow(Edit* list, int line) {
    for (Edit* e = list; e; e = e->next) {
        ScreenField* sf = e->screenField();
        // A line outside this field's entries skips only this editor, whereas bindRow stops at it
        // with an internal error.
        if (!sf || line < 0 || line >= sf->entryCount())
            continue;
        e->row = static_cast<int16_t>(line);
        e->entry = &sfEntry(*sf, line);
        ffClear(*e->formField, line);
    }
}

void initRow(Edit* list) {
    for (Edit* e = list; e; e = e->next) {
        e->lfSetDefault();
        e->lfSetTouched(0);
    }
}

void moveFromTo(Field* array, int from, int to) {
    if (!array || array->type->type != TY_ARRAY) {
        msgInternalError(ARRAY_SRC, 160);
        return;
    }
    int32_t size = array->type->qual;
    int32_t low = std::min(from, to), shift = std::abs(from - to);
    // Nothing moves when from equals to, or when either index lies outside 0 .. size - 1.
    if (low < 0 || shift == 0 || std::max(from, to) >= size)
        return;
    // The range low .. size - 1 turns by shift elements: towards its
    // start for a delete, towards its end for an insert.
    size_t es = static_cast<size_t>(array->type->elem->len);
    // Example: size 10, from 5, to 3, element length 8. Then low is 3 and shift is 2, so total is
    // 7 * 8 = 56 bytes, moved is 56 - 16 = 40 bytes, and the spare buffer holds 16 bytes.
    size_t total = static_cast<size_t>(size - low) * es, moved = total - shift * es;
    char* base = elementData(*array, low);
    std::vector<char> spare(shift * es);
    // When from > to, the first shift elements are saved, the rest slide down, and the saved ones
    // go to the end. memmove is used because its source and destination overlap.
    if (from > to) {
        std::memcpy(spare.data(), base, spare.size());
        std::memmove(base, base + spare.size(), moved);
        std::memcpy(base + moved, spare.data(), spare.size());
    } else {
        // Otherwise the last shift elements are saved, the rest slide up, and the saved ones go to
        // the start.
        std::memcpy(spare.data(), base + moved, spare.size());
        std::memmove(base + spare.size(), base, moved);
        std::memcpy(base, spare.data(), spare.size());
    }
}
