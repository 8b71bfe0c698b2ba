// The stack helpers behind builtins and the interpreter's record, array,
// assignment and return instructions.
#include <cstring>
#include <string>
#include <vector>

#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "tests/lib/harness.h"

namespace {

// Each test starts and ends with pcodeFreshState, so values left on the stack or an exception
// raised by one test cannot reach the next.
class ArgHelpTest : public ::testing::Test {
protected:
    void SetUp() override { pcodeFreshState(); }
    void TearDown() override { pcodeFreshState(); }
};

// A RECORD(a INTEGER, b RECORD(c SMALLINT, d INTEGER), e INTEGER) variable
// in its flattened cells.
struct NestedRecord {
    // Inner record b holds c SMALLINT at offset 0 and d INTEGER at offset 4, 8 bytes in all.
    // Placed at offset 4 of the outer record, c lands at storage+4 and d at storage+8, which the
    // accessors below read.
    FieldType inner{TY_RECORD, 8, 2, nullptr, innerMembers};
    Member innerMembers[2] = {{0, &Field::FT_short, "c"}, {4, &Field::FT_long, "d"}};
    // Outer record: a at 0, b spanning 4 to 12, e at 12, for 16 bytes, the size of storage.
    FieldType outer{TY_RECORD, 16, 3, nullptr, outerMembers};
    Member outerMembers[3] = {
        {0, &Field::FT_long, "a"}, {4, &inner, "b"}, {12, &Field::FT_long, "e"}};
    alignas(8) char storage[16];
    // One cell for each node of the type tree (outer, a, b, c, d, e); the tests only use cells[0],
    // the whole record.
    Field cells[6];
    NestedRecord() { outer.ftInitField(cells, storage); }
    // The accessors read the raw bytes at the member offsets, so they see what a builtin wrote
    // whatever the cells hold.
    int32_t a() const { return fieldLoad<int32_t>(storage); }
    int16_t c() const { return fieldLoad<int16_t>(storage + 4); }
    int32_t d() const { return fieldLoad<int32_t>(storage + 8); }
    int32_t e() const { return fieldLoad<int32_t>(storage + 12); }
};

// The same CHAR(6) field is pushed twice: op_popArg_CharP yields its text without trailing blanks,
// op_popArg_charP the full five characters.
TEST_F(ArgHelpTest, CharPopsClippedAndAtFullWidth) {
    char buf[6] = "ab   ";
    FieldType t{TY_CHAR, 6, 0, nullptr, nullptr};
    Field f{buf, &t};
    char* out;
    stPushRef(&f);
    op_popArg_CharP(out);
    EXPECT_STREQ(out, "ab");
    stPushRef(&f);
    op_popArg_charP(out);
    EXPECT_STREQ(out, "ab   ");
}

// Values are popped in the reverse of the push order, since the last value pushed is on top.
TEST_F(ArgHelpTest, PushedScalarsConvertBack) {
    op_pushVal_short(-5);
    op_pushVal_long(123456);
    op_pushVal_double(2.5);
    op_pushVal_Date(36525);
    int32_t date, l;
    double d;
    int16_t s;
    op_popArg_Date(date);
    op_popArg_double(d);
    op_popArg_long(l);
    op_popArg_short(s);
    EXPECT_EQ(date, 36525);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(l, 123456);
    EXPECT_EQ(s, -5);
    op_pushNull();
    EXPECT_TRUE(stack->cur->isNull());
    op_popArg_long(l);
    EXPECT_EQ(l, 0);  // NULL converts to 0
}

TEST_F(ArgHelpTest, RetLoadAssignsResultsToTheVariablesPushedBelowThem) {
    int32_t a = 0, b = 0;
    Field fa{reinterpret_cast<char*>(&a), &Field::FT_long};
    Field fb{reinterpret_cast<char*>(&b), &Field::FT_long};
    op_pushVal_long(99);  // unrelated value below
    op_pushV(&fa);
    op_pushV(&fb);
    op_pushVal_long(1);
    op_pushVal_long(2);
    // Stack from the bottom: 99, &a, &b, 1, 2. The first result goes to the deeper reference, then
    // all four entries go, leaving only 99.
    op_retLoad(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(stDepth(), 1);
    EXPECT_EQ(stack->cur->the_long(), 99);
}

// The top value 4 goes to e, then 3 to d and 2 to c inside b, then 1 to a; the nested record takes
// one value per leaf.
TEST_F(ArgHelpTest, StackPopFillsARecordFromItsLastMember) {
    NestedRecord r;
    for (int v : {1, 2, 3, 4})
        op_pushVal_long(v);
    stackPop(&r.cells[0]);
    EXPECT_EQ(r.a(), 1);
    EXPECT_EQ(r.c(), 2);
    EXPECT_EQ(r.d(), 3);
    EXPECT_EQ(r.e(), 4);
    EXPECT_EQ(stDepth(), 0);
}

TEST_F(ArgHelpTest, StackPopOnAnEmptyStackIsAnInternalError) {
    int32_t v = 0;
    Field f{reinterpret_cast<char*>(&v), &Field::FT_long};
    EXPECT_EXIT(stackPop(&f), ::testing::ExitedWithCode(255), "r_stack\\(124\\)");
}

TEST_F(ArgHelpTest, RecordExpandAndThruPushMembersNestedRecordsFlattened) {
    NestedRecord r;
    fieldStore<int32_t>(r.storage, 10);
    fieldStore<int16_t>(r.storage + 4, 20);
    fieldStore<int32_t>(r.storage + 8, 30);
    fieldStore<int32_t>(r.storage + 12, 40);
    // Pops until the stack is empty, inserting at the front so the vector is in push order; c, a
    // SMALLINT, is read as an integer too.
    auto popAll = [] {
        std::vector<int> v;
        while (stDepth() > 0)
            v.insert(v.begin(), stPop()->the_long());
        return v;
    };
    stPushRef(&r.cells[0]);
    op_recExpand();
    EXPECT_EQ(popAll(), (std::vector<int>{10, 20, 30, 40}));
    stPushRef(&r.cells[0]);
    // recThru(1, 2) yields b flattened into c and d, then e, hence 20, 30, 40.
    op_recThru(1, 2);
    EXPECT_EQ(popAll(), (std::vector<int>{20, 30, 40}));
    stPushRef(&r.cells[0]);
    op_recMember(2);
    EXPECT_EQ(stack->cur->data, r.storage + 12);
    stDecr();
    stPushRef(&r.cells[0]);
    // A death test runs its statement in a child process, so the reference pushed above is still
    // on the parent's stack for the op_recMember(3) check, one past the three members.
    EXPECT_EXIT(op_recThru(2, 2), ::testing::ExitedWithCode(255), "r_op\\(193\\)");
    EXPECT_EXIT(op_recMember(3), ::testing::ExitedWithCode(255), "r_op");
}

TEST_F(ArgHelpTest, ArraySubscriptTakesTheWholeIntegerIndex) {
    constexpr int N = 70000;
    std::vector<int16_t> store(N);
    for (int i = 0; i < N; i++)
        store[size_t(i)] = int16_t(i % 30000);
    FieldType arr{TY_ARRAY, 2 * N, N, &Field::FT_short, nullptr};
    Field fa{reinterpret_cast<char*>(store.data()), &arr};
    stPushRef(&fa);
    op_pushVal_long(65537);  // 16 bits of it would be element 1
    op_arrSub();
    // The index is one-based: 65537 selects store[65536], and index 3 selects store[2], which
    // holds 2.
    EXPECT_EQ(stack->cur->data, reinterpret_cast<char*>(&store[65536]));
    stDecr();
    stPushRef(&fa);
    op_pushVal_short(3);
    op_arrSub();
    EXPECT_EQ(fieldLoad<int16_t>(stack->cur->data), 2);
    stDecr();
    // Zero, one past N, negative and INT32_MIN all end with -1326 in the exit text. stDecr(2) then
    // drops the array reference and the index, which only the child consumed.
    for (int32_t bad : {0, N + 1, -1, int32_t(INT32_MIN)}) {
        stPushRef(&fa);
        op_pushVal_long(bad);
        EXPECT_EXIT(op_arrSub(), ::testing::ExitedWithCode(255), "-1326") << bad;
        stDecr(2);
    }
}

TEST_F(ArgHelpTest, AssignmentsAndRecordCopies) {
    int32_t dst = 0;
    Field fd{reinterpret_cast<char*>(&dst), &Field::FT_long};
    op_pushV(&fd);
    stPushChar("123");
    // op_AssF pops the value and the target reference, converting the text to the target's INTEGER
    // type.
    op_AssF();
    EXPECT_EQ(dst, 123);
    EXPECT_EQ(stDepth(), 0);
    // A text that is no number: the conversion's error is raised.
    op_pushV(&fd);
    stPushChar("abc");
    op_AssF();
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_EQ(status, -1213);
    // Clears the raised error so the record assignments below run with no exception pending.
    run = 0;
    exeptionClass = 0;

    NestedRecord from, to;
    fieldStore<int32_t>(from.storage, 5);
    fieldStore<int32_t>(from.storage + 12, 6);
    op_pushV(&to.cells[0]);
    op_pushV(&from.cells[0]);
    // Copies the source record, pushed second, into the target reference pushed first.
    op_AssR();
    EXPECT_EQ(to.a(), 5);
    EXPECT_EQ(to.e(), 6);
    op_pushV(&to.cells[0]);
    op_pushV(&fd);
    // A non-record source for a record target ends the process with exit code 255.
    EXPECT_EXIT(op_AssR(), ::testing::ExitedWithCode(255), "r_op\\(1007\\)");
}

}  // namespace
