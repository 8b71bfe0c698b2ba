// Shared parts of the window benchmarks (the run-time's and the ncurses
// one): the screen of a form of 20 fields, the window laid over it and the
// text written into the window, so that both programs make the same
// changes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace windowbench {

// A form of 20 fields in two columns of 10 rows, under a title; each
// field is its tag in brackets of width 12 ("[f01         ]").
constexpr int FIELD_WIDTH = 12;

inline std::string label(int n) {
    static const char* words[] = {"Customer", "Company", "Street",  "City",    "Zip",
                                  "Phone",    "Order",   "Date",    "Shipped", "Weight",
                                  "Price",    "Total",   "Paid",    "Stock",   "Manager",
                                  "Region",   "Contact", "Account", "Terms",   "Remarks"};
    return words[n % 20];
}

// The form's screen lines; field n opens at fieldColumn(n) on line
// fieldLine(n).
inline int fieldLine(int n) { return 2 + n % 10; }
inline int fieldColumn(int n) { return n < 10 ? 12 : 52; }

inline std::vector<std::string> formLines(bool withTags) {
    std::vector<std::string> lines(12, std::string());
    lines[0] = "                       Customers and their orders";
    for (int n = 0; n < 20; n++) {
        std::string& l = lines[static_cast<size_t>(fieldLine(n))];
        int labelColumn = n < 10 ? 1 : 41;
        l.resize(static_cast<size_t>(labelColumn), ' ');
        l += label(n);
        l.resize(static_cast<size_t>(fieldColumn(n) - 1), ' ');
        char field[32];
        std::snprintf(field, sizeof field, "[%-*s]", FIELD_WIDTH,
                      withTags ? ("f" + std::to_string(100 + n).substr(1)).c_str() : "");
        l += field;
    }
    return lines;
}

// The window opened over the form: inside at (WIN_LINE, WIN_COLUMN) of
// WIN_HEIGHT x WIN_WIDTH, framed.
constexpr int WIN_LINE = 6, WIN_COLUMN = 20, WIN_HEIGHT = 8, WIN_WIDTH = 40;

inline std::string windowText(long long i) {
    char text[64];
    std::snprintf(text, sizeof text, "Record %lld of 10000", i % 10000);
    return text;
}

}  // namespace windowbench
