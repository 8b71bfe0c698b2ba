// Linking call rows by name, and globals shared by name across modules.
#include <string>

#include "pcode/glob.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "runtime/ext.h"
#include "tests/lib/harness.h"

namespace {

class LinkTest : public PcodeTest {};

int shadowLength(int) { return 0; }

struct CountCase {
    const char* what;
    const char* listing;
    const char* texts;  // of -5000, or "" when the link succeeds
};

// Each case links from a fresh state; a mismatch throws LoadFailure -5000 whose texts read "caller
// module|declared callee(args,results)|callee as called(args,results)". In the texts, call0 shows
// 0 results, call1 shows 1 and callN shows both of its counts. For example, "call1 f 1" against
// "function f 2 1" gives "b|a.f(2,1)|f(1,1)". A declaration of -1 accepts any count.
TEST_F(LinkTest, CallCountsAreCheckedAgainstDeclarations) {
    const CountCase cases[] = {
        {"p-code function called with another argument count",
         "module a\n function f 2 1\n  retAll 1\n end\nend\n"
         "module b\n function g 0 0\n  call1 f 1\n  ret\n end\nend\n",
         "b|a.f(2,1)|f(1,1)"},
        {"p-code function expected to give two results",
         "module a\n function f 0 1\n  ret\n end\nend\n"
         "module b\n function g 0 0\n  callN f 0 2\n  ret\n end\nend\n",
         "b|a.f(0,1)|f(0,2)"},
        {"builtin called with another count",
         "module b\n function g 0 0\n  call0 length 2\n  ret\n end\nend\n",
         "b|<extern C>.length(1,1)|length(2,0)"},
        {"function declared with any count",
         "module a\n function f -1 -1\n  ret\n end\nend\n"
         "module b\n function g 0 0\n  call0 f 3\n  callN f 0 2\n  ret\n end\nend\n",
         ""},
        {"builtin of any result count",
         "module b\n function g 0 0\n  callN t_values 1 5\n  ret\n end\nend\n", ""},
    };
    // Each case starts from pcodeFreshState, so modules a and b of one case do not collide with
    // those of the case before.
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        pcodeFreshState();
        load(put("p.pzm", c.listing));
        // The link either returns 0, and then the case must expect no texts, or throws, and then
        // the number and texts must match.
        try {
            EXPECT_EQ(linkAll(), 0);
            EXPECT_STREQ(c.texts, "");
        } catch (const LoadFailure& f) {
            EXPECT_EQ(f.number, -5000);
            EXPECT_EQ(f.texts, c.texts);
        }
    }
}

TEST_F(LinkTest, UnboundNamesAreAllReportedThenTheLinkFails) {
    load(put("p.pzm",
             "module m\n function P_main 0 0\n  call0 my_X_missing 0\n  call0 other 1\n  ret\n "
             "end\nend\n"
             "module empty\nend\n"));
    // mLink(0) prints each name it cannot bind to the error stream before it fails, so that output
    // is captured.
    testing::internal::CaptureStderr();
    // Both missing names are reported, not just the first, and then the link fails with -1339. The
    // "_X_" in my_X_missing is printed as a dot, the same conversion vName shows below.
    EXPECT_EQ(Module::mLookup("m")->mLink(0), -1339);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("my.missing"));
    EXPECT_THAT(err, testing::HasSubstr("other"));
    // A module with no functions has nothing to bind, so it links to 0 and is still flagged
    // MF_LINKED.
    EXPECT_EQ(Module::mLookup("empty")->mLink(0), 0);
    EXPECT_TRUE(Module::mLookup("empty")->flags & MF_LINKED);
    // The linker's own pass leaves them unbound without a word.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Module::mLookup("m")->mLink(1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // vName turns every "_X_" into ".", so "a_X_b_X_c" becomes "a.b.c".
    EXPECT_EQ(vName("a_X_b_X_c"), std::string("a.b.c"));
}

TEST_F(LinkTest, PcodeFunctionsBeforeBuiltinsAndUserTablesBeforeRuntime) {
    // The user table ends with a row of nulls. Its length takes one argument and gives one result,
    // the same counts as the runtime's length(1,1), so "call1 length 1" links without a count
    // error.
    static const UsrFunction user[] = {{"length", shadowLength, 1, 1}, {nullptr, nullptr, 0, 0}};
    Ext::registerF(user);
    load(put("p.pzm",
             "module m\n function P_main 0 0\n  call1 length 1\n  call1 t_depth\n  ret\n end\n"
             " function t_depth 0 1\n  pushInt 1\n  retAll 1\n end\nend\n"));
    ASSERT_EQ(linkAll(), 0);
    Module* m = Module::mLookup("m");
    // Call row 0 (length) is bound to the user C function, not the runtime one. Row 1 (t_depth) is
    // bound to the module's own p-code function and gets no C function, even though a builtin of
    // that name exists.
    EXPECT_EQ(m->calls[0].cFunction, shadowLength);
    EXPECT_EQ(m->calls[1].function, FunctionI::fLookup("t_depth"));
    EXPECT_EQ(m->calls[1].cFunction, nullptr);
    EXPECT_TRUE(m->flags & MF_REFERENCED);
}

TEST_F(LinkTest, GlobalsAreSharedByNameWithTheirWholeType) {
    load(put("a.pzm",
             "module a\n global g INTEGER\n global status INTEGER\n"
             " global r RECORD(x INTEGER, y RECORD(p SMALLINT, q SMALLINT))\nend\n"));
    load(put("b.pzm",
             "module b\n global r RECORD(x INTEGER, y RECORD(p SMALLINT, q SMALLINT))\n"
             " global g INTEGER\nend\n"));
    Module* a = Module::mLookup("a");
    Module* b = Module::mLookup("b");
    // Each global takes one cell, and so does every record member at every depth. In a, g=0,
    // status=1, r=2, r.x=3, r.y=4, r.y.p=5, r.y.q=6; in b, r=0 through r.y.q=4 and g=5. So the
    // pairs compared here are the same global seen from both modules.
    EXPECT_EQ(a->globRefs[0], b->globRefs[5]);  // g
    // status is bound to the C variable of that name, so its cell's data points straight at it.
    EXPECT_EQ(a->globRefs[1]->data, reinterpret_cast<char*>(&status));
    EXPECT_EQ(a->globRefs[2], b->globRefs[0]);  // r and its members
    EXPECT_EQ(a->globRefs[6], b->globRefs[4]);
    EXPECT_EQ(Glob::globLookup("g")->cells, a->globRefs[0]);

    struct Clash {
        const char* what;
        const char* decl;
        const char* diag;
    };
    const Clash clashes[] = {
        {"INTEGER then CHAR(10)", "global g CHAR(10)", "d1:0 d2:0 s1:4 s2:11"},
        {"other nesting, same size and member count", "global r RECORD(x INTEGER, y INTEGER)",
         "d1:2 d2:2 s1:8 s2:8"},
        {"status as SMALLINT", "global status SMALLINT", "d1:0 d2:0 s1:4 s2:2"},
    };
    for (const Clash& c : clashes) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        // The module name takes the first letter of what ("c_I", "c_o", "c_s"), so no two cases
        // share a name. Each clashing global makes the load fail with -1337 and a line on the
        // error stream. The second case shows a clash is found even when both d values and both s
        // values agree.
        LoadFailure f = loadFails(
            put("c.pzm", std::string("module c_") + c.what[0] + "\n " + c.decl + "\nend\n"));
        EXPECT_EQ(f.number, -1337);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(c.diag));
    }
    // Arrays of other element types are other types too.
    load(put("d.pzm", "module d\n global arr ARRAY[4] OF INTEGER\nend\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadFails(put("e.pzm", "module e\n global arr ARRAY[4] OF DATE\nend\n")).number,
              -1337);
    testing::internal::GetCapturedStderr();
}

}  // namespace
