// The builtins of the array dialogs: DISPLAY ARRAY and INPUT ARRAY set up
// in a dialog handle, and the row count, current row and screen line.
#include <string>

#include "dialogs/array.h"
#include "dialogs/input.h"
#include "dialogs/prompt.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"

namespace {

// The screen array argument: a name ending in ".*".
std::string popScreenArray() {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    if (!f)
        return "";
    if (f->type->type == TY_ScrFld) {
        SF* sf = f->the_SF();
        return sf->name ? sf->name : "";
    }
    return f->tmpChar(0);
}

// The array argument, an internal error unless it is an array of at
// least one element.
bool popArray(Field& out) {
    Field* f = nullptr;
    op_popArg_FieldP(f);
    if (!f || f->type->type != TY_ARRAY || f->type->qual < 1 || !f->type->elem) {
        msgInternalError("r_dialog", 980);
        return false;
    }
    out = *f;
    return true;
}

// The common steps after the dialog is in the handle: the attribute
// list, the screen array, the actions. False when one failed (raised).
bool arrayRegister(DialogDisplayArray* d, const std::string& screenArray, ArgList& actions,
                   ArgList& attributes) {
    setDialogAttr(d, attributes);
    int rc = d->registerFormField(screenArray.c_str(), 0, 1);
    if (rc == 0)
        rc = registerActions(d, actions);
    if (rc != 0) {
        builtinRaise(rc);
        return false;
    }
    return true;
}

}  // namespace

int rts_displayArray(int nargs) {
    builtinArgs(nargs, 5, "r_dialog", __LINE__);
    ArgList attributes, actions;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    std::string screenArray = popScreenArray();
    Field array{nullptr, nullptr};
    bool ok = popArray(array);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (!ok || !handle || !dialogSetupStart(handle))
        return 0;
    if (screenArray == "tovpulldown.*") {
        // The list is shown and its answer read now; the statement ends at
        // the first rts_dialogDoit.
        *handle = new DialogPdm(&array);
        return 0;
    }
    auto* d = new DialogDisplayArray(&array);
    *handle = d;
    if (!arrayRegister(d, screenArray, actions, attributes))
        return 0;
    d->daSetupKeys();
    d->status = 0;
    return 0;
}

int rts_inputArray(int nargs) {
    builtinArgs(nargs, 6, "r_dialog", __LINE__);
    ArgList attributes, actions;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    std::string screenArray = popScreenArray();
    int16_t withoutDefaults = 0;
    op_popArg_short(withoutDefaults);
    Field array{nullptr, nullptr};
    bool ok = popArray(array);
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    if (!ok || !handle || !dialogSetupStart(handle))
        return 0;
    auto* d = new DialogInputArray(&array, withoutDefaults == 0);
    *handle = d;
    if (!arrayRegister(d, screenArray, actions, attributes))
        return 0;
    d->dSetupKeys();
    d->status = 0;
    return 0;
}

// The row numbers are INTEGER values: an array may have more rows than a
// SMALLINT counts.
int arr_count(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 42);
    op_pushVal_long(DialogDisplayArray::glbArrCount);
    return 1;
}

int arr_curr(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 43);
    op_pushVal_long(DialogDisplayArray::glbArrCurr + 1);
    return 1;
}

int scr_line(int nargs) {
    builtinArgs(nargs, 0, "r_sys", 44);
    op_pushVal_long(DialogDisplayArray::glbScrLine + 1);
    return 1;
}

int set_count(int nargs) {
    builtinArgs(nargs, 1, "r_sys", 45);
    DialogDisplayArray::glbArrCount = op_popArg_int();
    return 0;
}
