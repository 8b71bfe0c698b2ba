// The instruction listing of option -r.
#include <unistd.h>
#include <cstdio>
#include <string>

#include "pcode/interp.h"
#include "pcode/module.h"
#include "tests/lib/harness.h"

namespace {

class ListingTest : public PcodeTest {
protected:
    // fDebug writes through stdio, so stdout is flushed before the capture ends; otherwise
    // buffered text would be missing from the result.
    std::string listingOf(const char* function) {
        testing::internal::CaptureStdout();
        fDebug(FunctionI::fLookup(function));
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

// One instruction line: label, mnemonic and operand padded to 60 columns,
// then the bytes.
std::string row(const char* label, const char* mnemonic, const char* operand, const char* bytes) {
    // The head is formatted first so that the 60-column padding covers label, mnemonic and operand
    // together; the label gets 7 columns and the mnemonic 10.
    char head[128], line[256];
    snprintf(head, sizeof head, "%-7s%-10s%s", label, mnemonic, operand);
    snprintf(line, sizeof line, "%-60s%s\n", head, bytes);
    return line;
}

TEST_F(ListingTest, InstructionsLabelsAndTables) {
    load(put("m.pzm", R"(
module m
  function f 1 1
    arg n INTEGER
    local s CHAR(3)
    whenever ERROR GOTO out
    whenever WARNING CALL t_depth
    popArg n
  top:
    pushLoc n
    pushCon "ab"
    pushInt -3
    oper rts_Op2Pl
    *jpz top
    call1 length 1
    genList 2
    *jpe 4 out
    byte 0
  out:
    retAll 1
  end
end
)"));
    // Jump offsets count from the end of the jump instruction. *jpz ends at byte 14 and its offset
    // f5 is -11, so it lands on 3, shown as l_3. *jpe ends at 23 with offset 1, so it lands on 24,
    // shown as l_24. The "byte 0" line is listed as noOp.
    std::string expected =
        std::string("-->f\n") +
        "Number of modul/local data:\t2\n"
        "\tn\tINTEGER\n"
        "\ts\tCHAR(3)\n"
        "  -ExeptionTable: 2\n"
        "\tip from:0000 cl:2 arg:24 GOTO l_24\n"
        "\tip from:0000 cl:0 arg:1 CALL t_depth\n" +
        row("", "popArg", "0000", " 0b 00 00") + row("l_3", "pushLoc", "??", " 01 00") +
        row("", "pushCon", "`ab'", " 07 00") + row("", "pushInt", "-3", " 09 fd ff") +
        row("", "oper", "rts_Op2Pl(2)", " 1a 18") + row("", "*jpz", "l_3", " 22 f5") +
        row("", "call1", "length(1)", " 15 00") + row("", "genList", "(2)", " 0d 02") +
        row("", "*jpe", "4 l_24:", " 28 04 00 01 00") + row("", "noOp", "", " 00") +
        row("l_24", "retAll", "01", " 1b 01");
    EXPECT_EQ(listingOf("f"), expected);
}

TEST_F(ListingTest, StubsAndUnknownOpcodes) {
    // The directory names a function that lives in another module, so only a stub without code
    // exists, and its listing is the undeclared line.
    load(put("p.pzx", "directory\n elsewhere lib 0 0\nend\n"));
    EXPECT_EQ(listingOf("elsewhere"), "-->elsewhere\n*** undeclared ***\n");
    // Byte 0x40 is no known opcode, so fDebug prints that message and the process exits with 255.
    load(put("m.pzm", "module m\n function g 0 0\n  byte 0x40\n  ret\n end\nend\n"));
    // The listing's text goes to the standard output: sent to the error
    // stream here so that the death test sees it.
    EXPECT_EXIT(
        {
            fflush(stdout);
            dup2(2, 1);
            fDebug(FunctionI::fLookup("g"));
        },
        ::testing::ExitedWithCode(255), ::testing::HasSubstr("unkown opcode 40"));
}

}  // namespace
