// DField: a value cell with its own storage and its own copy of the type.
#include <gtest/gtest.h>

#include <cstring>

#include "values/dfield.h"

namespace {

TEST(DField, StartsAsDecimalNullAndTakesTypesWithFreshStorage) {
    uint32_t made = DField::cNew, freed = DField::cDelete;
    {
        DField d;
        EXPECT_EQ(d.type, &d.ft);
        EXPECT_EQ(d.type->type, TY_DECIMAL);
        EXPECT_EQ(d.type->qual, qualDecMake(12, 0));
        EXPECT_TRUE(d.isNull());

        // clone takes the type only: the storage is new and zero (a NULL text).
        FieldType charType = {TY_CHAR, 6, 0, nullptr, nullptr};
        char text[6] = "abcde";
        Field value = {text, &charType};
        d.clone(&value);
        EXPECT_EQ(d.type, &d.ft);
        EXPECT_EQ(d.type->len, 6);
        EXPECT_NE(d.data, text);
        EXPECT_TRUE(d.isNull());

        // copyOf takes type and value; a later change of the source stays out.
        int32_t n = 42;
        Field number = {reinterpret_cast<char*>(&n), &Field::FT_long};
        EXPECT_EQ(d.copyOf(&number), 0);
        EXPECT_EQ(d.type->type, TY_INTEGER);
        n = 7;
        EXPECT_EQ(d.the_long(), 42);
        EXPECT_EQ(d.copyOf(&value), 0);
        EXPECT_STREQ(d.tmpChar(0), "abcde");
        EXPECT_EQ(d.copyOf(&d), 0);  // from itself: unchanged
        EXPECT_STREQ(d.tmpChar(0), "abcde");
    }
    EXPECT_EQ(DField::cNew - made, 0u);  // a plain (stack) DField is not pool-counted
    DField* counted = new DField;
    delete counted;
    EXPECT_EQ(DField::cNew - made, 1u);
    EXPECT_EQ(DField::cDelete - freed, 1u);
}

}  // namespace
