// The tokens of statement texts: the boundaries the dialect's rewrite and
// the exact arithmetic both rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/informix/ixkeywords.h"
#include "sql/informix/ixlex.h"

namespace {

// The tokens as "kind:text" words, blanks left out.
std::string shown(const std::string& text) {
    static const char* const kinds[] = {"space",  "comment", "word",  "number", "string",
                                        "quoted", "name",    "param", "punct"};
    static_assert(sizeof kinds / sizeof *kinds == IxToken::Punct + 1);
    std::string out;
    for (const IxToken& t : ixTokenize(text)) {
        if (t.kind == IxToken::Space)
            continue;
        out += (out.empty() ? "" : " ") + std::string(kinds[t.kind]) + ":" + t.text;
    }
    return out;
}

}  // namespace

TEST(StatementTokens, Boundaries) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        // Comments of the three forms, closed or running to the end.
        {"a -- note\nb", "word:a comment:-- note word:b"},
        {"a { x } b {open", "word:a comment:{ x } word:b comment:{open"},
        {"a /* x */ b /* open", "word:a comment:/* x */ word:b comment:/* open"},
        {"a - -b", "word:a punct:- punct:- word:b"},
        // Quotes: a doubled mark stays inside; an open quote takes the rest.
        {"'it''s' \"say \"\"hi\"\"\" `a``b` [x y]",
         "string:'it''s' quoted:\"say \"\"hi\"\"\" name:`a``b` name:[x y]"},
        {"'open", "string:'open"},
        // Numbers: a signed exponent belongs to the number, a lone e does not.
        {"1e-3 1E+2 1e 2e-x .5 1.5.2 0x1F 12abc",
         "number:1e-3 number:1E+2 number:1e number:2e punct:- word:x number:.5 "
         "number:1.5.2 number:0x1F number:12abc"},
        {"a-1", "word:a punct:- number:1"},
        // Parameters, operators of two signs, names with $, _ and UTF-8.
        {"? ?12 a<=b||c->d <>!= ( )",
         "param:? param:?12 word:a punct:<= word:b punct:|| word:c punct:-> word:d punct:<> "
         "punct:!= punct:( punct:)"},
        {"t.$x_1 caf\xc3\xa9", "word:t punct:. word:$x_1 word:caf\xc3\xa9"},
        // Blanks of every kind are one token; other signs beside letters
        // are signs of their own.
        {"a \t\n\v\f\rb\x01"
         "c",
         "word:a word:b punct:\x01 word:c"},
        {"A@Z^a~z`", "word:A punct:@ word:Z punct:^ word:a punct:~ word:z name:`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.in), c.out) << c.in;
        // The spans cover the same tokens.
        std::vector<IxSpan> spans = ixTokenSpans(c.in);
        std::vector<IxToken> tokens = ixTokenize(c.in);
        ASSERT_EQ(spans.size(), tokens.size()) << c.in;
        for (size_t i = 0; i < spans.size(); i++)
            EXPECT_EQ(std::string(c.in).substr(spans[i].start, spans[i].length), tokens[i].text);
        // Every character is in one token: joined they give the text back.
        std::string joined;
        for (const IxToken& t : ixTokenize(c.in))
            joined += t.text;
        EXPECT_EQ(joined, c.in);
    }
}

// The words the rewrite reads are known in any case, and only as whole
// words; every other word is 0.
TEST(StatementTokens, WordNumbers) {
    const uint16_t where = IxWord("WHERE").number;
    EXPECT_NE(where, 0);
    EXPECT_EQ(IxWord("where").number, where);
    struct Case {
        const char* word;
        uint16_t number;
    } cases[] = {
        {"WHERE", where},
        {"where", where},
        {"wHeRe", where},
        {"wher", 0},
        {"wheres", 0},
        {"where_", 0},
        {"", 0},
        {"w\310ere", 0},         // a letter of ISO 8859-1 is no ASCII one
        {"group\177concat", 0},  // nor is DEL an underscore (they differ by case's bit)
        {"current_timestamp", IxWord("CURRENT_TIMESTAMP").number},
        {"serial8", IxWord("SERIAL8").number},
        {"customer", 0},
        {"current_timestampx", 0},  // longer than any word
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixWordNumber(c.word, std::string(c.word).size()), c.number) << c.word;
    // Every word of the list is found as itself, in lower case too.
    for (size_t i = 1; i < std::size(IX_WORDS); i++) {
        std::string lower(IX_WORDS[i]);
        for (char& ch : lower)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        EXPECT_EQ(ixWordNumber(IX_WORDS[i].data(), IX_WORDS[i].size()), i) << IX_WORDS[i];
        EXPECT_EQ(ixWordNumber(lower.data(), lower.size()), i) << lower;
    }
}

TEST(StatementTokens, Quoting) {
    struct Case {
        const char* in;
        const char* string;
        const char* name;
    } cases[] = {
        {"", "''", "\"\""},
        {"plain", "'plain'", "\"plain\""},
        {"it's 'a' \"b\"", "'it''s ''a'' \"b\"'", "\"it's 'a' \"\"b\"\"\""},
        {"''", "''''''", "\"''\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ixQuoteString(c.in, std::string(c.in).size()), c.string) << c.in;
        EXPECT_EQ(ixQuoteName(c.in), c.name) << c.in;
    }
    // A length short of the text quotes that much, a zero byte included.
    EXPECT_EQ(ixQuoteString("ab'c", 3), "'ab'''");
    EXPECT_EQ(ixQuoteString("a\0b", 3), std::string("'a\0b'", 5));
}
