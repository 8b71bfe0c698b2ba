// The form model: a compiled form held in memory as plain linked records.
// One Form holds its Screen pages (text lines and boxes), the ScreenField
// records (one per field tag, each with its Entry rows, one per occurrence
// on the screen), the FormField records that give program-visible names to
// screen fields, the ScreenRecord records (screen records and screen
// arrays) and the form-wide KeyLabel records. The form compiler fills it
// from a form source; the runner fills it from a compiled form file
// (forms/formfile.h) and draws and edits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/buffer.h"
#include "foundation/obj.h"
#include "foundation/symbol.h"

// Display attribute word.
constexpr int16_t ATTR_UNSET = static_cast<int16_t>(0x8000);  // alone: none given
constexpr int16_t ATTR_COLOR_MASK = 0x07;
constexpr int16_t ATTR_BLINK = 0x08;
constexpr int16_t ATTR_REVERSE = 0x10;
constexpr int16_t ATTR_UNDERLINE = 0x20;
constexpr int16_t ATTR_INVISIBLE = 0x100;

// Screen-field flag word.
constexpr uint16_t SF_NOENTRY = 0x0001;  // also set for SERIAL columns
constexpr uint16_t SF_AUTONEXT = 0x0002;
constexpr uint16_t SF_REQUIRED = 0x0020;
constexpr uint16_t SF_DOWNSHIFT = 0x0100;
constexpr uint16_t SF_UPSHIFT = 0x0200;
constexpr uint16_t SF_NOTNULL = 0x0420;  // NOT NULL carries REQUIRED with it
constexpr uint16_t SF_SCROLL = 0x0800;
constexpr uint16_t SF_WORDWRAP = 0x1000;
constexpr uint16_t SF_REMOVED = 0x2000;  // not shown and not sent to the front end
constexpr uint16_t SF_COMPRESS = 0x4000;
constexpr uint16_t SF_VERIFY = 0x8000;

// Screen-field type word: database type codes (SERIAL is stored as 2).
enum FormFieldType : int16_t {
    FT_CHAR = 0,
    FT_SMALLINT = 1,
    FT_INTEGER = 2,
    FT_FLOAT = 3,
    FT_SMALLFLOAT = 4,
    FT_DECIMAL = 5,
    FT_DATE = 7,
    FT_MONEY = 8,
    FT_DATETIME = 10,
    FT_BYTE = 11,
    FT_TEXT = 12,
    FT_VARCHAR = 13,
    FT_INTERVAL = 14,
};

class ScreenField;
class ScreenRecord;

// A vertical line of a screen drawn by the front end (width 0) or a box.
class Box : public PoolCounted<Box> {
public:
    int32_t height, width, line, column;  // line: screen-line index
    Box* next = nullptr;

    Box(int32_t h, int32_t w, int32_t l, int32_t c) : height(h), width(w), line(l), column(c) {}
};

class Screen {
public:
    Screen* next = nullptr;
    Ident title;
    int16_t index = 0;               // 0 for the first page
    std::vector<std::string> lines;  // without newlines; graphics codes 1-6 inside
    Box* boxes = nullptr;

    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    int lineCount() const { return static_cast<int>(lines.size()); }
};

class KeyLabel : public PoolCounted<KeyLabel> {
public:
    int16_t key;  // 4GL key code
    Ident label;
    KeyLabel* next = nullptr;

    // Pushes itself on the front of the list.
    KeyLabel(KeyLabel*& list, int key, const Ident& label);
};

// One occurrence of a screen field on the screen.
class Entry {
public:
    Buffer text;
    ScreenField* owner = nullptr;
    int16_t enabled = 0;  // drives "Active"/"Normal" on the front end
    int16_t attribute = ATTR_UNSET;
    int16_t column = 0;
    int16_t line = 0;  // screen-line index
    int16_t width = 0;

    Entry() = default;
    Entry(int16_t c, int16_t l, int16_t w) : column(c), line(l), width(w) {}
    // Text "", attribute unset, not enabled.
    void clear();
};

class ScreenField : public PoolCounted<ScreenField> {
public:
    Ident name;  // field tag, lower case
    ScreenField* next = nullptr;
    int32_t currentEntry = -1;  // highlighted row, -1 none
    int32_t listEnabled = 0;
    std::vector<Entry> entries;  // one array; the file carries its count
    uint16_t width;
    int16_t displayWidth;
    uint16_t column = 0;
    uint16_t line = 0;
    uint16_t lineStep = 0;    // to the first occurrence on another line
    uint16_t columnStep = 0;  // from the first to the second occurrence
    uint16_t perLine = 1;     // occurrences on the first occurrence's line
    int16_t screen = 0;       // index of the screen the field lies on
    int16_t used = 0;
    int16_t touched = 0;
    int16_t arrayCount = 0;  // screen arrays listing it; numbered by the compiler
    int16_t cursor = 0;
    int16_t spare = 0;  // carried by the file unchanged
    int16_t attribute = ATTR_UNSET;
    uint16_t flags = 0;  // SF_ bits
    int16_t type = FT_CHAR;
    Ident widget = Ident("Entry");
    Ident className, config, picture, comment, defaultValue, include, format, program;
    Ident colorCond;  // conditional colour code
    Ident options;    // "name=value" items separated by "^", or free words
    KeyLabel* keyLabels = nullptr;
    Ident status;
    int16_t capacity = 0;
    int16_t lastField = 0;
    int32_t listMode = 0;

    // A field not yet in any list.
    ScreenField(const Ident& name, int line, int column, int width);
    // Appended to the tail of list.
    ScreenField(ScreenField*& list, const Ident& name, int line, int column, int width);
    ~ScreenField();
    ScreenField(const ScreenField&) = delete;
    ScreenField& operator=(const ScreenField&) = delete;

    int entryCount() const { return static_cast<int>(entries.size()); }
    // Appends an occurrence; the entry's owner is this field.
    Entry& addEntry(int column, int line, int width);
    // Clears every entry; no current entry, list not enabled.
    void sfClear();
};

class FormField : public PoolCounted<FormField> {
public:
    Ident name;
    FormField* next = nullptr;
    ScreenField* screenField = nullptr;
    ScreenRecord* screenRecord = nullptr;  // set for members of a record

    explicit FormField(const Ident& name) : name(name) {}
};

class ScreenRecord : public PoolCounted<ScreenRecord> {
public:
    Ident name;
    ScreenRecord* next = nullptr;
    FormField* members = nullptr;
    int16_t verticalList = 0;
    int16_t numbered = 0;
    int16_t rows = 1;                                     // dimension; 1 for a plain record
    int16_t column = 0, line = 0, width = 0, height = 0;  // srLayout
    int16_t scrollTotal = 0, scrollShown = 0, scrollOffset = 0;

    explicit ScreenRecord(const Ident& name) : name(name) {}
    // Appended to the tail of list.
    ScreenRecord(ScreenRecord*& list, const Ident& name);
    ~ScreenRecord();
    ScreenRecord(const ScreenRecord&) = delete;
    ScreenRecord& operator=(const ScreenRecord&) = delete;
};

class Form : public PoolCounted<Form> {
public:
    Ident name;
    Ident delimiters = Ident("[]");
    int16_t lines = 0;    // largest line count of the screens
    int16_t columns = 0;  // width of the widest screen line
    int16_t screenCount = 0;
    int16_t currentScreen = 0;
    Form* next = nullptr;  // the runner's list of open forms
    Screen* screens = nullptr;
    ScreenRecord* records = nullptr;
    ScreenField* screenFields = nullptr;
    FormField* formFields = nullptr;
    KeyLabel* keyLabels = nullptr;  // form-wide
    Ident file;
    int16_t attribute = ATTR_UNSET;
    int16_t windowWord = 0;  // window layer
    int16_t frontLine = 0;   // form line sent to the front end

    explicit Form(const Ident& name) : name(name) {}
    // Destroys the forms after it in its list too.
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // 0, or -1108 with out null when no screen record has the name.
    int lookupSR(ScreenRecord*& out, const Ident& name);
    // A field name, or "record.member": 0 with the field's screen field
    // marked used, or -1102 with out null (the name is kept for the
    // message, lookupFFName).
    int lookupFF(FormField*& out, const Ident& name);

    // Compiled form file (forms/formfile.h).
    int foSave(const char* file);
    int foLoad(const char* file, int gui);

    // Empties the form: every list destroyed, counts 0.
    void clearContent();
};

constexpr int FORM_ERR_NO_FIELD = -1102;
constexpr int FORM_ERR_NO_RECORD = -1108;

// The name that the last failed lookupFF looked for.
const char* lookupFFName();

// Lists of one record type: append at the tail, count, find by name.
template <class T>
void listAppend(T*& list, T* item) {
    T** link = &list;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = item;
}

template <class T>
int listCount(const T* list) {
    int n = 0;
    for (; list != nullptr; list = list->next)
        n++;
    return n;
}

template <class T>
T* listFind(T* list, const Ident& name) {
    for (; list != nullptr; list = list->next)
        if (list->name == name)
            return list;
    return nullptr;
}

// The value of an option of the field's option text (items "name=value"
// separated by "^", "\" taking the next character as it is), else "x",
// "y" and "length" give the column, line and width as text and "name" the
// form field's name; null for any other name. Static result.
const char* ffGetOption(FormField* field, const char* name);

// Geometry of a screen array (a record with members and rows other than
// 1): vertical-list flag, column, line, width and height; every member's
// screen field counts one more array.
void srLayout(ScreenRecord* record);
