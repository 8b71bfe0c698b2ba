// Host variables: the binding of each run-time type to a host type, the
// shared USING and INTO lists, the lists built from a DESCRIBE, and the
// type maps in both directions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"
#include "runtime/errors.h"
#include "sql/informix/ixback.h"
#include "sql/sqlerrors.h"

// SqlVars keeps two parallel arrays that setSize sizes together: the sqlda entries handed to the
// database interface and the Field each entry was bound from. setSize must come first, since it
// empties the list (sqld 0) and allocates anew only when the capacity is too small; bindField and
// bindChar then each append one entry at position sqld. bindDynamic builds value cells for a
// described list and binds each one, and exchange swaps whole lists together with the cells their
// entries point into. The getters read entries back through sqlFieldType and sqlEntryTypeName,
// which map host and SQL type codes to run-time types and names.
static const char* const SRC = "ix_base";

// The host type of each run-time type code 0..15.
static const int16_t sqlTypeList[16] = {
    CFIXCHARTYPE, CFIXCHARTYPE, CFIXCHARTYPE, CFIXCHARTYPE,  // cChar char CHAR sChar
    CDTIMETYPE,   CINVTYPE,                                  // DATETIME INTERVAL
    SQLBYTES,     CVCHARTYPE,   SQLTEXT,                     // BYTE VARCHAR TEXT
    CSHORTTYPE,   CLONGTYPE,    CDATETYPE,                   // SMALLINT INTEGER DATE
    CFLOATTYPE,   CDOUBLETYPE,  CDECIMALTYPE, CMONEYTYPE,    // SMALLFLOAT FLOAT DECIMAL MONEY
};

SqlVars::~SqlVars() { release(); }

// Frees both arrays and counts one deletion only when something was allocated. The dynamic cells
// are not touched here.
void SqlVars::release() {
    if (da.sqlvar || vars) {
        delete[] da.sqlvar;
        delete[] vars;
        cDelete++;
    }
    da.sqlvar = nullptr;
    vars = nullptr;
    da.sqld = 0;
    capacity = 0;
}

// Always empties the list, but keeps the arrays when they already hold n entries: with capacity 8,
// n 5 keeps them, while n 10 frees them and allocates 10 zeroed entries of each array.
void SqlVars::setSize(int n) {
    da.sqld = 0;
    if (capacity >= n)
        return;
    std::unique_ptr<Cells> keep = std::move(dynamic);
    release();
    dynamic = std::move(keep);
    da.sqlvar = new sqlvar_struct[static_cast<size_t>(n)]();
    vars = new Field[static_cast<size_t>(n)]();
    capacity = n;
    cNew++;
}

// A type code outside 0..TY_MONEY, or a full list, is an internal error. The entry points at the
// field's own data, not a copy, so the field must stay alive while the list is used.
void SqlVars::bindField(Field* field) {
    Type t = field->type->type;
    if (t < 0 || t > TY_MONEY || da.sqld >= capacity)
        msgInternalError(SRC, 200);
    int i = da.sqld;
    vars[i] = *field;
    sqlvar_struct& v = da.sqlvar[i];
    v = sqlvar_struct();
    v.sqltype = sqlTypeList[t];
    v.sqldata = field->data;
    switch (t) {
        case TY_CHAR:
            // Only TY_CHAR takes one byte off its length; the other character codes map to the
            // same host type but keep their full length through default.
            v.sqllen = field->type->len - 1;
            break;
        case TY_DATETIME:
        case TY_INTERVAL:
            v.sqllen = field->type->qual;
            // Besides setting sqllen, the qualifier is written into the first two bytes of the
            // field's data.
            fieldStore<uint16_t>(field->data, static_cast<uint16_t>(field->type->qual));
            break;
        case TY_BYTE:
        case TY_TEXT: {
            // A large object is bound through its loc_t, which is created on first use; the kind
            // is filled in only when unset, and sqldata points at the loc_t instead of the field
            // data.
            Locator* loc = field->d_Locator();
            if (!loc->body)
                loc->locInit(t);
            loc_t& body = loc->body->loc;
            if (body.loc_type == 0)
                body.loc_type = t == TY_BYTE ? SQLBYTES : SQLTEXT;
            v.sqllen = 64;
            v.sqldata = reinterpret_cast<char*>(&body);
            break;
        }
        case TY_DECIMAL:
        case TY_MONEY:
            v.sqllen = field->type->len;
            // A decimal without a qualifier gets qualDecMake(16, 2).
            v.sqlqual = field->type->qual != 0 ? field->type->qual : qualDecMake(16, 2);
            break;
        default:
            v.sqllen = field->type->len;
            break;
    }
    da.sqld++;
}

// Appends text without copying it, so text must stay valid while the list is used. The Field slot
// is left empty, and the result is the strlen length, for example 5 for "hello".
int SqlVars::bindChar(const char* text) {
    if (da.sqld >= capacity)
        msgInternalError(SRC, 210);
    sqlvar_struct& v = da.sqlvar[da.sqld];
    v = sqlvar_struct();
    v.sqltype = CCHARTYPE;
    v.sqllen = static_cast<int32_t>(std::strlen(text));
    v.sqldata = const_cast<char*>(text);
    vars[da.sqld] = Field{nullptr, nullptr};
    da.sqld++;
    return v.sqllen;
}

// Drops any earlier cells; a null or empty description leaves none. Each described entry gets a
// DField of the mapped type, bound after entries already present, so setSize must have made room
// or bindField fails.
void SqlVars::bindDynamic(const sqlda* described) {
    dynamic.reset();
    int n = described ? described->sqld : 0;
    if (n <= 0)
        return;
    dynamic = std::make_unique<Cells>();
    for (int i = 0; i < n; i++) {
        const sqlvar_struct& e = described->sqlvar[i];
        auto cell = std::make_unique<DField>();
        cell->retype(*sqlFieldType(e));
        bindField(cell.get());
        // A null name is kept as an empty string.
        dynamic->names.push_back(e.sqlname ? e.sqlname : "");
        dynamic->cells.push_back(std::move(cell));
    }
    // The names after the vector stopped growing.
    for (int i = 0; i < n; i++)
        da.sqlvar[i].sqlname = dynamic->names[static_cast<size_t>(i)].data();
}

// With null, only empties this list and drops its cells, keeping the arrays for reuse. Otherwise
// the entries, the capacity and the Field array all trade places with other's.
void SqlVars::exchange(SqlVars* other) {
    if (!other) {
        da.sqld = 0;
        dynamic.reset();
        return;
    }
    std::swap(da.sqld, other->da.sqld);
    std::swap(da.sqlvar, other->da.sqlvar);
    std::swap(capacity, other->capacity);
    std::swap(vars, other->vars);
    // The value cells go with the entries that point into them.
    std::swap(dynamic, other->dynamic);
}

void SqlVars::check(int i) const {
    if (i < 0 || i >= da.sqld)
        msgInternalError(SRC, 300);
}

// Returns one static Field that is rewritten on every call, so a second call overwrites the first
// result. For a large object the data is the address of a static pointer that holds the entry's
// sqldata.
Field* SqlVars::getValue(int i) {
    check(i);
    static Field value;
    static RLocator* word;
    sqlvar_struct& e = da.sqlvar[i];
    value.type = sqlFieldType(e);
    if (ixIsLocator(e)) {
        // The locator body holds its loc_t first: the handle is its address.
        word = reinterpret_cast<RLocator*>(e.sqldata);
        value.data = reinterpret_cast<char*>(&word);
    } else {
        value.data = e.sqldata;
    }
    return &value;
}

const char* SqlVars::getType(int i) {
    check(i);
    return sqlEntryTypeName(da.sqlvar[i]);
}

int SqlVars::getLength(int i) {
    check(i);
    return da.sqlvar[i].sqllen;
}

const char* SqlVars::getName(int i) {
    check(i);
    // A missing name reads as an empty string.
    return da.sqlvar[i].sqlname ? da.sqlvar[i].sqlname : "";
}

// --- type maps ----------------------------------------------------------------------

[[noreturn]] static void unknownType(int code) {
    // The numeric code becomes the message text before the error is raised.
    rtsSetFormMsg(i2a(code));
    runError(SQL_ERR_SQLTYPE);
}

// Maps by the low byte of sqltype, so bits above 0xFF are ignored, and a locator counts as BYTE.
// The types built from sqllen are static and rewritten on each call, so a returned pointer holds
// only until the next call of the same kind.
const FieldType* sqlFieldType(const sqlvar_struct& e) {
    static FieldType charType, varcharType, datetimeType, intervalType, byteType, textType;
    static const FieldType decimalType = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(32, DEC_FLOATING),
                                          nullptr, nullptr};
    int code = e.sqltype & 0xFF;
    if (code == CLOCATORTYPE)
        code = SQLBYTES;
    switch (code) {
        case SQLCHAR:
        case SQLNCHAR:
        case CCHARTYPE:
        case CFIXCHARTYPE:
            charType = {TY_char, e.sqllen, 0, nullptr, nullptr};
            return &charType;
        case SQLSMINT:
        case CSHORTTYPE:
            return &Field::FT_short;
        case SQLINT:
        case SQLSERIAL:
        case CLONGTYPE:
            return &Field::FT_long;
        case SQLFLOAT:
        case CDOUBLETYPE:
            return &Field::FT_double;
        case SQLSMFLOAT:
        case CFLOATTYPE:
            return &Field::FT_float;
        case SQLDECIMAL:
        case SQLMONEY:
        case CDECIMALTYPE:
        case CMONEYTYPE: {
            // A described column keeps its precision and scale.
            static FieldType described;
            // A described SQL decimal carries its qualifier in sqllen; the host decimal codes get
            // the fixed 32-digit floating type.
            if (code == SQLDECIMAL || code == SQLMONEY) {
                described = {TY_DECIMAL, DECIMAL_SIZE, e.sqllen, nullptr, nullptr};
                return &described;
            }
            return &decimalType;
        }
        case SQLDATE:
        case CDATETYPE:
            return &Field::FT_Date;
        case SQLDTIME:
        case CDTIMETYPE:
            datetimeType = {TY_DATETIME, DATETIME_SIZE, e.sqllen, nullptr, nullptr};
            return &datetimeType;
        case SQLBYTES:
            byteType = {TY_BYTE, static_cast<int32_t>(sizeof(void*)), 0, nullptr, nullptr};
            return &byteType;
        case SQLTEXT:
            textType = {TY_TEXT, static_cast<int32_t>(sizeof(void*)), 0, nullptr, nullptr};
            return &textType;
        case SQLVCHAR:
        case SQLNVCHAR:
            // A described VARCHAR takes its low byte plus one: sqllen 0x0A14 gives length 21.
            varcharType = {TY_VARCHAR, (e.sqllen & 0xFF) + 1, 0, nullptr, nullptr};
            return &varcharType;
        case SQLINTERVAL:
        case CINVTYPE:
            intervalType = {TY_INTERVAL, DATETIME_SIZE, e.sqllen, nullptr, nullptr};
            return &intervalType;
        case CVCHARTYPE:
            // A host VARCHAR keeps sqllen unchanged.
            varcharType = {TY_VARCHAR, e.sqllen, 0, nullptr, nullptr};
            return &varcharType;
        default:
            unknownType(e.sqltype);
    }
}

// Uses the same low-byte mapping as sqlFieldType, but it names a locator by a case of its own and
// tells MONEY apart from DECIMAL.
const char* sqlEntryTypeName(const sqlvar_struct& e) {
    int code = e.sqltype & 0xFF;
    switch (code) {
        case SQLCHAR:
        case SQLNCHAR:
        case CCHARTYPE:
        case CFIXCHARTYPE:
            return "CHAR";
        case SQLSMINT:
        case CSHORTTYPE:
            return "SMALLINT";
        case SQLINT:
        case SQLSERIAL:
        case CLONGTYPE:
            return "INTEGER";
        case SQLFLOAT:
        case CDOUBLETYPE:
            return "FLOAT";
        case SQLSMFLOAT:
        case CFLOATTYPE:
            return "SMALLFLOAT";
        case SQLDECIMAL:
        case CDECIMALTYPE:
            return "DECIMAL";
        case SQLDATE:
        case CDATETYPE:
            return "DATE";
        case SQLMONEY:
        case CMONEYTYPE:
            return "MONEY";
        case SQLDTIME:
        case CDTIMETYPE:
            return "DATETIME";
        case SQLBYTES:
        case CLOCATORTYPE:
            return "BYTES";
        case SQLTEXT:
            return "TEXT";
        case SQLVCHAR:
        case SQLNVCHAR:
        case CVCHARTYPE:
            return "VARCHAR";
        case SQLINTERVAL:
        case CINVTYPE:
            return "INTERVAL";
        default:
            unknownType(e.sqltype);
    }
}

// --- the shared lists -------------------------------------------------------------

static SqlVars* sharedUse = nullptr;
static SqlVars* sharedInto = nullptr;

// Each shared list is created once and then reused; every call empties it and makes room for n
// entries, so anything bound through an earlier call is dropped.
SqlVars* newUseVars(int n) {
    if (!sharedUse)
        sharedUse = new SqlVars;
    sharedUse->setSize(n);
    return sharedUse;
}

SqlVars* newIntoVars(int n) {
    if (!sharedInto)
        sharedInto = new SqlVars;
    sharedInto->setSize(n);
    return sharedInto;
}

// A null list ignores the bind, and sqlVarsBindChar then returns 0.
void sqlVarsBindField(SqlVars* vars, Field* field) {
    if (vars)
        vars->bindField(field);
}

int sqlVarsBindChar(SqlVars* vars, const char* text) { return vars ? vars->bindChar(text) : 0; }

const char* sqlTypeName(const FieldType* type) {
    // The same range check as bindField.
    if (type->type < 0 || type->type > TY_MONEY)
        msgInternalError(SRC, 400);
    return type->typeName();
}

// Prints the allocation and deletion counters, zero-padded to four digits.
void sqlCursorInfo() {
    std::printf("SqlCursor     %4.4d %4.4d\n", static_cast<int>(SqlCursor::cNew),
                static_cast<int>(SqlCursor::cDelete));
    std::printf("sqlvar_struct %4.4d %4.4d\n", static_cast<int>(SqlVars::cNew),
                static_cast<int>(SqlVars::cDelete));
}
