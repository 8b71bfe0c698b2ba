#include "screen/formscreen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "runtime/progenv.h"
#include "screen/window.h"

Form* forms = nullptr;
int scrollSize = 0;

namespace {

// Forms that OPEN FORM replaced while a window showed them or a dialog
// held them; destroyed once neither is so.
Form* retired = nullptr;
std::unordered_map<const Form*, int> holds;

bool inUse(const Form* f) {
    for (TovWindow* w = currWindow; w; w = w->next)
        if (w->form == f)
            return true;
    auto it = holds.find(f);
    return it != holds.end() && it->second > 0;
}

void destroy(Form* f) {
    f->next = nullptr;  // a form's destructor takes the forms after it along
    holds.erase(f);
    delete f;
}

void retire(Form* f) {
    f->next = nullptr;
    if (!inUse(f)) {
        destroy(f);
        return;
    }
    f->next = retired;
    retired = f;
}

void unlink(Form*& list, Form* f) {
    for (Form** p = &list; *p; p = &(*p)->next)
        if (*p == f) {
            *p = f->next;
            f->next = nullptr;
            return;
        }
}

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
        if (list && sf->widget == Ident("Entry"))
            sf->widget = Ident("List");
    }
}

Form* currentForm() { return currWindow ? currWindow->form : nullptr; }

// The terminal shows one screen of a form at a time.
bool onTerminalScreen(const Form* f, const ScreenField& sf) {
    return wndGui() || !f || sf.screen == f->currentScreen;
}

void displayScreen(Form& f, Screen& s) {
    if (wndGui())
        return;
    int formLine = f.windowWord;
    // Everything below the form line is the form's.
    if (currWindow)
        wndErase(formLine, currWindow->height - formLine);
    for (int k = 0; k < s.lineCount(); k++) {
        const std::string& text = s.lines[static_cast<size_t>(k)];
        int n = static_cast<int>(text.size());
        wndDisplayField(formLine + k, 0, n, f.attribute, text.c_str(), n);
    }
}

// Every row of the fields on the form's current screen, as foDisplay
// shows them.
void displayFields(Form& f) {
    for (ScreenField* sf = f.screenFields; sf; sf = sf->next) {
        if (!onTerminalScreen(&f, *sf))
            continue;
        for (Entry& e : sf->entries) {
            giEntry(e, GiCmd::EntryCreate);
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
    record = len > 2 && std::strcmp(name + len - 2, ".*") == 0;
    if (record) {
        std::string recordName(name, len - 2);
        ScreenRecord* r = nullptr;
        if (f.lookupSR(r, Ident(recordName.c_str())) != 0) {
            rtsSetFormMsg(recordName.c_str());
            return FORM_ERR_NO_RECORD;
        }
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
    std::string withExt = File::alterExt(file ? file : "", ".pzf");
    const char* found = File::search(withExt.c_str(), rtsFormPath());
    if (!found) {
        rtsSetFormMsg(withExt.c_str());
        return FORM_ERR_NOT_FOUND;
    }
    Ident path(found);
    Ident id(name ? name : "");
    formSweep();
    if (Form* f = listFind(forms, id)) {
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
    if (it != holds.end() && --it->second <= 0)
        holds.erase(it);
}

void formSweep() {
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
    Form* f = listFind(forms, Ident(formName ? formName : ""));
    form = f;
    if (!f) {
        rtsSetFormMsg(formName ? formName : "");
        return WND_ERR_NO_FORM;
    }
    int formLine = optionsGet(OPT_FORM_LINE);
    wClearFrom(formLine);
    if ((attr & 0xFFFF) == 0x8000)
        attr = attribute;
    foInit(*f, formLine, attr);
    foDisplay(*f);
    formSweep();
    return 0;
}

int windowRedrawForm(Form* f) {
    if (!currWindow || !f || currWindow->form == f)
        return 0;
    DialogMenu* menu = currWindow->menu;
    currWindow->wClear();
    currWindow->form = f;
    currWindow->wClearFrom(f->windowWord);
    foDisplay(*f);
    if (menu) {
        currWindow->menu = menu;
        if (wndMenuDisplay)
            wndMenuDisplay(menu);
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
        sf->currentEntry = -1;
        for (Entry& e : sf->entries) {
            e.line = clamp16(e.line + delta);
            e.enabled = 0;
            e.attribute = static_cast<int16_t>(attr);
            e.text = "";
        }
    }
    for (ScreenRecord* r = f.records; r; r = r->next) {
        r->scrollTotal = 0;
        r->line = clamp16(r->line + delta);
    }
}

void foDisplay(Form& f) {
    for (Screen* s = f.screens; s; s = s->next)
        if (wndGui() || s->index == f.currentScreen)
            displayScreen(f, *s);
    displayFields(f);
}

void setScreen(Form& f, int n) {
    if (n == f.currentScreen)
        return;
    f.currentScreen = static_cast<int16_t>(n);
    if (wndGui() || currentForm() != &f)
        return;
    for (Screen* s = f.screens; s; s = s->next)
        if (s->index == n)
            displayScreen(f, *s);
    displayFields(f);
}

// --- rows --------------------------------------------------------------------------

Entry& sfEntry(ScreenField& sf, int i) {
    if (i < 0 || i >= sf.entryCount())
        msgInternalError("i_form", 198);
    return sf.entries[static_cast<size_t>(i)];
}

const char* sfBufferGet(ScreenField& sf, int i) { return sfEntry(sf, i).text.text; }

void sfBufferSet(ScreenField& sf, const char* text, int i) {
    Entry& e = sfEntry(sf, i);
    if (!(e.text != text))
        return;
    e.text = text;
    giEntry(e, sf.listMode ? GiCmd::ListSet : GiCmd::EntrySet);
}

void sfSetHighlight(ScreenField& sf, int i) {
    if (sf.currentEntry == i)
        return;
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
        if ((attr & 0xFFFF) != 0x8000 && (attr & ATTR_REVERSE))
            sfSetHighlight(sf, i);
        return;
    }
    Entry& e = sfEntry(sf, i);
    int old = e.attribute & 0xFFFF;
    int now = attr & 0xFFFF;
    e.attribute = static_cast<int16_t>(attr);
    if ((old == 0x8000 ? 0 : old) == (now == 0x8000 ? 0 : now))
        return;
    giEntry(e, GiCmd::EntryConfigure);
    bool wasInvisible = old != 0x8000 && (old & ATTR_INVISIBLE);
    bool isInvisible = now != 0x8000 && (now & ATTR_INVISIBLE);
    if (wasInvisible && !isInvisible)
        giEntry(e, GiCmd::EntrySet);
}

void sfClear(ScreenField& sf, int i) {
    int from = i, to = i;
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
    auto textOf = [&](long k) -> std::string {
        return k >= 0 && k < rows ? sf.entries[static_cast<size_t>(k)].text.text : "";
    };
    auto put = [&](int k, const std::string& text) {
        if (sf.listMode)
            sf.entries[static_cast<size_t>(k)].text = text.c_str();
        else
            sfBufferSet(sf, text.c_str(), k);
    };
    if (n > 0)
        for (int k = rows - 1; k >= 0; k--)
            put(k, textOf(static_cast<long>(k) - n));
    else
        for (int k = 0; k < rows; k++)
            put(k, textOf(static_cast<long>(k) - n));
    if (sf.listMode) {
        scrollSize = std::clamp(n, -rows, rows);
        giEntry(sf.entries[0], GiCmd::ListScroll);
    }
}

void ffClear(FormField& ff, int i) {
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
    for (FormField* ff = list; ff; ff = record ? ff->next : nullptr) {
        ScreenField* sf = ff->screenField;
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

int giEntry(Entry& e, GiCmd command) {
    ScreenField* sf = e.owner;
    if (!sf || sf->name.isNull() || (sf->flags & SF_REMOVED))
        return 0;
    Form* f = currentForm();
    int width = sf->width;
    int cursor = sf->cursor;
    if ((sf->flags & SF_WORDWRAP) && width > 0)
        cursor %= width;
    if (wndGui())
        return 0;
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
    return sf.entryCount() > 0 ? giEntry(sf.entries[0], command) : 0;
}

void srSetSB(ScreenRecord& r, int total, int shown, int offset) {
    if (total == r.scrollTotal) {
        if (total == 0)
            return;
        r.scrollShown = clamp16(shown);
        r.scrollOffset = clamp16(offset);
        return;
    }
    r.scrollTotal = clamp16(total);
    r.scrollShown = clamp16(shown);
    r.scrollOffset = clamp16(offset);
}
