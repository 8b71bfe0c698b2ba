// Command lines to the front end: the value primitives, the two template
// expanders, the output buffer, the generic expander and the sending of a
// front-end script; tclsh itself decodes what the encoders produce.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "frontend/gicmd.h"
#include "frontend/ui.h"
#include "frontend/uilink.h"
#include "runtime/progenv.h"
#include "tests/frontend/peer.h"
#include "tests/lib/child.h"
#include "tests/lib/needtools.h"

// Each test opens a fresh Peer before it runs and closes it afterwards. Successive peer.sent()
// calls return only what the encoders wrote since the previous call, so each expectation sees just
// its own output.
class Encode : public ::testing::Test {
protected:
    Peer peer;
    void SetUp() override { peer.open(); }
    void TearDown() override { peer.close(); }
};

// An identifier is sent as a bare word, with a backslash before every byte Tcl would parse, and
// its newlines are dropped. An empty or null input becomes an escaped space, so the word is never
// empty.
TEST_F(Encode, IdentifiersEscapeWhatTclWouldParse) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a b;c", "a\\ b\\;c"},
        {"", "\\ "},
        {"x\ny", "xy"},
        {"\"$,;[\\]{}", "\\\"\\$\\,\\;\\[\\\\\\]\\{\\}"},
        {"tab\there\rcr", "tab\\\there\\\rcr"},
        {"plain_name.1", "plain_name.1"},
    };
    // ASSERT on the return code ends the loop at the first failing call, and the input is streamed
    // with the expectation so a mismatch names its case.
    for (const Case& c : cases) {
        ASSERT_EQ(giPutIde(c.in), 0);
        EXPECT_EQ(peer.sent(), c.out) << c.in;
    }
    giPutIde(nullptr);
    EXPECT_EQ(peer.sent(), "\\ ");
}

// Quoted text is wrapped in double quotes and its inner quotes are escaped. Here the newline in
// "a\"b\nc" comes out as a space.
TEST_F(Encode, QuotedTextsMapEscapeAndDropNewlines) {
    giPutStr("a\"b\nc");
    EXPECT_EQ(peer.sent(), "\"a\\\"b c\"");
    giPutStr(nullptr);
    EXPECT_EQ(peer.sent(), "\"\"");
    // Inside the quotes the space stays as it is, but $ [ ] { } , ; and the backslash are still
    // escaped.
    giPutStr("$[x] {y} a,b;c\\");
    EXPECT_EQ(peer.sent(), "\"\\$\\[x\\] \\{y\\} a\\,b\\;c\\\\\"");
    // The output table applies first: a byte it maps to a newline is left
    // out, one it maps to a quote is escaped.
    Ui::charTableOut[static_cast<unsigned char>('x')] = '\n';
    Ui::charTableOut[static_cast<unsigned char>('q')] = '"';
    // With x mapped to a newline and q mapped to a quote, "axqb" loses the x and escapes the q,
    // which gives "a\"b".
    giPutStr("axqb");
    EXPECT_EQ(peer.sent(), "\"a\\\"b\"");
}

// Colour 8 names White again, as 0 does, so the nine calls end where they began.
TEST_F(Encode, NumbersColoursAndBytes) {
    giPutInt(-42);
    giPutChar('~');
    giPutDbl(0.1);
    giPutChar(' ');
    giPutDbl(1e300);
    giPutChar(' ');
    for (int c = 0; c < 9; c++) {
        giPutColor(c);
        giPutChar(',');
    }
    EXPECT_EQ(peer.sent(), "-42~0.1 1e+300 White,Yellow,Magenta,Red,Cyan,Green,Blue,Black,White,");
}

// The attribute is traced into the template's codes. 0x31 gives Yellow with reverse and underline
// set, and 0 gives White with every flag 0. The last flag is 1 for each nonzero attribute shown
// here. 0x8000 and -0x8000 mean no attribute: the code slots stay empty and only their separating
// spaces remain.
TEST_F(Encode, DisplayCodesFollowTheAttribute) {
    struct Case {
        int attribute;
        const char* line;
    };
    // DisplayAt's template: line, column, text, colour, blink, reverse,
    // underline, invisible, highlight, any.
    const Case cases[] = {
        {0x31, "DisplayAt 3 5 \"t\" Yellow 0 1 1 0 0 1\n"},
        {0x0F, "DisplayAt 3 5 \"t\" Black 1 0 0 0 0 1\n"},
        {0x140, "DisplayAt 3 5 \"t\" White 0 0 0 1 1 1\n"},
        {0x80, "DisplayAt 3 5 \"t\" White 0 0 0 0 1 1\n"},
        {0, "DisplayAt 3 5 \"t\" White 0 0 0 0 0 0\n"},
        // No attribute given: no attribute codes at all.
        {0x8000, "DisplayAt 3 5 \"t\"       \n"},
        {-0x8000, "DisplayAt 3 5 \"t\"       \n"},
    };
    for (const Case& c : cases) {
        // The sixth argument, 99, appears nowhere in the sent line.
        EXPECT_EQ(giDisplay(GiCmd::DisplayAt, "t", 3, 5, c.attribute, 99), 0);
        EXPECT_EQ(peer.sent(), c.line) << c.attribute;
    }
    // The codes in a template's own order; unknown letters send nothing,
    // a "%" at the end ends the template.
    const char* saved = giGetCap(GiCmd::DisplayLine);
    // Worked case with 0x31: %c gives Yellow, %R gives 1, %U gives 1 and %B gives 0. The unknown
    // %q sends nothing, %x puts the column 2, and the trailing "%" ends the template before the
    // newline.
    giSetCap(GiCmd::DisplayLine, "%c%R%U%B|%q|%x%");
    giDisplay(GiCmd::DisplayLine, "t", 1, 2, 0x31, 0);
    // The saved template is put back before the check, so a failing expectation cannot leave the
    // altered template for later tests.
    giSetCap(GiCmd::DisplayLine, saved);
    EXPECT_EQ(peer.sent(), "Yellow110||2\n");
}

TEST_F(Encode, SimpleCodesTakeTheProgramsContext) {
    setenv("USERNAME", "o'neil \"x\"", 1);
    rtsSetProgName("/a/my prog.pzx");
    rtsSetResDir("/r dir");
    // The variable named here is not set, so the top directory falls back to "/top", as the output
    // shows.
    File::setTopDir("TOV_ENCODE_TEST_UNSET", "/top");
    Ui::reDraw = 1;
    const char* saved = giGetCap(GiCmd::TaskModeText);
    giSetCap(GiCmd::TaskModeText, "M %T %W %D %P %R %S %U %n %Z.");
    EXPECT_EQ(giSimple(GiCmd::TaskModeText, "two words"), 0);
    giSimple(GiCmd::TaskModeText, nullptr);
    giSetCap(GiCmd::TaskModeText, saved);
    Ui::reDraw = 0;
    EXPECT_EQ(peer.sent(),
              "M 4711 12 1 my\\ prog /r\\ dir /top \"o'neil \\\"x\\\"\" two\\ words .\n"
              "M 4711 12 1 my\\ prog /r\\ dir /top \"o'neil \\\"x\\\"\" \\  .\n");
    giSimple(GiCmd::TaskOpen, nullptr);
    EXPECT_EQ(peer.sent(), "TaskOpen 4711 12 my\\ prog\n");
}

// With Ui::gui at 0 every sender returns 0 and writes nothing; gui is set back to 1 before the
// check so TearDown and later tests still see the GUI.
TEST_F(Encode, TerminalModeSendsNothing) {
    Ui::gui = 0;
    EXPECT_EQ(giSimple(GiCmd::TaskBell, nullptr), 0);
    EXPECT_EQ(giDisplay(GiCmd::DisplayAt, "x", 1, 1, 0, 0), 0);
    GiValue v{'n', "Str", "x", 0};
    EXPECT_EQ(sendRessTcl("WindowOpen", 1, &v), 0);
    Ui::sendCommand("set a 1");
    Ui::gui = 1;
    EXPECT_EQ(peer.sent(), "");
}

// ms_send only buffers until the buffer is full. msBufferSize-1 bytes plus the one "y" (length -1
// measures the string) fill it exactly, and the whole buffer then goes out in one write, leaving
// nothing for sent().
TEST_F(Encode, TheFullBufferIsWrittenWhole) {
    std::string bytes(msBufferSize - 1, 'x');
    ASSERT_EQ(ms_send(bytes.data(), static_cast<long>(bytes.size())), 0);
    pollfd p{peer.peerEnd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "nothing written before the buffer is full";
    ASSERT_EQ(ms_send("y", -1), 0);
    char buf[msBufferSize + 10];
    // MSG_DONTWAIT keeps the read from blocking if the write is short; the count then shows the
    // gap instead of hanging.
    ssize_t n = recv(peer.peerEnd, buf, sizeof buf, MSG_WAITALL | MSG_DONTWAIT);
    EXPECT_EQ(n, static_cast<ssize_t>(msBufferSize));
    EXPECT_EQ(buf[msBufferSize - 1], 'y');
    EXPECT_EQ(peer.sent(), "");
}

// Each %letter picks the value whose code letter matches, not the next one in order, so the second
// %s repeats "a b". The Color value 11 names Red, %z with an unknown type sends nothing, and %s
// sends quoted text.
TEST_F(Encode, GenericExpanderTakesTypedValues) {
    std::string res = "MyCommand = \"Mine %s|%i|%c|%k|%z|%s\"\n";
    Res::resLoadText(res.data(), res.size());
    GiValue values[] = {{'s', "Str", "a b", 0},
                        {'i', "Int", nullptr, -7},
                        {'c', "Char", nullptr, 'Q'},
                        {'k', "Color", nullptr, 11},
                        {'z', "Other", "x", 0}};
    EXPECT_EQ(sendRessTcl("MyCommand", 5, values), 0);
    EXPECT_EQ(peer.sent(), "Mine \"a b\"|-7|Q|Red||\"a b\"\n");
}

// The failing send runs in a child so that the exit with code 255 and the -1409 message can be
// checked; with no connection the printf is never reached.
TEST(EncodeFailures, SendingWithoutConnectionStopsTheProgram) {
    ChildResult r = runChild([] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        Ui::gui = 1;
        giSimple(GiCmd::TaskBell, nullptr);
        std::printf("not reached\n");
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("FORMS statement error number -1409."), std::string::npos) << r.err;
}

TEST(EncodeFailures, MissingGenericTemplateIsFatal) {
    ChildResult r = runChild([] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        Ui::gui = 1;
        sendRessTcl("NoSuchCommand", 0, nullptr);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err.find("ERROR(-1901):"), 0u) << r.err;
    EXPECT_NE(r.err.find("NoSuchCommand"), std::string::npos);
}

// SIGPIPE is ignored so that writing to the closed peer end fails with an error instead of killing
// the child. The first flush returns -1401, and the next failure ends the program with the same
// error number.
TEST(EncodeFailures, FirstSendFailureIsReturnedTheNextStops) {
    ChildResult r = runChild([] {
        msgInit((std::string(TOV_STAGE_DIR) + "/msg/tovrts.cmg").c_str());
        signal(SIGPIPE, SIG_IGN);
        Peer peer;
        peer.open();
        ::close(peer.peerEnd);
        giSimple(GiCmd::TaskBell, nullptr);
        std::printf("first %d\n", Ui::flushinterface());
        std::fflush(stdout);
        giSimple(GiCmd::TaskBell, nullptr);
        Ui::flushinterface();
        std::printf("not reached\n");
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "first -1401\n");
    EXPECT_NE(r.err.find("FORMS statement error number -1401."), std::string::npos) << r.err;
}

// --- the front-end script as command lines ------------------------------------------------

static std::vector<std::string> commandsOf(const std::string& text) {
    // The EXPECT only records a failure, so callers still get whatever commands were collected.
    std::vector<std::string> out;
    EXPECT_TRUE(giSourceCommands(text, out));
    return out;
}

// Lines are joined into one command string, each line ending with ";". A comment line and an empty
// line add nothing, and a backslash-newline is removed while the following indentation is kept, so
// "set b \" plus "  2" gives "set b   2". Empty text gives no command, and text longer than
// giSourceCommandMax makes giSourceCommands return false.
TEST(SourceCommands, LinesJoinIntoCommands) {
    using V = std::vector<std::string>;
    EXPECT_EQ(commandsOf("proc p {} {\nset a 1\n}\n"), V{"proc p {} {;set a 1;}"});
    EXPECT_EQ(commandsOf("# head\n\nset a 1\nset b \\\n  2\n"), V{"set a 1;set b   2;"});
    // The last line without a newline keeps its last character.
    EXPECT_EQ(commandsOf("set a 1\nset b 22"), V{"set a 1;set b 22;"});
    // Comments inside a command, indented or after a ";", are left out.
    EXPECT_EQ(commandsOf("proc p {} {\n    # note\n    set a 1 ;# why\n    set b 2\n}\n"),
              V{"proc p {} {;    set a 1 ;    set b 2;}"});
    // A ";#" inside a quoted string is text, not a comment, so it is kept.
    EXPECT_EQ(commandsOf("set t \"a ;# b\"\n}"), V{"set t \"a ;# b\";}"});
    EXPECT_EQ(commandsOf(""), V{});
    std::vector<std::string> out;
    EXPECT_FALSE(giSourceCommands(std::string(giSourceCommandMax + 1, 'x'), out));
}

// Runs a Tcl script with tclsh; its standard output.
static std::string tclsh(const std::string& script) {
    // Returns an empty string when tclsh cannot be started, so the comparisons that follow fail
    // instead of crashing.
    std::string dir = makeTempDir("tcl");
    writeFile(dir + "/s.tcl", script);
    std::string out;
    FILE* p = popen(("tclsh " + dir + "/s.tcl").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST(SourceCommands, TclSeesWhatSourceWouldDefine) {
    TOV_NEED("tclsh");
    const std::string script =
        "# a script in the style of the front end's\n"
        "set ::x 1\n"
        "proc p {a} {\n"
        "    # the argument doubled\n"
        "    set r [expr {$a * 2}] ;# comment\n"
        "    if {$r > 2} {\n"
        "        set r \"big;# $r\"\n"
        "    } else {\n"
        "        set r small\n"
        "    }\n"
        "    return $r\n"
        "}\n"
        "proc q {} {\n"
        "    return [join [list a \\\n"
        "        b] -]\n"
        "}\n"
        "set ::y [p 1]\n";
    const std::string probe = "puts [list $::x $::y [p 5] [q]]\n";
    std::string viaSource = tclsh(script + probe);
    std::string sent;
    for (const std::string& c : commandsOf(script))
        sent += c + "\n";
    std::string viaLines = tclsh(sent + probe);
    EXPECT_EQ(viaSource, "1 small {big;# 10} a-b\n");
    // The joined lines must define the same procs and globals as sourcing the script, so both runs
    // must print the same probe line.
    EXPECT_EQ(viaLines, viaSource) << sent;
}

// tclsh decodes the encoded texts of random bytes: it must get every byte
// back as it was (after the output table), newlines left out.
TEST_F(Encode, TclDecodesRandomTexts) {
    TOV_NEED("tclsh");
    // A fixed seed makes every run send the same texts, so a failure can be reproduced.
    std::mt19937 rng(20240607);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; i++) {
        std::string t(rng() % 40, ' ');
        for (char& c : t) {
            // Mostly the bytes that matter to Tcl, then any byte but NUL.
            static const char special[] = " \t\r\n\"$,;[\\]{}#%";
            // sizeof special - 1 leaves out the terminating NUL, and 1 + rng() % 255 never yields
            // NUL, so no text is cut short as a C string.
            c = rng() % 2 ? special[rng() % (sizeof special - 1)]
                          : static_cast<char>(1 + rng() % 255);
        }
        texts.push_back(t);
    }
    // The empty text and the text of newlines only both check that an identifier with nothing left
    // becomes an escaped space.
    texts.push_back("");
    texts.push_back("\n\n");
    for (size_t i = 0; i < texts.size(); i++) {
        // Each text is assigned twice, once as s(i) in quoted form and once as i(i) as an
        // identifier, and giSendCmd ends each line so Tcl reads it as one command.
        ms_send("set s(", -1);
        giPutInt(static_cast<int>(i));
        ms_send(") ", -1);
        giPutStr(texts[i].c_str());
        giSendCmd();
        ms_send("set i(", -1);
        giPutInt(static_cast<int>(i));
        ms_send(") ", -1);
        giPutIde(texts[i].c_str());
        giSendCmd();
    }
    std::string dir = makeTempDir("tcl");
    writeFile(dir + "/lines", peer.sent());
    // The lines are read as the front end reads its input: ISO 8859-1,
    // line feeds only, each line one command.
    std::string script =
        "fconfigure stdout -encoding iso8859-1 -translation lf\n"
        "set f [open " +
        dir +
        "/lines r]\n"
        "fconfigure $f -encoding iso8859-1 -translation lf\n"
        "while {[gets $f line] >= 0} {uplevel #0 $line}\n"
        "for {set k 0} {$k < " +
        std::to_string(texts.size()) +
        "} {incr k} {binary scan [encoding convertto iso8859-1 $s($k)] H* a; "
        "binary scan [encoding convertto iso8859-1 $i($k)] H* b; puts \"$a $b\"}\n";
    writeFile(dir + "/s.tcl", script);
    std::string out;
    FILE* p = popen(("tclsh " + dir + "/s.tcl").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    auto hex = [](const std::string& s) {
        std::string h;
        char two[3];
        for (unsigned char c : s) {
            std::snprintf(two, sizeof two, "%02x", c);
            h += two;
        }
        return h;
    };
    std::string want;
    for (const std::string& t : texts) {
        std::string quoted, ident;
        // The expected quoted bytes go through the output table and drop what it maps to a
        // newline. The identifier drops only raw newlines and stands for a single space when
        // nothing is left.
        for (unsigned char c : t) {
            if (Ui::charTableOut[c] != '\n')
                quoted += static_cast<char>(Ui::charTableOut[c]);
            if (c != '\n')
                ident += static_cast<char>(c);
        }
        want += hex(quoted) + " " + hex(ident.empty() ? std::string(" ") : ident) + "\n";
    }
    // Line by line, so that a failure shows the text that went wrong.
    std::istringstream got(out), expected(want);
    std::string g, w;
    size_t k = 0;
    while (std::getline(expected, w)) {
        std::getline(got, g);
        ASSERT_EQ(g, w) << "text " << k << ": " << texts[k];
        k++;
    }
}
