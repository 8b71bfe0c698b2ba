// Concatenation of display lists.
#include "values/concat.h"

#include <climits>
#include <cstring>

#include "foundation/obj.h"
#include "values/convert.h"
#include "values/date.h"
#include "values/field.h"

// A cap of 0 means the default capacity of 80, which can grow. Only an explicit cap sets CC_FIXED.
// The buffer holds SPARE bytes past the capacity plus the NUL slot.
Concat::Concat(int clip, int cap)
    : flags((clip ? CC_CLIP : 0) | (cap ? CC_FIXED : 0)),
      capacity(cap ? cap : 80),
      length(0),
      buffer(newChar(capacity + SPARE + 1)),
      allocated(capacity + SPARE + 1) {
    buffer[0] = 0;
}

Concat::~Concat() { deleteChar(buffer); }

void Concat::ccInit() {
    length = 0;
    buffer[0] = 0;
}

// The capacity is what was asked for (it limits the values appended); the
// buffer itself grows at least geometrically, so that appending many short
// texts one by one stays linear.
void Concat::setSize(int n) {
    if (n <= capacity)
        return;
    if (n + SPARE + 1 > allocated) {
        int size = n + SPARE + 1;
        // Doubling stops at INT_MAX / 2 so that the size cannot overflow. For example, with
        // allocated 2129 (80 + 2048 + 1), growing to 100 gives max(2149, 4258) = 4258.
        if (allocated < INT_MAX / 2 && size < 2 * allocated)
            size = 2 * allocated;
        char* grown = newChar(size);
        // length + 1 bytes are copied, which carries the NUL terminator across.
        std::memcpy(grown, buffer, static_cast<size_t>(length) + 1);
        deleteChar(buffer);
        buffer = grown;
        allocated = size;
    }
    capacity = n;
}

void Concat::ccConcat(const char* text) {
    if (!text)
        return;
    int n = static_cast<int>(std::strlen(text));
    // The + 1 counts the terminating NUL against the capacity.
    if (length + n + 1 > capacity)
        setSize(length + n + 1);
    std::memcpy(buffer + length, text, static_cast<size_t>(n) + 1);
    length += n;
}

int Concat::putField(int width, const Field* value) {
    if (width <= 0)
        return 0;
    char* p = buffer + length;
    // A negative return from the_char counts as nothing written.
    int n = value->the_char(p, width, termNone, lenClipped);
    if (n < 0)
        n = 0;
    if (flags & CC_CLIP)
        return n;
    // The digits are shifted to the right end of the width and the front is blanked. For example,
    // width 11 with "42" gives 9 blanks then "42".
    std::memmove(p + width - n, p, static_cast<size_t>(n));
    blankFill(p, width - n);
    return width;
}

void Concat::setColumn(int column) {
    // Columns count from just after the last newline and are clamped to 1..MAX_COLUMN and to the
    // room on that line. For example, with "ab\ncd" and column 5, lineStart is 3 and want is 7, so
    // two blanks are added.
    const char* nl = std::strrchr(buffer, '\n');
    int lineStart = nl ? static_cast<int>(nl - buffer) + 1 : 0;
    if (column < 1)
        column = 1;
    if (column > MAX_COLUMN)
        column = MAX_COLUMN;
    if (column > capacity - lineStart)
        column = capacity - lineStart;
    int want = lineStart + column - 1;
    if (want > length) {
        blankFill(buffer + length, want - length);
        length = want;
    }
    // A column at or before the current position adds nothing and does not cut the text.
    buffer[length] = 0;
}

void Concat::ccConcat(const Field* value) {
    // With CC_CLIP a NULL adds nothing at all.
    if ((flags & CC_CLIP) && value->isNull())
        return;
    int room = capacity - length;
    int width = value->formatLen();
    if (value->type->type == TY_Column)
        width = width < 0 ? 0 : width > MAX_COLUMN ? MAX_COLUMN : width;
    // A growable buffer widens its capacity by the value's width. A CC_FIXED buffer with no room
    // left drops the value.
    if (!(flags & CC_FIXED) && room < width) {
        setSize(capacity + width);
        room = capacity - length;
    } else if (room < 1) {
        return;
    }
    char* p = buffer + length;
    int n = 0;
    switch (value->type->type) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar: {
            int w = value->fixSize();
            if (value->type->type == TY_cChar)
                w = static_cast<int>(strnlen(value->data, static_cast<size_t>(w > 0 ? w : 0)));
            n = w < room ? w : room;
            if (n < 0)
                n = 0;
            // A NULL fixed text shows as n blanks.
            if (value->isNull())
                blankFill(p, n);
            else
                std::memcpy(p, value->data, static_cast<size_t>(n));
            break;
        }
        case TY_VARCHAR:
            if (value->isNull()) {
                // A NULL VARCHAR shows as a single blank.
                p[0] = ' ';
                n = 1;
            } else {
                n = value->fixSize();
                if (n > room)
                    n = room;
                std::memcpy(p, value->data, static_cast<size_t>(n));
            }
            break;
        case TY_SMALLINT:
        case TY_INTEGER:
        case TY_SMALLFLOAT:
        case TY_FLOAT:
        case TY_DECIMAL:
        case TY_MONEY:
            n = putField(room < width ? room : width, value);
            break;
        case TY_DATE: {
            // A date is written only when the full width of dateFormat fits. Otherwise nothing is
            // added.
            if (room < static_cast<int>(std::strlen(dateFormat)))
                break;
            int k = dateToChar(fieldLoad<int32_t>(value->data), p, room);
            n = k > 0 ? k : 0;
            break;
        }
        case TY_Column:
            // setColumn sets length itself, so the code returns before the update below.
            setColumn(fieldLoad<int32_t>(value->data));
            return;
        default:
            n = value->the_char(p, room, termNone, lenClipped);
            break;
    }
    if (n > 0)
        length += n;
    buffer[length] = 0;
}
