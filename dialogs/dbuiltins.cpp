/*
 * Implements the runtime builtins called by dialog statements and by extension functions. Each one
 * pops its arguments from the runtime stack, last argument first. It finds the dialog from a
 * handle or takes the current dialog, acts on it, and returns 1 when it has pushed a result. The
 * statement builtins find their dialog through idToDialogF and raise the errors they meet. The
 * extension builtins use quietDialog or the current dialog, and do nothing when there is no
 * dialog. The file also sets key labels, whose texts are kept in ownedLabels, and the field-order
 * setting.
 */
#include "dialogs/dbuiltins.h"

#include <cstring>
#include <memory>
#include <string>

#include "dialogs/dialogf.h"
#include "dialogs/edit.h"
#include "dialogs/menu.h"
#include "forms/form.h"
#include "foundation/res.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/status.h"
#include "screen/extbuiltins.h"
#include "screen/formscreen.h"
#include "screen/window.h"
#include "terminal/keyval.h"

namespace {

// A field argument: a screen-field reference or a name.
std::string nameOf(Field* f) {
    // A null argument gives the empty name. A screen-field reference gives the field's own name,
    // and any other value gives its text.
    if (!f)
        return "";
    if (f->type->type == TY_ScrFld) {
        SF* sf = f->the_SF();
        return sf->name ? sf->name : "";
    }
    return f->tmpChar(0);
}

std::string popFieldName() {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    return nameOf(f);
}

Obj** popHandle() {
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    return handle;
}

// The dialog of a handle for the extension builtins, which fail silently:
// null when the handle holds none.
Dialog* quietDialog(Obj** handle) { return handle && *handle ? (*handle)->castDialog() : nullptr; }

DialogF* currentFieldDialog() { return currentDialog ? currentDialog->castDialogF() : nullptr; }

// want is the expected argument count. A fixed name is used instead of popping one, so NEXT and
// PREV take the handle alone.
int nextField(int nargs, int want, int line, const char* fixed) {
    builtinArgs(nargs, want, "r_dialog", line);
    std::string name = fixed ? fixed : popFieldName();
    DialogF* d = idToDialogF(popHandle());
    if (!d)
        return 0;
    if (int rc = d->nextField(name.c_str()))
        builtinRaise(rc);
    return 0;
}

// Cuts trailing blanks; a null or all-blank text gives the empty text.
std::string clipped(const char* text) {
    std::string s = text ? text : "";
    size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? "" : s.substr(0, n + 1);
}

// Labels that tov_keysetlabel gave the key-name table's rows.
std::unique_ptr<char[]> ownedLabels[KEYVAL_ROWS];

}  // namespace

// --- statements in dialog blocks ------------------------------------------------------------

int rts_dialogNextFieldNext(int nargs) { return nextField(nargs, 1, __LINE__, "NEXT"); }

int rts_dialogNextFieldPrev(int nargs) { return nextField(nargs, 1, __LINE__, "PREV"); }

int rts_dialogNextField(int nargs) { return nextField(nargs, 2, __LINE__, nullptr); }

int rts_dialogFieldTouched(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    ArgList names;
    op_popArg_ArgList(names);
    DialogF* d = idToDialogF(popHandle());
    // status is reset before the work, whether or not a dialog is found.
    status = 0;
    int any = 0;
    if (d)
        for (Field* f = *names; f; f = *++names)
            any |= d->touched(nameOf(f).c_str());
    op_pushVal_long(any ? 1 : 0);
    return 1;
}

int rts_dialogGetFieldBuffer(int nargs) {
    builtinArgs(nargs, 2, "r_dialog", __LINE__);
    std::string name = popFieldName();
    DialogF* d = idToDialogF(popHandle());
    status = 0;
    // Without a dialog the pushed text is empty.
    std::string text = d ? clipped(d->getFldBuf(name.c_str())) : "";
    op_pushVal_char(text.c_str());
    return 1;
}

int rts_dialogGetFieldBuffer2(int nargs) {
    builtinArgs(nargs, 3, "r_dialog", __LINE__);
    ArgList targets, names;
    op_popArg_ArgList(targets);
    op_popArg_ArgList(names);
    DialogF* d = idToDialogF(popHandle());
    status = 0;
    if (!d)
        return 0;
    // Every field name, a record's members for "record.*".
    std::vector<std::string> fields;
    for (Field* f = *names; f; f = *++names) {
        std::string name = nameOf(f);
        // A record name expands into its members in member order; any other name is used as it is.
        if (FormField* member = firstSF(name.c_str())) {
            for (; member; member = member->next)
                fields.push_back(member->name.isNull() ? "" : member->name.get());
        } else {
            fields.push_back(name);
        }
    }
    int first = 0;
    Field* target = *targets;
    // Stops at whichever runs out first, names or targets. With 3 fields and 2 targets, only 2
    // targets are filled.
    for (size_t i = 0; i < fields.size() && target; i++, target = *++targets) {
        std::string text = d->getFldBuf(fields[i].c_str());
        // A text that does not convert is an error of the statement; the
        // other targets are still filled.
        if (int rc = target->assignChar(text.c_str()); rc != 0 && first == 0)
            first = rc;
    }
    if (first != 0)
        builtinRaise(first);
    return 0;
}

int rts_dialogInfield(int nargs) {
    builtinArgs(nargs, 1, "r_dialog", __LINE__);
    std::string name = popFieldName();
    status = 0;
    op_pushVal_long(DialogF::infield(name.c_str()));
    return 1;
}

int rts_displayTo(int nargs) {
    builtinArgs(nargs, 3, "r_dialog", __LINE__);
    ArgList attributes, fields, values;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(fields);
    op_popArg_ArgList(values);
    // A window that does not connect raises its error before any dialog is made.
    int rc = windowConnect();
    if (rc != 0) {
        builtinRaise(rc);
        return 0;
    }
    DialogDisplay d;
    for (Field* f = *values; f; f = *++values)
        for (StructIter it(f); it.cur; it.next())
            d.registerTarget(it.cur);
    d.attribute = static_cast<int16_t>(getAttr(attributes, 0x8000));
    rc = registerForm(&d, fields);
    // Each step runs only after the one before it gave 0, and the first error is raised.
    if (rc == 0)
        rc = d.doDialog();
    if (rc == 0)
        rc = windowRefresh();
    if (rc != 0)
        builtinRaise(rc);
    return 0;
}

// --- keys --------------------------------------------------------------------------------

int tov_lastkey(int nargs) {
    builtinArgs(nargs, 0, "r_tov", __LINE__);
    op_pushVal_short(static_cast<int16_t>(Dialog::dialogLastKey));
    return 1;
}

int tov_keyval(int nargs) {
    builtinArgs(nargs, 1, "r_tov", __LINE__);
    std::string name = op_popArg_text();
    int code = KeyVal::keyval(name.c_str());
    // An unknown key name gives code 0 and pushes NULL.
    op_pushVal_short(code == 0 ? NULL_SMALLINT : static_cast<int16_t>(code));
    return 1;
}

int tov_keysetlabel(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    std::string label = op_popArg_text();
    std::string name = op_popArg_text();
    KeyValEntry* row = KeyVal::findTovName(name.c_str());
    if (!row)
        return 0;
    // The row's index in keyValTable picks its slot. Replacing owned frees the label that the row
    // pointed to, so row->label is set to the new text right after.
    auto& owned = ownedLabels[row - keyValTable];
    owned = std::make_unique<char[]>(label.size() + 1);
    std::memcpy(owned.get(), label.c_str(), label.size() + 1);
    row->label = owned.get();
    return 0;
}

// --- the running dialog ------------------------------------------------------------------

int dialog_F_fieldname(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    DialogF* d = currentFieldDialog();
    FormField* ff = d && d->currField ? d->currField->formField : nullptr;
    op_pushVal_char(ff && !ff->name.isNull() ? ff->name.get() : "");
    return 1;
}

int formfield_F_getoption(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    std::string name = op_popArg_text();
    DialogF* d = currentFieldDialog();
    FormField* ff = d && d->currField ? d->currField->formField : nullptr;
    const char* value = ff ? ffGetOption(ff, name.c_str()) : nullptr;
    // A missing or empty option pushes NULL.
    if (value && *value)
        op_pushVal_char(value);
    else
        op_pushNull();
    return 1;
}

int tov_buffertouched(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    op_pushVal_short(static_cast<int16_t>(DialogF::glbBufferTouched));
    return 1;
}

int tov_getcursor(int nargs) {
    builtinArgs(nargs, 0, "r_ext", __LINE__);
    DialogF* d = currentFieldDialog();
    ScreenField* sf = d && d->currField ? d->currField->screenField() : nullptr;
    // Between two runs of the dialog its cursor is the field's saved one.
    op_pushVal_short(sf ? static_cast<int16_t>(sf->cursor + 1) : static_cast<int16_t>(-1));
    return 1;
}

int dialog_X_keysetlabel(int nargs) {
    builtinArgs(nargs, 3, "r_ext", __LINE__);
    std::string label = op_popArg_text();
    std::string name = op_popArg_text();
    Dialog* d = quietDialog(popHandle());
    int code = KeyVal::keyval(name.c_str());
    if (d && code > 0)
        d->setKeyLabel(code, label.c_str());
    return 0;
}

int dialog_F_setkeylabel(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    std::string label = op_popArg_text();
    std::string name = op_popArg_text();
    int code = KeyVal::keyval(name.c_str());
    if (currentDialog && code > 0)
        currentDialog->setKeyLabel(code, label.c_str());
    return 0;
}

int dialog_X_setcursor(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    int16_t position = 0;
    op_popArg_short(position);
    Dialog* d = quietDialog(popHandle());
    DialogF* f = d ? d->castDialogF() : nullptr;
    // Positions of 1 or less are ignored. A position of 2 sets the saved cursor and eCol to 1.
    if (!f || !f->currField || position <= 1)
        return 0;
    // The cursor the dialog takes up again when it resumes.
    if (ScreenField* sf = f->currField->screenField())
        sf->cursor = static_cast<int16_t>(position - 1);
    eCol = position - 1;
    return 0;
}

int dialog_X_fieldorder(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    int16_t mode = 0;
    op_popArg_short(mode);
    // The handle is popped only to clear it from the stack; the order set here is global to all
    // dialogs.
    popHandle();
    Dialog::fieldOrder = mode;
    return 0;
}

int dialog_X_setcurrline(int nargs) {
    builtinArgs(nargs, 3, "r_ext", __LINE__);
    // Rows are 32-bit: an array may have more rows than a SMALLINT holds.
    int32_t row = 0, line = 0;
    // row is popped before line, and setCurrLine takes the line first.
    op_popArg_long(row);
    op_popArg_long(line);
    Dialog* d = quietDialog(popHandle());
    if (DialogF* f = d ? d->castDialogF() : nullptr)
        f->setCurrLine(line, row);
    return 0;
}

int dialog_X_getbuffer(int nargs) {
    builtinArgs(nargs, 1, "r_ext", __LINE__);
    Dialog* d = quietDialog(popHandle());
    DialogF* f = d ? d->castDialogF() : nullptr;
    std::string text;
    if (f && f->currField) {
        // lfBegin fills the shared eBuff with the current field's text, which is then copied out.
        f->currField->lfBegin();
        text = eBuff;
    }
    op_pushVal_char(text.c_str());
    return 1;
}

int dialog_X_setbuffer(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    std::string text = op_popArg_text();
    Dialog* d = quietDialog(popHandle());
    DialogF* f = d ? d->castDialogF() : nullptr;
    if (f && f->currField && f->currField->formField)
        ffBufferSet(*f->currField->formField, text.c_str(), f->currField->row);
    return 0;
}

// --- the front end's lists ---------------------------------------------------------------

int tov_listbox_enable(int nargs) {
    builtinArgs(nargs, 2, "r_ext", __LINE__);
    int32_t flag = op_popArg_int();
    std::string name = op_popArg_text();
    ScreenRecord* record = nullptr;
    int rc = windowRecord(name.c_str(), record);
    // Every member of the record is activated with 2 when flag is nonzero, and with 0 when it is
    // zero.
    if (rc == 0)
        for (FormField* ff = record->members; ff; ff = ff->next)
            ffActivate(ff, flag != 0 ? 2 : 0);
    builtinRaise(rc);
    return 0;
}

// --- start-up ----------------------------------------------------------------------------

void dialogHandleFree(Obj** handle) {
    // Only a handle that holds a dialog is destroyed.
    if (handle && *handle && (*handle)->castDialog())
        dialogDestroyHandle(handle);
}

// The running dialog's key labels shown again.
static void keyLabelsRedraw() {
    if (OnkeyList::okList)
        OnkeyList::okList->okDisplay(1);
}

const WndDialogOps dialogWindowOps = {menuWindowDestroy, menuWindowDisplay, keyLabelsRedraw};

// Read once at start-up; dialog_X_fieldorder can later overwrite it.
void dialogsInit() { Dialog::fieldOrder = Res::resGetNum("Dialog.fieldOrder"); }
