/*
 * Builds, empties and searches the in-memory form model. Lists of boxes, key labels, records and
 * fields are freed by an iterative walk, and Form's destructor also frees the forms chained after
 * it. lookupFF resolves plain or "record.member" names, marks the screen field used and keeps a
 * failed name for messages. ffGetOption reads a field's option text and falls back to built-in
 * names. srLayout derives a screen array's bounding box from its members' entries.
 */
#include "forms/form.h"

#include <cstdio>
#include <cstring>

// Each list is destroyed in a loop, never by recursion: a form may hold
// thousands of fields.
template <class T>
static void destroyList(T*& list) {
    // Each item's next is nulled before delete, so no item's destructor can reach the rest of the
    // list, and the caller's head ends as null.
    while (list != nullptr) {
        T* item = list;
        list = item->next;
        item->next = nullptr;
        delete item;
    }
}

Screen::~Screen() { destroyList(boxes); }

KeyLabel::KeyLabel(KeyLabel*& list, int k, const Ident& l)
    : key(static_cast<int16_t>(k)), label(l), next(list) {
    // Pushes on the front: labels built in the order A, B, C give the list C, B, A.
    list = this;
}

void Entry::clear() {
    text = "";
    attribute = ATTR_UNSET;
    enabled = 0;
}

ScreenField::ScreenField(const Ident& n, int l, int c, int w)
    : name(n),
      width(static_cast<uint16_t>(w)),
      displayWidth(static_cast<int16_t>(w)),
      column(static_cast<uint16_t>(c)),
      line(static_cast<uint16_t>(l)) {}

ScreenField::ScreenField(ScreenField*& list, const Ident& n, int l, int c, int w)
    : ScreenField(n, l, c, w) {
    listAppend(list, this);
}

ScreenField::~ScreenField() { destroyList(keyLabels); }

Entry& ScreenField::addEntry(int c, int l, int w) {
    Entry& e = entries.emplace_back(static_cast<int16_t>(c), static_cast<int16_t>(l),
                                    static_cast<int16_t>(w));
    e.owner = this;
    return e;
}

void ScreenField::sfClear() {
    for (Entry& e : entries)
        e.clear();
    currentEntry = -1;
    listEnabled = 0;
}

ScreenRecord::ScreenRecord(ScreenRecord*& list, const Ident& n) : name(n) {
    listAppend(list, this);
}

ScreenRecord::~ScreenRecord() { destroyList(members); }

Form::~Form() {
    clearContent();
    // The forms after this one in the list go too, one after the other.
    Form* rest = next;
    // Detaching next first keeps each deleted form from walking the chain again; every later form
    // is deleted here with its own next already null.
    next = nullptr;
    while (rest != nullptr) {
        Form* f = rest;
        rest = f->next;
        f->next = nullptr;
        delete f;
    }
}

void Form::clearContent() {
    while (screens != nullptr) {
        Screen* s = screens;
        screens = s->next;
        delete s;
    }
    destroyList(records);
    destroyList(screenFields);
    destroyList(formFields);
    destroyList(keyLabels);
    lines = columns = screenCount = currentScreen = 0;
    // Delimiters go back to the member initialiser's default, so a cleared form matches a new one.
    delimiters = Ident("[]");
}

int Form::lookupSR(ScreenRecord*& out, const Ident& n) {
    out = listFind(records, n);
    return out != nullptr ? 0 : FORM_ERR_NO_RECORD;
}

static char failedLookup[256];

const char* lookupFFName() { return failedLookup; }

int Form::lookupFF(FormField*& out, const Ident& n) {
    out = nullptr;
    char copy[256];
    n.getBuffer(copy, sizeof copy);
    if (n.isNull())
        copy[0] = '\0';
    // Text before the first dot names the record and the rest names its member, so "r.f" finds
    // member "f" of record "r"; the dot is put back so the copy stays whole for the failure
    // message.
    char* dot = strchr(copy, '.');
    if (dot != nullptr) {
        *dot = '\0';
        ScreenRecord* r = listFind(records, Ident(copy));
        if (r != nullptr)
            out = listFind(r->members, Ident(dot + 1));
        *dot = '.';
    } else {
        out = listFind(formFields, n);
    }
    if (out == nullptr) {
        // The whole 256-byte copy is kept, so lookupFFName gives the most recent failed name until
        // another lookup fails.
        memcpy(failedLookup, copy, sizeof failedLookup);
        return FORM_ERR_NO_FIELD;
    }
    if (out->screenField != nullptr)
        out->screenField->used = 1;
    return 0;
}

const char* ffGetOption(FormField* field, const char* name) {
    static std::string result;
    if (field == nullptr || name == nullptr)
        return nullptr;
    ScreenField* sf = field->screenField;
    if (sf != nullptr && !sf->options.isNull()) {
        // Items "name=value" separated by "^"; "\" takes the next character
        // of a value as it is (values may hold "^" and "\").
        const char* p = sf->options.get();
        // Characters of names and values together are capped at 4095; an item without "=" is
        // skipped.
        size_t limit = 4095;
        while (*p != '\0' && limit > 0) {
            std::string itemName, value;
            while (*p != '\0' && *p != '=' && *p != '^' && limit > 0) {
                itemName += *p++;
                limit--;
            }
            if (*p == '=') {
                p++;
                while (*p != '\0' && *p != '^' && limit > 0) {
                    if (*p == '\\' && p[1] != '\0')
                        p++;
                    value += *p++;
                    limit--;
                }
                // The first item whose name matches wins; the value lives in the static string
                // until the next call.
                if (itemName == name) {
                    result = value;
                    return result.c_str();
                }
            }
            if (*p == '^')
                p++;
        }
    }
    // Option text is searched first, so an option named "x" overrides the column.
    if (sf != nullptr && strcmp(name, "x") == 0)
        result = std::to_string(sf->column);
    else if (sf != nullptr && strcmp(name, "y") == 0)
        result = std::to_string(sf->line);
    else if (sf != nullptr && strcmp(name, "length") == 0)
        result = std::to_string(sf->width);
    else if (strcmp(name, "name") == 0 && !field->name.isNull())
        result = field->name.get();
    else
        return nullptr;
    return result.c_str();
}

void srLayout(ScreenRecord* r) {
    if (r == nullptr || r->members == nullptr || r->rows == 1)
        return;
    ScreenField* first = r->members->screenField;
    if (first == nullptr)
        return;
    // A list is vertical only when the first member repeats and every member steps one line with
    // one occurrence per line.
    bool vertical = first->entryCount() > 1;
    r->column = static_cast<int16_t>(first->column);
    r->line = static_cast<int16_t>(first->line);
    int lastLine = r->line;
    int lastEnd = r->column;
    for (FormField* m = r->members; m != nullptr; m = m->next) {
        ScreenField* sf = m->screenField;
        if (sf == nullptr)
            continue;
        sf->arrayCount++;
        for (const Entry& e : sf->entries) {
            if (e.line > lastLine)
                lastLine = e.line;
            if (e.column + sf->width > lastEnd)
                lastEnd = e.column + sf->width;
        }
        if (sf->lineStep != 1 || sf->perLine != 1)
            vertical = false;
    }
    r->verticalList = vertical ? 1 : 0;
    r->width = static_cast<int16_t>(lastEnd - r->column + 1);
    r->height = static_cast<int16_t>(lastLine - r->line + 1);
}
