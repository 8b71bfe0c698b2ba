// The key-name table: lookups by each of the four identities, the aliases,
// labels and orders from resources, and the table's codes checked against
// the X keysym definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "terminal/casecmp.h"
#include "terminal/keycodes.h"
#include "terminal/keyval.h"
#include "tests/lib/child.h"
#include "tests/lib/needtools.h"
#include "tools/tovrun/rtsinit.h"

namespace {

// Each test of this fixture starts from a table that KeyVal::init has built, so the lookups below
// never see an empty table.
class KeyValTest : public ::testing::Test {
protected:
    void SetUp() override { KeyVal::init(); }
};

// Turns an entry pointer into its row by pointer difference from keyValTable: keyValTable + 100
// gives 100. A failed lookup gives -1, so a comparison of rows fails instead of dereferencing
// null.
int rowOf(const KeyValEntry* e) { return e ? static_cast<int>(e - keyValTable) : -1; }

// keyval ignores the case of key names ("f1", "F1" and "ESCAPE" all match), but a one-letter name
// keeps its case ("a" is 97, "A" is 65). An unknown, empty, null or too-long name gives 0.
TEST_F(KeyValTest, KeyvalByName) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"F1", 3000},
        {"f1", 3000},
        {"F69", 3068},
        {"a", 97},
        {"A", 65},
        {"\xe4", 0xe4},
        {"esc", 27},
        {"ESCAPE", 27},
        {"Control-B", 2},
        {"accept", 2016},
        {"interrupt", 2011},
        {"nextfield", 4001},
        {"nosuchkey", 0},
        {"", 0},
        {nullptr, 0},
        {"F70", 0},
        {"End", 0},  // no 4GL name
        // only the first 19 characters count
        {"nextpageXXXXXXXXXXXYYY", 0},
    };
    for (const Case& c : cases) {
        // The null case is labelled "(null)" because a null char pointer must not be streamed into
        // the trace.
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(KeyVal::keyval(c.name), c.code);
    }
}

// Unlike keyval, findTclName and findTovName match exact text only. "Control-A" and "Control-a"
// still reach the same row, so both spellings are listed in the table.
TEST_F(KeyValTest, FrontEndNamesAndAliases) {
    EXPECT_EQ(rowOf(KeyVal::findTclName("Control-A")), rowOf(KeyVal::findTclName("Control-a")));
    EXPECT_EQ(rowOf(KeyVal::findTclName("Control-Z")), 100);
    EXPECT_EQ(rowOf(KeyVal::findTclName("Delete")), 279);
    EXPECT_EQ(KeyVal::findTclName("Delete")->tovNum, KC_FRONTDELETE);
    EXPECT_EQ(KeyVal::findTclName("Insert")->tovNum, KC_INSERT);
    EXPECT_EQ(KeyVal::findTclName("KP_Enter")->tovNum, KC_RETURN);
    EXPECT_EQ(KeyVal::findTclName("Alt-at")->tovNum, '@');
    EXPECT_EQ(KeyVal::findTclName("control-a"), nullptr);  // exact text only
    EXPECT_EQ(KeyVal::findTclName(nullptr), nullptr);
    EXPECT_EQ(rowOf(KeyVal::findTovName("esc")), 102);
    EXPECT_EQ(KeyVal::findTovName("ESC"), nullptr);
}

// Where two rows share a code, the earlier row is found.
TEST_F(KeyValTest, CodesFindTheEarlierRow) {
    // Code 9 is held by more than one row; the lookup returns the first row in table order, here
    // "Control-i".
    EXPECT_STREQ(KeyVal::findTovNum(9)->tclName, "Control-i");
    EXPECT_STREQ(KeyVal::findTovNum(13)->tclName, "Return");
    EXPECT_STREQ(KeyVal::findTovNum(1)->tclName, "Control-a");
    EXPECT_STREQ(KeyVal::findTovNum('0')->tclName, "KP_0");
    EXPECT_STREQ(KeyVal::findWndNum(47)->tclName, "KP_Divide");
    EXPECT_STREQ(KeyVal::findWndNum(TK_DELCHR)->tclName, "Delete");
    EXPECT_STREQ(KeyVal::findWndNum(TK_BACKSPACE)->tclName, "BackSpace");
    EXPECT_STREQ(KeyVal::findWndNum(-1)->tovName, "interrupt");
    EXPECT_EQ(KeyVal::findWndNum(TK_END)->tovNum, 0);
    EXPECT_EQ(KeyVal::findWndNum(TK_HOME)->tovNum, 1);
    // Code 0 finds no row in either lookup, so the all-zero last row can never be returned as a
    // key.
    EXPECT_EQ(KeyVal::findTovNum(0), nullptr);
    EXPECT_EQ(KeyVal::findWndNum(0), nullptr);
    EXPECT_EQ(KeyVal::findWndNum(TK_INSCHR), nullptr);
}

// The function keys take rows 6 onward (5 + k). Their window codes jump by 20 after F30: F31 is
// (31 + 20) * 256 = 0x3300, which is what tkFunction(31) must give, and F36 is 56 * 256 = 0x3800.
TEST_F(KeyValTest, FunctionKeysOnBothSidesOfTheNamedKeys) {
    for (int k = 1; k <= KC_FKEYS; k++) {
        SCOPED_TRACE(k);
        const KeyValEntry& e = keyValTable[5 + k];
        EXPECT_EQ(e.tclName, "F" + std::to_string(k));
        EXPECT_EQ(e.tovName, "f" + std::to_string(k));
        EXPECT_EQ(e.tovNum, 2999 + k);
        EXPECT_EQ(e.wndNum, (k <= 30 ? k : k + 20) * 256);
        EXPECT_EQ(KeyVal::findWndNum(e.wndNum), &e);
    }
    EXPECT_EQ(tkFunction(31), 0x3300);
    EXPECT_EQ(tkFunction(36), 0x3800);
}

// Without resources, each row's order is 100 plus its row, so f1 in row 6 has 106.
TEST_F(KeyValTest, DefaultOrderAndNoLabel) {
    EXPECT_EQ(keyValTable[0].order, 100);
    EXPECT_EQ(KeyVal::findTovName("f1")->order, 106);
    EXPECT_EQ(keyValTable[KEYVAL_ROWS - 1].order, 100 + KEYVAL_ROWS - 1);
    EXPECT_EQ(KeyVal::findTovName("f1")->label, nullptr);
}

// The runner's start-up builds the table with the labels and orders of
// its resource files.
TEST(KeyValResources, StartUpReadsLabelAndOrder) {
    // Runs in a child because setenv and the start-up's table would otherwise stay in the test
    // process.
    ChildResult r = runChild([] {
        std::string profile = makeTempDir("keyval") + "/profile";
        writeFile(profile,
                  "key.f1.text = \"Help\"\nkey.f1.order = 5\nkey.f2.text = \"\"\n"
                  "key.f3.order = 99999\nkey.Down.text = \"not a 4GL name\"\n");
        setenv("TOVPROFILE", profile.c_str(), 1);
        static char prog[] = "prog";
        static char* argv[] = {prog, nullptr};
        rtsInit(1, argv);
        const KeyValEntry* f1 = KeyVal::findTovName("f1");
        const KeyValEntry* f2 = KeyVal::findTovName("f2");
        const KeyValEntry* f3 = KeyVal::findTovName("f3");
        const KeyValEntry* down = KeyVal::findTovName("down");
        std::printf("%s %d|%s %d|%d|%s", f1->label ? f1->label : "-", f1->order,
                    f2->label ? f2->label : "-", f2->order, f3->order,
                    down->label ? down->label : "-");
    });
    // f1 takes both label and order; the empty text leaves f2 unlabelled at its default 107; 99999
    // is held to 32767; "Down" gets no label.
    EXPECT_EQ(r.out, "Help 5|- 107|32767|-") << r.err;
}

// Rows 112-272 carry ISO 8859-1 codes; the X keysym definitions give the
// code of each name independently.
TEST(KeyValTable, CharacterRowsAgreeWithTheKeysymDefinitions) {
    std::ifstream f("/usr/include/X11/keysymdef.h");
    // Without the header there is nothing independent to check against, so the test skips rather
    // than fails.
    if (!f)
        TOV_SKIP("keysymdef.h (x11proto-dev) is not installed");
    std::map<std::string, int> keysym;  // "#define XK_<name> 0x<code>"
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string def, name, code;
        // Only lines of the form "#define XK_<name> 0x<code>" count. emplace keeps the first
        // definition when a name repeats.
        if (in >> def >> name >> code && def == "#define" && name.rfind("XK_", 0) == 0 &&
            code.rfind("0x", 0) == 0)
            keysym.emplace(name.substr(3), std::stoi(code, nullptr, 16));
    }
    // 161 rows, 112 through 272 inclusive.
    for (int i = 112; i <= 272; i++) {
        const KeyValEntry& e = keyValTable[i];
        SCOPED_TRACE(e.tclName);
        std::string name = e.tclName;
        // "Alt-" rows are looked up by the bare keysym name, so "Alt-at" checks the code of "at".
        if (name.rfind("Alt-", 0) == 0)
            name = name.substr(4);
        ASSERT_TRUE(keysym.count(name));
        int code = keysym[name];
        // Keypad keysyms lie at 0xff00 and above, so they are mapped to the character typed. A
        // digit key takes its fourth character: "KP_7" gives '7'.
        if (code >= 0xff00)  // keypad keysyms stand for the character they type
            code = name == "KP_Divide"      ? '/'
                   : name == "KP_Multiply"  ? '*'
                   : name == "KP_Subtract"  ? '-'
                   : name == "KP_Add"       ? '+'
                   : name == "KP_Separator" ? ','
                   : name == "KP_Decimal"   ? '.'
                                            : '0' + (name[3] - '0');
        // A character row's window code equals its 4GL code, and it carries no 4GL name.
        EXPECT_EQ(e.tovNum, code);
        EXPECT_EQ(e.wndNum, code);
        EXPECT_EQ(e.tovName, nullptr);
    }
}

TEST(KeyValTable, NamesAreUniqueLowerCaseAndTheLastRowIsZero) {
    std::set<std::string> tov, tcl;
    // The last row is the zero terminator, so it is left out here and checked on its own
    // afterwards.
    for (int i = 0; i < KEYVAL_ROWS - 1; i++) {
        const KeyValEntry& e = keyValTable[i];
        ASSERT_NE(e.tclName, nullptr) << i;
        EXPECT_TRUE(tcl.insert(e.tclName).second) << e.tclName;
        if (e.tovName) {
            EXPECT_TRUE(tov.insert(e.tovName).second) << e.tovName;
            for (const char* p = e.tovName; *p; p++)
                EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << e.tovName;
        }
    }
    const KeyValEntry& last = keyValTable[KEYVAL_ROWS - 1];
    EXPECT_TRUE(!last.tovName && !last.tclName && !last.wndNum && !last.tovNum);
}

TEST(Casecmp, ComparesWithoutCase) {
    constexpr int NOCOUNT = -1000;
    struct Case {
        const char* a;
        const char* b;
        int n;  // NOCOUNT: strcasecmp
        int sign;
    } cases[] = {
        {"Accept", "aCCEPT", NOCOUNT, 0},
        {"abc", "abd", NOCOUNT, -1},
        {"abd", "ABC", NOCOUNT, 1},
        {"ab", "abc", NOCOUNT, -1},
        {"abc", "ab", NOCOUNT, 1},
        {"", "", NOCOUNT, 0},
        {nullptr, "", NOCOUNT, 0},
        {nullptr, "a", NOCOUNT, -1},
        {"a", nullptr, NOCOUNT, 1},
        {"abcX", "ABCy", 3, 0},
        {"abcX", "ABCy", 4, -1},
        {"x", "y", 0, 0},
        {"x", "y", -5, 0},
        {"ab", "AB", 10, 0},
        {"\xc4x", "\xc4y", NOCOUNT, -1},
        {"\xff", "a", NOCOUNT, 1},
    };
    // Only the sign of the result is compared. A null string equals "" and sorts before "a". A
    // count of zero or less compares nothing and gives 0. Bytes are compared as unsigned: 0xff
    // sorts after 'a'.
    for (const Case& c : cases) {
        int r = c.n == NOCOUNT ? Util::strcasecmp(c.a, c.b) : Util::strncasecmp(c.a, c.b, c.n);
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << (c.a ? c.a : "(null)") << " " << (c.b ? c.b : "(null)") << " " << c.n;
    }
    const char* same = "Q";
    EXPECT_EQ(Util::strcasecmp(same, same), 0);
    EXPECT_EQ(Util::strcasecmp(nullptr, nullptr), 0);
    // The result is the difference of the lowered bytes, so "a" against "B" gives 'a' - 'b', that
    // is -1.
    EXPECT_EQ(Util::strcasecmp("a", "B"), 'a' - 'b');
}

}  // namespace
