// Shared parts of the dialog benchmarks (the run-time's INPUT and the
// ncurses form library's): a form of n fields laid out four to a line on
// a screen of 60 x 132, and the keys of one measured run, so that both
// programs make the same edits.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dialogbench {

constexpr int LINES = 60, COLUMNS = 132;
constexpr int FIELD_WIDTH = 12;
constexpr int PER_LINE = 4;
// The form's first line on the screen (the run-time's form line).
constexpr int FORM_LINE = 2;

// Field n: its form line and the column of its first character.
inline int fieldLine(int n) { return n / PER_LINE; }
inline int fieldColumn(int n) { return 10 + (n % PER_LINE) * 33; }
inline std::string tag(int n) {
    char t[16];
    std::snprintf(t, sizeof t, "f%03d", n);
    return t;
}

// The form's lines: a label and the field in brackets (the tag inside
// when withTags).
inline std::vector<std::string> formLines(int fields, bool withTags) {
    std::vector<std::string> lines(static_cast<size_t>(fieldLine(fields - 1) + 1));
    for (int n = 0; n < fields; n++) {
        std::string& l = lines[static_cast<size_t>(fieldLine(n))];
        char label[16];
        std::snprintf(label, sizeof label, "Item %03d", n);
        l.resize(static_cast<size_t>(fieldColumn(n) - 9), ' ');
        l += label;
        l.resize(static_cast<size_t>(fieldColumn(n) - 1), ' ');
        char field[32];
        std::snprintf(field, sizeof field, "[%-*s]", FIELD_WIDTH, withTags ? tag(n).c_str() : "");
        l += field;
    }
    return lines;
}

// One measured run: KEYS keys, the last one F1, which hands control back
// (an ON KEY event in the run-time). Typing: ten letters typed and rubbed
// out again; moving: Tab through twenty fields.
constexpr int KEYS = 21;
inline std::string typingKeys() { return "abcdefghij" + std::string(10, '\x7f') + "\x1bOP"; }
inline std::string movingKeys() { return std::string(20, '\t') + "\x1bOP"; }

}  // namespace dialogbench
