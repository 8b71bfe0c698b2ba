// The expansion languages: the stack language of parameterised strings and
// the termcap cursor-motion codes, with their bounds on hostile strings.
#include <gtest/gtest.h>

#include <string>

#include "terminal/tcseq.h"

namespace {

// Loads the given values into params from index 1, so "%p1" reads the first of them and index 0
// stays 0; {4, 9} sets params[1] = 4 and params[2] = 9. The string is built from the count
// tcExpand returns, not from a terminator.
std::string expand(const char* text, std::initializer_list<int> ps = {}) {
    int params[10] = {};
    int i = 1;
    for (int p : ps)
        params[i++] = p;
    // The buffer is TC_SEQMAX bytes, the most one expansion writes (see
    // HostileStringsStayBounded).
    char out[TC_SEQMAX];
    int n = tcExpand(text, params, out);
    return std::string(out, n);
}

// Builds the string from the byte count tcGoto returns, as expand does for tcExpand.
std::string go(const char* cm, int line, int col) {
    char out[TC_SEQMAX];
    return std::string(out, tcGoto(cm, line, col, out));
}

TEST(TcSeq, StackLanguage) {
    struct Case {
        const char* text;
        std::initializer_list<int> params;
        std::string out;
    } cases[] = {
        {"%p1%02d", {7}, "07"},
        {"%p1%2d|%p1%3d|%p1%03d|%p1%d", {7}, " 7|  7|007|7"},
        {"%?%p1%t;1%;", {1}, ";1"},
        {"%?%p1%t;1%;", {0}, ""},
        {"\\E[%i%p1%d;%p2%dH", {4, 9}, "\x1b[5;10H"},
        {"%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d %p2%p1%/%d %p2%p1%m%d", {3, 20}, "23 -17 60 6 2"},
        {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", {12, 10}, "8 14 6"},
        {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d%p1%!%d%p1%~%d", {2, 5}, "0100-3"},
        {"%'A'%c%{65}%c%{1}%{2}%+%d", {}, "AA3"},
        {"%p1%Pa%p2%Pb%gb%ga%-%d", {10, 4}, "-6"},
        // else-if chains and nesting
        {"%?%p1%{1}%=%t33%e%p1%{2}%=%t35%e%p1%{3}%=%t31%e0%;", {2}, "35"},
        {"%?%p1%{1}%=%t33%e%p1%{2}%=%t35%e%p1%{3}%=%t31%e0%;", {9}, "0"},
        {"%?%p1%t%?%p2%tA%eB%;%eC%;", {1, 0}, "B"},
        {"%?%p1%t%?%p2%tA%eB%;%eC%;", {0, 1}, "C"},
        {"%?%p1%t%%%eX%;", {1}, "%"},
        // escapes
        {"\\e\\\\\\'\\b\\f\\n\\r\\t\\101\\q", {}, "\x1b\\'\b\f\n\r\tA\\q"},
        {"^[^?^a^", {}, "\x1b\x7f\x01^"},
        // codes that do not fit are written as they stand
        {"%5d%px%PX%'a%{12%z", {}, "5d%px%PX%'a%{12z"},
        {"%", {}, "%"},
        {"%i%p1%d,%p2%d", {1, 1}, "2,2"},
        // division by zero, empty stack, overflow
        {"%p1%{0}%/%d %p1%{0}%m%d %d%c", {7}, std::string("0 0 0\0", 6)},
        {"%{2147483647}%{1}%+%d", {}, "-2147483648"},
        {"%{99999999999}%d", {}, "2147483647"},
        {"%{2147483647}%{2147483647}%*%d", {}, "1"},
    };
    // Each case expands its text with its own parameters; the case text is printed when a check
    // fails.
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.text, c.params), c.out) << c.text;
    // A null string expands to nothing.
    EXPECT_EQ(expand(nullptr), "");
    char out[TC_SEQMAX];
    // A null parameter list is accepted: "%p1%d" then writes the single byte "0".
    EXPECT_EQ(tcExpand("%p1%d", nullptr, out), 1);  // no list: parameters are 0
    EXPECT_EQ(out[0], '0');
}

// "%S" and "%G" use registers that keep their values from one expansion to the next, while "%g"
// reads a local register that starts at 0 in each call. Register a of the kept set is glRegs[0];
// tcStoreZARegs and tcRestoreZARegs save and bring back that set around the change to 5.
TEST(TcSeq, PersistentRegistersSurviveAndCanBeSaved) {
    expand("%p1%Sa", {42});
    EXPECT_EQ(expand("%Ga%d"), "42");
    EXPECT_EQ(expand("%ga%d"), "0");  // local registers start at 0
    tcStoreZARegs();
    expand("%{5}%Sa");
    EXPECT_EQ(glRegs[0], 5);
    tcRestoreZARegs();
    EXPECT_EQ(expand("%Ga%d"), "42");
}

TEST(TcSeq, HostileStringsStayBounded) {
    std::string many;
    for (int i = 0; i < 400; i++)
        many += "%p1%d";
    // Each "%p1%d" writes "-12345", six bytes: 400 of them ask for 2400 bytes, and the result is
    // exactly TC_SEQMAX long.
    std::string r = expand(many.c_str(), {-12345});
    EXPECT_EQ(r.size(), size_t(TC_SEQMAX));  // 2400 bytes asked, the buffer taken
    std::string deep;
    // 100 pushes of 1 followed by 100 additions must print TC_STACKMAX, so the stack holds no more
    // than TC_STACKMAX values.
    for (int i = 0; i < 100; i++)
        deep += "%{1}";
    for (int i = 0; i < 100; i++)
        deep += "%+";
    deep += "%d";
    EXPECT_EQ(expand(deep.c_str()), std::to_string(TC_STACKMAX));
    std::string conds;
    // 300 conditionals that are never closed, all false with p1 = 0, still end the expansion and
    // write nothing.
    for (int i = 0; i < 300; i++)
        conds += "%?%p1%t";
    EXPECT_EQ(expand(conds.c_str(), {0}), "");
}

TEST(TcSeq, CursorMotionCodes) {
    struct Case {
        const char* cm;
        int line, col;
        std::string out;
    } cases[] = {
        {"\x1b[%i%d;%dH", 4, 9, "\x1b[5;10H"},
        {"\x1b[%i%d;%dH", 0, 0, "\x1b[1;1H"},
        {"%r%d,%d", 4, 9, "9,4"},
        {"%2;%3;%2", 5, 7, "05;007;00"},
        {"%2", 1234, 0, "1234"},
        {"\x1b=%+ %+ ", 2, 3, "\x1b=\"#"},
        {"%.%.", 1, 2, "\x81\x82"},
        {"%n%+@%+@", 1, 2, std::string(1, char(0x61 + 0x40)) + char(0x62 + 0x40)},
        {"%m%d", 0, 0, "127"},
        {"%C ", 200, 0, std::string("\x02") + char(8 + ' ')},
        {"%>\x05\x10%d;%d", 6, 6, "22;6"},
        {"%B%d", 25, 0, "37"},
        {"%D%d", 25, 0, "7"},
        {"%f%d", 1, 2, "2"},
        {"%d%b%d", 1, 2, "11"},
        {"%a+c\x05%d", 1, 2, "6"},
        {"%a=pA%d", 1, 2, "2"},
        {"%a/pA%d", 8, 0, "8"},
        {"%%%z%d", 3, 0, "%3"},
        // parameters past either end read as 0
        {"%b%b%d%f%f%f%d%d", 1, 2, "000"},
        {"%a*pZ%d", 3, 0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(go(c.cm, c.line, c.col), c.out) << c.cm;
    // A null cursor-motion string writes nothing.
    EXPECT_EQ(go(nullptr, 1, 1), "");
    // One byte more than TC_SEQMAX, because tparam1's result is compared as a terminated C string.
    char buf[TC_SEQMAX + 1];
    // tparam1 takes the line and the column as an array; "%i" turns 4 and 9 into 5 and 10.
    int params[2] = {4, 9};
    EXPECT_STREQ(tparam1("\x1b[%i%d;%dH", buf, params), "\x1b[5;10H");
}

}  // namespace
