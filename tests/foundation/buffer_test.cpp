/*
 * Checks the two growable string classes and the free clipping functions by what they yield: the
 * capacity a Buffer picks for a length, when it keeps its array, how null and empty text compare,
 * and how DynStr grows, quotes and appends its own text.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/buffer.h"

namespace {

TEST(BufferClass, CapacityRuleAndClipping) {
    Buffer b;
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.len(), 0);
    // Nine characters need 10 bytes with the NUL, yet the capacity becomes 20.
    b = "123456789";
    EXPECT_EQ(b.size, 20);
    char* array = b.text;
    b = "abcdefghi";
    EXPECT_EQ(b.text, array);          // fits: the array is kept
    // 19 characters plus the NUL make 20, equal to the capacity, and that alone makes the array
    // grow to 30.
    b = std::string(19, 'x').c_str();  // length + 1 reaches the capacity
    EXPECT_EQ(b.size, 30);
    b = "   ";
    b.clipp();
    EXPECT_STREQ(b.text, "");
    b = nullptr;
    EXPECT_STREQ(b.text, "");
    Buffer c;
    c = b;
    EXPECT_TRUE(c == b);
    // An empty Buffer compares equal to nullptr, so null and empty text count as one value.
    EXPECT_FALSE(c != nullptr);
    c = "x";
    EXPECT_TRUE(c != b);
    EXPECT_TRUE(c != "y");
    Buffer copy(c);
    EXPECT_STREQ(copy.text, "x");
    EXPECT_NE(copy.text, c.text);
    c = c.text + 0;  // assigning its own text
    EXPECT_STREQ(c.text, "x");
}

TEST(DynStrClass, GrowthAndQuoting) {
    DynStr d;
    EXPECT_EQ(d.len(), 0);
    d.cat("ab");
    EXPECT_STREQ(d.text, "ab");
    EXPECT_EQ(d.size, 23);
    d.cat('c');
    EXPECT_STREQ(d.text, "abc");
    DynStr q;
    q.catS("a\"b");
    EXPECT_STREQ(q.text, "\"a\"\"b\"");
    EXPECT_EQ(q.len(), 6);
    q.set("new");
    EXPECT_STREQ(q.text, "new");
    q.set(nullptr);
    EXPECT_STREQ(q.text, "");
    DynStr e;
    e.set(nullptr);
    EXPECT_EQ(e.text, nullptr);
    e.setSize(100);
    EXPECT_EQ(e.size, 100);
    EXPECT_STREQ(e.text, "");
    std::string longText(1000, 'l');
    for (int i = 0; i < 50; i++)
        e.cat(longText.c_str());
    EXPECT_EQ(e.len(), 50000);
    e.cat(e.text);  // appending its own text
    EXPECT_EQ(e.len(), 100000);
    DynStr c;
    for (int i = 0; i < 100; i++)
        c.cat('z');
    EXPECT_EQ(c.len(), 100);
}

TEST(Clipping, TrailingBlanksOnly) {
    char a[] = "ab  ";
    EXPECT_EQ(stringClipp(a), 2);
    EXPECT_STREQ(a, "ab");
    char e[] = "";
    EXPECT_EQ(stringClipp(e), 0);
    char m[] = " a b ";
    EXPECT_EQ(stringLengthClipped(m), 4);
    EXPECT_STREQ(m, " a b ");
    EXPECT_EQ(stringLengthClipped("   "), 0);
    EXPECT_EQ(stringClipp(nullptr), 0);
}

}  // namespace
