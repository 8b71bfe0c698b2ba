// The key-name table: one row per key ties together the name a 4GL program
// uses (ON KEY (F1), OPTIONS ... KEY, the KEY attribute of a form field),
// the keysym name the graphical front end reports, the code the terminal's
// key decoder returns and the 4GL key code; plus a label and a display
// order that resources can change. KeyVal::init builds four lookup tables
// over it; where two rows share a text, the earlier row is found.
#pragma once

#include <cstdint>

struct KeyValEntry {
    const char* tovName;          // 4GL name (lower case), or null
    const char* tclName;          // front-end keysym name, or null (closing row)
    int16_t wndNum;               // terminal key code; 0 when the terminal has no such key
    int16_t tovNum;               // 4GL key code
    const char* label = nullptr;  // "key.<name>.text", else null
    int16_t order = 0;            // "key.<name>.order", else row index + 100
};

constexpr int KEYVAL_ROWS = 284;  // the last row is all zero and ends the table
extern KeyValEntry keyValTable[KEYVAL_ROWS];

class KeyVal {
public:
    // Builds the lookup tables and reads labels and orders from the
    // resources; 0. Called at start-up; a second call builds them afresh.
    static int init();
    // The 4GL code of a key name: a one-character name is its own code;
    // otherwise the name (its first 19 characters) lower-cased, looked up
    // by 4GL name; 0 when no row has it (or name is null).
    static int keyval(const char* name);
    // The row of a 4GL name, of a front-end name (exact text), of a 4GL key
    // code, of a terminal key code; null when none (or before init).
    static KeyValEntry* findTovName(const char* name);
    static KeyValEntry* findTclName(const char* name);
    static KeyValEntry* findTovNum(int code);
    static KeyValEntry* findWndNum(int code);
};
