// The test assembler's errors name the listing's line, whatever step finds
// the fault, and a listing it refuses yields no file.
#include <gtest/gtest.h>

#include <string>

#include "tools/asm/assembler.h"

namespace {

struct BadListing {
    const char* what;
    const char* text;
    const char* error;  // the whole error text
};

TEST(Tovasm, ErrorsNameTheLine) {
    const BadListing cases[] = {
        {"a \\x escape without two hex digits",
         "version 5\nmodule m\n  function f 0 0\n    const \"a\\xZZ\"\n", "t:4: bad \\x escape"},
        {"a \\x escape cut short", "version 5\nmodule m\n  function f 0 0\n    const \"\\x4\"\n",
         "t:4: bad \\x escape"},
        {"a string without its end", "version 5\n\nmodule m\n  function f 0 0\n    const \"abc\n",
         "t:5: unterminated string"},
        {"a version beyond 16 bits", "\nversion 70000\n", "t:2: value 70000 does not fit 16 bits"},
    };
    for (const BadListing& c : cases) {
        AsmResult r = assemble(c.text, "t");
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.bytes.empty()) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

}  // namespace
