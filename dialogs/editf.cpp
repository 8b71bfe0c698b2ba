// EditF, the editor of a field bound to a program variable: the value
// shown as text by its type and FORMAT, typed through a PICTURE, stored
// back with INCLUDE and VERIFY checked, its default and its status.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/colorcond.h"
#include "dialogs/edit.h"
#include "dialogs/editshared.h"
#include "forms/form.h"
#include "foundation/buffer.h"
#include "foundation/msg.h"
#include "screen/formscreen.h"
#include "sql/sqlback.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/matches.h"
#include "values/numfmt.h"

using namespace editbuf;

namespace {

// In a PICTURE, '#', 'A' and 'X' are the places the user types into; every other picture character
// is a literal that lfPutChar writes into the buffer itself.
bool isPictureSlot(char c) { return c == '#' || c == 'A' || c == 'X'; }

bool isTextType(int t) { return t == TY_cChar || t == TY_CHAR || t == TY_VARCHAR; }

// The types lfDisplay right-aligns, padding on the left, unless the FORMAT begins with '<'.
bool isNumberType(int t) {
    return t == TY_SMALLINT || t == TY_INTEGER || t == TY_SMALLFLOAT || t == TY_FLOAT ||
           t == TY_DECIMAL || t == TY_MONEY;
}

// An unset Ident reads as empty text, so the result can always go to printf or be appended to a
// string.
const char* identText(const Ident& id) { return id.isNull() ? "" : id.get(); }

}  // namespace

// Without a variable the editor binds a Field with no data and the FT_short type, so var.type can
// still be read; every method that touches the value checks var.data first.
EditF::EditF(Field* variable) : var(variable ? *variable : Field{nullptr, &Field::FT_short}) {
    int t = var.type->type;
    if (t == TY_cChar || t == TY_CHAR || t == TY_VARCHAR)
        flags |= EF_TEXTVAR;
}

EditF::~EditF() = default;

// Replaces the variable only; EF_TEXTVAR keeps the value the constructor set from the first
// variable's type.
void EditF::bind(const Field& variable) { var = variable; }

// A scrolling CHAR or VARCHAR field holds its variable's length less one, a word-wrap field its
// width times its lines, any other field its width; e.g. width 20 with 3 wrapped lines gives 60.
// Without a screen field the capacity is 0.
int EditF::lfCapacity() {
    ScreenField* sf = screenField();
    if (!sf)
        return 0;
    int t = var.type->type;
    if ((sf->flags & SF_SCROLL) && (t == TY_CHAR || t == TY_VARCHAR))
        return var.type->len - 1;
    if (flags & EF_WORDWRAP)
        return sf->width * sf->entryCount();
    return sf->width;
}

// 1 when the field has a non-empty PICTURE; Edit::lfEdit then refuses insert toggling, Control-D
// and deletes, and turns BackSpace into a move left, so the literals stay in place.
int EditF::lfFixed() {
    ScreenField* sf = screenField();
    return sf && !sf->picture.isNull() && *sf->picture.get() ? 1 : 0;
}

// The locator's file name, only for TEXT or BYTE variables that have data; nullptr for every other
// field.
const char* EditF::lfBlobFile() {
    int t = var.type->type;
    if ((t != TY_TEXT && t != TY_BYTE) || !var.data)
        return nullptr;
    return var.d_Locator()->getBlobFileName();
}

int EditF::lfPutChar(int key) {
    ScreenField* sf = screenField();
    if (!sf || !var.data)
        return ED_NOT_MINE;
    int t = var.type->type;
    // TEXT and BYTE fields are not typed into: only '!' is taken, running the field's PROGRAM on
    // the locator and then redisplaying; without a PROGRAM it gives EDIT_ERR_PROGRAM.
    if (t == TY_TEXT || t == TY_BYTE) {
        if (key != '!')
            return ED_NOT_MINE;
        if (sf->program.isNull() || !*sf->program.get())
            return EDIT_ERR_PROGRAM;
        var.d_Locator()->locEdit(sf->program.get());
        lfDisplay();
        return ED_USED;
    }
    int len = eLen();
    // The cursor is pulled back to the text end, so a typed key never leaves a gap.
    eCol = std::min(eCol, len);
    // Key 14 (Control-N) becomes a newline in a word-wrap field; any other control code or key
    // above 255 goes back to the caller.
    if (key == 14 && wordWrap())
        key = '\n';
    else if (key < 32 || key > 255)
        return ED_NOT_MINE;
    if (eCol >= eBuffSize)
        return ED_FULL;
    // A key typed at the start of a field of another than a text type
    // replaces the whole text.
    bool replaceAll = eCol == 0 && t != TY_char && t != TY_CHAR && t != TY_VARCHAR;
    // The key is put in the field's case before the picture test and before it is stored.
    key = shiftedKey(*sf, key);
    int saved = eCol;
    const char* picture = lfFixed() ? sf->picture.get() : nullptr;
    int pictureLen = picture ? static_cast<int>(std::strlen(picture)) : 0;
    if (picture) {
        // Literals before the next slot are written first. With picture "(###)###" and the cursor
        // at 0, '(' is put at 0 and the key is tested against the '#' at 1.
        while (eCol < pictureLen && eCol < eBuffSize && !isPictureSlot(picture[eCol])) {
            putAt(eCol, picture[eCol]);
            eCol++;
        }
        // A key with the cursor past the picture's end, or at the capacity, stays false and is
        // refused.
        bool ok = false;
        if (eCol < pictureLen && eCol < eBuffSize) {
            unsigned char c = static_cast<unsigned char>(key);
            // '#' takes only digits, 'A' only letters, 'X' any character.
            switch (picture[eCol]) {
                case '#':
                    ok = std::isdigit(c);
                    break;
                case 'A':
                    ok = std::isalpha(c);
                    break;
                default:
                    ok = true;
                    break;
            }
        }
        // A refused key puts the cursor back, but any literals written above stay in the buffer.
        if (!ok) {
            eCol = saved;
            return ED_REFUSED;
        }
    }
    // Insert mode shifts the rest right. In a word-wrap field a newline under the cursor is pushed
    // along even in overwrite mode. A replace-all key never shifts.
    if (!replaceAll && (eModeInsert || (wordWrap() && eBuff[eCol] == '\n')))
        shiftRight();
    putAt(eCol, static_cast<char>(key));
    eCol++;
    // Literals after the typed key are written too, so the cursor lands on the next slot: in
    // "(###)###", a digit typed at 3 also writes ')' at 4 and leaves the cursor at 5.
    while (picture && eCol < pictureLen && eCol < eBuffSize && !isPictureSlot(picture[eCol])) {
        putAt(eCol, picture[eCol]);
        eCol++;
    }
    // The text ends just after the typed key and its literals, dropping the old value: an INTEGER
    // field showing "123" becomes "7" when 7 is typed at column 0.
    if (replaceAll)
        eBuff[eCol] = '\0';
    return ED_USED;
}

// Loads the buffer from what the screen shows, not from the variable. In word-wrap, trailing empty
// lines are dropped and every line but the last is padded with EDIT_FILLER to the width. With
// width 10, "abc" and "de" give "abc", seven fillers, then "de", 12 characters. Otherwise only the
// editor's row is taken. The cursor comes back from sf->cursor, kept within the text.
void EditF::lfBegin() {
    ScreenField* sf = screenField();
    eBuffSize = capacity();
    setWrapState();
    std::string text;
    if (sf && wordWrap()) {
        int rows = sf->entryCount();
        int last = rows - 1;
        // The loop stops at 0, so the first line is always taken even when all are empty.
        while (last > 0 && sf->entries[static_cast<size_t>(last)].text.len() == 0)
            last--;
        for (int k = 0; k <= last; k++) {
            std::string line = sf->entries[static_cast<size_t>(k)].text.text;
            if (k < last)
                line.resize(std::max(line.size(), static_cast<size_t>(sf->width)), EDIT_FILLER);
            text += line;
        }
    } else if (sf && row >= 0 && row < sf->entryCount()) {
        text = sfBufferGet(*sf, row);
    }
    setText(text);
    eCol = std::clamp(sf ? static_cast<int>(sf->cursor) : 0, 0, eLen());
}

// Formats the variable by its type and FORMAT into the buffer and onto the screen, and puts both
// cursors back at column 0.
void EditF::lfDisplay() {
    ScreenField* sf = screenField();
    if (!sf || !var.data)
        return;
    int cap = capacity();
    eBuffSize = cap;
    eCol = 0;
    sf->cursor = 0;
    setWrapState();
    // The COLOR condition is applied only to the editor's own row, and never in list mode.
    if (!sf->colorCond.isNull() && !sf->listMode && row >= 0 && row < sf->entryCount())
        sfSetAttribute(*sf, colorCondition(sf->colorCond.get(), var), row);

    int t = var.type->type;
    const char* format = sf->format.isNull() ? nullptr : sf->format.get();
    // The work area is at least 128 bytes and always 64 more than the capacity: a capacity of 10
    // gets 128, one of 200 gets 264.
    std::vector<char> work(static_cast<size_t>(std::max(cap, 64) + 64));
    char* buf = work.data();
    int room = static_cast<int>(work.size());
    std::string text;
    bool stars = false;
    if (t >= TY_SMALLINT && t <= TY_MONEY && format && *format) {
        // Numeric types with a FORMAT go through it; a negative length fills the field with '*'.
        int n = fieldToCharUsing(buf, cap, &var, format);
        if (n < 0)
            stars = true;
        else
            text.assign(buf, static_cast<size_t>(n));
    } else if (t == TY_BYTE) {
        // BYTE values are never shown as text; the field is all '*'.
        stars = true;
    } else if (t == TY_TEXT) {
        // TEXT shows at most the capacity's worth of the blob's first bytes.
        int n = var.d_Locator()->locReadBuffer(buf, std::min(cap, room - 1));
        if (n > 0)
            text.assign(buf, static_cast<size_t>(std::min(n, cap)));
    } else if (t == TY_SMALLFLOAT || t == TY_FLOAT || t == TY_DECIMAL || t == TY_MONEY) {
        // Floats, DECIMAL and MONEY without a FORMAT; a negative length means stars, as above.
        int n = numFieldToAsc(buf, cap, &var);
        if (n < 0)
            stars = true;
        else
            text.assign(buf, static_cast<size_t>(n));
    } else {
        // Text types are cut to the capacity. Other types that don't fit become stars: INTEGER
        // 123456 in a 4-wide field shows "****".
        int n = var.the_char(buf, room, termNul, lenClipped);
        text.assign(buf, static_cast<size_t>(std::max(n, 0)));
        if (t == TY_char || isTextType(t) || t == TY_sChar) {
            if (static_cast<int>(text.size()) > cap)
                text.resize(static_cast<size_t>(cap));
        } else if (static_cast<int>(text.size()) > cap) {
            stars = true;
        }
    }
    if (stars)
        text.assign(static_cast<size_t>(cap), '*');
    // Numbers are right-aligned: 42 in a 6-wide field becomes "    42"; a FORMAT that begins with
    // '<' keeps it left.
    if (isNumberType(t) && !(format && format[0] == '<') && static_cast<int>(text.size()) < cap)
        text.insert(0, static_cast<size_t>(cap) - text.size(), ' ');
    setText(text);
    // Word-wrap fields are laid out over all their lines; others go to the editor's row only.
    if (wordWrap())
        wwLayout(this);
    else if (formField && row >= 0 && row < sf->entryCount())
        ffBufferSet(*formField, eBuff, row);
    eCol = 0;
}

// Converts the edited text back into the variable and returns 0 or an error code. TEXT and BYTE
// are never stored from the buffer; they change only through their PROGRAM.
int EditF::lfStore() {
    ScreenField* sf = screenField();
    int t = var.type->type;
    if (!sf || !var.data || t == TY_TEXT || t == TY_BYTE)
        return 0;
    stringClipp(eBuff);
    std::string text = eBuff;
    // wwFitBuffer turns the wrapped layout into the text to store. That text is kept, and the
    // buffer is restored to what was edited so the display keeps its layout. Trailing blanks of
    // the stored text are dropped.
    if (wordWrap()) {
        std::string edited = eBuff;
        wwFitBuffer(this);
        text = eBuff;
        setText(edited);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
    }
    const char* format = sf->format.isNull() ? nullptr : sf->format.get();
    // The FORMAT takes part in the conversion only for DATE fields.
    const char* dateFormat = t == TY_DATE && format && *format ? format : nullptr;
    // Second entry of a VERIFY field: the text is converted into a temporary of the variable's
    // type and compared, and the variable is not changed. Empty text matches only a NULL variable.
    // The pending mark is cleared either way, so after EDIT_ERR_VERIFY the next store is a first
    // entry again.
    if (editVerifyPending == this) {
        editVerifyPending = nullptr;
        bool same;
        if (text.empty()) {
            same = var.isNull();
        } else {
            // Aligned storage of len / sizeof(max_align_t) + 2 units, always more than len bytes:
            // len 10 with 16-byte units gets 2 units, 32 bytes.
            std::vector<max_align_t> store(
                static_cast<size_t>(var.type->len) / sizeof(max_align_t) + 2);
            Field typed{nullptr, nullptr};
            typed.construct(var.type, store.data());
            same =
                typed.assignChar(text.c_str(), 1, dateFormat) == 0 && fieldCmp(&typed, &var) == 0;
        }
        return same ? 0 : EDIT_ERR_VERIFY;
    }
    // Empty text stores NULL; a conversion error code is returned as it is.
    if (!text.empty()) {
        if (int rc = var.assignChar(text.c_str(), 1, dateFormat))
            return rc;
    } else {
        var.initNull();
    }
    // INCLUDE is tested after the value is stored, so a value out of range stays in the variable
    // while EDIT_ERR_INCLUDE is returned.
    if (!sf->include.isNull() && !testRange(var, sf->include.get()))
        return EDIT_ERR_INCLUDE;
    // First entry of a VERIFY field: the value is stored and this editor is marked pending. The
    // buffer is then cleared and redrawn, and EDIT_ERR_AGAIN asks for the second entry, which the
    // next lfStore compares.
    if (sf->flags & SF_VERIFY) {
        editVerifyPending = this;
        eBuff[0] = '\0';
        eCol = 0;
        lfRedraw();
        return EDIT_ERR_AGAIN;
    }
    return 0;
}

int EditF::lfStatusInput(int final) {
    ScreenField* sf = screenField();
    if (!sf || !var.data)
        return 0;
    // INCLUDE is checked again here, because the variable can hold a value that never went through
    // lfStore.
    if (!sf->include.isNull() && !testRange(var, sf->include.get()))
        return EDIT_ERR_INCLUDE;
    bool null = var.isNull();
    if ((sf->flags & 0x0400) && null)
        return EDIT_ERR_REQUIRED;
    bool noDefault = sf->defaultValue.isNull() || !*sf->defaultValue.get();
    // The REQUIRED test applies only on the final check, and only to a NULL field that has no
    // DEFAULT and was never touched; a field the user cleared passes.
    if (final && noDefault && null && (sf->flags & SF_REQUIRED) && !sf->touched)
        return EDIT_ERR_REQUIRED;
    return 0;
}

void EditF::lfSetDefault() {
    ScreenField* sf = screenField();
    if (!sf) {
        // Without a screen field, lfSetDefault reports an internal error and leaves the variable
        // unchanged.
        msgInternalError("i_edit", 668);
        return;
    }
    if (!var.data)
        return;
    const char* def = sf->defaultValue.isNull() ? "" : sf->defaultValue.get();
    char text[64];
    // An empty DEFAULT makes the variable NULL.
    if (!*def) {
        var.initNull();
        return;
    }
    // TODAY and CURRENT become the current date or datetime as text, then convert like any other
    // default. A failed formatting gives empty text.
    if (std::strcmp(def, "TODAY") == 0) {
        int n = dateToChar(dateSysDate(), text, sizeof text - 1);
        text[std::max(n, 0)] = '\0';
        def = text;
    } else if (std::strcmp(def, "CURRENT") == 0) {
        int n = datetimeToChar(text, sizeof text - 1, datetimeCurrent(0));
        text[std::max(n, 0)] = '\0';
        def = text;
    }
    // A default that does not convert leaves the variable NULL.
    if (var.assignChar(def, 0, nullptr) != 0)
        var.initNull();
}

// The status is set before the base class enables the entries, so the front end has it when the
// field turns on.
void EditF::lfActivate(int on) {
    lfSetStatus(on);
    Edit::lfActivate(on);
}

void EditF::lfSetStatus(int on) {
    ScreenField* sf = screenField();
    if (!sf)
        return;
    bool local = true;
    if (!sf->options.isNull()) {
        // Padding with blanks makes the match whole-word: "a -nolocaledit b" matches,
        // "-nolocaleditx" does not.
        std::string words = std::string(" ") + sf->options.get() + " ";
        local = words.find(" -nolocaledit ") == std::string::npos;
    }
    std::string status;
    if (on && local) {
        // Switching off reads nothing of the variable.
        int t = var.type->type;
        char letter = 0;
        bool textType = t == TY_char || t == TY_CHAR || t == TY_sChar || t == TY_VARCHAR;
        if (textType) {
            // An attribute whose low 16 bits are exactly 0x8000 counts as visible even with the
            // invisible bit.
            bool invisible = (sf->attribute & 0xFFFF) != 0x8000 && (sf->attribute & ATTR_INVISIBLE);
            if (!invisible && !(sf->flags & (SF_WORDWRAP | SF_COMPRESS)))
                letter = 'C';
        } else if (t == TY_SMALLINT || t == TY_INTEGER) {
            letter = 'I';
        } else if (t == TY_DATE) {
            letter = 'D';
        } else if (t >= TY_SMALLFLOAT && t <= TY_MONEY) {
            letter = 'N';
        }
        if (letter) {
            status += letter;
            status += (sf->flags & SF_AUTONEXT) ? 'A' : ' ';
            status += textType ? shiftLetter(*sf) : ' ';
            status += ' ';
            status += identText(sf->picture);
        }
    }
    if (status.empty()) {
        sf->status = Ident();
        sf->capacity = 0;
        return;
    }
    sf->status = Ident(status.c_str());
    // The capacity is clamped to fit the 16-bit field.
    sf->capacity = static_cast<int16_t>(std::min(lfCapacity(), 32767));
}

// Writes the editor's screen field, entry and value to stderr.
void EditF::lfDump() {
    ScreenField* sf = screenField();
    std::fprintf(stderr, "  +FormField(Form)\n\r");
    if (sf) {
        std::fprintf(stderr, "    -form n=%s l=%d a=%4.4hx e=%d h=%d\n", identText(sf->name),
                     static_cast<int>(sf->width), static_cast<unsigned short>(sf->attribute),
                     static_cast<int>(sf->listMode), static_cast<int>(sf->currentEntry));
    }
    if (entry)
        std::fprintf(stderr, "      -Edit x=%d y=%d e=%d\n", entry->column, entry->line,
                     entry->enabled);
    std::fprintf(stderr, "    -data:");
    if (var.data)
        var.debug();
    std::fprintf(stderr, "\n");
}
