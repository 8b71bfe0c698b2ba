// Field and FieldType: storage, NULL, records and arrays, type names.
#include "values/field.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/msg.h"
#include "foundation/obj.h"
#include "values/convert.h"
#include "values/decimal.h"

// Size and alignment of the types that hold a pointer in their storage.
static constexpr int PTR = static_cast<int>(sizeof(void*));

// Indexed by type code: name, fixed storage size (0 where the table fixes none and the size comes
// from the type's len), and alignment.
const TypeInfo typeInfo[TY_COUNT] = {
    {"cChar", 0, 1},
    {"char", 0, 4},
    {"CHAR", 0, 1},
    {"sChar", 0, 4},
    {"DATETIME", DATETIME_SIZE, 4},
    {"INTERVAL", DATETIME_SIZE, 4},
    {"BYTE", PTR, PTR},
    {"VARCHAR", 0, 1},
    {"TEXT", PTR, PTR},
    {"SMALLINT", 2, 2},
    {"INTEGER", 4, 4},
    {"DATE", 4, 4},
    {"SMALLFLOAT", 4, 4},
    {"FLOAT", 8, 4},
    {"DECIMAL", DECIMAL_SIZE, 4},
    {"MONEY", DECIMAL_SIZE, 4},
    {"RECORD", 0, 4},
    {"ARRAY", 0, 4},
    {"ObjectP", PTR, PTR},
    {"ScrFld", static_cast<int>(sizeof(SF)), PTR},
    {"Column", 4, 4},
    {"List", 0, 4},
    {"FUNCTION", 0, 4},
    {"MODULE", 0, 4},
    {"DATA", 0, 4},
};
static_assert(sizeof typeInfo / sizeof typeInfo[0] == TY_COUNT, "one row per type code");
static_assert(TY_DATA + 1 == TY_COUNT, "type codes run from 0 to 24");
static_assert(sizeof(decimal) == DECIMAL_SIZE, "decimal storage size");

static bool validType(int t) { return t >= 0 && t < TY_COUNT; }

int typeAlignSize(Type t) { return validType(t) ? typeInfo[t].align : 4; }

// Rounds offset up to a multiple of the type's alignment: offset 5 with alignment 4 gives (5 + 3)
// / 4 * 4 = 8, and offset 8 stays 8.
int typeAlign(Type t, int offset) {
    int a = typeAlignSize(t);
    return (offset + a - 1) / a * a;
}

// Unknown codes report size 0, unlike typeAlignSize, which falls back to 4.
int typeStorageSize(Type t) { return validType(t) ? typeInfo[t].size : 0; }

// Even codes 0 to 10 are the named units, the odd codes below 10 have no name, 11 to 15 are the
// fractions, and anything outside 0..15 gives an empty string.
const char* dtUnitName(int unit) {
    static const char* const names[16] = {"YEAR",        "",
                                          "MONTH",       "",
                                          "DAY",         "",
                                          "HOUR",        "",
                                          "MINUTE",      "",
                                          "SECOND",      "FRACTION(1)",
                                          "FRACTION(2)", "FRACTION(3)",
                                          "FRACTION(4)", "FRACTION(5)"};
    return unit >= 0 && unit < 16 ? names[unit] : "";
}

// ---------------------------------------------------------------------------
// Static descriptors and constants.
const FieldType Field::FT_short = {TY_SMALLINT, 2, 0, nullptr, nullptr};
const FieldType Field::FT_long = {TY_INTEGER, 4, 0, nullptr, nullptr};
const FieldType Field::FT_Date = {TY_DATE, 4, 0, nullptr, nullptr};
const FieldType Field::FT_decimal = {TY_DECIMAL, DECIMAL_SIZE, 0, nullptr, nullptr};
const FieldType Field::FT_money = {TY_MONEY, DECIMAL_SIZE, QUAL_MONEY_DEFAULT, nullptr, nullptr};
// The C float descriptor is SMALLFLOAT and the C double one is FLOAT.
const FieldType Field::FT_float = {TY_SMALLFLOAT, 4, 0, nullptr, nullptr};
const FieldType Field::FT_double = {TY_FLOAT, 8, 0, nullptr, nullptr};
const FieldType Field::FT_Interval = {TY_INTERVAL, DATETIME_SIZE, 0, nullptr, nullptr};
const FieldType Field::FT_Datetime = {TY_DATETIME, DATETIME_SIZE, 0, nullptr, nullptr};
const FieldType Field::FT_SF = {TY_ScrFld, static_cast<int32_t>(sizeof(SF)), 0, nullptr, nullptr};

// The cells are never written: the constants are read-only values.
static int16_t coNullCell = NULL_SMALLINT;
static int16_t co0Cell = 0;
static int16_t co1Cell = 1;
static int32_t co0LCell = 0;
const Field CoNull = {reinterpret_cast<char*>(&coNullCell), &Field::FT_short};
const Field Co0 = {reinterpret_cast<char*>(&co0Cell), &Field::FT_short};
const Field Co1 = {reinterpret_cast<char*>(&co1Cell), &Field::FT_short};
// Co0L is the INTEGER zero; the other three are SMALLINT.
const Field Co0L = {reinterpret_cast<char*>(&co0LCell), &Field::FT_long};

// ---------------------------------------------------------------------------
// Stops.
int arrayIgnoreRangeError = 0;

// Prints the status and its message to stderr, then ends the process.
static void defaultRunError(int status) {
    std::fprintf(stderr, "ERROR(%d):%s", status, msgGet(status));
    std::fflush(stderr);
    std::exit(-1);
}
// Both hooks start unset: run errors then end the process, and ObjectP handles are not freed.
FieldOps fieldOps = {nullptr, nullptr};

// If a runError hook returns, the callers go on and hand back their own error status, as doSubArr
// and the accessors below do.
void fieldRunError(int status) {
    if (fieldOps.runError)
        fieldOps.runError(status);
    else
        defaultRunError(status);
}

// The first two fields printed are a fixed tag and the caller's own code location, not the type;
// the type code follows. The return value is only seen when a runError hook returns.
int fieldTypeError(int line, int type) {
    std::fprintf(stderr, "%s(%d):type=%d:", "r_field", line, type);
    std::fflush(stderr);
    fieldRunError(FIELD_ERR_TYPE);
    return FIELD_ERR_TYPE;
}

// ---------------------------------------------------------------------------
// Locator hooks: without the large-object subsystem no value has a body.
static int locNoneIsNull(const Locator*) { return 0; }
static void locNoneInitNull(Locator*) {}
static void locNoneAssign(Locator*, Locator*) {}
static void locNoneAutoFree(Locator*) {}
static int locNoneAssignChar(Locator*, const char*) { return 0; }
// Hooks in order isNull, initNull, assign, autoFree, assignChar; with these, a BYTE or TEXT value
// never reads as NULL.
LocatorOps fieldLocatorOps = {locNoneIsNull, locNoneInitNull, locNoneAssign, locNoneAutoFree,
                              locNoneAssignChar};

// ---------------------------------------------------------------------------
// Construction and NULL.
static void decStorageNull(char* p) {
    // NULL is marked by the sign; exponent and count are cleared along with it.
    decimal* d = reinterpret_cast<decimal*>(p);
    d->exponent = 0;
    d->sign = DEC_NULL;
    d->count = 0;
}

// Binds cell to storage, zero-fills it and writes the NULL marks a type needs. A record fills the
// cells that follow cell in the array, one per member and recursively for nested records, and
// returns the cells used: a record of two scalars uses 3, and the same as a member of another
// record adds 3 there. typeCells counts the same total.
int FieldType::ftInitField(Field* cell, void* storage, const char* name) const {
    (void)name;
    cell->data = static_cast<char*>(storage);
    cell->type = this;
    if (storage && len > 0)
        std::memset(storage, 0, static_cast<size_t>(len));
    switch (type) {
        case TY_DATETIME:
        case TY_INTERVAL:
            if (!storage)
                break;
            // The qualifier is kept in the first two bytes of the storage, and the decimal part
            // after DATETIME_DEC_OFFSET starts as NULL.
            fieldStore<uint16_t>(storage, static_cast<uint16_t>(qual));
            decStorageNull(cell->data + DATETIME_DEC_OFFSET);
            break;
        case TY_DECIMAL:
        case TY_MONEY:
            if (storage)
                decStorageNull(cell->data);
            break;
        case TY_RECORD: {
            int used = 1;
            for (int i = 0; i < qual; i++) {
                const Member& m = members[i];
                used += m.type->ftInitField(cell + used, cell->data + m.offset, m.name);
            }
            return used;
        }
        default:
            break;
    }
    return 1;
}

// Records go through ftInitField for their member cells and NULL marks; every other type is only
// bound and zero-filled, with no NULL marks written, and uses one cell.
int Field::construct(const FieldType* t, void* storage) {
    if (t->type == TY_RECORD)
        return t->ftInitField(this, storage, nullptr);
    data = static_cast<char*>(storage);
    type = t;
    if (storage && t->len > 0)
        std::memset(storage, 0, static_cast<size_t>(t->len));
    return 1;
}

// Size of the text part of a char or CHAR parent (CHAR without its
// terminator slot).
static int textWidth(const FieldType* t) { return t->type == TY_CHAR ? t->len - 1 : t->len; }

// Writes each type's NULL representation in place; a cell with no storage is left alone.
void Field::initNull() {
    if (!data)
        return;
    switch (type->type) {
        case TY_char:
        case TY_CHAR:
        case TY_VARCHAR:
            if (type->len > 0)
                data[0] = 0;
            break;
        case TY_sChar: {
            const FieldType* parent = type->elem;
            // A substring cell points qual bytes into its parent, so base is the start of the
            // parent's storage.
            char* base = data - type->qual;
            if (parent && (parent->type == TY_char || parent->type == TY_CHAR)) {
                // An empty parent is blank-filled over its whole text so that the substring lies
                // inside blanks; otherwise only the substring's own bytes are blanked.
                if (base[0] == 0)
                    blankFill(base, textWidth(parent));
                else
                    blankFill(data, type->len);
            } else if (parent && parent->type == TY_VARCHAR) {
                // For a VARCHAR parent, blanks pad from its current end up to the substring start,
                // and the parent is cut there: a parent of 11 bytes holding "ab" with qual 5 gets
                // blanks at 2..4 and a terminator at 5, reading "ab" plus three blanks.
                int end = static_cast<int>(strnlen(base, static_cast<size_t>(parent->len)));
                if (end < type->qual)
                    blankFill(base + end, type->qual - end);
                if (type->qual < parent->len)
                    data[0] = 0;
            } else {
                msgInternalError("r_field", 303);
            }
            break;
        }
        case TY_DATETIME:
        case TY_INTERVAL:
            // Only the sign of the decimal part changes; the qualifier in front stays.
            reinterpret_cast<decimal*>(data + DATETIME_DEC_OFFSET)->sign = DEC_NULL;
            break;
        case TY_DECIMAL:
        case TY_MONEY:
            reinterpret_cast<decimal*>(data)->sign = DEC_NULL;
            break;
        case TY_BYTE:
        case TY_TEXT:
            fieldLocatorOps.initNull(d_Locator());
            break;
        case TY_SMALLINT:
            fieldStore<int16_t>(data, NULL_SMALLINT);
            break;
        case TY_INTEGER:
        case TY_DATE:
            fieldStore<int32_t>(data, NULL_INTEGER);
            break;
        case TY_SMALLFLOAT:
            fieldStore(data, nullFloat());
            break;
        case TY_FLOAT:
            fieldStore(data, nullDouble());
            break;
        case TY_RECORD:
            for (StructIter it(this); it.cur; it.next())
                it.cur->initNull();
            break;
        case TY_ARRAY: {
            const FieldType* e = type->elem;
            // Elements lie e->len bytes apart; with no element type nothing is written.
            for (int i = 0; e && i < type->qual; i++) {
                Field el{data + static_cast<ptrdiff_t>(i) * e->len, e};
                el.initNull();
            }
            break;
        }
        default:
            if (type->len > 0)
                std::memset(data, 0, static_cast<size_t>(type->len));
            break;
    }
}

int Field::isNull() const {
    int t = type->type;
    // Types from TY_RECORD on never read as NULL; for the others, missing storage does.
    if (t >= TY_RECORD)
        return 0;
    if (!data)
        return 1;
    switch (t) {
        case TY_cChar:
        case TY_char:
        case TY_CHAR:
        case TY_sChar:
        case TY_VARCHAR:
            // An empty string and a zero-length type both read as NULL.
            return type->len <= 0 || data[0] == 0;
        case TY_DATETIME:
        case TY_INTERVAL:
            return decIsNull(reinterpret_cast<const decimal*>(data + DATETIME_DEC_OFFSET));
        case TY_BYTE:
        case TY_TEXT:
            return fieldLocatorOps.isNull(d_Locator()) != 0;
        case TY_SMALLINT:
            return isNullShort(fieldLoad<int16_t>(data));
        case TY_INTEGER:
        case TY_DATE:
            return isNullLong(fieldLoad<int32_t>(data));
        case TY_SMALLFLOAT:
            return isNullFloat(fieldLoad<float>(data));
        case TY_FLOAT:
            return isNullDouble(fieldLoad<double>(data));
        case TY_DECIMAL:
        case TY_MONEY:
            return decIsNull(reinterpret_cast<const decimal*>(data));
        default:
            return 0;
    }
}

// Recurses through array elements and record members, so a record nested in an array still counts.
int typeHasLocator(const FieldType* t) {
    switch (t->type) {
        case TY_BYTE:
        case TY_TEXT:
            return 1;
        case TY_ARRAY:
            return t->elem && typeHasLocator(t->elem);
        case TY_RECORD:
            for (int i = 0; i < t->qual; i++)
                if (typeHasLocator(t->members[i].type))
                    return 1;
            return 0;
        default:
            return 0;
    }
}

int typeHasHandle(const FieldType* t) {
    switch (t->type) {
        case TY_ObjectP:
            return 1;
        case TY_ARRAY:
            return t->elem && typeHasHandle(t->elem);
        case TY_RECORD:
            for (int i = 0; i < t->qual; i++)
                if (typeHasHandle(t->members[i].type))
                    return 1;
            return 0;
        default:
            return 0;
    }
}

// Releases the locators a value holds, and the objects of its handles
// through fieldOps.handleFree; arrays too, so that an ARRAY of BYTE or of
// records with TEXT members leaks nothing.
void Field::autoFree() {
    if (!data)
        return;
    switch (type->type) {
        case TY_BYTE:
        case TY_TEXT:
            fieldLocatorOps.autoFree(d_Locator());
            break;
        case TY_ObjectP:
            if (fieldOps.handleFree)
                fieldOps.handleFree(reinterpret_cast<Obj**>(data));
            break;
        case TY_RECORD:
            for (StructIter it(this); it.cur; it.next())
                it.cur->autoFree();
            break;
        case TY_ARRAY:
            // The element walk runs only when the element type holds a locator or handle, so
            // arrays of plain values cost nothing here.
            if (type->elem && (typeHasLocator(type->elem) || typeHasHandle(type->elem))) {
                for (int i = 0; i < type->qual; i++) {
                    Field el{data + static_cast<ptrdiff_t>(i) * type->elem->len, type->elem};
                    el.autoFree();
                }
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Records and arrays.
int Field::doSubArr(int index, Field& out) const {
    // An index outside 0..qual-1 raises a run error unless arrayIgnoreRangeError is set, and
    // either way element 0 is returned so the caller gets real storage; the status is 0 when the
    // error is ignored.
    if (type->type != TY_ARRAY)
        return fieldTypeError(421, type->type);
    int status = 0;
    if (index < 0 || index >= type->qual) {
        if (!arrayIgnoreRangeError) {
            fieldRunError(FIELD_ERR_ARRAY_RANGE);
            status = FIELD_ERR_ARRAY_RANGE;
        }
        index = 0;
    }
    out.data = data + static_cast<ptrdiff_t>(index) * type->elem->len;
    out.type = type->elem;
    return status;
}

int Field::doMember(int n, Field& out) const {
    if (type->type != TY_RECORD)
        return fieldTypeError(437, type->type);
    // A member number from the p-code beyond the table is a damaged
    // program, not a value: stop instead of reading past the table.
    if (n < 0 || n >= type->qual) {
        msgInternalError("r_field", 441);
        return FIELD_ERR_TYPE;
    }
    out.data = data + type->members[n].offset;
    out.type = type->members[n].type;
    return 0;
}

// A non-record is walked as a single step with itself as cur; a record with no members starts with
// cur null. left counts the rows still ahead of the current one, and a backwards walk starts at
// the last row.
StructIter::StructIter(const Field* record, int backwards)
    : base(record->data), left(0), row(nullptr), member{nullptr, nullptr}, cur(nullptr) {
    const FieldType* t = record->type;
    if (t->type != TY_RECORD) {
        cur = const_cast<Field*>(record);
        return;
    }
    if (t->qual <= 0 || !t->members)
        return;
    left = t->qual - 1;
    row = backwards ? t->members + left : t->members;
    member.data = base + row->offset;
    member.type = row->type;
    cur = &member;
}

// One row on in the walk's direction (+1 forwards, -1 backwards).
static Field* structStep(StructIter& it, int direction) {
    // The same member cell is reused on every step, so the pointer returned stays the same and its
    // earlier contents are overwritten.
    if (it.left <= 0 || !it.row) {
        it.cur = nullptr;
        return nullptr;
    }
    it.left--;
    it.row += direction;
    it.member.data = it.base + it.row->offset;
    it.member.type = it.row->type;
    return it.cur = &it.member;
}

Field* StructIter::next() { return structStep(*this, 1); }

Field* StructIter::prev() { return structStep(*this, -1); }

// Null for the one-step walk over a non-record, which has no row.
const char* StructIter::name() const { return cur && row ? row->name : nullptr; }

// ---------------------------------------------------------------------------
// CField.
CField::CField() : Field{nullptr, &ft}, ft{TY_char, 0, 0, nullptr, nullptr} {}

// A null text binds a null pointer with length 0.
CField::CField(const char* text) : CField() {
    bind(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

// The copy shares the text but takes its own ft and points type at it, so it never points into the
// other object's ft.
CField::CField(const CField& o) : Field{o.data, &ft}, ft(o.ft) {}

CField& CField::operator=(const CField& o) {
    data = o.data;
    ft = o.ft;
    type = &ft;
    return *this;
}

// The text is not copied: it must outlive the field.
void CField::bind(const char* text, int length) {
    data = const_cast<char*>(text);
    ft.len = length;
    type = &ft;
}

// ---------------------------------------------------------------------------
// Accessors.
Obj** Field::the_ObjectP() const {
    // Returns null only after a runError hook has returned.
    if (type->type != TY_ObjectP) {
        fieldTypeError(520, type->type);
        return nullptr;
    }
    return reinterpret_cast<Obj**>(data);
}

Locator* Field::the_Locator() const {
    if (type->type != TY_BYTE && type->type != TY_TEXT) {
        fieldTypeError(529, type->type);
        return nullptr;
    }
    return d_Locator();
}

SF* Field::the_SF() const {
    // One static SF serves every cChar call, so each such call overwrites what the last one
    // returned.
    static SF wrapped;
    if (type->type == TY_ScrFld)
        return reinterpret_cast<SF*>(data);
    if (type->type == TY_cChar) {
        wrapped.name = data;
        wrapped.index = 0;
        return &wrapped;
    }
    fieldTypeError(545, type->type);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Type names.
static const char* typeNameInto(const FieldType* t, char* buf, size_t size) {
    int code = t->type;
    if (!validType(code)) {
        std::snprintf(buf, size, "** unknown **");
        return buf;
    }
    const char* name = typeInfo[code].name;
    switch (code) {
        case TY_cChar:
        case TY_char:
        case TY_sChar:
            std::snprintf(buf, size, "%s(%d)", name, t->len);
            break;
        case TY_CHAR:
        case TY_VARCHAR:
            // The stored length includes a terminator slot, so the declared length is one less.
            std::snprintf(buf, size, "%s(%d)", name, t->len - 1);
            break;
        case TY_DECIMAL: {
            int p = qualDecPrecision(t->qual), s = qualDecScale(t->qual);
            // Precision equal to the scale is shown one larger: precision 5 with scale 5 prints
            // DECIMAL(6,5). A floating decimal of shown precision 16 prints the bare name.
            int shown = p == s ? p + 1 : p;
            if (s == DEC_FLOATING) {
                if (shown == 16)
                    std::snprintf(buf, size, "%s", name);
                else
                    std::snprintf(buf, size, "%s(%d)", name, shown);
            } else {
                std::snprintf(buf, size, "%s(%d,%d)", name, shown, s);
            }
            break;
        }
        case TY_DATETIME:
            std::snprintf(buf, size, "DATETIME %s TO %s", dtUnitName(qualDtStart(t->qual)),
                          dtUnitName(qualDtEnd(t->qual)));
            break;
        case TY_INTERVAL: {
            int start = qualDtStart(t->qual), end = qualDtEnd(t->qual);
            // The leading precision shown is the qualifier length minus the span of units: length
            // 9 from start 0 to end 4 shows 5. MONEY, like the types in the default case, prints
            // only its name.
            std::snprintf(buf, size, "INTERVAL %s(%d) TO %s", dtUnitName(start),
                          qualDtLength(t->qual) - (end - start), dtUnitName(end));
            break;
        }
        case TY_ARRAY: {
            // Nested arrays print as one list of dimensions, for example an array of 3 arrays of 4
            // INTEGER as ARRAY[3,4] OF INTEGER. Each append first checks that n is still inside
            // the buffer, because snprintf returns the untruncated length and buf + n could
            // otherwise point past the end.
            int n = std::snprintf(buf, size, "ARRAY[%d", t->qual);
            const FieldType* e = t->elem;
            while (e && e->type == TY_ARRAY) {
                if (n >= 0 && static_cast<size_t>(n) < size)
                    n += std::snprintf(buf + n, size - n, ",%d", e->qual);
                e = e->elem;
            }
            if (n >= 0 && static_cast<size_t>(n) < size) {
                char inner[128];
                // The element name goes into a local buffer, so the recursion does not write into
                // the caller's buffer.
                const char* in = e ? typeNameInto(e, inner, sizeof inner) : "";
                std::snprintf(buf + n, size - n, "] OF %s", in);
            }
            break;
        }
        default:
            std::snprintf(buf, size, "%s", name);
            break;
    }
    return buf;
}

const char* FieldType::typeName() const {
    // The name is built in one static buffer, so each call overwrites the previous result.
    static char buf[256];
    return typeNameInto(this, buf, sizeof buf);
}

const char* Field::typeName() const {
    // A handle holding an object is named by the object's class instead of by its type.
    if (type->type == TY_ObjectP && data) {
        Obj* o = fieldLoad<Obj*>(data);
        if (o)
            return o->className();
    }
    return type->typeName();
}

long long typeCells(const FieldType* t) {
    if (t->type != TY_RECORD)
        return 1;
    long long n = 1;
    for (int i = 0; i < t->qual; i++) {
        n += typeCells(t->members[i].type);
        // Stops summing once the count passes 2^40; callers see a value above that bound, not an
        // exact count.
        if (n > (1LL << 40))
            return n;
    }
    return n;
}

bool typeEqual(const FieldType* a, const FieldType* b) {
    if (a == b)
        return true;
    if (a->type != b->type || a->len != b->len || a->qual != b->qual)
        return false;
    if (a->type == TY_ARRAY)
        return typeEqual(a->elem, b->elem);
    // Records match by member offsets and member types only, not names; the equal qual already
    // gives equal member counts.
    if (a->type == TY_RECORD) {
        for (int i = 0; i < a->qual; i++)
            if (a->members[i].offset != b->members[i].offset ||
                !typeEqual(a->members[i].type, b->members[i].type))
                return false;
    }
    return true;
}
