// Word-wrap editing: the buffer laid out over the lines of the field, a
// line padded with fillers, and the fillers dropped again on storing.
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/edit.h"
#include "dialogs/editshared.h"
#include "screen/formscreen.h"

using namespace editbuf;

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
