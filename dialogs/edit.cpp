#include "dialogs/edit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/colorcond.h"
#include "dialogs/dialogf.h"
#include "forms/form.h"
#include "foundation/buffer.h"
#include "foundation/msg.h"
#include "frontend/ui.h"
#include "screen/formscreen.h"
#include "sql/sqlback.h"
#include "terminal/keycodes.h"
#include "values/date.h"
#include "values/datetime.h"
#include "values/matches.h"
#include "values/numfmt.h"

namespace {

// The buffer starts as the classic 2049 bytes and grows on demand; it is
// never given back (eBuff keeps it reachable).
char initialBuffer[2049];
int bufferBytes = sizeof initialBuffer;

// The VERIFY field whose second entry is awaited; cleared by the editor's
// destruction, so that a later editor at the same address is never taken
// for it.
Edit* verifyPending = nullptr;

bool isPictureSlot(char c) { return c == '#' || c == 'A' || c == 'X'; }

bool isTextType(int t) { return t == TY_cChar || t == TY_CHAR || t == TY_VARCHAR; }

bool isNumberType(int t) {
    return t == TY_SMALLINT || t == TY_INTEGER || t == TY_SMALLFLOAT || t == TY_FLOAT ||
           t == TY_DECIMAL || t == TY_MONEY;
}

const char* identText(const Ident& id) { return id.isNull() ? "" : id.get(); }

// Stores a character at p; at or past the text end the text ends after
// it.
void putAt(int p, char c) {
    bool atEnd = p >= eLen();
    eBuff[p] = c;
    if (atEnd)
        eBuff[p + 1] = '\0';
}

// Shifts the text from the cursor one place right; the byte at the
// capacity is lost.
void shiftRight() {
    int len = eLen();
    if (eCol >= len)
        return;
    int end = std::min(len, eBuffSize - 1);
    std::memmove(eBuff + eCol + 1, eBuff + eCol, static_cast<size_t>(end - eCol));
    eBuff[end + 1] = '\0';
}

void deleteAtCursor() {
    int len = eLen();
    if (eCol < len)
        std::memmove(eBuff + eCol, eBuff + eCol + 1, static_cast<size_t>(len - eCol));
}

void backOverFillers() {
    while (eCol > 0 && eBuff[eCol] == EDIT_FILLER)
        eCol--;
}

void setText(const std::string& text) {
    int n = std::min(static_cast<int>(text.size()), eBuffSize);
    std::memcpy(eBuff, text.data(), static_cast<size_t>(n));
    eBuff[n] = '\0';
}

}  // namespace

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

void editResetVerify() { verifyPending = nullptr; }

// --- Edit -------------------------------------------------------------------------

Edit::~Edit() {
    if (verifyPending == this)
        verifyPending = nullptr;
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

int Edit::lfPutChar(int key) {
    ScreenField* sf = screenField();
    if (eBuffSize <= 0 || !sf) {
        msgInternalError("i_edit", 801);
        return ED_NOT_MINE;
    }
    // Key 256 and above are no characters (a NUL byte would end the text).
    if (key < 32 || key > 255 || eCol >= eBuffSize)
        return ED_NOT_MINE;
    if (sf->flags & SF_UPSHIFT)
        key = std::toupper(key);
    else if (sf->flags & SF_DOWNSHIFT)
        key = std::tolower(key);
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
        case 4:  // Control-D
            if (lfFixed())
                return EDIT_ERR_PICTURE;
            eBuff[eCol] = '\0';
            changed = true;
            break;
        case KC_UP:
            if (!wordWrap() || eCol < eWidth)
                return ED_NOT_MINE;
            eCol -= eWidth;
            backOverFillers();
            lfRedraw();
            return ED_USED;
        case KC_DOWN:
            if (!wordWrap() || eCol >= eBuffSize - eWidth)
                return ED_NOT_MINE;
            eCol += eWidth;
            while (len < eCol && len < eBuffSize)
                eBuff[len++] = ' ';
            eBuff[len] = '\0';
            lfRedraw();
            return ED_USED;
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
        case KC_BUFFER:
            return lfTakeText(Ui::uiAnswerValue, Ui::nextICur);
        default: {
            int rc = lfPutChar(key);
            if (rc != ED_USED)
                return rc;
            changed = true;
            break;
        }
    }
    return changed ? lfChanged() : ED_USED;
}

int Edit::lfChanged() {
    lfRedraw();
    lfSetTouched(1);
    DialogF::glbBufferTouched = 1;
    return ED_CHANGED;
}

int Edit::lfTakeText(const char* text, int cursor) {
    if (!text)
        text = "";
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

void Edit::lfSetEdit(const char* text, int shift) {
    ScreenField* sf = screenField();
    if (!sf)
        return;
    std::string status = text ? text : "";
    if (shift) {
        status = status.substr(0, 2);
        status += (sf->flags & SF_DOWNSHIFT) ? "D" : (sf->flags & SF_UPSHIFT) ? "U" : " ";
    }
    sf->status = Ident(status.c_str());
    sf->capacity = static_cast<int16_t>(std::min(lfCapacity(), 32767));
}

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
    sf->lastField = (afterEvent != 0 || beforeEvent != 0 || next == nullptr) ? 1 : 0;
    if (sf->listMode) {
        if (sf->listEnabled != on) {
            sf->listEnabled = on;
            giScreenField(*sf, GiCmd::ListActivate);
            sfSetHighlight(*sf, on ? row : -1);
        }
        return;
    }
    auto activate = [on](Entry& e) {
        if (e.enabled == on)
            return;
        e.enabled = static_cast<int16_t>(on);
        giEntry(e, GiCmd::EntryActivate);
    };
    if (wordWrap()) {
        for (Entry& e : sf->entries)
            activate(e);
    } else {
        activate(*entry);
    }
}

void Edit::lfSetStatus(int) {
    if (ScreenField* sf = screenField()) {
        sf->status = Ident();
        sf->capacity = 0;
    }
}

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
    for (Entry& e : sf->entries) {
        if (e.enabled == on)
            continue;
        e.enabled = static_cast<int16_t>(on);
        giEntry(e, GiCmd::EntryActivate);
    }
}

KeyLabel* findKl(KeyLabel* list, int key) {
    for (; list; list = list->next)
        if (list->key == key)
            return list;
    return nullptr;
}

// --- word wrap ---------------------------------------------------------------------

void wwSetYX(int line, int column) {
    // The front end's line and column may be any numbers.
    long long at = static_cast<long long>(line) * eWidth + column;
    eCol = static_cast<int>(std::clamp<long long>(at, 0, eLen()));
    backOverFillers();
}

void wwFitBuffer(Edit* edit) {
    std::string text = eBuff;
    for (size_t i = 0; i + 1 < text.size(); i++)
        if (text[i] == '\n' && text[i + 1] == EDIT_FILLER)
            std::swap(text[i], text[i + 1]);
    std::string out;
    bool compress = edit && (edit->flags & EF_COMPRESS);
    for (char c : text) {
        if (c != EDIT_FILLER)
            out += c;
        else if (!compress)
            out += ' ';
    }
    setText(out);
}

void wwLayout(Edit* edit) {
    ScreenField* sf = edit ? edit->screenField() : nullptr;
    if (!sf || sf->width == 0 || sf->entryCount() == 0)
        return;
    int width = sf->width;
    int rows = sf->entryCount();
    // The text without fillers; the cursor moves back for each before it.
    std::string text;
    int cursor = eCol;
    int len = eLen();
    for (int i = 0; i < len; i++) {
        if (eBuff[i] == EDIT_FILLER) {
            if (i < eCol)
                cursor--;
        } else {
            text += eBuff[i];
        }
    }
    std::string out;
    std::vector<std::string> lines(static_cast<size_t>(rows));
    size_t pos = 0;
    auto pad = [&](std::string& line) {
        while (static_cast<int>(line.size()) < width) {
            line += EDIT_FILLER;
            if (cursor >= static_cast<int>(pos))
                cursor++;
        }
    };
    for (int k = 0; k < rows && pos < text.size(); k++) {
        std::string& line = lines[static_cast<size_t>(k)];
        size_t rest = text.size() - pos;
        std::string window = text.substr(pos, static_cast<size_t>(width));
        size_t newline = window.find('\n');
        if (k == rows - 1) {
            line = window;
            pos += window.size();
        } else if (newline != std::string::npos) {
            line = window.substr(0, newline + 1);
            pos += line.size();
            pad(line);
        } else if (rest <= static_cast<size_t>(width)) {
            line = window;
            pos += window.size();
        } else {
            size_t blank = window.rfind(' ');
            line = blank == std::string::npos ? window : window.substr(0, blank + 1);
            pos += line.size();
            // Blanks that follow go with the line, as far as it holds them.
            while (pos < text.size() && text[pos] == ' ' && static_cast<int>(line.size()) < width) {
                line += ' ';
                pos++;
            }
            pad(line);
        }
        out += line;
    }
    setText(out);
    eCol = std::clamp(cursor, 0, eLen());
    for (int k = 0; k < rows; k++)
        sfBufferSet(*sf, lines[static_cast<size_t>(k)].c_str(), k);
}

// --- EditF -------------------------------------------------------------------------

EditF::EditF(Field* variable) : var(variable ? *variable : Field{nullptr, &Field::FT_short}) {
    int t = var.type->type;
    if (t == TY_cChar || t == TY_CHAR || t == TY_VARCHAR)
        flags |= EF_TEXTVAR;
}

EditF::~EditF() = default;

void EditF::bind(const Field& variable) { var = variable; }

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

int EditF::lfFixed() {
    ScreenField* sf = screenField();
    return sf && !sf->picture.isNull() && *sf->picture.get() ? 1 : 0;
}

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
    eCol = std::min(eCol, len);
    if (key == 14 && wordWrap())
        key = '\n';
    else if (key < 32 || key > 255)
        return ED_NOT_MINE;
    if (eCol >= eBuffSize)
        return ED_FULL;
    // A key typed at the start of a field of another than a text type
    // replaces the whole text.
    bool replaceAll = eCol == 0 && t != TY_char && t != TY_CHAR && t != TY_VARCHAR;
    if (sf->flags & SF_UPSHIFT)
        key = std::toupper(key);
    else if (sf->flags & SF_DOWNSHIFT)
        key = std::tolower(key);
    int saved = eCol;
    const char* picture = lfFixed() ? sf->picture.get() : nullptr;
    int pictureLen = picture ? static_cast<int>(std::strlen(picture)) : 0;
    if (picture) {
        while (eCol < pictureLen && eCol < eBuffSize && !isPictureSlot(picture[eCol])) {
            putAt(eCol, picture[eCol]);
            eCol++;
        }
        bool ok = false;
        if (eCol < pictureLen && eCol < eBuffSize) {
            unsigned char c = static_cast<unsigned char>(key);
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
        if (!ok) {
            eCol = saved;
            return ED_REFUSED;
        }
    }
    if (!replaceAll && (eModeInsert || (wordWrap() && eBuff[eCol] == '\n')))
        shiftRight();
    putAt(eCol, static_cast<char>(key));
    eCol++;
    while (picture && eCol < pictureLen && eCol < eBuffSize && !isPictureSlot(picture[eCol])) {
        putAt(eCol, picture[eCol]);
        eCol++;
    }
    if (replaceAll)
        eBuff[eCol] = '\0';
    return ED_USED;
}

void EditF::lfBegin() {
    ScreenField* sf = screenField();
    eBuffSize = capacity();
    setWrapState();
    std::string text;
    if (sf && wordWrap()) {
        int rows = sf->entryCount();
        int last = rows - 1;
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

void EditF::lfDisplay() {
    ScreenField* sf = screenField();
    if (!sf || !var.data)
        return;
    int cap = capacity();
    eBuffSize = cap;
    eCol = 0;
    sf->cursor = 0;
    setWrapState();
    if (!sf->colorCond.isNull() && !sf->listMode && row >= 0 && row < sf->entryCount())
        sfSetAttribute(*sf, colorCondition(sf->colorCond.get(), var), row);

    int t = var.type->type;
    const char* format = sf->format.isNull() ? nullptr : sf->format.get();
    std::vector<char> work(static_cast<size_t>(std::max(cap, 64) + 64));
    char* buf = work.data();
    int room = static_cast<int>(work.size());
    std::string text;
    bool stars = false;
    if (t >= TY_SMALLINT && t <= TY_MONEY && format && *format) {
        int n = fieldToCharUsing(buf, cap, &var, format);
        if (n < 0)
            stars = true;
        else
            text.assign(buf, static_cast<size_t>(n));
    } else if (t == TY_BYTE) {
        stars = true;
    } else if (t == TY_TEXT) {
        int n = var.d_Locator()->locReadBuffer(buf, std::min(cap, room - 1));
        if (n > 0)
            text.assign(buf, static_cast<size_t>(std::min(n, cap)));
    } else if (t == TY_SMALLFLOAT || t == TY_FLOAT || t == TY_DECIMAL || t == TY_MONEY) {
        int n = numFieldToAsc(buf, cap, &var);
        if (n < 0)
            stars = true;
        else
            text.assign(buf, static_cast<size_t>(n));
    } else {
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
    if (isNumberType(t) && !(format && format[0] == '<') && static_cast<int>(text.size()) < cap)
        text.insert(0, static_cast<size_t>(cap) - text.size(), ' ');
    setText(text);
    if (wordWrap())
        wwLayout(this);
    else if (formField && row >= 0 && row < sf->entryCount())
        ffBufferSet(*formField, eBuff, row);
    eCol = 0;
}

int EditF::lfStore() {
    ScreenField* sf = screenField();
    int t = var.type->type;
    if (!sf || !var.data || t == TY_TEXT || t == TY_BYTE)
        return 0;
    stringClipp(eBuff);
    std::string text = eBuff;
    if (wordWrap()) {
        std::string edited = eBuff;
        wwFitBuffer(this);
        text = eBuff;
        setText(edited);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
    }
    const char* format = sf->format.isNull() ? nullptr : sf->format.get();
    const char* dateFormat = t == TY_DATE && format && *format ? format : nullptr;
    if (verifyPending == this) {
        verifyPending = nullptr;
        bool same;
        if (text.empty()) {
            same = var.isNull();
        } else {
            std::vector<max_align_t> store(
                static_cast<size_t>(var.type->len) / sizeof(max_align_t) + 2);
            Field typed{nullptr, nullptr};
            typed.construct(var.type, store.data());
            same =
                typed.assignChar(text.c_str(), 1, dateFormat) == 0 && fieldCmp(&typed, &var) == 0;
        }
        return same ? 0 : EDIT_ERR_VERIFY;
    }
    if (!text.empty()) {
        if (int rc = var.assignChar(text.c_str(), 1, dateFormat))
            return rc;
    } else {
        var.initNull();
    }
    if (!sf->include.isNull() && !testRange(var, sf->include.get()))
        return EDIT_ERR_INCLUDE;
    if (sf->flags & SF_VERIFY) {
        verifyPending = this;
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
    if (!sf->include.isNull() && !testRange(var, sf->include.get()))
        return EDIT_ERR_INCLUDE;
    bool null = var.isNull();
    if ((sf->flags & 0x0400) && null)
        return EDIT_ERR_REQUIRED;
    bool noDefault = sf->defaultValue.isNull() || !*sf->defaultValue.get();
    if (final && noDefault && null && (sf->flags & SF_REQUIRED) && !sf->touched)
        return EDIT_ERR_REQUIRED;
    return 0;
}

void EditF::lfSetDefault() {
    ScreenField* sf = screenField();
    if (!sf) {
        msgInternalError("i_edit", 668);
        return;
    }
    if (!var.data)
        return;
    const char* def = sf->defaultValue.isNull() ? "" : sf->defaultValue.get();
    char text[64];
    if (!*def) {
        var.initNull();
        return;
    }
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
            char shift = ' ';
            if (textType)
                shift = (sf->flags & SF_DOWNSHIFT) ? 'D' : (sf->flags & SF_UPSHIFT) ? 'U' : ' ';
            status += shift;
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
    sf->capacity = static_cast<int16_t>(std::min(lfCapacity(), 32767));
}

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
