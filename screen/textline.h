// The one-line texts of a window besides its form: the comment and the
// message line, the texts of DISPLAY ... AT (labels), the error line over
// the whole screen, and the state of CONSTRUCT's editor for query texts
// longer than their field. They are kept so that a repaint shows them
// again, drawn in the current window on the terminal, and sent to the
// front end.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/buffer.h"
#include "frontend/gicmd.h"

class Edit;

// The comment or the message line of a window.
class TextLine {
public:
    GiCmd command;  // DisplayComment or DisplayMessage
    Buffer text;
    int line = -1;  // window line; negative: never shown
    int16_t attribute = static_cast<int16_t>(0x8000);

    explicit TextLine(GiCmd cmd) : command(cmd) {}
    // Stores the three and draws.
    void tlSet(const char* text, int attribute, int line);
    // Draws in the current window (nothing for a negative line): the line
    // blanked, then the text from column 0.
    void tlDisplay();
};

// A text of DISPLAY ... AT in a window's list of labels (newest first).
class Label {
public:
    Label* next = nullptr;
    int16_t column, line, attribute;
    Buffer text;

    Label(int line, int column, const char* text, int attribute);
    // The label at (line, column) gets the text and attribute and is drawn
    // again; else a new label goes to the front of the list and is drawn.
    static void lCreate(Label*& list, int line, int column, const char* text, int attribute);
    void lSet(const char* text, int attribute);
    // Draws in the current window.
    void lDisplay();
    // Unlinks a label from its list (it is not destroyed).
    static void lRemove(Label*& list, Label* label);
    // Destroys every label of a list, one after the other.
    static void lDestroyAll(Label*& list);
};

// What CONSTRUCT's overflow editor shows of the field being edited: the
// field's name and row, its width on the form, and the edit in progress
// (the shared edit buffer, its cursor and its capacity).
struct QueryView {
    const char* name = "";
    int row = 0;
    int width = 0;
    const char* text = "";
    int cursor = 0;
    int size = 0;
};

// CONSTRUCT's overflow editor of a window: the field whose query text is
// edited on the editor line, or none. A query text longer than its field
// is edited there, on the comment line, as wide as the window.
class WQuery {
public:
    Edit* edit = nullptr;
    int line = -1;
    int16_t changed = 0;  // the cursor went beyond the field's width

    // The field being edited (null when leaving): the editor opens when
    // the field's text is longer than the field, follows every edit while
    // it is open, and closes when another field's text fits.
    void qxSet(Edit* field, const QueryView* view);
    // One command of the editor: the front end's template, or on the
    // terminal the editor line drawn (blanked for QueryDestroy).
    int giQuery(GiCmd command, const QueryView& view);
    // The editor forgets its field.
    void qxForget() { edit = nullptr; }

private:
    // The last view shown, for the command that closes the editor.
    std::string name;
    int row = 0;
};

// DISPLAY ... AT in the current window; attribute 0x8000 takes the
// display attribute of OPTIONS. 0.
int windowDisplayYX(int line, int column, const char* text, int attribute);
// The current window's comment line (attribute 0) and message line.
void windowDisplayComment(const char* text);
void windowDisplayMessage(const char* text, int attribute);

// The error line: the text on the screen's error line over every window
// (rows of it separated by newlines when the resource
// "tovrun.error.line.number" asks for more than one row), with a bell.
// The caller's text is not changed. 0.
int windowDisplayError(const char* text, int attribute);
// Removes the error from the screen. 0.
int windowCloseError();
// Forgets the error line without sending anything (program end).
void errorLineReset();
// The terminal image of the error line, null when none (queued by every
// refresh above all windows).
class Wnd;
extern Wnd* errorImage;
