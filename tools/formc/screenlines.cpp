// The screen section: each screen line converted for the compiled form
// (fields blanked, tabs expanded, graphics characters coded) and the
// screen fields found in it, one entry per occurrence of a tag.
#include <cctype>
#include <cstring>
#include <string>

#include "forms/formfile.h"
#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/nodetext.h"

namespace {

// Most occurrences of one tag and most lines of one screen that the
// compiled form file can carry.
constexpr int MAX_ENTRIES = 65535;
constexpr int MAX_SCREEN_LINES = 32767;

}  // namespace

void FormBuild::screenLines(Node* node) {
    if (screen == nullptr)
        return;
    int count = node->childCount();
    if (count > MAX_SCREEN_LINES) {
        nodeError(node, FORMC_ERR_TOO_LONG, "the screen");
        return;
    }
    screen->lines.clear();
    int i = 0;
    for (Node* line = node->first; line != nullptr; line = line->next, i++)
        screen->lines.push_back(scanScreenLine(textOf(line), i, screen->index, line));
    if (count > form.lines)
        form.lines = static_cast<int16_t>(count);
}

std::string FormBuild::scanScreenLine(const std::string& text, int line, int screenIndex,
                                      const Node* at) {
    std::string out;
    bool graphics = false;
    bool inField = false;
    bool naming = false;
    int open = 0;  // column of the delimiter that opened the field
    std::string name;
    auto close = [&](int width) {
        if (name.empty())
            nodeError(at, FORMC_ERR_NO_TAG_NAME, open + 1);
        else
            addEntry(Ident(name.c_str()), open + 1, width, line, screenIndex, at);
        name.clear();
    };
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        int col = static_cast<int>(out.size());
        if (c == '\t') {
            out.append(static_cast<size_t>(8 - col % 8), ' ');
            continue;
        }
        bool escaped = false;
        if (c == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'g') {
                graphics = !graphics;
                i++;
                continue;
            }
            c = text[++i];  // the next character is ordinary text
            escaped = true;
        }
        if (inField) {
            if (!escaped && (c == '|' || c == ']' || c == ')')) {
                close(c == ')' ? 0 : col - open - 1);
                inField = c == '|';
                naming = inField;
                open = col;
            } else if (naming && (isalnum(static_cast<unsigned char>(c)) || c == '_')) {
                name += static_cast<char>(tolower(static_cast<unsigned char>(c)));
            } else if (naming && name.empty() && c == ' ') {
                // blanks before the tag: the tag is the first word inside
            } else {
                naming = false;
            }
            out += ' ';
            continue;
        }
        if (c == '[' && !escaped) {
            inField = naming = true;
            open = col;
            out += ' ';
            continue;
        }
        if (graphics && !escaped) {
            static const char pieces[] = "pqdb-|";
            const char* piece = strchr(pieces, c);
            if (piece != nullptr && c != '\0')
                c = static_cast<char>(piece - pieces + 1);
            else if (c >= 'a' && c <= 'z')
                c = ' ';
        }
        out += c;
    }
    // Blanks at the end of a line show nothing: a line longer than the file
    // can hold loses them (shorter lines are stored as they are).
    if (out.size() > static_cast<size_t>(FORM_FILE_LINE_MAX)) {
        size_t shown = out.find_last_not_of(' ');
        out.resize(shown == std::string::npos ? 0 : shown + 1);
    }
    if (out.size() > static_cast<size_t>(FORM_FILE_LINE_MAX))
        nodeError(at, FORMC_ERR_LINE_LONG, FORM_FILE_LINE_MAX);
    size_t width = out.size() > 0xFFFF ? 0xFFFF : out.size();
    if (width > foWidestLine)
        foWidestLine = static_cast<uint16_t>(width);
    return out;
}

void FormBuild::addEntry(const Ident& name, int column, int width, int line, int screenIndex,
                         const Node* at) {
    auto it = fieldsByName.find(name.get());
    if (it == fieldsByName.end()) {
        ScreenField* sf = new ScreenField(name, line, column, width);
        (screenFieldsTail != nullptr ? screenFieldsTail->next : form.screenFields) = sf;
        screenFieldsTail = sf;
        sf->screen = static_cast<int16_t>(screenIndex);
        fieldsByName.emplace(name.get(), sf);
        sf->addEntry(column, line, width);
        return;
    }
    ScreenField* sf = it->second;
    if (sf->screen != screenIndex) {
        nodeError(at, FORMC_ERR_TAG_SCREENS, name.get());
        return;
    }
    if (sf->entryCount() >= MAX_ENTRIES) {
        nodeError(at, FORMC_ERR_TOO_LONG, (std::string("field ") + name.get()).c_str());
        return;
    }
    // The steps of the file are unsigned: later occurrences must lie to the
    // right of or below the first.
    if (sf->entryCount() == 1) {
        if (column < sf->column) {
            nodeError(at, FORMC_ERR_ENTRY_ORDER, name.get());
            return;
        }
        sf->columnStep = static_cast<uint16_t>(column - sf->column);
    }
    if (sf->lineStep == 0)
        sf->lineStep = static_cast<uint16_t>(line - sf->line);
    if (line == sf->line)
        sf->perLine++;
    sf->addEntry(column, line, width);
}
