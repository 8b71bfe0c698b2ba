// Program arguments, environment, error texts and ERR_QUIT.
#include <gmock/gmock.h>

#include <cstdlib>

#include "runtime/builtinssys.h"
#include "runtime/dbenv.h"
#include "runtime/progenv.h"
#include "tests/operators/opkit.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// rtsSetArgs gets argv with the program path at 0; num_args counts the three after it, the empty
// one included.
TEST_F(OpTest, ProgramArguments) {
    char p[] = "bin/prog.pzx", a[] = "one", b[] = "two words", e[] = "";
    char* argv[] = {p, a, b, e, nullptr};
    rtsSetArgs(4, argv);
    clearException();
    EXPECT_EQ(num_args(0), 1);
    EXPECT_TRUE(valueIs(take(), "3"));
    // Index 3 is the empty argument and gives NULL; 4, past the end, and -1 give one blank; a NULL
    // index acts as 0.
    struct Case {
        Operand i;
        const char* value;
    } cases[] = {
        {Sm("0"), "bin/prog.pzx"},
        {Sm("1"), "one"},
        {In("2"), "two words"},
        {Sm("3"), nullptr},
        {Sm("4"), " "},
        {Sm("-1"), " "},
        {Sm(nullptr), "bin/prog.pzx"},
    };
    for (const Case& c : cases) {
        Var i(c.i);
        EXPECT_TRUE(valueIs(builtin(arg_val, i), c.value)) << (c.i.text ? c.i.text : "NULL");
    }
}

TEST_F(OpTest, EnvironmentVariables) {
    setenv("TOV_BUILTIN_TEST", "some value", 1);
    unsetenv("TOV_BUILTIN_UNSET");
    // The CHAR(30) name is blank-padded yet still finds the variable; an unset name gives NULL.
    Var set(Ch(30, "TOV_BUILTIN_TEST")), unset(Txt("TOV_BUILTIN_UNSET"));
    EXPECT_TRUE(valueIs(builtin(tov_getenv, set), "some value"));
    EXPECT_TRUE(valueIs(builtin(tov_getenv, unset), nullptr));
}

// Because -1903's text has a conversion filled in, no raw %s may survive; an unknown code still
// yields a text naming it.
TEST_F(OpTest, ErrorTextsAreFormattedSafely) {
    Var zero(Sm("-1202")), path(Sm("-1903")), none(Sm("-32000"));
    EXPECT_EQ(builtin(err_get, zero).text, msgGet(-1202));
    // A conversion of the text gets the database interface's message,
    // empty with the null back-end.
    std::string text = builtin(err_get, path).text;
    EXPECT_THAT(text, HasSubstr("resource file"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("%s")));
    EXPECT_THAT(builtin(err_get, none).text, HasSubstr("-32000"));
    EXPECT_EQ(std::string(errGetMessage(-1332)), msgGet(-1332));
}

TEST_F(OpTest, ErrorTextsNameTheBackEndsParameter) {
    // A back-end's parameter of its last error (a column of a duplicate
    // row) fills the first conversion; without one the text stays empty.
    static const char* parameter = nullptr;
    // The hook is a capture-less lambda, hence the static it reads; it is reset to nullptr at the
    // end so later tests see no parameter.
    dbBackOps.parameter = [] { return parameter; };
    Var path(Sm("-1903"));
    parameter = "customer.id";
    EXPECT_THAT(builtin(err_get, path).text, HasSubstr("customer.id"));
    parameter = nullptr;
    EXPECT_THAT(builtin(err_get, path).text, ::testing::Not(HasSubstr("customer.id")));
    dbBackOps.parameter = nullptr;
}

TEST_F(OpTest, ErrQuitEndsTheProgramWithTheMessage) {
    Var n(Sm("-1332"));
    op_pushV(n.f());
    // err_quit pops the code and ends the process with 255, printing that code's message.
    EXPECT_EXIT(err_quit(1), ExitedWithCode(255), HasSubstr(msgGetNonl(-1332)));
}

}  // namespace
