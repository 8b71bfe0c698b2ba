/*
 * Drives the reserved-word filters with a scanner that replays a fixed token list, so each case
 * sets exactly which tokens and texts reach the filter. Identifier tokens become keyword codes by
 * a case-blind lookup in a table ended by a null name. CLex2 also merges two successive keywords
 * listed in a zero-ended pair table into one token.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clex.h"
#include "tests/lib/child.h"

namespace {

constexpr short IDENT = 263, WIDTH = 264, P = 300, Q = 301, R = 302, S = 303;

// A scanner over a fixed list of tokens.
struct ListScanner : CLex {
    struct Tok {
        int token;
        std::string text;
    };
    std::vector<Tok> toks;
    size_t at = 0;
    std::string current;

    explicit ListScanner(std::vector<Tok> t) : toks(std::move(t)) {}
    // Once the list is used up, this returns 0 with empty text, and again on every later call.
    int lex() {
        if (at >= toks.size()) {
            current.clear();
            return 0;
        }
        current = toks[at].text;
        return toks[at++].token;
    }
    const char* text() { return current.c_str(); }
};

const CLex::Reserved words[] = {{"P", P}, {"Q", Q}, {"S", S}, {"WIDTH", WIDTH}, {nullptr, 0}};
// P followed by Q becomes R; the all-zero row ends the table.
const CLex::RW2 pairs[] = {{P, Q, R}, {0, 0, 0}};

TEST(ReservedWords, IdentifiersBecomeKeywordsWhateverTheirCase) {
    std::string longName(300, 'w');
    ListScanner s(
        {{IDENT, "width"}, {IDENT, "Width"}, {IDENT, "widthx"}, {'=', "="}, {IDENT, longName}});
    CLex1<ListScanner> lex(s, IDENT, words);
    EXPECT_EQ(lex.lex(), WIDTH);
    EXPECT_STREQ(lex.text(), "width");
    EXPECT_EQ(lex.lex(), WIDTH);
    EXPECT_STREQ(lex.text(), "Width");  // as written
    EXPECT_EQ(lex.lex(), IDENT);
    EXPECT_EQ(lex.lex(), '=');    // other tokens pass unchanged
    EXPECT_EQ(lex.lex(), IDENT);  // longer than any reserved word: no lookup
    EXPECT_EQ(lex.text(), longName);
    EXPECT_EQ(lex.lex(), 0);
}

TEST(ReservedWords, PairsJoinIntoOneToken) {
    ListScanner s({{IDENT, "p"}, {IDENT, "q"}, {IDENT, "p"}, {IDENT, "s"}, {IDENT, "p"}});
    CLex2<ListScanner> lex(s, IDENT, words, pairs);
    EXPECT_EQ(lex.lex(), R);
    EXPECT_STREQ(lex.text(), "p q");
    EXPECT_EQ(lex.lex(), P);  // P S: P, then S from the look-ahead
    EXPECT_STREQ(lex.text(), "p");
    EXPECT_EQ(lex.lex(), S);
    EXPECT_STREQ(lex.text(), "s");
    EXPECT_EQ(lex.lex(), P);  // P at the end: the end stays pending
    EXPECT_EQ(lex.lex(), 0);
    EXPECT_EQ(lex.lex(), 0);
}

TEST(ReservedWords, DebugListsEveryToken) {
    ChildResult r = runChild([] {
        ListScanner s({{IDENT, "width"}, {IDENT, "a"}, {';', ";"}});
        CLex1<ListScanner> lex(s, IDENT, words);
        std::exit(lex.debug());
    });
    EXPECT_EQ(r.code, 1);
    // Each token is listed as its code in angle brackets, a tab, then its text in quotes.
    EXPECT_EQ(r.out, "<264>\t'width'\n<263>\t'a'\n<59>\t';'\n");
}

}  // namespace
