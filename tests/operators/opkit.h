// Values for the operator and builtin tests: 4GL variables built from a
// type and a text, a clean value stack and exception state, one operator
// or builtin run on the stack, and the checks of the value it left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/msg.h"
#include "operators/optable.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "values/date.h"
#include "values/field.h"

// A value as a test writes it: a type and a text (null: NULL).
struct Operand {
    Type type;
    int len;
    int qual;
    const char* text;
};

// Qualifier word of (leading precision, first unit, last unit).
constexpr int dtQual(int lp, int first, int last) {
    return qualDtMake(lp + last - first, first, last);
}
constexpr int YEAR_TO_DAY = dtQual(4, DU_YEAR, DU_DAY);
constexpr int YEAR_TO_SECOND = dtQual(4, DU_YEAR, DU_SECOND);
constexpr int DAY_TO_SECOND = dtQual(3, DU_DAY, DU_SECOND);
constexpr int DAY_TO_DAY = dtQual(3, DU_DAY, DU_DAY);
constexpr int MONTH_TO_MONTH = dtQual(2, DU_MONTH, DU_MONTH);

constexpr Operand Sm(const char* t) { return {TY_SMALLINT, 2, 0, t}; }
constexpr Operand In(const char* t) { return {TY_INTEGER, 4, 0, t}; }
constexpr Operand Sf(const char* t) { return {TY_SMALLFLOAT, 4, 0, t}; }
constexpr Operand Fl(const char* t) { return {TY_FLOAT, 8, 0, t}; }
constexpr Operand Dec(const char* t, int p = 16, int s = 2) {
    return {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(p, s), t};
}
constexpr Operand Mon(const char* t) { return {TY_MONEY, DECIMAL_SIZE, QUAL_MONEY_DEFAULT, t}; }
constexpr Operand Ch(int n, const char* t) { return {TY_CHAR, n + 1, 0, t}; }
constexpr Operand Vc(int n, const char* t) { return {TY_VARCHAR, n + 1, 0, t}; }
constexpr Operand Txt(const char* t) { return {TY_cChar, 0, 0, t}; }
constexpr Operand Dat(const char* t) { return {TY_DATE, 4, 0, t}; }  // yyyy-mm-dd
constexpr Operand Dt(int q, const char* t) { return {TY_DATETIME, DATETIME_SIZE, q, t}; }
constexpr Operand Iv(int q, const char* t) { return {TY_INTERVAL, DATETIME_SIZE, q, t}; }
constexpr Operand Rec() { return {TY_RECORD, 0, 0, ""}; }

// A variable holding an operand's value.
class Var {
public:
    Field field{};
    FieldType ft{};

    explicit Var(const Operand& o) {
        ft = FieldType{o.type, o.len, o.qual, nullptr, nullptr};
        if (o.type == TY_cChar) {
            // A constant text of the program, used in place.
            text = o.text ? o.text : "";
            ft.len = int(strlen(text.c_str()));
            field = Field{text.data(), &ft};
            return;
        }
        storage.reset(new char[size_t(std::max(o.len, 32))]());
        ft.ftInitField(&field, storage.get());
        if (!o.text) {
            field.initNull();
        } else if (o.type < TY_RECORD) {
            EXPECT_EQ(field.assignChar(o.text), 0) << "operand " << o.text;
        }
    }
    Var(const Var&) = delete;
    Field* f() { return &field; }

private:
    std::unique_ptr<char[]> storage;
    std::string text;
};

// What an operator or builtin left on the stack, read at once.
struct Outcome {
    const Field* f = nullptr;  // valid until the next push
    int type = -1;
    bool null = false;
    std::string text;  // tmpChar(1) of the value
    int status = 0;    // the status an exception set
    int cls = 0;       // the exception class raised, 0 when none
};

class OpTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool msgOpen = msgInit(TOV_STAGE_DIR "/msg/tovrts.cmg") == 0;
        (void)msgOpen;
        Stack::init();
        stDecr(stDepth());
        setDbdate("Y4MD-", "R");
        clearException();
    }
    void TearDown() override { stDecr(stDepth()); }

    static void clearException() {
        run = 0;
        exeptionClass = 0;
        status = 0;
    }

    // The top value popped and described, with the exception state.
    static Outcome take() {
        Outcome o;
        Field* f = stPop();
        o.f = f;
        o.type = f->type->type;
        o.null = f->isNull();
        if (!o.null && o.type != TY_Column && o.type != TY_ScrFld)
            o.text = f->tmpChar(1);
        if (run & 1) {
            o.cls = exeptionClass;
            o.status = status;
        }
        return o;
    }

    // Pushes the operands (left first), runs operator row `row`, takes
    // its result.
    template <class... V>
    static Outcome oper(int row, V&... operands) {
        clearException();
        (op_pushV(operands.f()), ...);
        opL[row].function();
        Outcome o = take();
        EXPECT_EQ(stDepth(), 0) << opL[row].name << " left values behind";
        return o;
    }

    // Pushes the arguments (first first), calls a builtin with their
    // count; the result it pushed.
    template <class... V>
    static Outcome builtin(int (*fn)(int), V&... args) {
        clearException();
        (op_pushV(args.f()), ...);
        EXPECT_EQ(fn(int(sizeof...(V))), 1);
        Outcome o = take();
        EXPECT_EQ(stDepth(), 0) << "values left behind";
        return o;
    }
};

// The value of an outcome against an expected text: texts must be equal
// to the byte, other types compare equal with the text as a value.
inline ::testing::AssertionResult valueIs(const Outcome& o, const char* expected) {
    if (!expected)
        return o.null ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure() << "not NULL: \"" << o.text << "\"";
    if (o.null)
        return ::testing::AssertionFailure() << "NULL, expected \"" << expected << "\"";
    int t = o.type;
    bool isText = (t >= TY_cChar && t <= TY_sChar) || t == TY_VARCHAR;
    CField want(expected);
    if (isText ? o.text == expected : fieldCmp(o.f, &want) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got \"" << o.text << "\", expected \"" << expected << "\"";
}
