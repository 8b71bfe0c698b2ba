/*
 * Keeps the loaded forms and shows them on the current window, either through the front end's
 * command templates or by drawing on the terminal. openForm finds a form file, loads it, prepares
 * it and appends it to forms. A form it replaces is retired while a window shows it or formHold
 * holds it, and formSweep destroys it once neither is true. foInit places a form at its line and
 * resets its rows, and foDisplay then draws its screens, fields and scroll bars. Changes to rows
 * update the Entry and go out through giEntry.
 */
#include "screen/formscreen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "runtime/progenv.h"
#include "screen/window.h"

// Forms loaded by OPEN FORM, linked through next; wDisplayForm looks a form up here by its name.
Form* forms = nullptr;
// The last list-box scroll, which sfScroll clamps to plus or minus the number of rows, sent as %D
// of the next row command.
int scrollSize = 0;

namespace {

// Forms that OPEN FORM replaced while a window showed them or a dialog
// held them; destroyed once neither is so.
Form* retired = nullptr;
// Hold counts from formHold; an entry is erased when its count falls to 0, so an absent entry
// means the form is not held.
std::unordered_map<const Form*, int> holds;

// Checks each window reachable from currWindow through next, then the hold count.
bool inUse(const Form* f) {
    for (TovWindow* w = currWindow; w; w = w->next)
        if (w->form == f)
            return true;
    auto it = holds.find(f);
    return it != holds.end() && it->second > 0;
}

// Also drops the form's hold entry, so that a later form at the same address does not inherit the
// count.
void destroy(Form* f) {
    f->next = nullptr;  // a form's destructor takes the forms after it along
    holds.erase(f);
    delete f;
}

void retire(Form* f) {
    // Cleared before inUse and destroy, so that a destroyed form takes none of the forms after it
    // along.
    f->next = nullptr;
    if (!inUse(f)) {
        destroy(f);
        return;
    }
    f->next = retired;
    retired = f;
}

// Removes f from list when it is there and clears its link; a list without f is left unchanged.
void unlink(Form*& list, Form* f) {
    for (Form** p = &list; *p; p = &(*p)->next)
        if (*p == f) {
            *p = f->next;
            f->next = nullptr;
            return;
        }
}

// Saturates into 16 bits: 40000 becomes 32767 and -40000 becomes -32768.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// What a freshly loaded form needs for this screen: the records are not
// numbered any more; on the terminal nothing scrolls; a field shows as a
// list box only on the daemon's front end, with two rows or more in one
// column on consecutive lines, unless its attributes say "-nolist".
void prepare(Form& f) {
    for (ScreenRecord* r = f.records; r; r = r->next)
        r->numbered = 0;
    for (ScreenField* sf = f.screenFields; sf; sf = sf->next) {
        if (!wndGui())
            sf->flags &= static_cast<uint16_t>(~SF_SCROLL);
        bool list = Ui::gui == 1 && sf->entryCount() >= 2;
        if (list && !sf->options.isNull()) {
            std::string words = sf->options.get();
            // Splits the options at single blanks and compares each word with "-nolist"; "-x
            // -nolist" turns list off at the second word.
            for (size_t at = 0; list && at < words.size();) {
                size_t end = words.find(' ', at);
                if (words.compare(at, end == std::string::npos ? std::string::npos : end - at,
                                  "-nolist") == 0)
                    list = false;
                at = end == std::string::npos ? words.size() : end + 1;
            }
        }
        for (int k = 1; list && k < sf->entryCount(); k++)
            list = sf->entries[k].column == sf->entries[0].column &&
                   sf->entries[k].line == sf->entries[k - 1].line + 1;
        sf->listMode = list ? 1 : 0;
        // Only the default Entry widget is swapped; a field naming another widget keeps it.
        if (list && sf->widget == Ident("Entry"))
            sf->widget = Ident("List");
    }
}

Form* currentForm() { return currWindow ? currWindow->form : nullptr; }

// The terminal shows one screen of a form at a time.
bool onTerminalScreen(const Form* f, const ScreenField& sf) {
    // On the front end every screen counts, and without a form no screen is filtered out.
    return wndGui() || !f || sf.screen == f->currentScreen;
}

// FormDisplay and FormSelect: %S the screen's number, %X %Y the form's
// width and height, %m 1 for a form of several screens, %n its name, %t
// the screen's title, %y the form line.
int giForm(Form& f, const Screen* s, GiCmd cmd, int screen) {
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        switch (code) {
            case 'S':
                return giPutInt(screen);
            case 'X':
                return giPutInt(f.columns);
            case 'Y':
                return giPutInt(f.lines);
            case 'm':
                return giPutInt(f.screenCount > 1 ? 1 : 0);
            case 'n':
                return giPutIde(f.name.isNull() ? "" : f.name.get());
            case 't':
                return giPutStr(s && !s->title.isNull() ? s->title.get() : "");
            case 'y':
                return giPutInt(f.frontLine);
            default:
                return 0;
        }
    });
    // An expansion error skips the send and is returned; otherwise the result of the send is
    // returned.
    return rc != 0 ? rc : giSendCmd();
}

// DisplayLine: %l length, %y line, %x column.
int giLine(int length, int line, int column) {
    int rc = giExpand(giGetCap(GiCmd::DisplayLine), [&](char code) -> int {
        switch (code) {
            case 'l':
                return giPutInt(length);
            case 'y':
                return giPutInt(line);
            case 'x':
                return giPutInt(column);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

// A screen line for the front end: labels cut at runs of two or more
// blanks (left out) or of two or more "-" (sent as lines); a single blank
// or "-" stays in its label. Empty labels are not sent.
void cutLabels(const std::string& text, int line, int attribute) {
    std::string label;
    int start = 0;
    auto flush = [&] {
        if (!label.empty())
            giDisplay(GiCmd::DisplayLabel, label.c_str(), line, start, attribute, 0);
        label.clear();
    };
    int n = static_cast<int>(text.size());
    // Scans runs of equal characters. In "Name:  ---- x", "Name:" goes out at column 0, the two
    // blanks are dropped, the four dashes become a line of length 4 at column 7, and " x", with
    // its single blank kept, becomes a label at column 11.
    for (int i = 0; i < n;) {
        char c = text[static_cast<size_t>(i)];
        int run = 1;
        while (i + run < n && text[static_cast<size_t>(i + run)] == c)
            run++;
        if ((c == ' ' || c == '-') && run >= 2) {
            flush();
            if (c == '-')
                giLine(run, line, i);
            i += run;
            start = i;
            continue;
        }
        if (label.empty())
            start = i;
        label += c;
        i++;
    }
    flush();
}

void displayScreen(Form& f, Screen& s) {
    // The window line where foInit placed the form.
    int formLine = f.windowWord;
    if (wndGui()) {
        // Recorded so that a later setScreen to this screen sends nothing.
        f.currentScreen = s.index;
        giForm(f, &s, GiCmd::FormDisplay, s.index);
        for (int k = 0; k < s.lineCount(); k++)
            cutLabels(s.lines[static_cast<size_t>(k)], formLine + k, f.attribute);
        for (Box* b = s.boxes; b; b = b->next)
            wndDrawBox(b->height, b->width, b->line + formLine, b->column, 0);
        return;
    }
    // Everything below the form line is the form's.
    if (currWindow)
        wndErase(formLine, currWindow->height - formLine);
    for (int k = 0; k < s.lineCount(); k++) {
        const std::string& text = s.lines[static_cast<size_t>(k)];
        int n = static_cast<int>(text.size());
        // Each line is written from column 0 at its full length over the area erased above.
        wndDisplayField(formLine + k, 0, n, f.attribute, text.c_str(), n);
    }
}

// ScrollBarCreate, ScrollBarConfigure and ScrollBarDestroy of a screen
// array: %n its name, %D the rows it scrolls over, %T "listbox" or
// "entry", %d the rows shown, %o the offset, %x %y %Y its column, line and
// height.
int giScrollBar(ScreenRecord& r, GiCmd cmd) {
    // Nothing is sent on the terminal, or for a record of one row or less.
    if (!wndGui() || r.rows <= 1)
        return 0;
    int rc = giExpand(giGetCap(cmd), [&](char code) -> int {
        switch (code) {
            case 'n':
                return giPutIde(r.name.isNull() ? "" : r.name.get());
            case 'D':
                return giPutInt(r.scrollTotal);
            case 'T': {
                // The widget type follows the record's first member, giving listbox when that
                // member's screen field is in list mode.
                ScreenField* first = r.members ? r.members->screenField : nullptr;
                return giPutIde(first && first->listMode ? "listbox" : "entry");
            }
            case 'd':
                return giPutInt(r.scrollShown);
            case 'o':
                return giPutInt(r.scrollOffset);
            case 'x':
                return giPutInt(r.column);
            case 'y':
                return giPutInt(r.line);
            case 'Y':
                return giPutInt(r.height);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

// Every row of the fields on the form's current screen, as foDisplay
// shows them.
void displayFields(Form& f) {
    for (ScreenField* sf = f.screenFields; sf; sf = sf->next) {
        if (!onTerminalScreen(&f, *sf))
            continue;
        // A list box is created, filled and activated through row 0, and is selected at its
        // current row when that row is in range.
        if (sf->listMode && sf->entryCount() > 0) {
            giEntry(sf->entries[0], GiCmd::ListCreate);
            for (Entry& e : sf->entries)
                giEntry(e, GiCmd::ListSet);
            if (sf->listEnabled)
                giEntry(sf->entries[0], GiCmd::ListActivate);
            if (sf->currentEntry >= 0 && sf->currentEntry < sf->entryCount())
                giEntry(sf->entries[static_cast<size_t>(sf->currentEntry)], GiCmd::ListSelect);
            continue;
        }
        for (Entry& e : sf->entries) {
            giEntry(e, GiCmd::EntryCreate);
            // Empty rows are created without a set command.
            if (e.text.len() > 0)
                giEntry(e, GiCmd::EntrySet);
            if (e.enabled)
                giEntry(e, GiCmd::EntryActivate);
        }
    }
}

// The field or the members of the record a CLEAR or SCROLL names; its
// lookup error, or 0 with at least one field.
int lookupFields(Form& f, const char* name, FormField*& list, bool& record) {
    size_t len = std::strlen(name);
    // A name ending in ".*" names a whole record, so "cust.*" uses the members of record "cust";
    // ".*" alone is too short and is looked up as a field.
    record = len > 2 && std::strcmp(name + len - 2, ".*") == 0;
    if (record) {
        std::string recordName(name, len - 2);
        ScreenRecord* r = nullptr;
        if (f.lookupSR(r, Ident(recordName.c_str())) != 0) {
            rtsSetFormMsg(recordName.c_str());
            return FORM_ERR_NO_RECORD;
        }
        // list heads the record's member chain; callers follow next only when record is true.
        list = r->members;
        return 0;
    }
    if (f.lookupFF(list, Ident(name)) != 0) {
        rtsSetFormMsg(lookupFFName());
        return FORM_ERR_NO_FIELD;
    }
    return 0;
}

}  // namespace

// --- loading ----------------------------------------------------------------------

int openForm(Form*& out, const char* name, const char* file) {
    out = nullptr;
    // The name that alterExt gives for ".pzf" is searched along rtsFormPath(), and a null file
    // counts as empty.
    std::string withExt = File::alterExt(file ? file : "", ".pzf");
    const char* found = File::search(withExt.c_str(), rtsFormPath());
    if (!found) {
        rtsSetFormMsg(withExt.c_str());
        return FORM_ERR_NOT_FOUND;
    }
    Ident path(found);
    Ident id(name ? name : "");
    // Sweeps before the lookup, so that retired forms no longer in use are freed first.
    formSweep();
    if (Form* f = listFind(forms, id)) {
        // With the same name and the same found path, the loaded form is reused without reading
        // the file again; a different path replaces it.
        if (f->file == path) {
            out = f;
            return 0;
        }
        unlink(forms, f);
        retire(f);
    }
    Form* f = new Form(id);
    f->file = path;
    if (f->foLoad(path.get(), Ui::gui) != 0) {
        destroy(f);  // never kept: a later OPEN FORM tries the file again
        rtsSetFormMsg(path.get());
        return FORM_ERR_NOT_FOUND;
    }
    // Only a form that loaded is appended to forms and prepared.
    listAppend(forms, f);
    prepare(*f);
    out = f;
    return 0;
}

void formHold(Form* f) {
    if (f)
        holds[f]++;
}

void formRelease(Form* f) {
    auto it = holds.find(f);
    // Releasing a form that is not held does nothing, and a count that reaches 0 drops the entry.
    if (it != holds.end() && --it->second <= 0)
        holds.erase(it);
}

void formSweep() {
    // Walks by the address of each link, so a destroyed form is spliced out in place while forms
    // still in use keep their order.
    for (Form** p = &retired; *p;) {
        Form* f = *p;
        if (inUse(f)) {
            p = &f->next;
            continue;
        }
        *p = f->next;
        destroy(f);
    }
}

void formExit() {
    // Destroys every loaded and retired form, whether it is in use or not, and then clears all
    // holds.
    for (Form* list : {forms, retired})
        while (list) {
            Form* f = list;
            list = f->next;
            destroy(f);
        }
    forms = retired = nullptr;
    holds.clear();
}

// --- showing a form ---------------------------------------------------------------

int TovWindow::wDisplayForm(const char* formName, int attr) {
    // The window's form is set even when the name is unknown, which leaves it null.
    Form* f = listFind(forms, Ident(formName ? formName : ""));
    form = f;
    if (!f) {
        rtsSetFormMsg(formName ? formName : "");
        return WND_ERR_NO_FORM;
    }
    int formLine = optionsGet(OPT_FORM_LINE);
    wClearFrom(formLine);
    // Masking to 16 bits makes both -32768 and 0x8000 match.
    if ((attr & 0xFFFF) == 0x8000)
        attr = attribute;
    // foInit moves the rows to the form line and blanks them before foDisplay draws; formSweep
    // then frees a replaced form that is no longer shown or held.
    foInit(*f, formLine, attr);
    foDisplay(*f);
    formSweep();
    return 0;
}

int windowRedrawForm(Form* f) {
    // Nothing happens without a window or a form, or when the window already shows this form.
    if (!currWindow || !f || currWindow->form == f)
        return 0;
    // The menu pointer is saved before wClear and restored after it, and the menu is redrawn when
    // a display routine is installed.
    DialogMenu* menu = currWindow->menu;
    currWindow->wClear();
    currWindow->form = f;
    currWindow->wClearFrom(f->windowWord);
    foDisplay(*f);
    if (menu) {
        currWindow->menu = menu;
        if (wndDialogOps.menuDisplay)
            wndDialogOps.menuDisplay(menu);
    }
    formSweep();
    return 0;
}

void foInit(Form& f, int line, int attr) {
    int delta = line - f.windowWord;
    f.windowWord = clamp16(line);
    f.frontLine = clamp16(line);
    f.attribute = static_cast<int16_t>(attr);
    for (ScreenField* sf = f.screenFields; sf; sf = sf->next) {
        sf->listEnabled = 0;
        // A value of -1 means no row is highlighted, and sfSetHighlight compares against it.
        sf->currentEntry = -1;
        for (Entry& e : sf->entries) {
            e.line = clamp16(e.line + delta);
            e.enabled = 0;
            e.attribute = static_cast<int16_t>(attr);
            e.text = "";
        }
    }
    for (ScreenRecord* r = f.records; r; r = r->next) {
        // A total of 0 means no bar, so foDisplay draws none until srSetSB sets one.
        r->scrollTotal = 0;
        r->line = clamp16(r->line + delta);
    }
}

void foDisplay(Form& f) {
    for (Screen* s = f.screens; s; s = s->next)
        if (wndGui() || s->index == f.currentScreen)
            displayScreen(f, *s);
    displayFields(f);
    for (ScreenRecord* r = f.records; r; r = r->next)
        if (r->scrollTotal != 0) {
            giScrollBar(*r, GiCmd::ScrollBarCreate);
            giScrollBar(*r, GiCmd::ScrollBarConfigure);
        }
}

void setScreen(Form& f, int n) {
    // For the screen already current, nothing is sent or drawn.
    if (n == f.currentScreen)
        return;
    f.currentScreen = static_cast<int16_t>(n);
    if (wndGui()) {
        // The front end switches screens itself from FormSelect, which is sent without a title.
        giForm(f, nullptr, GiCmd::FormSelect, n);
        return;
    }
    // On the terminal only the current window's form is redrawn; for any other form just the
    // number changes.
    if (currentForm() != &f)
        return;
    for (Screen* s = f.screens; s; s = s->next)
        if (s->index == n)
            displayScreen(f, *s);
    displayFields(f);
}

// --- rows --------------------------------------------------------------------------

Entry& sfEntry(ScreenField& sf, int i) {
    // A row out of range is reported as internal error i_form 198.
    if (i < 0 || i >= sf.entryCount())
        msgInternalError("i_form", 198);
    return sf.entries[static_cast<size_t>(i)];
}

const char* sfBufferGet(ScreenField& sf, int i) { return sfEntry(sf, i).text.text; }

void sfBufferSet(ScreenField& sf, const char* text, int i) {
    Entry& e = sfEntry(sf, i);
    // An unchanged text sends nothing.
    if (!(e.text != text))
        return;
    e.text = text;
    giEntry(e, sf.listMode ? GiCmd::ListSet : GiCmd::EntrySet);
}

void sfSetHighlight(ScreenField& sf, int i) {
    if (sf.currentEntry == i)
        return;
    // A list box only selects the new row, while plain entries resend the old row with %s as 0 and
    // the new row with %s as 1.
    int old = sf.currentEntry;
    sf.currentEntry = i;
    if (sf.listMode) {
        if (i >= 0)
            giEntry(sfEntry(sf, i), GiCmd::ListSelect);
        return;
    }
    if (old >= 0 && old < sf.entryCount())
        giEntry(sfEntry(sf, old), GiCmd::EntrySelect);
    if (i >= 0)
        giEntry(sfEntry(sf, i), GiCmd::EntrySelect);
}

void sfSetAttribute(ScreenField& sf, int attr, int i) {
    if (sf.listMode) {
        // In a list box only a reverse attribute that is not 0x8000 acts, by selecting that row;
        // no attribute is stored.
        if ((attr & 0xFFFF) != 0x8000 && (attr & ATTR_REVERSE))
            sfSetHighlight(sf, i);
        return;
    }
    Entry& e = sfEntry(sf, i);
    int old = e.attribute & 0xFFFF;
    int now = attr & 0xFFFF;
    e.attribute = static_cast<int16_t>(attr);
    // Here 0x8000 counts as 0, so a change from 0x8000 to 0 sends nothing.
    if ((old == 0x8000 ? 0 : old) == (now == 0x8000 ? 0 : now))
        return;
    giEntry(e, GiCmd::EntryConfigure);
    bool wasInvisible = old != 0x8000 && (old & ATTR_INVISIBLE);
    bool isInvisible = now != 0x8000 && (now & ATTR_INVISIBLE);
    // A row that stops being invisible gets its text sent again, because invisible rows go out as
    // blanks.
    if (wasInvisible && !isInvisible)
        giEntry(e, GiCmd::EntrySet);
}

void sfClear(ScreenField& sf, int i) {
    int from = i, to = i;
    // A word-wrapped field clears all of its rows, whatever i is.
    if (sf.flags & SF_WORDWRAP) {
        from = 0;
        to = sf.entryCount() - 1;
    }
    for (int k = from; k <= to; k++) {
        Entry& e = sfEntry(sf, k);
        e.text = "";
        e.attribute = WND_ATTR_NONE;
        giEntry(e, sf.listMode ? GiCmd::ListSet : GiCmd::EntrySet);
    }
}

void sfScroll(ScreenField& sf, int n) {
    int rows = sf.entryCount();
    if (n == 0 || rows < 2)
        return;
    // Rows outside the field read as empty.
    auto textOf = [&](long k) -> std::string {
        return k >= 0 && k < rows ? sf.entries[static_cast<size_t>(k)].text.text : "";
    };
    auto put = [&](int k, const std::string& text) {
        if (sf.listMode)
            sf.entries[static_cast<size_t>(k)].text = text.c_str();
        else
            sfBufferSet(sf, text.c_str(), k);
    };
    // The walk goes against the move so that no row is overwritten before it is read: with 3 rows
    // and n = 1, row 2 takes row 1, row 1 takes row 0, and row 0 becomes empty.
    if (n > 0)
        for (int k = rows - 1; k >= 0; k--)
            put(k, textOf(static_cast<long>(k) - n));
    else
        for (int k = 0; k < rows; k++)
            put(k, textOf(static_cast<long>(k) - n));
    if (sf.listMode) {
        // For example, n = 5 on 3 rows stores 3.
        scrollSize = std::clamp(n, -rows, rows);
        giEntry(sf.entries[0], GiCmd::ListScroll);
    }
}

void ffClear(FormField& ff, int i) {
    // Fields without a screen field ignore clear, scroll and set, and they read as an empty text.
    if (ff.screenField)
        sfClear(*ff.screenField, i);
}

void ffScroll(FormField& ff, int n) {
    if (ff.screenField)
        sfScroll(*ff.screenField, n);
}

const char* ffBufferGet(FormField& ff, int i) {
    return ff.screenField ? sfBufferGet(*ff.screenField, i) : "";
}

void ffBufferSet(FormField& ff, const char* text, int i) {
    if (ff.screenField)
        sfBufferSet(*ff.screenField, text, i);
}

// --- CLEAR FORM, CLEAR and SCROLL of fields ----------------------------------------------

int clearForm() {
    Form* f;
    if (int rc = windowGetForm(f))
        return rc;
    // Every row of every field is cleared, so a word-wrapped field is cleared once for each of its
    // rows.
    for (ScreenField* sf = f->screenFields; sf; sf = sf->next)
        for (int k = 0; k < sf->entryCount(); k++)
            sfClear(*sf, k);
    return 0;
}

int formFieldClear(const char* name, int row) {
    Form* f;
    if (int rc = windowGetForm(f))
        return rc;
    FormField* list = nullptr;
    bool record = false;
    if (int rc = lookupFields(*f, name ? name : "", list, record))
        return rc;
    // A single field is visited once, and a record visits each of its members through next.
    for (FormField* ff = list; ff; ff = record ? ff->next : nullptr) {
        ScreenField* sf = ff->screenField;
        // The first member without that row stops the walk with FORM_ERR_ROW, and the members
        // before it stay cleared.
        if (!sf || row < 0 || row >= sf->entryCount()) {
            rtsSetFormMsg(name);
            return FORM_ERR_ROW;
        }
        sfClear(*sf, row);
    }
    return 0;
}

int formFieldScroll(const char* name, int count) {
    Form* f;
    if (int rc = windowGetForm(f))
        return rc;
    FormField* list = nullptr;
    bool record = false;
    if (int rc = lookupFields(*f, name ? name : "", list, record))
        return rc;
    for (FormField* ff = list; ff; ff = record ? ff->next : nullptr)
        ffScroll(*ff, count);
    return 0;
}

// --- showing rows ---------------------------------------------------------------------

namespace {

// The identifier of a text of the field (an empty one for none).
int putIde(const Ident& text) { return giPutIde(text.isNull() ? "" : text.get()); }

// A row's command for the front end; the row's name there is the field
// name and the row's line ("%s_%d"; a list box is named by its first row).
int giEntryFront(Entry& e, GiCmd command, int cursor) {
    ScreenField& sf = *e.owner;
    // The row's index is its offset in the entries vector.
    int index = static_cast<int>(&e - sf.entries.data());
    int attribute = e.attribute & 0xFFFF;
    bool list = sf.listMode != 0;
    int nameLine = list && sf.entryCount() > 0 ? sf.entries[0].line : e.line;
    std::string name = std::string(sf.name.get()) + "_" + std::to_string(nameLine);
    bool invisible = attribute != 0x8000 && (attribute & ATTR_INVISIBLE);
    // Invisible rows send as many blanks as the cursor position, clamped to 0 through 79.
    std::string text = invisible ? std::string(static_cast<size_t>(std::clamp(cursor, 0, 79)), ' ')
                                 : std::string(e.text.text);
    int enabled = list ? sf.listEnabled : e.enabled;
    // A list box counts as selected when any of its rows is current.
    bool selected = list ? sf.currentEntry >= 0 : index == sf.currentEntry;
    int rc = giExpand(giGetCap(command), [&](char code) -> int {
        switch (code) {
            case 'n':
                return giPutIde(name.c_str());
            case 'x':
                return giPutInt(e.column);
            case 'y':
                return giPutInt(e.line);
            case 'l':
                return giPutInt(sf.width);
            case 'd':
                return giPutInt(sf.entryCount());
            case 'i':
            case 'j':
                return giPutInt(index);
            case 'I':
                return giPutInt(cursor);
            case 'v':
                return giPutStr(text.c_str());
            case 'V':
                return giPutStr((" " + text + " ").c_str());
            case 'c':
            case 'A':
            case 'B':
            case 'R':
            case 'U':
            case 'N':
            case 'H':
                return giPutAttribute(code, attribute);
            case 'e':
                return giPutInt(enabled);
            case 'E':
                return giPutIde(enabled ? "Active" : "Normal");
            case 's':
                return giPutInt(selected ? 1 : 0);
            case 'S':
                return giPutIde(selected ? "Active" : "Normal");
            case 'W':
                return putIde(sf.widget);
            case 'C':
                return putIde(sf.className);
            case 'O':
                return putIde(sf.config);
            case 'r':
                return putIde(sf.include);
            case 't':
                return giPutStr(sf.status.isNull() ? "" : sf.status.get());
            case 'L':
                return giPutInt(sf.capacity);
            case 'T':
                return giPutInt(sf.lastField);
            case 'D':
                return giPutInt(scrollSize);
            default:
                return 0;
        }
    });
    return rc != 0 ? rc : giSendCmd();
}

}  // namespace

int giEntry(Entry& e, GiCmd command) {
    ScreenField* sf = e.owner;
    // Rows without an owner, and fields that are unnamed or removed, send nothing.
    if (!sf || sf->name.isNull() || (sf->flags & SF_REMOVED))
        return 0;
    Form* f = currentForm();
    int width = sf->width;
    int cursor = sf->cursor;
    // A word-wrapped field's cursor is taken within one row: width 10 and cursor 23 give 3.
    if ((sf->flags & SF_WORDWRAP) && width > 0)
        cursor %= width;
    if (wndGui()) {
        // The field's screen is selected before any front-end command.
        if (f)
            setScreen(*f, sf->screen);
        return giEntryFront(e, command, cursor);
    }
    // On the terminal only a cursor move switches screens; other commands for a hidden screen are
    // dropped.
    if (f && command == GiCmd::EntryCursor)
        setScreen(*f, sf->screen);
    if (!onTerminalScreen(f, *sf))
        return 0;  // shown when its screen is
    switch (command) {
        case GiCmd::EntryCursor:
            wndSetCursor(e.line, e.column + cursor);
            break;
        case GiCmd::EntryCreate: {
            const char* d = f && !f->delimiters.isNull() ? f->delimiters.get() : "";
            // With at least two delimiter characters, the first is drawn just left of the row and
            // the second just right of it.
            if (std::strlen(d) >= 2) {
                wndDisplayField(e.line, e.column - 1, 1, e.attribute, d, 1);
                wndDisplayField(e.line, e.column + width, 1, e.attribute, d + 1, 1);
            }
            wndDisplayField(e.line, e.column, width, e.attribute, "", 0);
            break;
        }
        default:
            wndDisplayField(e.line, e.column, width, e.attribute, e.text.text, e.text.len());
            break;
    }
    return 0;
}

int giScreenField(ScreenField& sf, GiCmd command) {
    // A field without rows sends nothing; otherwise row 0 stands for the whole field.
    return sf.entryCount() > 0 ? giEntry(sf.entries[0], command) : 0;
}

void srSetSB(ScreenRecord& r, int total, int shown, int offset) {
    // With the same total only the shown rows and the offset change and the bar is configured
    // again; a total of 0 that stays 0 sends nothing.
    if (total == r.scrollTotal) {
        if (total == 0)
            return;
        r.scrollShown = clamp16(shown);
        r.scrollOffset = clamp16(offset);
        giScrollBar(r, GiCmd::ScrollBarConfigure);
        return;
    }
    r.scrollTotal = clamp16(total);
    r.scrollShown = clamp16(shown);
    r.scrollOffset = clamp16(offset);
    // A new total of 0 destroys the bar, and any other new total creates the bar and configures
    // it.
    if (total == 0) {
        giScrollBar(r, GiCmd::ScrollBarDestroy);
        return;
    }
    giScrollBar(r, GiCmd::ScrollBarCreate);
    giScrollBar(r, GiCmd::ScrollBarConfigure);
}
