/*
 * Runs CONSTRUCT. EditQ editors keep each field's criteria as screen text. queryFrom turns one
 * field's criteria into an SQL condition, with catT writing each value by the column's type.
 * DialogConstruct's destructor joins the conditions of all fields with " and " and stores the text
 * in the program variable. rts_construct pops the statement's arguments, creates the dialog in the
 * handle, and registers one EditQ per column before it registers the fields. qStatus collects the
 * first conversion error of a build, so lfStatusInput and the destructor reset it before building.
 * queryFocus tells the window's overflow editor which field is being edited.
 */
#include "dialogs/construct.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "forms/form.h"
#include "foundation/buffer.h"
#include "foundation/res.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/errors.h"
#include "runtime/stack.h"
#include "screen/formscreen.h"
#include "screen/window.h"
#include "values/date.h"
#include "values/decimal.h"
#include "values/mydec.h"
#include "values/numfmt.h"

// noteError sets this only while it is still 0, so it keeps the first error; every build must
// reset it first.
int qStatus = 0;

namespace {

// SQL type codes of the columns whose criteria are texts.
bool isCharType(int t) { return t == 0 || t == 13 || t == 15 || t == 16; }

constexpr int SQL_DATETIME = 10, SQL_INTERVAL = 14;

void noteError(int rc) {
    if (rc != 0 && qStatus == 0)
        qStatus = rc;
}

// The characters a text variable holds; -1 for other types (their
// conversion decides).
int textRoom(const Field& f) {
    // The lengths of CHAR and VARCHAR count one byte more than the characters they hold, so a len
    // of 21 holds 20 characters; a TY_char's len is its character count.
    switch (f.type->type) {
        case TY_CHAR:
        case TY_VARCHAR:
            return f.type->len - 1;
        case TY_char:
            return f.type->len;
        default:
            return -1;
    }
}

}  // namespace

// --- the editor --------------------------------------------------------------------

EditQ::EditQ(const char* name) : column(name ? name : ""), hasColumn(name != nullptr) {}

EditQ::~EditQ() = default;

// Gives the empty text for an editor without a screen field or with a row outside its entries. An
// all-blank text also becomes empty, which queryFrom takes as no condition.
std::string EditQ::criteria() const {
    ScreenField* sf = screenField();
    if (!sf || row < 0 || row >= sf->entryCount())
        return "";
    std::string text = sfBufferGet(*sf, row);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

int queryColumnType(const Edit* editor) {
    ScreenField* sf = editor ? editor->screenField() : nullptr;
    return sf ? sf->type : 0;
}

void EditQ::lfBegin() {
    ScreenField* sf = screenField();
    // The buffer reserves at least the larger of the window's width less 2 (0 without a window)
    // and the editor's capacity.
    int windowWidth = currWindow ? currWindow->width - 2 : 0;
    eBuffSize = eReserve(std::max(windowWidth, lfCapacity()));
    eWW = 0;
    eWidth = sf ? sf->width : 0;
    std::string text = sf && row >= 0 && row < sf->entryCount() ? sfBufferGet(*sf, row) : "";
    // A text longer than the reserved buffer is cut to fit, then copied together with its
    // terminator.
    if (static_cast<int>(text.size()) > eBuffSize)
        text.resize(static_cast<size_t>(eBuffSize));
    std::memcpy(eBuff, text.c_str(), text.size() + 1);
    // The cursor comes back from the screen field's saved cursor, clamped to 0 .. the text's
    // length.
    eCol = std::clamp(sf ? static_cast<int>(sf->cursor) : 0, 0, eLen());
}

void EditQ::lfDisplay() {
    lfBegin();
    lfRedraw();
}

void EditQ::lfSetDefault() {
    eBuff[0] = '\0';
    eCol = 0;
}

int EditQ::lfStore() {
    // Trailing blanks are cut, so the cursor is clamped into the shorter text before the redraw.
    stringClipp(eBuff);
    eCol = std::min(eCol, eLen());
    lfRedraw();
    return lfStatusInput(0);
}

int EditQ::lfStatusInput(int) {
    // The condition is built into throwaway text only for its conversion errors. qStatus is reset
    // first, so only this field's error is reported.
    qStatus = 0;
    DynStr scratch;
    queryFrom(this, scratch, 0);
    return qStatus;
}

void EditQ::lfDump() {
    ScreenField* sf = screenField();
    std::fprintf(stderr, "  +FormField(Qery)\n\r");
    if (sf)
        std::fprintf(stderr, "    -form n=%s l=%d a=%4.4hx e=%d h=%d\n",
                     sf->name.isNull() ? "" : sf->name.get(), static_cast<int>(sf->width),
                     static_cast<unsigned short>(sf->attribute), static_cast<int>(sf->listMode),
                     static_cast<int>(sf->currentEntry));
    if (entry)
        std::fprintf(stderr, "      -Edit x=%d y=%d e=%d\n", entry->column, entry->line,
                     entry->enabled);
    std::fprintf(stderr, "    -qeryName:%s\n", hasColumn ? column.c_str() : "");
}

// --- the query text --------------------------------------------------------------------

void catT(DynStr& text, int type, const char* value, int length) {
    // An empty value becomes a single blank for text columns and nothing for other columns.
    if (length <= 0) {
        text.catS(isCharType(type) ? " " : "");
        return;
    }
    // The value is copied so that each conversion reads only its length bytes and not the rest of
    // the criteria.
    std::string v(value, static_cast<size_t>(length));
    char out[64];
    int n = 0;
    switch (type) {
        case 1:    // SMALLINT
        case 2:    // INTEGER
        case 6: {  // SERIAL
            int32_t x = 0;
            noteError(ascToLong(&x, v.c_str(), length, 0));
            // A result equal to NULL_INTEGER writes nothing, leaving n at 0 and the value empty.
            if (x != NULL_INTEGER)
                n = longToAsc(x, out, sizeof out);
            break;
        }
        case 3:    // FLOAT
        case 4:    // SMALLFLOAT
        case 5: {  // DECIMAL
            double x = 0;
            noteError(ascToDouble(&x, v.c_str(), length, 0));
            n = dblToAsc(out, 32, x);
            break;
        }
        case 7: {  // DATE: one that does not convert is the empty text
            int32_t day = NULL_DATE;
            noteError(charToDate(&day, v.c_str(), length, nullptr));
            if (day != NULL_DATE)
                n = dateToChar(day, out, sizeof out - 1);
            break;
        }
        case 8: {  // MONEY
            decimal d;
            noteError(ascToDecimal(&d, v.c_str(), length, 1, 1));
            n = decimalToAsc(out, sizeof out, &d, 2);
            break;
        }
        // Texts and any code not listed above are appended as typed.
        default:
            text.catS(v.c_str());
            return;
    }
    // n characters of out are appended, and a negative n counts as 0.
    text.catS(std::string(out, static_cast<size_t>(std::max(n, 0))).c_str());
}

int queryFrom(EditQ* editor, DynStr& text, int notFirst) {
    std::string criteria = editor ? editor->criteria() : "";
    // A field without a column or with blank criteria appends nothing. The text is then not
    // emptied either, even when notFirst is 0.
    if (!editor || !editor->hasColumn || criteria.empty())
        return 0;
    if (notFirst)
        text.cat(" and ");
    else
        text.set("");
    text.cat(editor->column.c_str());
    int t = queryColumnType(editor);
    const char* b = criteria.c_str();
    int n = static_cast<int>(criteria.size());
    auto starts = [&](const char* op) { return std::strncmp(b, op, std::strlen(op)) == 0; };
    // An operator and the rest as one value.
    auto operatorValue = [&](const char* op, int skip) {
        text.cat(op);
        catT(text, t, b + skip, n - skip);
        return 1;
    };
    if (criteria == "=") {
        text.cat(" is null");
        return 1;
    }
    // The two-character operators are tested before "=", "<" and ">", so "<=5" is not read as "<"
    // with the value "=5".
    if (starts("<="))
        return operatorValue("<=", 2);
    if (starts(">="))
        return operatorValue(">=", 2);
    // "<>" or "!=" alone means "is not null" only when the resource is set. Otherwise it falls
    // through and becomes "<>" with an empty value.
    if ((criteria == "<>" || criteria == "!=") && Res::resGetNum("tovrun.ix6") != 0) {
        text.cat(" is not null");
        return 1;
    }
    if (starts("<>") || starts("!="))
        return operatorValue("<>", 2);
    if (starts("="))
        return operatorValue("=", 1);
    if (starts("<"))
        return operatorValue("<", 1);
    if (starts(">"))
        return operatorValue(">", 1);
    // The first mark met decides.
    auto range = [&](int at, int width) {
        text.cat(" between ");
        catT(text, t, b, at);
        text.cat(" and ");
        catT(text, t, b + at + width, n - at - width);
        return 1;
    };
    // The scan runs left to right and the first mark found decides. For example, on a character
    // column "a*b|c" becomes a match of the whole text, because '*' comes before '|'.
    for (int i = 0; i < n; i++) {
        char c = b[i];
        if ((c == '*' || c == '?') && isCharType(t)) {
            text.cat(" matches ");
            // The whole criteria text is appended as it stands, without going through catT.
            text.catS(b);
            return 1;
        }
        if (c == ':' && t != SQL_DATETIME && t != SQL_INTERVAL)
            return range(i, 1);
        // Example: "1..5" has n = 4, and the mark is found at i = 1. range gives the first value
        // "1" and the second value from b + 3, of length 4 - 1 - 2 = 1, which is "5".
        if (c == '.' && b[i + 1] == '.')
            return range(i, 2);
        if (c == '|') {
            text.cat(" in (");
            int start = 0;
            // k runs up to n so that the last piece is closed at the end. Example: "1|2|3" on an
            // integer column becomes " in (1,2,3)".
            for (int k = 0; k <= n; k++) {
                if (k < n && b[k] != '|')
                    continue;
                if (start > 0)
                    text.cat(",");
                catT(text, t, b + start, k - start);
                start = k + 1;
            }
            text.cat(")");
            return 1;
        }
    }
    // A criteria with no operator or mark compares the column with the whole text.
    return operatorValue("=", 0);
}

void queryFocus(Edit* current) {
    TovWindow* w = currWindow;
    // With no CONSTRUCT editor and no field on the overflow editor there is nothing to do. Any
    // other editor clears it, and a CONSTRUCT editor hands it a view of the shared editing buffer
    // and cursor.
    auto* q = dynamic_cast<EditQ*>(current);
    if (!w || (!q && !w->query.edit))
        return;
    if (!q) {
        w->query.qxSet(nullptr, nullptr);
        return;
    }
    QueryView view;
    FormField* ff = q->formField;
    view.name = ff && !ff->name.isNull() ? ff->name.get() : "";
    view.row = q->row;
    view.width = q->lfCapacity();
    view.text = eBuff;
    view.cursor = eCol;
    view.size = eBuffSize;
    w->query.qxSet(q, &view);
}

// --- the dialog ---------------------------------------------------------------------

void DialogF::registerColumn(const char* column) { insertFF(new EditQ(column)); }

// The program's Field is copied, so queryVar refers to the program's storage. A null var gives an
// empty Field, and the destructor then stores nothing.
DialogConstruct::DialogConstruct(Field* var)
    : DialogInput(0), queryVar(var ? *var : Field{nullptr, nullptr}) {}

DialogConstruct::~DialogConstruct() {
    // The query is built only when status is 0, which rts_construct sets after a complete setup.
    if (status != 0)
        return;
    if (window)
        window->query.qxSet(nullptr, nullptr);
    qStatus = 0;
    DynStr text;
    int any = 0;
    // any is passed as notFirst, so the first field that gives a condition empties the text and
    // later ones are joined with " and ".
    for (Edit* e = fields; e; e = e->next)
        if (auto* q = dynamic_cast<EditQ*>(e))
            any |= queryFrom(q, text, any);
    // With no condition from any field, " 1=1" selects every row.
    if (!any)
        text.set(" 1=1");
    if (!queryVar.data)
        return;
    // A condition cut short would select other rows: the variable is
    // left NULL and the statement fails instead.
    int room = textRoom(queryVar);
    // Example: a VARCHAR whose len is 11 holds 10 characters. A 14-character text reports "14 >
    // 10", leaves the variable NULL and raises the error.
    if (room >= 0 && text.len() > room) {
        queryVar.initNull();
        char detail[64];
        std::snprintf(detail, sizeof detail, "%d > %d", text.len(), room);
        rtsSetFormMsg(detail);
        builtinRaise(QUERY_ERR_TOO_LONG);
        return;
    }
    // An error from the conversion into the variable is raised.
    if (int rc = queryVar.assignChar(text.text ? text.text : ""))
        builtinRaise(rc);
}

const char* DialogConstruct::className() { return "Construct"; }

void DialogConstruct::internBeforeDialog() {
    for (Edit* e = fields; e; e = e->next) {
        // Fields without a screen field, or whose screen field is removed, are marked to be
        // skipped; all others are unmarked.
        ScreenField* sf = e->screenField();
        if (!sf || (sf->flags & SF_REMOVED))
            e->flags |= EF_SKIP;
        else
            e->flags &= static_cast<uint8_t>(~EF_SKIP);
    }
    lastField = seekFF(WALK_LAST);
    firstField = seekFF(WALK_FIRST);
    if (firstField)
        setCurrFF(firstField);
    // Each enterable field starts empty: its entry is cleared and redrawn, it is marked untouched,
    // and it is put in "CC" edit mode and activated.
    for (Edit* e = fields; e; e = e->next) {
        if (!enterable(e))
            continue;
        if (e->formField)
            ffClear(*e->formField, e->row);
        e->lfDisplay();
        e->lfSetTouched(0);
        e->lfSetEdit("CC", 1);
        e->lfActivate(3);
    }
}

int rts_construct(int nargs) {
    // The six arguments come off the stack in reverse order of the statement: attributes first and
    // the handle last.
    builtinArgs(nargs, 6, "r_dialog", __LINE__);
    ArgList attributes, actions, fields, columns;
    op_popArg_ArgList(attributes);
    op_popArg_ArgList(actions);
    op_popArg_ArgList(fields);
    op_popArg_ArgList(columns);
    Field* popped = nullptr;
    op_popArg_FieldP(popped);
    Field queryVar = popped ? *popped : Field{nullptr, nullptr};
    Obj** handle = nullptr;
    op_popArg_ObjectPP(handle);
    // Without a handle, or when setup fails, no dialog is created.
    if (!handle || !dialogSetupStart(handle))
        return 0;
    auto* d = new DialogConstruct(&queryVar);
    *handle = d;
    for (Field* f = *columns; f; f = *++columns)
        d->registerColumn(f->isNull() ? nullptr : f->tmpChar(0));
    if (!dialogRegister(d, fields, actions, attributes))
        return 0;
    d->dSetupKeys();
    // status 0 marks the setup as complete; the destructor builds the query only in that state.
    d->status = 0;
    return 0;
}
