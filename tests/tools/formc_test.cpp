/*
 * Tests the form compiler from end to end. The scanner and its reserved-word layer turn form
 * source into tokens, and token nodes clean up their text. The parser builds a tree whose dump is
 * compared line by line, and the builder turns that tree into a Form. The fixture gives each test
 * its own temporary directory and loads the message catalogue. It also clears the error list and
 * zeroes foWidestLine, so errCount and the widest screen line start from nothing in every test.
 * The last tests compile real form files, load and save them twice, and run a parse too deep for
 * the parser's stack in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "forms/formfile.h"
#include "foundation/errlist.h"
#include "foundation/file.h"
#include "foundation/msg.h"
#include "tests/lib/child.h"
#include "tools/formc/build.h"
#include "tools/formc/formc.h"
#include "tools/formc/frmlex.h"
#include "tools/formc/parser.h"

namespace {

// Token codes the scanner returns, written here so the expected token lists can use names; if they
// drift from the scanner's codes, every token comparison fails.
constexpr int CHAR_CONST = 258, INT_CONST = 259, DEC_CONST = 260, DOT_STAR = 261, SCR_TEXT = 262,
              IDENT = 263, WIDTH = 264, X = 265, SCREEN = 289, SIZE = 290;

class Formc : public ::testing::Test {
protected:
    // A temporary directory of its own, made when the fixture object is built, before SetUp runs.
    std::string dir = makeTempDir("formc");
    void SetUp() override {
        // Loaded before each test so the messages raised by the parser and builder have text to
        // show.
        msgInit(TOV_STAGE_DIR "/msg/tovform.cmg");
        errClear();
        foWidestLine = 0;
    }
    // Writes text under the test directory and returns the full path, ready for the scanner,
    // parser or compiler to open.
    std::string write(const char* name, const std::string& text) {
        std::string path = dir + "/" + name;
        writeFile(path, text);
        return path;
    }
};

// One scanned token: its code, its text as the scanner keeps it, and the line the raw scanner
// reports; defaulted equality lets whole vectors be compared.
struct Tok {
    int token;
    std::string text;
    int line;
    bool operator==(const Tok&) const = default;
};

// Lets gtest print each token of a mismatched vector in a readable form.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.token << ", \"" << t.text << "\", " << t.line << "}";
}

// The tokens of a file through the reserved-word layer; armAfter arms the
// screen body after the token at that index.
std::vector<Tok> tokens(const std::string& path, int armAfter = -1) {
    FrmLex scanner;
    scanner.open(path.c_str());
    // The keyword layer turns an IDENT whose text is in the form keyword table into that word's
    // own code, as 'Width' becomes WIDTH below; other tokens pass through unchanged.
    CLex1<FrmLex> words(scanner, IDENT, formKeywordTable());
    std::vector<Tok> out;
    // Token 0 marks the end of the file.
    for (int t = words.lex(); t != 0; t = words.lex()) {
        out.push_back({t, words.text(), scanner.tokenLine});
        // With armAfter 0, reset follows the first token, so in ScreenBody the screen body is
        // armed right after SCREEN and a later '{' opens it.
        if (static_cast<int>(out.size()) - 1 == armAfter)
            scanner.reset();
    }
    return out;
}

TEST_F(Formc, ScannerTokens) {
    // The mixed inputs check numbers with and without an exponent, '.*' with blanks between, both
    // comment forms, doubled and escaped quotes, and a byte above 127.
    std::string path = write("t.per",
                             "1.5e3 1.5e+3 12 5. .5 2E7\n"
                             "a.* b . \t* c.d\n"
                             "-- comment to the end\n"
                             "{ a comment\n over lines } Width\n"
                             "\"x\"\"y\" 'it''s' \"a\\\"b\" \xe9\n");
    std::vector<Tok> want = {
        {DEC_CONST, "1.5e3", 1}, {DEC_CONST, "1.5", 1},  {IDENT, "e", 1},
        {'+', "+", 1},           {INT_CONST, "3", 1},    {INT_CONST, "12", 1},
        {DEC_CONST, "5.", 1},    {DEC_CONST, ".5", 1},   {DEC_CONST, "2E7", 1},
        {IDENT, "a", 2},         {DOT_STAR, ".*", 2},    {IDENT, "b", 2},
        {DOT_STAR, ". \t*", 2},  {IDENT, "c", 2},        {'.', ".", 2},
        {IDENT, "d", 2},         {WIDTH, "Width", 5},    {CHAR_CONST, "\"x\"\"y\"", 6},
        {CHAR_CONST, "'it'", 6}, {CHAR_CONST, "'s'", 6}, {CHAR_CONST, "\"a\\\"b\"", 6},
        {0xe9, "\xe9", 6},
    };
    EXPECT_EQ(tokens(path), want);
}

TEST_F(Formc, ScreenBody) {
    // Once armed, '{' takes the rest of its line as its text, and each later line, blank ones too,
    // is one SCR_TEXT with its newline. Only a line that starts with '}' closes the body, since a
    // '}' inside ' [a ] } stays' is kept as text. After that, normal scanning returns: the brace
    // comment is dropped and x is read as the keyword X.
    std::string path = write("s.per",
                             "SCREEN SIZE 4 { dropped\n"
                             " [a ] } stays\n"
                             "\n"
                             "} gone\n"
                             "{ a comment again }x\n");
    std::vector<Tok> want = {
        {SCREEN, "SCREEN", 1},
        {SIZE, "SIZE", 1},
        {INT_CONST, "4", 1},
        {'{', "{ dropped\n", 1},
        {SCR_TEXT, " [a ] } stays\n", 2},
        {SCR_TEXT, "\n", 3},
        {'}', "} gone\n", 4},
        {X, "x", 5},
    };
    EXPECT_EQ(tokens(path, 0), want);
}

TEST_F(Formc, TokenTexts) {
    NodeArena arena;
    // Token nodes are allocated from the arena made current here; it is unset again before the
    // arena goes out of scope.
    nodeArenaSet(&arena);
    struct Case {
        NodeKind kind;
        const char* in;
        const char* out;
    };
    // Double quotes fold a doubled quote into one and let a backslash escape a quote or a
    // backslash, but leave \n as two characters. Single quotes keep '' as written. Identifiers are
    // lowered, words keep their case, screen text loses its CR LF, and integers keep leading
    // zeros.
    const Case cases[] = {
        {NodeKind::tCharConst, "\"a\"\"b\"", "a\"b"},
        {NodeKind::tCharConst, "\"a\\\\b\"", "a\\b"},
        {NodeKind::tCharConst, "\"a\\\"b\"", "a\"b"},
        {NodeKind::tCharConst, "'a''b'", "a''b"},
        {NodeKind::tCharConst, "'a\\\\b\\'c'", "a\\b'c"},
        {NodeKind::tCharConst, "\"a\\nb\"", "a\\nb"},
        {NodeKind::tIdent, "Customer_No", "customer_no"},
        {NodeKind::tWord, "Xy", "Xy"},
        {NodeKind::screenText, " text \r\n", " text "},
        {NodeKind::tInt, "007", "007"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(newTokenNode({1, "f"}, c.kind, c.in)->text(), c.out) << c.in;
    nodeArenaSet(nullptr);
}

TEST_F(Formc, TreeOfASmallForm) {
    std::string path = write("tree.per",
                             "DATABASE FORMONLY\n"
                             "SCREEN TITLE \"T\"\n{\n[a ]\n}\n"
                             "ATTRIBUTES\n"
                             "a = formonly.x, COLOR = RED WHERE a = 1 OR a = 2 AND a = 3;\n");
    NodeArena arena;
    Node* root = parseFormFile(path.c_str(), arena);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(errCount(), 0);
    char* buf = nullptr;
    size_t len = 0;
    // The memory stream grows buf as dump writes; buf and len are only valid after fclose, and the
    // caller must free buf.
    FILE* out = open_memstream(&buf, &len);
    root->dump(0, out);
    fclose(out);
    std::string dump(buf, len);
    free(buf);
    // AND binds tighter than OR.
    EXPECT_EQ(dump,
              "root (1)\n"
              "  sectionL (1)\n"
              "    databaseFormonly (1)\n"
              "    screen (2)\n"
              "      optional (2)\n"
              "      title (2)\n"
              "        Token `T' (2)\n"
              "      screenContL (4)\n"
              "        Token `[a ]' (4)\n"
              "    attributes (6)\n"
              "      screenFieldAttrL (7)\n"
              "        screenFieldAttr (7)\n"
              "          Token `a' (7)\n"
              "          formFieldAttrL (7)\n"
              "            formonlyFieldAttr (7)\n"
              "              Token `x' (7)\n"
              "              optional (7)\n"
              "              typeNotype (7)\n"
              "              optional (7)\n"
              "              attibuteL (7)\n"
              "                attrColorCond (7)\n"
              "                  colorL (7)\n"
              "                    dmRed (7)\n"
              "                  condOr (7)\n"
              "                    relEq (7)\n"
              "                      primIdent (7)\n"
              "                        Token `a' (7)\n"
              "                      primInt (7)\n"
              "                        Token `1' (7)\n"
              "                    condAnd (7)\n"
              "                      relEq (7)\n"
              "                        primIdent (7)\n"
              "                          Token `a' (7)\n"
              "                        primInt (7)\n"
              "                          Token `2' (7)\n"
              "                      relEq (7)\n"
              "                        primIdent (7)\n"
              "                          Token `a' (7)\n"
              "                        primInt (7)\n"
              "                          Token `3' (7)\n");
}

TEST_F(Formc, KeywordsWhereTheGrammarCannotTakeThem) {
    // title, size, screen and width as field tags and names; SCREEN RECORD
    // inside INSTRUCTIONS, a SCREEN section after INSTRUCTIONS without END.
    std::string path = write("kw.per",
                             "DATABASE FORMONLY\nSCREEN\n{\n[screen] [title] [width]\n}\n"
                             "ATTRIBUTES\nscreen = formonly.size; title = formonly.width;\n"
                             "width = formonly.title, database = \"x\";\n"
                             "INSTRUCTIONS\nSCREEN RECORD screen (formonly.size)\n"
                             "SCREEN\n{\n[end]\n}\nATTRIBUTES end = formonly.end; END\n");
    NodeArena arena;
    Node* root = parseFormFile(path.c_str(), arena);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(errCount(), 0) << (errCount() ? errEntries()[0].text : "");
    // The tree must also build into a Form without errors, not just parse.
    Form form(Ident("kw"));
    FormBuild b(form, nullptr);
    b.build(root);
    EXPECT_EQ(errCount(), 0);
    // The two SCREEN sections count as two screens, and lookupSR returns 0 when it finds the
    // record named screen.
    EXPECT_EQ(form.screenCount, 2);
    ScreenRecord* r = nullptr;
    ASSERT_EQ(form.lookupSR(r, Ident("screen")), 0);
    EXPECT_STREQ(r->members->screenField->name.get(), "screen");
    // The third screen field, width, keeps its database attribute as option text.
    EXPECT_STREQ(form.screenFields->next->next->options.get(), "database=x");
}

TEST_F(Formc, ScreenLines) {
    Form form(Ident("s"));
    FormBuild b(form, nullptr);
    NodeArena arena;
    nodeArenaSet(&arena);
    // A screen-text node in a short-lived arena, passed to scanScreenLine as the position the
    // lines come from.
    Node* at = newLeaf({1, "s.per"}, NodeKind::screenText);
    nodeArenaSet(nullptr);
    struct Case {
        const char* in;
        const char* out;
    };
    // Brackets and their contents become blanks and register fields, and a '|' splits one bracket
    // into two fields. Tabs advance to the next multiple of 8, so x lands in column 8. A backslash
    // escapes the next character, and a backslash at the end stays. Between \g marks, letters
    // become graphic piece bytes. An unclosed '[' yields blanks but no field and no error.
    const Case cases[] = {
        {"  [f1  ]  [f2|f3 ]", "                  "},
        {"abc\tx", "abc     x"},
        {"\tx", "        x"},
        {"\\[no] \\\\ \\q \\", "[no] \\ q \\"},
        {"\\gpq-|bdxZ[g1]\\g-", "\x01\x02\x05\x06\x04\x03 Z    -"},
        {"a ] | ) b", "a ] | ) b"},
        {"[open", "     "},
    };
    int line = 0;
    for (const Case& c : cases)
        EXPECT_EQ(b.scanScreenLine(c.in, line++, 0, at), c.out) << c.in;
    std::vector<std::string> fields;
    for (ScreenField* sf = form.screenFields; sf != nullptr; sf = sf->next)
        fields.push_back(std::string(sf->name.get()) + ":" + std::to_string(sf->column) + "," +
                         std::to_string(sf->line) + "," + std::to_string(sf->width));
    EXPECT_EQ(fields, (std::vector<std::string>{"f1:3,0,4", "f2:11,0,2", "f3:14,0,3", "g1:9,4,2"}));
    EXPECT_EQ(foWidestLine, 18);
    EXPECT_EQ(errCount(), 0);
}

TEST_F(Formc, EveryCompiledFormLoadsAndSavesAgain) {
    foWidestLine = 0;
    for (const char* name : {"full", "multi"}) {
        std::string src = std::string(TOV_SOURCE_DIR "/tests/tools/formc/forms/") + name + ".per";
        std::string per = write((std::string(name) + ".per").c_str(), readFile(src));
        ASSERT_EQ(formcCompile(per.c_str(), TOV_SOURCE_DIR "/tests/tools/formc/schema", true), 0)
            << name;
        // The compiled form is written beside its source with the extension changed to .pzf.
        std::string pzf = File::alterExt(per.c_str(), ".pzf");
        std::string compiled = readFile(pzf);
        // A load reverses lists of key labels, so two rounds give the file
        // back byte for byte.
        std::string again = pzf + ".again";
        // Round 0 loads the compiler's output and saves it to .again; round 1 loads that copy and
        // saves over it.
        for (int round = 0; round < 2; round++) {
            Form f{Ident(name)};
            ASSERT_EQ(f.foLoad((round == 0 ? pzf : again).c_str(), 0), 0) << name;
            ASSERT_EQ(f.foSave(again.c_str()), 0) << name;
        }
        EXPECT_EQ(readFile(again), compiled) << name;
        // The same source compiled again in this process gives the same file.
        ASSERT_EQ(formcCompile(per.c_str(), TOV_SOURCE_DIR "/tests/tools/formc/schema", true), 0);
        EXPECT_EQ(readFile(pzf), compiled) << name;
    }
}

// A WHERE condition nested 2000 parentheses deep still parses; one nested 12000 deep ends the
// process.
TEST_F(Formc, ParserStackIsBounded) {
    std::string deep =
        "DATABASE FORMONLY\nSCREEN\n{\n[a]\n}\nATTRIBUTES\na = formonly.a, COLOR = RED "
        "WHERE ";
    std::string ok = deep + std::string(2000, '(') + "a" + std::string(2000, ')') + ";\n";
    std::string path = write("ok.per", ok);
    NodeArena arena;
    EXPECT_NE(parseFormFile(path.c_str(), arena), nullptr);
    EXPECT_EQ(errCount(), 0);
    std::string tooDeep = deep + std::string(12000, '(') + "a" + std::string(12000, ')') + ";\n";
    std::string deepPath = write("deep.per", tooDeep);
    // The overflow ends the process, so it runs in a child whose exit code and standard error are
    // captured.
    ChildResult r = runChild([&] {
        NodeArena a;
        parseFormFile(deepPath.c_str(), a);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "INTERNAL ERROR:bison.reco(271).\n");
}

}  // namespace
