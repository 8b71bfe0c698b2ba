// Field and FieldType: every 4GL value of the runner (a variable, a record
// member, an array element, a cell of the value stack, a host variable) is
// reached through a Field, a pointer to the value's storage and a pointer
// to a shared type descriptor. NULL is a reserved bit pattern inside the
// storage, different for each type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct decimal;   // values/decimal.h: the 22-byte base-100 number
struct Datetime;  // operators/datetime.h: 16-bit qualifier + decimal
struct Interval;  // operators/datetime.h: same layout as Datetime
class Locator;    // large objects: one pointer to a shared body
class Obj;        // foundation/obj.h: root of the runtime objects

// ---------------------------------------------------------------------------
// Type codes. This enum is the one table of codes; the per-code facts
// (name, fixed storage size, alignment) are in typeInfo below.
enum Type : int32_t {
    TY_cChar = 0,        // NUL-terminated text not owned by the value
    TY_char = 1,         // n bytes of text, no terminator slot
    TY_CHAR = 2,         // CHAR(n): n+1 bytes, blank-padded, byte n is 0
    TY_sChar = 3,        // substring view into a parent text
    TY_DATETIME = 4,     // 24 bytes: qualifier + decimal
    TY_INTERVAL = 5,     // 24 bytes: qualifier + decimal
    TY_BYTE = 6,         // one Locator (a pointer)
    TY_VARCHAR = 7,      // VARCHAR(n): n+1 bytes, NUL-terminated
    TY_TEXT = 8,         // one Locator (a pointer)
    TY_SMALLINT = 9,     // int16_t
    TY_INTEGER = 10,     // int32_t
    TY_DATE = 11,        // int32_t day number
    TY_SMALLFLOAT = 12,  // IEEE single
    TY_FLOAT = 13,       // IEEE double
    TY_DECIMAL = 14,     // 22-byte decimal
    TY_MONEY = 15,       // 22-byte decimal
    TY_RECORD = 16,      // members' storage at their offsets
    TY_ARRAY = 17,       // count x element size
    TY_ObjectP = 18,     // one pointer: the handle of an Obj
    TY_ScrFld = 19,      // screen-field reference (SF)
    TY_Column = 20,      // int32_t column number of a display list
    TY_List = 21,        // list marker (count in len), no storage
    TY_FUNCTION = 22,    // name only
    TY_MODULE = 23,      // name only
    TY_DATA = 24,        // name only
};
constexpr int TY_COUNT = 25;

// Screen-field reference: field name and 0-based index.
struct SF {
    const char* name;
    int32_t index;
};

struct TypeInfo {
    const char* name;  // the plain name typeName prints
    int32_t size;      // fixed storage size; 0 when the declaration gives it
    int32_t align;     // storage alignment (typeAlignSize)
};
// Indexed by type code 0..TY_COUNT-1.
extern const TypeInfo typeInfo[TY_COUNT];

// Storage alignment of a type code, and an offset rounded up to it.
// Pointer slots (BYTE, TEXT, ObjectP, ScrFld) align to the pointer size.
int typeAlignSize(Type t);
int typeAlign(Type t, int offset);
// Fixed storage size of a type code (pointer slots pointer-sized), 0 when
// the size comes from the declaration (texts, RECORD, ARRAY, name-only).
int typeStorageSize(Type t);

// ---------------------------------------------------------------------------
// NULL patterns.
constexpr int16_t NULL_SMALLINT = INT16_MIN;  // 0x8000
constexpr int32_t NULL_INTEGER = INT32_MIN;   // 0x80000000
constexpr int32_t NULL_DATE = INT32_MIN;
// The 4GL boolean NULL as isTrue and fieldCmp give it.
constexpr int NULL_BOOL = -32768;

// Native loads and stores of storage that may sit at any offset.
template <class T>
inline T fieldLoad(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void fieldStore(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

inline bool isNullShort(int16_t v) { return v == NULL_SMALLINT; }
inline bool isNullLong(int32_t v) { return v == NULL_INTEGER; }
// SMALLFLOAT and FLOAT NULL: all bits set (a NaN; other NaNs are not NULL).
inline bool isNullFloat(float f) { return fieldLoad<uint32_t>(&f) == 0xFFFFFFFFu; }
inline bool isNullDouble(double d) { return fieldLoad<uint64_t>(&d) == ~uint64_t(0); }
inline float nullFloat() {
    uint32_t u = 0xFFFFFFFFu;
    return fieldLoad<float>(&u);
}
inline double nullDouble() {
    uint64_t u = ~uint64_t(0);
    return fieldLoad<double>(&u);
}

constexpr int DECIMAL_SIZE = 22;
constexpr int DATETIME_SIZE = 24;       // also INTERVAL
constexpr int DATETIME_DEC_OFFSET = 2;  // the decimal follows the qualifier

// ---------------------------------------------------------------------------
// Qualifier words.
// DECIMAL and MONEY: precision << 8 | scale; 0 means (16, 2); scale 255
// means floating.
constexpr int32_t DEC_FLOATING = 255;
constexpr int32_t QUAL_MONEY_DEFAULT = 0x10FF;
inline int qualDecPrecision(int32_t q) { return q == 0 ? 16 : (q >> 8) & 0xFF; }
inline int qualDecScale(int32_t q) { return q == 0 ? 2 : q & 0xFF; }
constexpr int32_t qualDecMake(int precision, int scale) { return precision << 8 | scale; }

// DATETIME and INTERVAL: length << 8 | start << 4 | end (unit codes).
enum DtUnit {
    DU_YEAR = 0,
    DU_MONTH = 2,
    DU_DAY = 4,
    DU_HOUR = 6,
    DU_MINUTE = 8,
    DU_SECOND = 10,
    DU_FRACTION1 = 11,
    DU_FRACTION2 = 12,
    DU_FRACTION3 = 13,
    DU_FRACTION4 = 14,
    DU_FRACTION5 = 15,
};
inline int qualDtLength(int32_t q) { return (q >> 8) & 0xFF; }
inline int qualDtStart(int32_t q) { return (q >> 4) & 0xF; }
inline int qualDtEnd(int32_t q) { return q & 0xF; }
constexpr int32_t qualDtMake(int length, int start, int end) {
    return length << 8 | start << 4 | end;
}
constexpr int32_t QUAL_DT_YEAR_TO_DAY = 0x0804;
constexpr int32_t QUAL_IV_DEFAULT = 0x124D;  // DAY(9) TO FRACTION(3)
// "YEAR" ... "FRACTION(5)" for codes 0-15; "" for the odd codes below 11.
const char* dtUnitName(int unit);

// ---------------------------------------------------------------------------
struct FieldType;

// One member of a RECORD type or of a declaration list.
struct Member {
    int32_t offset;  // from the start of the record's storage
    const FieldType* type;
    const char* name;
};

struct Field;

// Type descriptor shared by all values of a type.
struct FieldType {
    Type type;              // type code
    int32_t len;            // storage size in bytes
    int32_t qual;           // qualifier word (see above; ARRAY count,
                            // RECORD member count, sChar offset)
    const FieldType* elem;  // ARRAY element; sChar parent text type
    const Member* members;  // RECORD member table, qual rows

    // Binds `cell` to this type over `storage`, zero-fills it and gives
    // DECIMAL/MONEY/DATETIME/INTERVAL their NULL (and qualifier); a RECORD
    // initialises its members into the following cells. Returns the cells
    // used.
    int ftInitField(Field* cell, void* storage, const char* name = nullptr) const;
    // The type as text in a static buffer (the next call overwrites it).
    const char* typeName() const;
};

enum TerminateMode { termNone = 0, termNul = 1 };
enum LenMode { lenClipped = 0, lenPadded = 1, lenFull = 2 };

struct Field {
    char* data;  // the value's storage (not owned)
    const FieldType* type;

    // -- storage, NULL, structure ------------------------------------------
    // Binds and zero-fills; a RECORD also initialises its members into the
    // cells that follow this one. Returns the cells used.
    int construct(const FieldType* t, void* storage);
    void initNull();
    int isNull() const;
    void autoFree();
    // Element `index` (0-based) of an ARRAY; member n of a RECORD.
    // 0, or the error that stopped the program when the stop hook returns.
    int doSubArr(int index, Field& out) const;
    int doMember(int n, Field& out) const;

    // -- typed accessors (other types: error -5010) --------------------------
    Obj** the_ObjectP() const;
    Locator* the_Locator() const;
    Locator* d_Locator() const { return reinterpret_cast<Locator*>(data); }
    SF* the_SF() const;
    Datetime* the_Datetime() const;
    Interval* the_Interval() const;

    const char* typeName() const;
    void debug() const;

    // -- conversions (0 or a negative message number) -----------------------
    [[nodiscard]] int assign(const Field* src);
    [[nodiscard]] int assignChar(const char* text, int strict = 0, const char* dateFormat = nullptr);
    int the_char(char* buf, int len, TerminateMode tm, LenMode lm) const;
    char* tmpChar(int unclipped) const;
    int fixSize() const;
    int length() const;
    int formatLen() const;

    [[nodiscard]] int sto_short(int16_t* out) const;
    [[nodiscard]] int sto_long(int32_t* out) const;
    [[nodiscard]] int sto_float(float* out) const;
    [[nodiscard]] int sto_double(double* out) const;
    [[nodiscard]] int sto_decimal(decimal* out) const;
    [[nodiscard]] int sto_Date(int32_t* out) const;
    [[nodiscard]] int sto_Datetime(Datetime* out) const;
    [[nodiscard]] int sto_Interval(Interval* out) const;
    // Converted values; NULL gives 0, errors are ignored.
    int16_t the_short() const;
    int32_t the_long() const;
    float the_float() const;
    double the_double() const;
    int32_t the_Date() const;
    // 1, 0 or NULL_BOOL.
    int isTrue() const;

    // Static descriptors for wrapping native variables.
    static const FieldType FT_short, FT_long, FT_Date, FT_decimal, FT_money, FT_float, FT_double,
        FT_Interval, FT_Datetime, FT_SF;
};

// A Field with its own `char` type whose size is the bound text's length:
// lets a NUL-terminated text be compared or assigned as a value.
struct CField : Field {
    FieldType ft;
    CField();
    explicit CField(const char* text);
    CField(const CField& o);
    CField& operator=(const CField& o);
    void bind(const char* text, int length);
};

// SMALLINT NULL, 0 and 1, and INTEGER 0.
extern const Field CoNull, Co0, Co1, Co0L;

// Walk over the members of a RECORD value; a non-RECORD is yielded once.
struct StructIter {
    char* base;         // the record's storage
    int left;           // members left after the current one
    const Member* row;  // current row of the member table
    Field member;       // the current member
    Field* cur;         // &member (or the walked non-record); null at the end

    StructIter(const Field* record, int backwards = 0);
    Field* next();
    Field* prev();
    Field* current() const { return cur; }
    const char* name() const;
};

// 1 when values of the type hold BYTE or TEXT locators (directly, or in
// members or elements): such values are never copied byte by byte.
int typeHasLocator(const FieldType* t);
// 1 when values of the type hold object handles (ObjectP), directly or in
// members or elements: autoFree hands them to fieldOps.handleFree.
int typeHasHandle(const FieldType* t);
// Cells a value of the type occupies: 1, plus the members of a RECORD.
long long typeCells(const FieldType* t);
// Structural equality of two types (code, size, qualifier, members and
// elements, recursively).
bool typeEqual(const FieldType* a, const FieldType* b);

// ---------------------------------------------------------------------------
// Comparison (-1, 0, 1, or NULL_BOOL when not comparable).
int fieldCmp(const Field* a, const Field* b);
int datetimeCmp(const Field* a, const Field* b);

// Texts into char and VARCHAR storage; values into text storage.
void stoChar(char* buf, int size, const char* text, int length);
void stoVChar(char* buf, int size, const char* text, int length);
void fieldToChar(const Field* f, char* buf, int len);
void fieldToVChar(const Field* f, char* buf, int len);
// Rounds to the qualifier's (precision, scale); -1226 when the integer
// digits do not fit.
[[nodiscard]] int decCheckPrec(decimal* d, int32_t qual);

// ---------------------------------------------------------------------------
// What the values ask of the run-time above them, filled by the runner's
// start-up: runError, its error stop (status set, message, exit) for a
// runtime stop of a conversion or subscript; handleFree, what autoFree
// does with a handle whose variable ends (a local of a returning function:
// the dialogs end the dialog it holds). Empty runError: print the status
// and exit with -1; empty handleFree: handles are left alone.
struct FieldOps {
    void (*runError)(int status);
    void (*handleFree)(Obj** handle);
};
extern FieldOps fieldOps;
// A runtime stop through fieldOps.runError. Callers go on safely when it
// returns (tests).
void fieldRunError(int status);
// Writes "%s(%d):type=%d:" with "r_field", the line and the type code to
// the standard error, then stops with -5010. Returns -5010.
int fieldTypeError(int line, int type);
// Set from a resource at start: out-of-range array subscripts give element 0.
extern int arrayIgnoreRangeError;

// Hooks of the large-object subsystem for BYTE and TEXT values. The
// defaults know no bodies: never NULL, nothing shared, nothing freed.
struct LocatorOps {
    int (*isNull)(const Locator* loc);
    void (*initNull)(Locator* loc);
    void (*assign)(Locator* to, Locator* from);
    void (*autoFree)(Locator* loc);
    int (*assignChar)(Locator* loc, const char* text);
};
extern LocatorOps fieldLocatorOps;

// Status codes of the conversions and stops of this module (message
// numbers); the DECIMAL and DATE codes are those of values/decimal.h and
// values/date.h.
constexpr int FIELD_ERR_NOT_NUMBER = -1213;
constexpr int FIELD_ERR_PRECISION = -1226;
constexpr int FIELD_ERR_ARRAY_RANGE = -1326;
constexpr int FIELD_ERR_TYPE = -5010;
