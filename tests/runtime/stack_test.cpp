// The value stack: node reuse, string space in stack order, copies made for
// returned values, and argument lists that survive the builtin's pushes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "tests/lib/harness.h"
#include "values/decimal.h"

namespace {

class StackTest : public ::testing::Test {
protected:
    void SetUp() override { pcodeFreshState(); }
    void TearDown() override { pcodeFreshState(); }
};

std::string text(const Field* f) { return std::string(f->data, size_t(f->type->len)); }

TEST_F(StackTest, PushAfterPopReusesTheNodeJustLeft) {
    int32_t v = 7;
    Field f{reinterpret_cast<char*>(&v), &Field::FT_long};
    stPushRef(&f);
    Stack* first = stack;
    stDecr();
    stPushRef(&f);
    EXPECT_EQ(stack, first);
    EXPECT_EQ(stDepth(), 1);
    EXPECT_EQ(stack->cur, &f);
}

TEST_F(StackTest, PoppingTheEmptyStackIsAnInternalError) {
    EXPECT_EXIT(stDecr(), ::testing::ExitedWithCode(255), "INTERNAL ERROR:r_stack\\(124\\)");
}

TEST_F(StackTest, TextTemporariesGiveTheirSpaceBackInStackOrder) {
    stPushChar("first");
    char* a = stack->cur->data;
    stPushChar("second");
    EXPECT_EQ(stack->cur->data, a + 6);
    EXPECT_EQ(text(stack->cur), "second");
    stDecr(2);
    stPushChar("again");
    EXPECT_EQ(stack->cur->data, a);
    stPushChar("");
    EXPECT_EQ(stack->cur->type->len, 0);
    EXPECT_EQ(stack->cur->data, a + 6);  // an empty text still takes a byte
}

TEST_F(StackTest, TextsOfABlockAndBeyondIt) {
    std::string full(65535, 'x');  // with its NUL exactly one block
    stPushChar(full.c_str());
    EXPECT_EQ(text(stack->cur), full);
    std::string big(200000, 'y');
    stPushChar(big.c_str());
    EXPECT_EQ(text(stack->cur), big);
    stPushChar("small");
    EXPECT_EQ(text(stack->cur), "small");
    EXPECT_EQ(stack->lower->cur->type->len, 200000);
    stDecr(3);
}

TEST_F(StackTest, ReturnedValuesAreCopiedOutOfTheFrame) {
    // A local CHAR(5), a constant text and a temporary, returned together.
    char local[6] = "abcde";
    FieldType charType{TY_CHAR, 6, 0, nullptr, nullptr};
    Field var{local, &charType};
    static char constant[] = "const";
    FieldType cType{TY_cChar, 5, 0, nullptr, nullptr};
    Field con{constant, &cType};
    stPushChar("temp");
    stPushRef(&var);
    stPushRef(&con);
    stRetAlloc(3);
    EXPECT_EQ(stack->cur->data, constant);  // constants stay in place
    EXPECT_NE(stack->lower->cur->data, local);
    memset(local, 'z', 5);  // the frame goes away
    EXPECT_STREQ(stack->lower->cur->data, "abcde");
    // Popping in stack order keeps every copy intact until its turn.
    stDecr();
    stPushChar("x");
    EXPECT_STREQ(stack->lower->cur->data, "abcde");
    EXPECT_EQ(text(stack->lower->lower->cur), "temp");
    stDecr(3);
    EXPECT_EQ(stDepth(), 0);
    // Everything given back: the next text starts where the first did.
    stPushChar("q");
    char* start = stack->cur->data;
    stDecr();
    stPushChar("temp");
    EXPECT_EQ(stack->cur->data, start);
    stDecr();
}

TEST_F(StackTest, ReturnedScalarsCopyOnlyTheirOwnBytes) {
    // A DECIMAL at the very end of its block: a 24-byte copy would read
    // past it (seen by the address sanitizer).
    char* block = static_cast<char*>(malloc(DECIMAL_SIZE));
    memcpy(block, &dec0, DECIMAL_SIZE);
    Field d{block, &Field::FT_decimal};
    int16_t s = 12;
    Field sh{reinterpret_cast<char*>(&s), &Field::FT_short};
    stPushRef(&d);
    stPushRef(&sh);
    stRetAlloc(2);
    s = 99;
    free(block);
    EXPECT_EQ(fieldLoad<int16_t>(stack->cur->data), 12);
    EXPECT_EQ(memcmp(stack->lower->cur->data, &dec0, DECIMAL_SIZE), 0);
    stDecr(2);
}

TEST_F(StackTest, CopiedValuesAreAlignedAfterTextsOfOddLength) {
    // A DECIMAL, FLOAT or DATETIME copied into string space is read in
    // place: after a text of odd length it must not start at an odd address.
    decimal dv = dec0;
    double fv = 2.5;
    Field d{reinterpret_cast<char*>(&dv), &Field::FT_decimal};
    Field f{reinterpret_cast<char*>(&fv), &Field::FT_double};
    for (const char* text : {"a", "abc", "abcdefg"}) {
        stPushChar(text);
        char* after = stack->cur->data + strlen(text) + 1;
        stPushRef(&d);
        stack->dup();
        stPushRef(&f);
        stack->dup();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(stack->lower->cur->data) % alignof(std::max_align_t),
                  0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(stack->cur->data) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(memcmp(stack->lower->cur->data, &dec0, DECIMAL_SIZE), 0);
        EXPECT_EQ(fieldLoad<double>(stack->cur->data), 2.5);
        stDecr(3);
        // The padding went back with the values: the next text starts where
        // the first one did.
        stPushChar("x");
        EXPECT_EQ(stack->cur->data, after - strlen(text) - 1);
        stDecr();
    }
}

TEST_F(StackTest, RetAllocOfMoreValuesThanTheStackHoldsIsAnInternalError) {
    op_pushVal_long(1);
    EXPECT_EXIT(stRetAlloc(2), ::testing::ExitedWithCode(255), "r_stack\\(86\\)");
}

TEST_F(StackTest, ArgListOfAPlainValueAndOfEmptyLists) {
    op_pushVal_long(42);
    {
        ArgList one;
        one.init();
        ASSERT_NE(*one, nullptr);
        EXPECT_EQ((*one)->the_long(), 42);
        ++one;
        EXPECT_EQ(*one, nullptr);
    }
    op_genList(0);
    {
        ArgList none;
        none.init();
        EXPECT_EQ(*none, nullptr);
    }
    ArgList zero(0);
    EXPECT_EQ(*zero, nullptr);
    EXPECT_EQ(stDepth(), 0);
}

TEST_F(StackTest, ArgListWalksFromTheFirstPushedAndSurvivesPushes) {
    op_pushVal_long(-1);  // below the list: stays on the stack
    stPushChar("one");
    stPushChar("two");
    op_pushVal_long(3);
    op_genList(3);
    {
        ArgList args;
        op_popArg_ArgList(args);
        EXPECT_EQ(stDepth(), 1);
        std::string seen;
        for (Field* f = *args; f; f = *++args) {
            seen += f->tmpChar(0);
            seen += ",";
            // A builtin that pushes while it walks must not disturb the
            // values still to come.
            stPushChar("clobber-clobber");
            op_pushVal_long(77);
            stDecr(2);
            stPushChar("result");
        }
        EXPECT_EQ(seen, "one,two,3,");
        EXPECT_EQ(stDepth(), 4);
        stDecr(3);
    }
    EXPECT_EQ(stDepth(), 1);
    EXPECT_EQ(stack->cur->the_long(), -1);
    // The list's texts were given back with it.
    stPushChar("z");
    char* z = stack->cur->data;
    stDecr(2);
    stPushChar("one");
    EXPECT_EQ(stack->cur->data, z);
    stDecr();
}

}  // namespace
