// Field and FieldType: storage and NULL patterns, construction of records,
// NULL of substring views, arrays and members, walks, type names, stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "values/decimal.h"
#include "values/field.h"

namespace {

// Records the stops instead of ending the program.
struct StopRecorder {
    // The function-local static makes the list shared by every recorder and ready before its first
    // use.
    static std::vector<int>& stops() {
        static std::vector<int> s;
        return s;
    }
    static void record(int status) { stops().push_back(status); }
    void (*saved)(int);
    // The current runError hook is saved and replaced, and the destructor puts it back, so later
    // tests, including the death tests, see the default stop again. The constructor also clears
    // stops left from earlier tests.
    StopRecorder() : saved(fieldOps.runError) {
        stops().clear();
        fieldOps.runError = record;
    }
    ~StopRecorder() { fieldOps.runError = saved; }
};

// A scalar type has neither an element type nor a member table.
FieldType scalar(Type t, int len, int qual = 0) {
    return FieldType{t, len, qual, nullptr, nullptr};
}

// One shared 512-byte buffer, aligned to 16 so that any member offset used here meets its type's
// alignment. Tests that inspect bytes fill it with a pattern first.
alignas(16) char storage[512];

TEST(TypeTable, CodesSizesAndAlignment) {
    struct Row {
        Type t;
        const char* name;
        int size;
        int align;
    };
    // P is the pointer size, used for types held by pointer.
    const int P = sizeof(void*);
    const Row rows[] = {
        {TY_cChar, "cChar", 0, 1},
        {TY_char, "char", 0, 4},
        {TY_CHAR, "CHAR", 0, 1},
        {TY_sChar, "sChar", 0, 4},
        {TY_DATETIME, "DATETIME", 24, 4},
        {TY_INTERVAL, "INTERVAL", 24, 4},
        {TY_BYTE, "BYTE", P, P},
        {TY_VARCHAR, "VARCHAR", 0, 1},
        {TY_TEXT, "TEXT", P, P},
        {TY_SMALLINT, "SMALLINT", 2, 2},
        {TY_INTEGER, "INTEGER", 4, 4},
        {TY_DATE, "DATE", 4, 4},
        {TY_SMALLFLOAT, "SMALLFLOAT", 4, 4},
        {TY_FLOAT, "FLOAT", 8, 4},
        {TY_DECIMAL, "DECIMAL", 22, 4},
        {TY_MONEY, "MONEY", 22, 4},
        {TY_RECORD, "RECORD", 0, 4},
        {TY_ARRAY, "ARRAY", 0, 4},
        {TY_ObjectP, "ObjectP", P, P},
        {TY_ScrFld, "ScrFld", (int)sizeof(SF), P},
        {TY_Column, "Column", 4, 4},
        {TY_List, "List", 0, 4},
        {TY_FUNCTION, "FUNCTION", 0, 4},
        {TY_MODULE, "MODULE", 0, 4},
        {TY_DATA, "DATA", 0, 4},
    };
    // The row count must equal TY_COUNT, so a new type code cannot slip past this table.
    ASSERT_EQ(sizeof rows / sizeof rows[0], (size_t)TY_COUNT);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(typeInfo[r.t].name, r.name);
        EXPECT_EQ(typeStorageSize(r.t), r.size);
        EXPECT_EQ(typeAlignSize(r.t), r.align);
    }
    // typeAlign rounds an offset up to the type's alignment: 5 becomes 6 for a 2-byte SMALLINT and
    // 8 for INTEGER, CHAR with alignment 1 leaves it alone, and 8 is already aligned.
    EXPECT_EQ(typeAlign(TY_SMALLINT, 5), 6);
    EXPECT_EQ(typeAlign(TY_INTEGER, 5), 8);
    EXPECT_EQ(typeAlign(TY_CHAR, 5), 5);
    EXPECT_EQ(typeAlign(TY_INTEGER, 8), 8);
}

// Fresh values, initNull and the NULL test for every scalar storage.
TEST(NullPatterns, FreshValuesAndInitNull) {
    struct Row {
        FieldType ft;
        bool freshIsNull;                      // zero-filled storage
        std::vector<unsigned char> nullBytes;  // leading bytes after initNull
    };
    const Row rows[] = {
        {scalar(TY_char, 4), true, {0}},
        {scalar(TY_CHAR, 5), true, {0}},
        {scalar(TY_VARCHAR, 5), true, {0}},
        {scalar(TY_SMALLINT, 2), false, {0x00, 0x80}},
        {scalar(TY_INTEGER, 4), false, {0, 0, 0, 0x80}},
        {scalar(TY_DATE, 4), false, {0, 0, 0, 0x80}},
        {scalar(TY_SMALLFLOAT, 4), false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {scalar(TY_FLOAT, 8), false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {scalar(TY_DECIMAL, 22), true, {0, 0, 0xFF, 0xFF}},
        {scalar(TY_MONEY, 22, QUAL_MONEY_DEFAULT), true, {0, 0, 0xFF, 0xFF}},
        {scalar(TY_DATETIME, 24, 0x0804), true, {0, 0, 0, 0, 0xFF, 0xFF}},
        {scalar(TY_INTERVAL, 24, 0x124D), true, {0, 0, 0, 0, 0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ft.typeName());
        // The 0x5A fill proves that construct itself zeroed the first len bytes.
        std::memset(storage, 0x5A, sizeof storage);
        Field f;
        // construct returns the number of cells it filled, which is 1 for a scalar.
        EXPECT_EQ(f.construct(&r.ft, storage), 1);
        for (int i = 0; i < r.ft.len; i++)
            ASSERT_EQ(storage[i], 0) << "byte " << i;
        // Zero bytes read as NULL for text and decimal-style types, but as a valid 0 for integers,
        // dates and floats.
        EXPECT_EQ(f.isNull(), r.freshIsNull ? 1 : 0);
        f.initNull();
        EXPECT_EQ(f.isNull(), 1);
        // Only the listed leading bytes are compared, so bytes past them are left unchecked.
        EXPECT_EQ(0, std::memcmp(storage, r.nullBytes.data(), r.nullBytes.size()));
    }
}

// Field::isNull follows the decimal sign rules: sign 0 without pairs is NULL, sign 1 without pairs
// is zero, and an unknown sign is NULL.
TEST(NullPatterns, DecimalSignRules) {
    FieldType ft = scalar(TY_DECIMAL, 22);
    decimal d{};
    Field f{reinterpret_cast<char*>(&d), &ft};
    EXPECT_TRUE(f.isNull());  // all zero: sign 0 and no pairs
    d.sign = DEC_POS;
    EXPECT_FALSE(f.isNull());  // sign 1 without pairs is zero
    d.sign = DEC_NEG;
    d.count = 1;
    d.digits[0] = 5;
    EXPECT_FALSE(f.isNull());
    d.sign = 2;
    EXPECT_TRUE(f.isNull());
}

// Only the all-ones bit pattern counts as NULL; an ordinary NaN from nanf or nan is a value.
TEST(NullPatterns, OnlyTheAllOnesNanIsFloatNull) {
    FieldType ft = scalar(TY_SMALLFLOAT, 4);
    float v = std::nanf("");
    Field f{reinterpret_cast<char*>(&v), &ft};
    EXPECT_FALSE(f.isNull());
    v = nullFloat();
    EXPECT_TRUE(f.isNull());
    FieldType dt = scalar(TY_FLOAT, 8);
    double d = std::nan("");
    Field g{reinterpret_cast<char*>(&d), &dt};
    EXPECT_FALSE(g.isNull());
    d = nullDouble();
    EXPECT_TRUE(g.isNull());
}

// An empty VARCHAR and a scalar without storage are NULL, while a record never is, even without
// storage.
TEST(NullPatterns, TextViewsAndNoStorage) {
    char buf[4] = "abc";
    FieldType vc = scalar(TY_VARCHAR, 0);
    Field f{buf, &vc};
    EXPECT_TRUE(f.isNull());  // size 0
    FieldType i = scalar(TY_INTEGER, 4);
    Field none{nullptr, &i};
    EXPECT_TRUE(none.isNull());
    FieldType rec = scalar(TY_RECORD, 0);
    Field r{nullptr, &rec};
    EXPECT_FALSE(r.isNull());  // records and above are never NULL
    EXPECT_TRUE(CoNull.isNull());
    EXPECT_FALSE(Co0.isNull());
    EXPECT_EQ(fieldLoad<int16_t>(Co1.data), 1);
    EXPECT_EQ(Co0L.type->type, TY_INTEGER);
}

// A record {a SMALLINT, b DECIMAL(10,2), c RECORD {d DATETIME YEAR TO DAY,
// e CHAR(3)}, f FLOAT}: members initialised into the following cells.
struct RecordFixture : ::testing::Test {
    FieldType tSmall = scalar(TY_SMALLINT, 2);
    FieldType tDec = scalar(TY_DECIMAL, 22, qualDecMake(10, 2));
    FieldType tDt = scalar(TY_DATETIME, 24, QUAL_DT_YEAR_TO_DAY);
    FieldType tChar3 = scalar(TY_CHAR, 4);
    FieldType tFloat = scalar(TY_FLOAT, 8);
    Member inner[2] = {{0, &tDt, "d"}, {24, &tChar3, "e"}};
    FieldType tInner{TY_RECORD, 28, 2, nullptr, inner};
    // The offsets follow typeAlign: b at 4 after the 2-byte a, c at 28 after the 22-byte decimal,
    // and f at 56. Inside c, e follows the 24-byte d, so the whole record is 64 bytes.
    Member outer[4] = {{0, &tSmall, "a"}, {4, &tDec, "b"}, {28, &tInner, "c"}, {56, &tFloat, "f"}};
    FieldType tOuter{TY_RECORD, 64, 4, nullptr, outer};
    Field cells[8];
};

TEST_F(RecordFixture, ConstructInitialisesMembers) {
    std::memset(storage, 0x77, sizeof storage);
    // The seven cells are filled depth-first: the outer record, a, b, c, then c's d and e, and
    // finally f. That is why e sits at 28 + 24 = 52.
    EXPECT_EQ(cells[0].construct(&tOuter, storage), 7);
    EXPECT_EQ(cells[1].type, &tSmall);
    EXPECT_EQ(cells[2].data, storage + 4);
    EXPECT_EQ(cells[3].type, &tInner);
    EXPECT_EQ(cells[4].data, storage + 28);
    EXPECT_EQ(cells[5].data, storage + 52);
    EXPECT_EQ(cells[6].data, storage + 56);
    // A SMALLINT of 0 is a value; DECIMAL, DATETIME and CHAR members start as NULL, and construct
    // writes the DATETIME qualifier into the storage.
    EXPECT_FALSE(cells[1].isNull());  // SMALLINT 0
    EXPECT_TRUE(cells[2].isNull());
    EXPECT_EQ(reinterpret_cast<decimal*>(cells[2].data)->sign, DEC_NULL);
    EXPECT_TRUE(cells[4].isNull());
    EXPECT_EQ(fieldLoad<uint16_t>(cells[4].data), QUAL_DT_YEAR_TO_DAY);
    EXPECT_TRUE(cells[5].isNull());
    EXPECT_FALSE(cells[6].isNull());
    EXPECT_FALSE(cells[0].isNull());
}

TEST_F(RecordFixture, InitNullReachesEveryMember) {
    cells[0].construct(&tOuter, storage);
    cells[0].initNull();
    // Records are skipped because they never read as NULL.
    for (int i = 1; i < 7; i++) {
        if (cells[i].type->type != TY_RECORD) {
            EXPECT_TRUE(cells[i].isNull()) << cells[i].typeName();
        }
    }
}

TEST_F(RecordFixture, WalksForwardsAndBackwards) {
    cells[0].construct(&tOuter, storage);
    std::string fwd, bwd;
    // StructIter walks top-level members only, so d and e never appear. The second constructor
    // argument starts the walk at the last member.
    for (StructIter it(&cells[0]); it.cur; it.next())
        fwd += it.name();
    for (StructIter it(&cells[0], 1); it.cur; it.prev())
        bwd += it.name();
    EXPECT_EQ(fwd, "abcf");
    EXPECT_EQ(bwd, "fcba");
    StructIter it(&cells[0]);
    it.next();
    EXPECT_EQ(it.cur->data, storage + 4);
    EXPECT_EQ(it.cur->type, &tDec);
    // A non-record is yielded once.
    StructIter single(&cells[1]);
    EXPECT_EQ(single.cur, &cells[1]);
    EXPECT_EQ(single.next(), nullptr);
    FieldType empty{TY_RECORD, 0, 0, nullptr, nullptr};
    Field e{storage, &empty};
    EXPECT_EQ(StructIter(&e).cur, nullptr);
}

TEST_F(RecordFixture, MembersAndWrongTypes) {
    // Each wrong-type call goes to the recorded runError hook and returns FIELD_ERR_TYPE or
    // nullptr, leaving five recorded stops.
    StopRecorder stop;
    cells[0].construct(&tOuter, storage);
    Field m;
    EXPECT_EQ(cells[0].doMember(3, m), 0);
    EXPECT_EQ(m.data, storage + 56);
    EXPECT_EQ(m.type, &tFloat);
    EXPECT_EQ(cells[1].doMember(0, m), FIELD_ERR_TYPE);
    EXPECT_EQ(cells[1].doSubArr(0, m), FIELD_ERR_TYPE);
    EXPECT_EQ(cells[1].the_ObjectP(), nullptr);
    EXPECT_EQ(cells[1].the_Locator(), nullptr);
    EXPECT_EQ(cells[1].the_SF(), nullptr);
    EXPECT_EQ(stop.stops(), std::vector<int>(5, FIELD_ERR_TYPE));
}

TEST_F(RecordFixture, MemberNumberBeyondTheTableStops) {
    cells[0].construct(&tOuter, storage);
    Field m;
    // An out-of-range member number bypasses runError and ends the process, so EXPECT_DEATH runs
    // it in a child.
    EXPECT_DEATH(cells[0].doMember(4, m), "INTERNAL ERROR:r_field");
    EXPECT_DEATH(cells[0].doMember(-1, m), "INTERNAL ERROR:r_field");
}

TEST(Arrays, SubscriptRange) {
    StopRecorder stop;
    FieldType tInt = scalar(TY_INTEGER, 4);
    // Ten 4-byte integers, so element 9 is at offset 36.
    FieldType tArr{TY_ARRAY, 40, 10, &tInt, nullptr};
    Field a{storage, &tArr};
    Field el;
    EXPECT_EQ(a.doSubArr(9, el), 0);
    EXPECT_EQ(el.data, storage + 36);
    EXPECT_EQ(el.type, &tInt);
    EXPECT_EQ(a.doSubArr(10, el), FIELD_ERR_ARRAY_RANGE);
    EXPECT_EQ(a.doSubArr(-1, el), FIELD_ERR_ARRAY_RANGE);
    EXPECT_EQ(stop.stops(), (std::vector<int>{FIELD_ERR_ARRAY_RANGE, FIELD_ERR_ARRAY_RANGE}));
    // While the global flag is set, an out-of-range subscript yields element 0 without a stop. The
    // flag is cleared again so later tests see range errors.
    arrayIgnoreRangeError = 1;
    el.data = nullptr;
    EXPECT_EQ(a.doSubArr(10, el), 0);
    EXPECT_EQ(el.data, storage);
    arrayIgnoreRangeError = 0;
    EXPECT_EQ(stop.stops().size(), 2u);
}

TEST(Arrays, InitNullReachesEveryElement) {
    FieldType tSmall = scalar(TY_SMALLINT, 2);
    FieldType tArr{TY_ARRAY, 10, 5, &tSmall, nullptr};
    Field a;
    a.construct(&tArr, storage);
    // initNull writes the SMALLINT NULL pattern into each of the 5 elements.
    a.initNull();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(fieldLoad<int16_t>(storage + 2 * i), NULL_SMALLINT);
}

// initNull of a substring view writes into its parent text.
TEST(SubstringViews, InitNull) {
    struct Case {
        Type parent;
        int parentLen;
        const char* before;
        int offset, span;
        const char* after;  // parent text up to its size
    };
    const Case cases[] = {
        {TY_CHAR, 6, "abcde", 1, 2, "a  de"},
        {TY_CHAR, 6, "", 1, 2, "     "},  // NULL parent: all blanks
        {TY_char, 5, "abcde", 3, 2, "abc  "},
        {TY_VARCHAR, 8, "ab", 4, 2, "ab  "},  // padded to the span, cut there
        {TY_VARCHAR, 8, "abcdef", 2, 2, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        char text[16] = {};
        std::memcpy(text, c.before, std::strlen(c.before));
        FieldType parent = scalar(c.parent, c.parentLen);
        FieldType view{TY_sChar, c.span, c.offset, &parent, nullptr};
        Field f{text + c.offset, &view};
        f.initNull();
        // Only the visible text is compared: a VARCHAR up to its terminator, a CHAR up to its size
        // minus the terminator byte, and a char over its full length.
        int width = c.parent == TY_VARCHAR ? (int)strnlen(text, c.parentLen)
                    : c.parent == TY_CHAR  ? c.parentLen - 1
                                           : c.parentLen;
        EXPECT_EQ(std::string(text, width), c.after);
    }
}

TEST(SubstringViews, IsNull) {
    // A view is NULL when its span is 0 or when its first character is the terminator.
    char text[8] = "abc";
    FieldType parent = scalar(TY_CHAR, 8);
    FieldType view{TY_sChar, 2, 1, &parent, nullptr};
    Field f{text + 1, &view};
    EXPECT_FALSE(f.isNull());
    view.len = 0;
    EXPECT_TRUE(f.isNull());
    view.len = 2;
    text[1] = 0;
    EXPECT_TRUE(f.isNull());
}

TEST(SubstringViews, OverANonTextParentIsAnInternalError) {
    char text[8] = "abc";
    FieldType parent = scalar(TY_INTEGER, 4);
    FieldType view{TY_sChar, 2, 1, &parent, nullptr};
    Field f{text + 1, &view};
    // The parentheses are escaped because the death-test message is matched as a regular
    // expression.
    EXPECT_DEATH(f.initNull(), "INTERNAL ERROR:r_field\\(303\\)");
}

TEST(TypeNames, Table) {
    FieldType tInt = scalar(TY_INTEGER, 4);
    FieldType inner{TY_ARRAY, 20, 5, &tInt, nullptr};
    FieldType outer{TY_ARRAY, 200, 10, &inner, nullptr};
    FieldType dec3 = scalar(TY_DECIMAL, 22, qualDecMake(32, 16));
    FieldType arrDec{TY_ARRAY, 66, 3, &dec3, nullptr};
    struct Case {
        FieldType ft;
        const char* name;
    };
    // A CHAR or VARCHAR length counts the terminator, so length 11 prints as CHAR(10), while char
    // and cChar print their length as it is. Codes outside the table print as "** unknown **".
    const Case cases[] = {
        {scalar(TY_DECIMAL, 22, 0), "DECIMAL(16,2)"},
        {scalar(TY_DECIMAL, 22, 0x10FF), "DECIMAL"},
        {scalar(TY_DECIMAL, 22, 0x0AFF), "DECIMAL(10)"},
        {scalar(TY_DECIMAL, 22, 0x0505), "DECIMAL(6,5)"},
        {scalar(TY_DECIMAL, 22, 0x0A02), "DECIMAL(10,2)"},
        {scalar(TY_MONEY, 22, 0x0A02), "MONEY"},
        {scalar(TY_INTERVAL, 24, 0x124D), "INTERVAL DAY(9) TO FRACTION(3)"},
        {scalar(TY_INTERVAL, 24, qualDtMake(5, DU_HOUR, DU_MINUTE)), "INTERVAL HOUR(3) TO MINUTE"},
        {scalar(TY_DATETIME, 24, 0x0804), "DATETIME YEAR TO DAY"},
        {scalar(TY_DATETIME, 24, 0x110D), "DATETIME YEAR TO FRACTION(3)"},
        {outer, "ARRAY[10,5] OF INTEGER"},
        {arrDec, "ARRAY[3] OF DECIMAL(32,16)"},
        {scalar(TY_CHAR, 11), "CHAR(10)"},
        {scalar(TY_VARCHAR, 31), "VARCHAR(30)"},
        {scalar(TY_char, 7), "char(7)"},
        {scalar(TY_cChar, 3), "cChar(3)"},
        {scalar(TY_SMALLFLOAT, 4), "SMALLFLOAT"},
        {scalar(TY_DATA, 0), "DATA"},
        {scalar(static_cast<Type>(25), 0), "** unknown **"},
        {scalar(static_cast<Type>(-1), 0), "** unknown **"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.ft.typeName(), c.name);
    Field f{storage, &cases[0].ft};
    EXPECT_STREQ(f.typeName(), "DECIMAL(16,2)");
    // dtUnitName returns an empty string for codes it has no name for.
    EXPECT_STREQ(dtUnitName(3), "");
    EXPECT_STREQ(dtUnitName(15), "FRACTION(5)");
    EXPECT_STREQ(dtUnitName(99), "");
}

TEST(CFieldTest, BindsWithoutCopying) {
    const char* text = "hello";
    // CField points at the caller's text without copying it. A copy, or an assignment, repoints
    // type at its own ft, so rebinding the source later leaves the copy's length at 5.
    CField c(text);
    EXPECT_EQ(c.data, text);
    EXPECT_EQ(c.type, &c.ft);
    EXPECT_EQ(c.type->type, TY_char);
    EXPECT_EQ(c.type->len, 5);
    CField copy(c);
    EXPECT_EQ(copy.type, &copy.ft);  // its own descriptor, not the source's
    c.bind(text, 2);
    EXPECT_EQ(copy.type->len, 5);
    CField empty;
    EXPECT_TRUE(empty.isNull());
    empty = c;
    EXPECT_EQ(empty.type, &empty.ft);
    EXPECT_EQ(empty.type->len, 2);
}

TEST(ScreenFields, CharWrappedAsReference) {
    FieldType cc = scalar(TY_cChar, 3);
    char name[] = "arr";
    Field f{name, &cc};
    // A cChar is wrapped as a screen-field reference with index 0, while a stored SF is returned
    // at its own address.
    SF* sf = f.the_SF();
    ASSERT_NE(sf, nullptr);
    EXPECT_STREQ(sf->name, "arr");
    EXPECT_EQ(sf->index, 0);
    SF stored{"fld", 4};
    Field g{reinterpret_cast<char*>(&stored), &Field::FT_SF};
    EXPECT_EQ(g.the_SF(), &stored);
}

// Locator hooks: NULL, release of arrays and records.
struct LocatorCounts {
    static int& frees() {
        static int n;
        return n;
    }
    static int& nulls() {
        static int n;
        return n;
    }
    // The hook reports every locator as NULL; the two counters record how many locators the walks
    // reached.
    static int isNull(const Locator*) { return 1; }
    static void initNull(Locator*) { nulls()++; }
    static void autoFree(Locator*) { frees()++; }
};

TEST(Locators, HooksReachEveryLocator) {
    // The locator hooks are global, so they are saved here and restored at the end.
    LocatorOps saved = fieldLocatorOps;
    fieldLocatorOps.isNull = LocatorCounts::isNull;
    fieldLocatorOps.initNull = LocatorCounts::initNull;
    fieldLocatorOps.autoFree = LocatorCounts::autoFree;
    LocatorCounts::frees() = LocatorCounts::nulls() = 0;
    FieldType tText = scalar(TY_TEXT, sizeof(void*));
    FieldType tInt = scalar(TY_INTEGER, 4);
    Member m[2] = {{0, &tInt, "n"}, {8, &tText, "t"}};
    // The array holds four records, each with one TEXT locator, so initNull and autoFree must each
    // reach the hook 4 times.
    FieldType tRec{TY_RECORD, 16, 2, nullptr, m};
    FieldType tArr{TY_ARRAY, 64, 4, &tRec, nullptr};
    Field a;
    a.construct(&tArr, storage);
    EXPECT_EQ(typeHasLocator(&tArr), 1);
    EXPECT_EQ(typeHasLocator(&tInt), 0);
    a.initNull();
    EXPECT_EQ(LocatorCounts::nulls(), 4);
    a.autoFree();
    EXPECT_EQ(LocatorCounts::frees(), 4);
    // Offset 8 is the locator of the first element's t member.
    Field t{storage + 8, &tText};
    EXPECT_TRUE(t.isNull());
    EXPECT_EQ(t.the_Locator(), reinterpret_cast<Locator*>(storage + 8));
    fieldLocatorOps = saved;
}

TEST(Stops, WrongTypeWritesTheLineAndEndsWithMinusOne) {
    FieldType tInt = scalar(TY_INTEGER, 4);
    Field f{storage, &tInt};
    // Without a recorder, the default stop writes "r_field(line):type=code:" and exits with -1,
    // which shows as exit code 255.
    EXPECT_EXIT(f.the_ObjectP(), ::testing::ExitedWithCode(255), "^r_field\\([0-9]+\\):type=10:");
    EXPECT_EXIT(fieldTypeError(7, 16), ::testing::ExitedWithCode(255),
                "r_field\\(7\\):type=16:ERROR\\(-5010\\)");
}

}  // namespace
