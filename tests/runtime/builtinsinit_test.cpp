// INITIALIZE ... TO NULL, INITIALIZE ... LIKE and VALIDATE ... LIKE over
// variable lists.
#include <memory>
#include <vector>

#include "runtime/builtinsinit.h"
#include "tests/operators/opkit.h"
#include "values/datetime.h"

namespace {

// Variables pushed as the list marker's values, after an optional text.
class VarList {
public:
    // Each Var is held through unique_ptr so it keeps its address as the vector grows; push()
    // hands out pointers to their fields.
    std::vector<std::unique_ptr<Var>> vars;
    explicit VarList(std::initializer_list<Operand> operands) {
        for (const Operand& o : operands)
            vars.push_back(std::make_unique<Var>(o));
    }
    // Pushes a reference to each variable in order, then op_genList with the count, forming the
    // list argument the builtins consume.
    void push() {
        for (auto& v : vars)
            op_pushV(v->f());
        op_genList(int(vars.size()));
    }
    Field* at(int i) { return vars[size_t(i)]->f(); }
};

TEST_F(OpTest, InitializeToNullEveryVariableOfTheList) {
    VarList list{In("5"), Ch(4, "abc"),     Dec("1.5"), Dt(YEAR_TO_DAY, "2024-03-07"),
                 Fl("2"), Dat("2024-01-01")};
    list.push();
    // One argument, the list: the builtin consumes the whole list and returns 0, pushing no
    // result.
    EXPECT_EQ(rts_initNull(1), 0);
    EXPECT_EQ(stDepth(), 0);
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(list.at(i)->isNull()) << i;
    // The DATETIME keeps its qualifier.
    EXPECT_EQ(list.at(3)->the_Datetime()->qual, YEAR_TO_DAY);
}

// The defaults text holds one '^'-separated piece per variable, in order. An empty piece gives
// NULL, and CHAR(3) cuts hello to hel. A bad piece ("abc" for the INTEGER) raises the error yet
// leaves 0 and still sets the later variables.
TEST_F(OpTest, InitializeLikeTakesOneDefaultPerVariable) {
    struct Case {
        const char* defaults;
        std::vector<const char*> after;  // the variables' texts, null: NULL
        int status;
    } cases[] = {
        {"5^^x", {"5", nullptr, "x"}, 0},
        {"-1^2024-03-07^hello", {"-1", "2024-03-07", "hel"}, 0},
        // Missing defaults make the variables NULL.
        {"7", {"7", nullptr, nullptr}, 0},
        {"", {nullptr, nullptr, nullptr}, 0},
        // A default that does not convert is an error.
        {"abc^^", {"0", nullptr, nullptr}, -1213},
    };
    for (const Case& c : cases) {
        VarList list{In("1"), Dat("2000-01-01"), Ch(3, "old")};
        Var text(Txt(c.defaults));
        clearException();
        op_pushV(text.f());
        list.push();
        // Two arguments: the defaults text pushed first, then the list.
        EXPECT_EQ(rts_initLike(2), 0);
        EXPECT_EQ(stDepth(), 0);
        for (int i = 0; i < 3; i++) {
            Field* f = list.at(i);
            if (c.after[size_t(i)])
                EXPECT_EQ(std::string(f->tmpChar(0)), c.after[size_t(i)]) << c.defaults << " " << i;
            else
                EXPECT_TRUE(f->isNull()) << c.defaults << " " << i;
        }
        // status counts only when run's low bit marks an error as raised; otherwise the row
        // expects 0.
        EXPECT_EQ((run & 1) ? status : 0, c.status) << c.defaults;
    }
}

// '^' separates the variables' lists, '|' the allowed items, and a:b is an inclusive range (4:6
// admits 5, a:m admits hat). An empty item admits NULL, so NULL passes 1| but not 1|2; an empty or
// absent list admits anything.
TEST_F(OpTest, ValidateLikeStopsAtTheFirstValueOutsideItsList) {
    struct Case {
        const char* lists;
        Operand a, b;
        int status;
    } cases[] = {
        {"1|3|4:6^a|b", In("5"), Ch(2, "b"), 0},
        {"1|3|4:6^a|b", In("7"), Ch(2, "b"), -1321},
        {"1|3|4:6^a|b", In("3"), Ch(2, "c"), -1321},
        {"1|^x", In(nullptr), Ch(2, "x"), 0},
        {"1|2^x", In(nullptr), Ch(2, "x"), -1321},
        {"a:m^b", Ch(3, "hat"), Ch(2, "b"), 0},
        // A variable without a list is not restricted.
        {"a:m^", Ch(3, "hat"), Ch(2, "zz"), 0},
        {"10:20", In("15"), Ch(2, "any"), 0},
    };
    for (const Case& c : cases) {
        VarList list{c.a, c.b};
        Var text(Txt(c.lists));
        clearException();
        op_pushV(text.f());
        list.push();
        EXPECT_EQ(rts_validateLike(2), 0);
        EXPECT_EQ(stDepth(), 0);
        EXPECT_EQ((run & 1) ? status : 0, c.status)
            << c.lists << " " << (c.a.text ? c.a.text : "NULL");
        EXPECT_EQ(exeptionClass, c.status ? EXC_ERROR : 0);
    }
}

}  // namespace
