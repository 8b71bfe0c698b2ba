/*
 * Implements DialogF, the base of the dialogs that edit form fields, and DialogDisplay.
 * registerTarget turns a statement's variables into a linked list of Edit objects, and
 * registerFormField then binds them in order to form fields or screen-record members, with
 * currField marking the next editor to pair. At run time runFields alternates between two things:
 * stepping a small program of CO_ codes through interprete, and reading keys through enterKey.
 * interprete moves between fields, stores and shows them, and chooses which BEFORE or AFTER event
 * to hand back. runFields returns as soon as currentEvent is not 0. The static glbInField holds
 * the form field last entered, for INFIELD; each dialog saves it on construction and puts it back
 * when it is destroyed.
 */
#include "dialogs/dialogf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/construct.h"
#include "dialogs/edit.h"
#include "dialogs/keyinput.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "runtime/stack.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"

// These are the programs that interprete steps through, each ending in CO_END. coInputBefore
// starts the statement, raises BEFORE, goes to the first field, then enters and shows it.
const int coInputBefore[] = {CO_START, CO_BEFORE, CO_FIRST, CO_ENTER, CO_DISPLAY, CO_END};
const int coInputNext[] = {CO_LEAVE, CO_NEXT, CO_ENTER, CO_DISPLAY, CO_END};
const int coInputPrev[] = {CO_LEAVE, CO_PREV, CO_ENTER, CO_DISPLAY, CO_END};
const int coInputUp[] = {CO_LEAVE, CO_UP, CO_ENTER, CO_DISPLAY, CO_END};
const int coInputDown[] = {CO_LEAVE, CO_DOWN, CO_ENTER, CO_DISPLAY, CO_END};
// Accept leaves the field, validates every field, raises AFTER, clears the last key, then enters
// and shows a field again.
const int coInputAccept[] = {CO_LEAVE, CO_VALIDATE, CO_AFTER, CO_CLEAR_KEY,
                             CO_ENTER, CO_DISPLAY,  CO_END};
const int coInputIntr[] = {CO_AFTER, CO_CLEAR_KEY, CO_ENTER, CO_DISPLAY, CO_END};
const int coNextFinish[] = {CO_VALIDATE, CO_AFTER, CO_CLEAR_KEY, CO_ENTER, CO_DISPLAY, CO_END};
// but1Commands sets targetField before it hands this program back, so CO_ENTER jumps there and
// CO_FRONT_CURSOR places the cursor where the front end reported it.
const int coAutoNext[] = {CO_LEAVE, CO_ENTER, CO_DISPLAY, CO_FRONT_CURSOR, CO_END};
// This program, which NEXT FIELD installs, has no CO_LEAVE, so the current field is neither stored
// nor given its AFTER FIELD event.
const int nextFieldSequence[] = {CO_ENTER, CO_DISPLAY, CO_END};

FormField* DialogF::glbInField = nullptr;
int DialogF::glbBufferTouched = 0;

namespace {

// A null Ident reads as "", so that strcmp can compare it.
const char* nameOf(const Ident& id) { return id.isNull() ? "" : id.get(); }

// Only the low 16 bits are compared, so 0x8000 kept in an int16_t, which sign-extends to
// 0xFFFF8000, still means no attribute.
bool isAttr(int a) { return (a & 0xFFFF) != 0x8000; }

}  // namespace

// glbInField is cleared, so INFIELD answers 0 until a field of this dialog is entered; the
// destructor restores the outer statement's field.
DialogF::DialogF() : savedInField(glbInField) {
    attribute = static_cast<int16_t>(0x8000);
    glbInField = nullptr;
}

DialogF::~DialogF() {
    glbInField = savedInField;
    delete fields;  // the first editor takes the rest of the list along
    fields = nullptr;
    // This release pairs with the formHold in registerFormField.
    formRelease(form);
}

DialogF* DialogF::castDialogF() { return this; }

void DialogF::objDebug() {
    std::fprintf(stderr, "+%s\n\r", className());
    for (Edit* e = fields; e; e = e->next)
        e->lfDump();
}

bool DialogF::enterable(const Edit* e) const { return e && !(e->flags & EF_SKIP); }

Edit* DialogF::lastEditor() const {
    Edit* e = fields;
    while (e && e->next)
        e = e->next;
    return e;
}

int DialogF::enterKey() { return 0; }

int DialogF::setCurrLine(int, int) { return 0; }

void DialogF::internBeforeDialog() {}

// --- registration ---------------------------------------------------------------------

void DialogF::insertFF(Edit* edit) {
    if (!fields)
        currField = edit;
    Edit** link = &fields;
    while (*link)
        link = &(*link)->next;
    *link = edit;
}

void DialogF::registerTarget(Field* var) { insertFF(new EditF(var)); }

// The form is taken from the window once and held. A name "rec.*" binds each member of the record
// in member order; any other name binds one field.
int DialogF::registerFormField(const char* name, int line, int last) {
    if (!name)
        name = "";
    if (!form) {
        Form* f = nullptr;
        if (int rc = windowGetForm(f))
            return rc;
        form = f;
        formHold(f);
    }
    auto bind = [&](FormField* ff) -> int {
        ScreenField* sf = ff->screenField;
        // No editor left means there are more screen fields than variables.
        if (!currField) {
            rtsSetFormMsg(name);
            return DLG_ERR_PAIRS;
        }
        // line must lie within the field's entries; for example, a screen array of 5 lines accepts
        // 0 to 4.
        if (!sf || line < 0 || line >= sf->entryCount()) {
            rtsSetFormMsg(name);
            return DLG_ERR_ROW;
        }
        Edit* e = currField;
        e->formField = ff;
        e->row = static_cast<int16_t>(line);
        e->entry = &sfEntry(*sf, line);
        // Both flags are set or cleared on every bind, so no bit is left from an earlier binding.
        if ((sf->flags & SF_WORDWRAP) && (e->flags & EF_TEXTVAR))
            e->flags |= EF_WORDWRAP;
        else
            e->flags &= static_cast<uint8_t>(~EF_WORDWRAP);
        if (sf->flags & SF_COMPRESS)
            e->flags |= EF_COMPRESS;
        else
            e->flags &= static_cast<uint8_t>(~EF_COMPRESS);
        initAttr(e);
        currField = e->next;
        return 0;
    };
    size_t n = std::strlen(name);
    if (n >= 2 && std::strcmp(name + n - 2, ".*") == 0) {
        std::string record(name, n - 2);
        ScreenRecord* r = nullptr;
        if (form->lookupSR(r, Ident(record.c_str())) != 0) {
            rtsSetFormMsg(record.c_str());
            return FORM_ERR_NO_RECORD;
        }
        for (FormField* ff = r->members; ff; ff = ff->next)
            if (int rc = bind(ff))
                return rc;
    } else {
        FormField* ff = nullptr;
        if (form->lookupFF(ff, Ident(name)) != 0) {
            rtsSetFormMsg(lookupFFName());
            return FORM_ERR_NO_FIELD;
        }
        if (int rc = bind(ff))
            return rc;
    }
    // When the last name is bound and editors remain, there are fewer screen fields than
    // variables.
    if (last && currField) {
        rtsSetFormMsg(name);
        return DLG_ERR_PAIRS;
    }
    return 0;
}

int registerForm(DialogF* dialog, ArgList& list) {
    struct Item {
        std::string name;
        int line;
    };
    std::vector<Item> items;
    for (Field* f = *list; f; f = *++list) {
        if (f->type->type == TY_ScrFld) {
            SF* sf = f->the_SF();
            items.push_back({sf->name ? sf->name : "", static_cast<int>(sf->index)});
        } else {
            items.push_back({f->tmpChar(0), 0});
        }
    }
    for (size_t i = 0; i < items.size(); i++)
        if (int rc = dialog->registerFormField(items[i].name.c_str(), items[i].line,
                                               i + 1 == items.size()))
            return rc;
    // With no items nothing is bound, so any variable at all ends in DLG_ERR_PAIRS.
    if (dialog->currField) {
        rtsSetFormMsg("");
        return DLG_ERR_PAIRS;
    }
    return 0;
}

// Only the part after the last dot is compared, so "orders.qty" and "qty" find the same editor;
// the first match wins.
Edit* DialogF::findFF(const char* name) {
    if (!name)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    const char* field = dot ? dot + 1 : name;
    for (Edit* e = fields; e; e = e->next)
        if (e->formField && std::strcmp(nameOf(e->formField->name), field) == 0)
            return e;
    return nullptr;
}

// Matches the screen field's name, not the form field's.
Edit* DialogF::findTag(const char* tag) {
    if (!tag)
        return nullptr;
    for (Edit* e = fields; e; e = e->next)
        if (ScreenField* sf = e->screenField(); sf && std::strcmp(nameOf(sf->name), tag) == 0)
            return e;
    return nullptr;
}

int DialogF::registerBefore(const char* field, int event) {
    Edit* e = findFF(field);
    if (!e) {
        rtsSetFormMsg(field);
        return DLG_ERR_FIELD;
    }
    e->beforeEvent = static_cast<int16_t>(event);
    return 0;
}

int DialogF::registerAfter(const char* field, int event) {
    Edit* e = findFF(field);
    if (!e) {
        rtsSetFormMsg(field);
        return DLG_ERR_FIELD;
    }
    e->afterEvent = static_cast<int16_t>(event);
    return 0;
}

// A key is OK_LABELLED when it has its own text or when any field's key labels list it. A HELP
// clause adds the HELP key with event -1, so it is a label only. The list is sorted last.
void DialogF::dSetupKeys() {
    registerDefKeys();
    for (Onkey* o = keys.first; o; o = o->next) {
        bool labelled = o->text != nullptr;
        for (Edit* e = fields; e && !labelled; e = e->next)
            if (ScreenField* sf = e->screenField())
                labelled = findKl(sf->keyLabels, o->key) != nullptr;
        if (labelled)
            o->okFlags |= OK_LABELLED;
        else
            o->okFlags &= static_cast<uint8_t>(~OK_LABELLED);
    }
    if (helpNumber != 0)
        registerKey(KC_HELP, -1);
    keys.okSort();
}

// --- walking ----------------------------------------------------------------------------

Edit* DialogF::seekFF(int dir) {
    switch (dir) {
        case WALK_FIRST:
            for (Edit* e = fields; e; e = e->next)
                if (enterable(e))
                    return e;
            return nullptr;
        case WALK_LAST: {
            Edit* found = nullptr;
            for (Edit* e = fields; e; e = e->next)
                if (enterable(e))
                    found = e;
            return found;
        }
        case WALK_PREV_ANY: {
            if (!currField || currField == fields)
                return lastEditor();
            Edit* e = fields;
            // Stops at the editor just before currField.
            while (e->next && e->next != currField)
                e = e->next;
            return e;
        }
        case WALK_NEXT_ANY:
            return currField && currField->next ? currField->next : fields;
        case WALK_PREV: {
            Edit* found = nullptr;
            for (Edit* e = fields; e && e != currField; e = e->next)
                if (enterable(e))
                    found = e;
            return found;
        }
        case WALK_NEXT:
            for (Edit* e = currField ? currField->next : nullptr; e; e = e->next)
                if (enterable(e))
                    return e;
            return nullptr;
        // Takes the nearest enterable editor strictly above or below, where each row counts 16
        // times a column. For example, one line up and 3 columns over scores 16+9=25, which beats
        // two lines up in the same column at 64. Ties keep the earlier editor, and with no
        // candidate the editor stays at currField.
        case WALK_ABOVE:
        case WALK_BELOW: {
            if (!currField || !currField->entry)
                return currField;
            int line = currField->entry->line, column = currField->entry->column;
            Edit* best = nullptr;
            long bestDistance = 0;
            for (Edit* e = fields; e; e = e->next) {
                if (e == currField || !enterable(e) || !e->entry)
                    continue;
                int dy = e->entry->line - line;
                if (dir == WALK_ABOVE ? dy >= 0 : dy <= 0)
                    continue;
                int dx = e->entry->column - column;
                long distance = 16L * dy * dy + static_cast<long>(dx) * dx;
                if (!best || distance < bestDistance) {
                    best = e;
                    bestDistance = distance;
                }
            }
            return best ? best : currField;
        }
        default:
            msgInternalError("i_dialog", 361);
            return nullptr;
    }
}

// A new current field starts in overwrite mode with the cursor at column 0.
void DialogF::setCurrFF(Edit* edit) {
    if (!edit) {
        msgInternalError("i_dialog", 372);
        return;
    }
    eModeInsert = 0;
    currField = edit;
    edit->lfBegin();
    eCol = 0;
}

int DialogF::dialogWrap() { return optionsGet(OPT_INPUT_WRAP); }

int DialogF::dialogFieldOrder() { return optionsGet(OPT_FIELD_ORDER); }

// --- keys ------------------------------------------------------------------------------

int DialogF::getNewKey() {
    // When the resource "gui.local.edit" is 0, the window is focused and refreshed before each
    // key; the key read is also kept in dialogLastKey.
    if (Res::resGetNum("gui.local.edit") == 0) {
        setFocus();
        windowRefresh();
    }
    int key = Ui::inkey(this);
    dialogLastKey = key;
    return key;
}

void DialogF::setFocus() {
    windowSelect(window);
    if (form)
        windowRedrawForm(form);
    // The fields are enabled once after each return from the program;
    // between two keys of one run nothing else changes them.
    if (dialogFocused != this) {
        // Mode 1 is used in input mode and mode 2 otherwise.
        enableEntrys(fields, (dialogFlags & DF_INPUT_MODE) ? 1 : 2);
        dialogFocused = this;
    }
    keys.okDisplay(0);
    TovWindow* w = currWindow;
    queryFocus(currField);
    // While the window's query holds an editor, the field comment is not shown, and the field
    // cursor is not shown either if that query has changed.
    bool overflow = w && w->query.edit != nullptr;
    ScreenField* sf = currField ? currField->screenField() : nullptr;
    if ((dialogFlags & DF_INPUT_MODE) && sf && !overflow)
        windowDisplayComment(nameOf(sf->comment));
    if (currField && !(overflow && w->query.changed))
        currField->lfDisplayCursor();
}

void DialogF::error(int n, MsgArg a, MsgArg b) {
    char text[256];
    MsgArg args[2] = {a, b};
    // The message is formatted with up to two arguments into 256 bytes.
    msgFormat(text, sizeof text, msgGetNonl(n), args, 2);
    windowDisplayError(text, 16);
}

// --- field queries ---------------------------------------------------------------------

FormField* firstSF(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    if (n < 2 || std::strcmp(name + n - 2, ".*") != 0)
        return nullptr;
    Form* f = currWindow ? currWindow->form : nullptr;
    ScreenRecord* r = nullptr;
    if (!f || f->lookupSR(r, Ident(std::string(name, n - 2).c_str())) != 0)
        return nullptr;
    return r->members;
}

int DialogF::touched(const char* name) {
    // For a "rec.*" name the result is the OR over the record's members, each found again by its
    // own name.
    if (name && std::strlen(name) >= 2 && std::strcmp(name + std::strlen(name) - 2, ".*") == 0) {
        int any = 0;
        for (FormField* ff = firstSF(name); ff; ff = ff->next)
            any |= touched(nameOf(ff->name));
        return any;
    }
    Edit* e = findFF(name);
    if (!e) {
        error(DLG_ERR_UNKNOWN_NAME, name ? name : "");
        return 0;
    }
    return e->lfIsTouched();
}

// Loads the named editor and answers eBuff; a word-wrap field's buffer is fitted first. An unknown
// name shows an error and gives "".
const char* DialogF::getFldBuf(const char* name) {
    Edit* e = findFF(name);
    if (!e) {
        error(-DLG_ERR_UNKNOWN_NAME, name ? name : "");
        return "";
    }
    e->lfBegin();
    if (e->wordWrap())
        wwFitBuffer(e);
    return eBuff;
}

int DialogF::infield(const char* name) {
    FormField* ff = glbInField;
    if (!ff || !name)
        return 0;
    const char* dot = std::strrchr(name, '.');
    // For a qualified name such as "scr.f", "scr" must be either the entered field's own record or
    // a record of the current form with a member on the same screen field; only then is "f"
    // compared.
    if (dot) {
        // The record part must name a record of the form (a table or a
        // screen record) that holds the entered field.
        std::string record(name, static_cast<size_t>(dot - name));
        if (ff->screenRecord && record == nameOf(ff->screenRecord->name)) {
            name = dot + 1;
        } else {
            Form* f = currWindow ? currWindow->form : nullptr;
            ScreenRecord* r = nullptr;
            if (!f || f->lookupSR(r, Ident(record.c_str())) != 0)
                return 0;
            bool member = false;
            for (FormField* m = r->members; m && !member; m = m->next)
                member = m->screenField == ff->screenField;
            if (!member)
                return 0;
            name = dot + 1;
        }
    }
    return std::strcmp(name, nameOf(ff->name)) == 0 ? 1 : 0;
}

// --- programs ------------------------------------------------------------------------

Edit* DialogF::frontEndField() {
    // Ui::nextField is matched as a screen-field tag, and an editor that cannot be entered gives
    // null.
    Edit* e = findTag(Ui::nextField);
    return e && enterable(e) ? e : nullptr;
}

DialogF::EditStep DialogF::editStep(int key) {
    int rc = currField->lfEdit(key);
    if (rc == ED_USED || rc == ED_CHANGED) {
        if (rc == ED_CHANGED)
            textChanged();
        ScreenField* sf = currField->screenField();
        // Auto-next happens when the cursor has reached the buffer size on an AUTONEXT field; for
        // example, typing the 5th character of a 5-character field brings eCol to 5.
        if (eCol == eBuffSize && sf && (sf->flags & SF_AUTONEXT))
            return EditStep::AutoNext;
        return EditStep::NextKey;
    }
    if (rc == ED_REFUSED || rc == ED_FULL)
        Ui::bell();
    else if (rc < 0)
        error(rc);
    // Refused or full input rings the bell, and a negative code is shown as an error. A key the
    // editor does not take goes back to the caller as NotMine.
    return rc == ED_NOT_MINE ? EditStep::NotMine : EditStep::NextKey;
}

// With field order 0 the jump is direct. Otherwise one leave/move/enter/show step is built per
// enterable field passed, forward from currField or, when the target lies earlier, backward with
// DF_BACKWARDS set. For example, with fields A B C, current A and target C, the walk gets two NEXT
// steps. The pointer refers into walk and is valid only until walk changes; a target not in the
// list gives null.
const int* DialogF::but1Commands(Edit* target) {
    if (Dialog::fieldOrder == 0) {
        targetField = target;
        return coAutoNext;
    }
    // One step per enterable field passed, so that each gets its AFTER
    // FIELD and BEFORE FIELD events.
    walk.clear();
    for (Edit* e = currField; e; e = e->next) {
        if (e == target) {
            walk.insert(walk.end(), {CO_FRONT_CURSOR, CO_END});
            return walk.data();
        }
        if (enterable(e))
            walk.insert(walk.end(), {CO_LEAVE, CO_NEXT, CO_ENTER, CO_DISPLAY});
    }
    walk.clear();
    dialogFlags |= DF_BACKWARDS;
    for (Edit* e = target; e; e = e->next) {
        if (e == currField) {
            walk.insert(walk.end(), {CO_FRONT_CURSOR, CO_END});
            return walk.data();
        }
        if (enterable(e))
            walk.insert(walk.end(), {CO_LEAVE, CO_PREV, CO_ENTER, CO_DISPLAY});
    }
    walk.clear();
    return nullptr;
}

int DialogF::statusInput() {
    for (Edit* e = fields; e; e = e->next) {
        if (!enterable(e))
            continue;
        // The first enterable field that fails shows its error and becomes current, so the cursor
        // lands on it.
        if (int rc = e->lfStatusInput(dialogFlags & DF_APPLY_DEFAULTS)) {
            error(rc);
            setCurrFF(e);
            return 1;
        }
    }
    return 0;
}

// The attribute is chosen in this order: the statement's ATTRIBUTE, then the screen field's, then
// the option for the mode. The window's attribute is used only when the entry has none yet;
// otherwise nothing is set.
void DialogF::initAttr(Edit* edit) {
    ScreenField* sf = edit ? edit->screenField() : nullptr;
    if (!sf || !edit->entry)
        return;
    int a = attribute;
    if (!isAttr(a))
        a = sf->attribute;
    if (!isAttr(a))
        a = optionsGet((dialogFlags & DF_INPUT_MODE) ? OPT_ATTRIBUTE : OPT_DISPLAY_ATTRIBUTE);
    if (!isAttr(a)) {
        if (edit->entry->attribute != 0)
            return;
        if (!currWindow || !isAttr(currWindow->attribute))
            return;
        a = currWindow->attribute;
    }
    sfSetAttribute(*sf, a, edit->row);
}

// NEXT and PREV go to the neighbour, ignoring EF_SKIP and wrapping. An unknown name also sets
// status, so the next runFields returns that error.
int DialogF::nextField(const char* name) {
    Edit* target;
    if (name && std::strcmp(name, "NEXT") == 0) {
        target = seekFF(WALK_NEXT_ANY);
    } else if (name && std::strcmp(name, "PREV") == 0) {
        target = seekFF(WALK_PREV_ANY);
    } else {
        target = findFF(name);
        if (!target) {
            rtsSetFormMsg(name ? name : "");
            status = DLG_ERR_NEXT_FIELD;
            return DLG_ERR_NEXT_FIELD;
        }
    }
    if (!target) {
        msgInternalError("i_input", 560);
        return 0;
    }
    targetField = target;
    program = nextFieldSequence;
    return 0;
}

// Returns true after switching to coNextFinish. The caller must then return without advancing
// program, or the new program's first code would be skipped.
bool DialogF::moveNext() {
    dialogFlags &= static_cast<uint8_t>(~DF_BACKWARDS);
    Edit* e = seekFF(WALK_NEXT);
    if (!e && dialogWrap())
        e = seekFF(WALK_FIRST);
    if (!e) {
        // After the last field the statement is validated and ends (also
        // with INPUT WRAP when no field can be entered at all).
        program = coNextFinish;
        return true;
    }
    setCurrFF(e);
    return false;
}

void DialogF::movePrev() {
    dialogFlags |= DF_BACKWARDS;
    Edit* e = seekFF(WALK_PREV);
    // Before the first field, without INPUT WRAP the first enterable field becomes current again;
    // with wrap the last one does.
    if (!e)
        e = dialogWrap() ? seekFF(WALK_LAST) : seekFF(WALK_FIRST);
    if (e)
        setCurrFF(e);
    else
        dialogFlags &= static_cast<uint8_t>(~DF_BACKWARDS);  // no field can be entered
}

// Runs one code and advances program, so the call after an event resumes at the next code. It
// returns 1 to go on and 0 when an event is pending or the program has stopped.
int DialogF::interprete() {
    if (!program) {
        return 0;
    }
    int code = *program;
    switch (code) {
        case CO_END:
            program = nullptr;
            return 0;
        case CO_FIRST:
            if (fields)
                setCurrFF(fields);
            break;
        case CO_NEXT:
            if (moveNext())
                return 0;
            break;
        case CO_PREV:
            movePrev();
            break;
        case CO_START:
            internBeforeDialog();
            break;
        case CO_ENTER: {
            // Entering a field clears both touched flags, jumps to a pending targetField, and
            // records the field for INFIELD and its key labels. It then raises the field's BEFORE
            // FIELD event.
            fieldTouched = 0;
            glbBufferTouched = 0;
            if (targetField) {
                Edit* t = targetField;
                targetField = nullptr;
                setCurrFF(t);
            }
            if (!currField) {
                if (Edit* e = seekFF(WALK_FIRST))
                    setCurrFF(e);
            }
            if (currField) {
                glbInField = currField->formField;
                initAttr(currField);
                ScreenField* sf = currField->screenField();
                keys.okUpdate(sf ? sf->keyLabels : nullptr);
                currentEvent = currField->beforeEvent;
            }
            break;
        }
        case CO_DISPLAY:
            if (enterable(currField))
                currField->lfDisplay();
            break;
        case CO_FRONT_CURSOR:
            // The front end's cursor is clamped to the text; for example, 12 in a field of length
            // 5 gives 5.
            eCol = std::clamp(Ui::nextICur, 0, eLen());
            break;
        case CO_LEAVE: {
            if (!currField)
                break;
            if (fieldTouched) {
                // If storing fails, the error is shown and the program is dropped, so the cursor
                // stays in this field and no AFTER FIELD event is raised.
                if (int rc = currField->lfStore()) {
                    error(rc);
                    eCol = 0;
                    program = nullptr;
                    return 0;
                }
                currField->lfDisplay();
            }
            fieldTouched = 0;
            currentEvent = currField->afterEvent;
            break;
        }
        case CO_BEFORE:
            currentEvent = events[ACT_BEFORE];
            break;
        case CO_AFTER:
            currentEvent = events[ACT_AFTER];
            // Every enterable field is shown again once AFTER is chosen.
            for (Edit* e = fields; e; e = e->next)
                if (enterable(e))
                    e->lfDisplay();
            break;
        case CO_VALIDATE:
            if (statusInput()) {
                if (!currField) {
                    msgInternalError("i_input", 640);
                    program = nullptr;
                    return 0;
                }
                currField->lfDisplay();
                program = nullptr;
                return 0;
            }
            break;
        case CO_CLEAR_KEY:
            dialogLastKey = 0;
            break;
        case CO_UP:
        case CO_DOWN:
            // Field order 0 moves by screen position; otherwise up and down act like previous and
            // next.
            if (dialogFieldOrder() == 0) {
                if (Edit* e = seekFF(code == CO_UP ? WALK_ABOVE : WALK_BELOW))
                    setCurrFF(e);
            } else if (code == CO_UP) {
                movePrev();
            } else if (moveNext()) {
                return 0;
            }
            break;
        default:
            msgInternalError("i_input", 700);
            program = nullptr;
            return 0;
    }
    program++;
    return currentEvent == 0 ? 1 : 0;
}

void DialogF::afterStep() {}

void DialogF::textChanged() { fieldTouched = 1; }

// A dialog that has failed returns its status at once. While no event is pending, a pending
// program runs code by code; with no program, keys are read through enterKey, and a negative
// result becomes the status.
int DialogF::runFields() {
    if (status != 0)
        return status;
    currentEvent = 0;
    if (currField)
        currField->lfBegin();
    while (currentEvent == 0) {
        if (program && *program != CO_END) {
            while (interprete()) {
            }
            afterStep();
            continue;
        }
        program = nullptr;
        if (!currField) {
            msgInternalError("i_input", 720);
            return DLG_ERR_PAIRS;
        }
        int rc = enterKey();
        lastAction = static_cast<int16_t>(rc);
        afterStep();
        if (rc < 0) {
            status = static_cast<int16_t>(rc);
            return rc;
        }
    }
    return 0;
}

int DialogF::runFieldsShowingCursor() {
    int rc = runFields();
    // When an event is pending, the cursor column is saved into the screen field and the window is
    // refreshed before control returns to the program.
    if (rc == 0 && currentEvent != 0) {
        if (ScreenField* sf = currField ? currField->screenField() : nullptr)
            sf->cursor = static_cast<int16_t>(eCol);
        windowRefresh();
    }
    return rc;
}

void enableEntrys(Edit* list, int mode) {
    // Only editors that can be entered are activated.
    for (Edit* e = list; e; e = e->next)
        if (!(e->flags & EF_SKIP))
            e->lfActivate(mode);
}

// --- DISPLAY ... TO ---------------------------------------------------------------------

DialogDisplay* DialogDisplay::castDisplay() { return this; }

// Marks each bound field that is not SF_REMOVED as touched and shows it; no event is set.
int DialogDisplay::doDialog() {
    for (Edit* e = fields; e; e = e->next) {
        ScreenField* sf = e->screenField();
        if (!sf || (sf->flags & SF_REMOVED))
            continue;
        e->lfSetTouched(1);
        e->lfDisplay();
    }
    return 0;
}

void DialogDisplay::initAttr(Edit* edit) {
    ScreenField* sf = edit ? edit->screenField() : nullptr;
    if (!sf || !edit->entry)
        return;
    int a = attribute;
    if (!isAttr(a))
        a = sf->attribute;
    if (!isAttr(a))
        a = optionsGet(OPT_DISPLAY_ATTRIBUTE);
    // Unlike DialogF, this version falls back to the window's attribute without checking the
    // entry, and finally to 0, so an attribute is always set.
    if (!isAttr(a) && currWindow)
        a = currWindow->attribute;
    if (!isAttr(a))
        a = 0;
    sfSetAttribute(*sf, a, edit->row);
}
