/*
 * Draws a window's one-line texts: the comment and message lines at the rows the options give,
 * labels placed at a line and column in a per-window list, the error line, and CONSTRUCT's
 * overflow editor on the comment line. Each drawing either sends a front-end command when wndGui()
 * is true or writes cells on the terminal. On the terminal the error line is its own terminal
 * window, errorImage, reopened only when its row changes, with errorShown and errorLine
 * remembering what is up; windowCloseError and errorLineReset take it down. WQuery keeps the field
 * it edits so that its close command can name it.
 */
#include "screen/textline.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "forms/form.h"
#include "foundation/res.h"
#include "screen/window.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"

// Terminal window holding the error rows; null when none is open.
Wnd* errorImage = nullptr;

namespace {

bool errorShown = false;
// -1 matches no clamped row, so the next display opens a fresh image.
int errorLine = -1;

int textLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

}  // namespace

// --- comment and message lines -----------------------------------------------------

void TextLine::tlSet(const char* t, int attr, int ln) {
    text = t;
    attribute = static_cast<int16_t>(attr);
    line = ln;
    tlDisplay();
}

void TextLine::tlDisplay() {
    // A negative line means the text has no row to show on.
    if (line < 0)
        return;
    if (wndGui()) {
        giDisplay(command, text.text, line, 0, attribute, currWindow ? currWindow->width : 0);
        return;
    }
    // The whole row is erased first so a shorter text leaves nothing of the previous one.
    wndErase(line, 1);
    int n = text.len();
    wndDisplayField(line, 0, n, attribute, text.text, n);
}

void windowDisplayComment(const char* text) {
    if (currWindow)
        currWindow->comment.tlSet(text, 0, optionsGet(OPT_COMMENT_LINE));
}

void windowDisplayMessage(const char* text, int attribute) {
    if (currWindow)
        currWindow->message.tlSet(text, attribute, optionsGet(OPT_MESSAGE_LINE));
}

// --- labels --------------------------------------------------------------------------

Label::Label(int ln, int col, const char* t, int attr)
    : column(static_cast<int16_t>(col)),
      line(static_cast<int16_t>(ln)),
      attribute(static_cast<int16_t>(attr)) {
    text = t;
}

void Label::lCreate(Label*& list, int ln, int col, const char* t, int attr) {
    // A label at the same line and column is rewritten in place rather than stacked as a second
    // one.
    for (Label* l = list; l; l = l->next)
        if (l->line == static_cast<int16_t>(ln) && l->column == static_cast<int16_t>(col)) {
            l->lSet(t, attr);
            l->lDisplay();
            return;
        }
    // New labels go to the front of the list.
    Label* l = new Label(ln, col, t, attr);
    l->next = list;
    list = l;
    l->lDisplay();
}

void Label::lSet(const char* t, int attr) {
    text = t;
    attribute = static_cast<int16_t>(attr);
}

void Label::lDisplay() {
    if (wndGui()) {
        giDisplay(GiCmd::DisplayAt, text.text, line, column, attribute, 0);
        return;
    }
    int n = text.len();
    wndDisplayField(line, column, n, attribute, text.text, n);
}

void Label::lRemove(Label*& list, Label* label) {
    // Only unlinks; the caller keeps the label and must delete it.
    for (Label** p = &list; *p; p = &(*p)->next)
        if (*p == label) {
            *p = label->next;
            label->next = nullptr;
            return;
        }
}

void Label::lDestroyAll(Label*& list) {
    while (list) {
        Label* l = list;
        list = l->next;
        delete l;
    }
}

int windowDisplayYX(int line, int column, const char* text, int attribute) {
    if (!currWindow)
        return 0;
    // Low 16 bits of 0x8000, the int -32768 included, ask for the display attribute option.
    if ((attribute & 0xFFFF) == 0x8000)
        attribute = optionsGet(OPT_DISPLAY_ATTRIBUTE);
    Label::lCreate(currWindow->labels, line, column, text ? text : "", attribute);
    return 0;
}

// --- the error line ------------------------------------------------------------------

int windowDisplayError(const char* text, int attribute) {
    if (!text)
        text = "";
    int line = optionsGet(OPT_ERROR_LINE);
    // The resource gives the number of error rows; anything below 1 counts as 1.
    int rows = std::max(Res::resGetNum("tovrun.error.line.number"), 1);
    if (wndGui()) {
        // A row per line of the text, the row number in the column's place.
        if (rows >= 2) {
            // Example: the text a, newline, b sends a with column 0 and b with column 1; a
            // trailing newline sends no empty last row.
            int k = 0;
            const char* piece = text;
            for (const char* nl; (nl = std::strchr(piece, '\n')) != nullptr; piece = nl + 1, k++)
                giDisplay(GiCmd::DisplayError, std::string(piece, nl).c_str(), line, k, attribute,
                          0);
            if (*piece)
                giDisplay(GiCmd::DisplayError, piece, line, k, attribute, 0);
        } else if (*text) {
            giDisplay(GiCmd::DisplayError, text, line, 0, attribute, 0);
        }
    } else {
        // The rows lie on the screen whatever the resource and the option.
        int lines = twLindim();
        rows = std::min(rows, lines);
        line = std::clamp(line, 0, lines - rows);
        // An image already shown at the same row is reused and only erased.
        if (!errorShown || !errorImage || line != errorLine) {
            twClose(errorImage);
            errorImage = twOpen(rows, twColdim(), line, 0, 0, 0);
        }
        twErase(errorImage);
        uint32_t cell = wndAttr(attribute & 0xFFFF);
        if (rows >= 2) {
            int row = 0;
            const char* piece = text;
            // Text past the last row is dropped.
            for (const char* nl; (nl = std::strchr(piece, '\n')) != nullptr && row < rows;
                 piece = nl + 1, row++) {
                int n = static_cast<int>(nl - piece);
                twDisplay(errorImage, row, 0, n, cell, piece, n);
            }
            if (row < rows && *piece) {
                int n = textLength(piece);
                twDisplay(errorImage, row, 0, n, cell, piece, n);
            }
        } else {
            int n = textLength(text);
            twDisplay(errorImage, 0, 0, n, cell, text, n);  // a newline shows blank
        }
        // The bell rings on every terminal error display.
        twBell();
    }
    // Remembered so that the next call can reuse the image and windowCloseError knows something is
    // shown.
    errorLine = line;
    errorShown = true;
    return 0;
}

int windowCloseError() {
    if (errorShown && wndGui())
        giSimple(GiCmd::ErrorDestroy, nullptr);
    if (errorShown && !wndGui()) {
        twClose(errorImage);
        errorImage = nullptr;
    }
    errorShown = false;
    return 0;
}

void errorLineReset() {
    // Unlike windowCloseError, this closes whatever errorShown says and forgets the row.
    twClose(errorImage);
    errorImage = nullptr;
    errorShown = false;
    errorLine = -1;
}

// --- CONSTRUCT's overflow editor -------------------------------------------------------

void WQuery::qxSet(Edit* field, const QueryView* view) {
    // Moving to another field clears changed; for the same field it stays as it was.
    if (field != edit)
        changed = 0;
    // The command that closes the editor names the field it held.
    auto close = [this] {
        if (edit) {
            // The destroy command names the field by the stored name and row, not by the new view.
            QueryView held;
            held.name = name.c_str();
            held.row = row;
            giQuery(GiCmd::QueryDestroy, held);
        }
        edit = nullptr;
    };
    // A null field or view closes any open editor.
    if (!field || !view) {
        close();
        return;
    }
    // A new field whose text fits its width needs no overflow editor, so any open one closes.
    if (field != edit && textLength(view->text) <= view->width) {
        close();
        return;
    }
    if (!edit) {
        // The row is fixed when the editor opens; later changes of the comment line do not move
        // it.
        line = optionsGet(OPT_COMMENT_LINE);
        edit = field;
        giQuery(GiCmd::QueryCreate, *view);
    }
    edit = field;
    name = view->name ? view->name : "";
    row = view->row;
    // changed turns on once the cursor has gone past the field width.
    if (view->width < view->cursor)
        changed = 1;
    giQuery(GiCmd::QueryEdit, *view);
}

int WQuery::giQuery(GiCmd command, const QueryView& view) {
    if (wndGui()) {
        // Each code letter of the capability string is replaced by a value of the view or the
        // editor's line; unknown letters add nothing.
        int rc = giExpand(giGetCap(command), [&](char code) -> int {
            switch (code) {
                case 'I':
                    return giPutInt(view.cursor);
                case 'i':
                    return giPutInt(view.row);
                case 'n':
                    return giPutIde(view.name);
                case 'v':
                    return giPutStr(view.text);
                case 'y':
                    return giPutInt(line);
                default:
                    return 0;
            }
        });
        // The command is sent only when the expansion succeeded.
        return rc != 0 ? rc : giSendCmd();
    }
    if (line < 0)
        return 0;
    wndErase(line, 1);
    // Closing leaves the line blank; the comment line is shown again by
    // the dialog when it is its line.
    if (command == GiCmd::QueryDestroy)
        return 0;
    Form* f = currWindow ? currWindow->form : nullptr;
    const char* d = f && !f->delimiters.isNull() ? f->delimiters.get() : "";
    // Example: size 10 puts the delimiters in columns 0 and 11 and the text in 1 to 10, with the
    // cursor shifted right by one.
    if (std::strlen(d) >= 2) {  // the first two characters, as around a field
        wndDisplayField(line, 0, 1, 0, d, 1);
        wndDisplayField(line, view.size + 1, 1, 0, d + 1, 1);
    }
    wndDisplayField(line, 1, view.size, 0, view.text, textLength(view.text));
    wndSetCursor(line, view.cursor + 1);
    return 0;
}
