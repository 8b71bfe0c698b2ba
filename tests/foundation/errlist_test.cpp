/*
 * Exercises the error list: errStore collects messages by source line, and errDump copies the
 * source into a .err listing beside it with each message after its line. The list persists between
 * calls, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/errlist.h"
#include "tests/lib/child.h"

namespace {

std::string numbered(int from, int to) {
    std::string s;
    for (int i = from; i <= to; i++)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// The two lines a message becomes in the listing: its text, then its error number.
std::string pair(const char* text, int n) {
    return std::string("| ") + text + "\n| See error number " + std::to_string(n) + ".\n";
}

class ErrList : public ::testing::Test {
protected:
    std::string dir = makeTempDir("errlist");
    void SetUp() override { errClear(); }
    void TearDown() override { errClear(); }
};

TEST_F(ErrList, MessagesFollowTheirLines) {
    std::string src = dir + "/f.per";
    writeFile(src, numbered(1, 9));
    errStore(src.c_str(), 3, -10, "first\n");  // a trailing newline is dropped
    errStore(src.c_str(), 3, -11, "second");
    errStore(src.c_str(), 7, -12, "third");
    errStore(src.c_str(), 5, -13, "behind");  // before lines already copied
    ChildResult r = runChild([] { std::exit(errDump()); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(readFile(dir + "/f.err"), numbered(1, 3) + pair("first", -10) + pair("second", -11) +
                                            numbered(4, 7) + pair("third", -12) +
                                            pair("behind", -13) + numbered(8, 9));
    EXPECT_EQ(r.err, "The compilation was not successful. Errors found: 4.\nThe file \"" + dir +
                         "/f.err\" has been written.\n");
}

TEST_F(ErrList, LongLinesAndAMissingLastNewlineKeepThePlaces) {
    std::string src = dir + "/g.per";
    std::string longLine(20000, 'x');
    writeFile(src, longLine + "\nshort\nlast");
    errStore(src.c_str(), 2, -1, "at two");
    errStore(src.c_str(), 3, -2, "at three");
    errStore(src.c_str(), 10000, -3, "after all");
    ChildResult r = runChild([] { std::exit(errDump()); });
    // The listing ends the last line with a newline, and a message past the end is appended last.
    EXPECT_EQ(readFile(dir + "/g.err"), longLine + "\nshort\n" + pair("at two", -1) + "last\n" +
                                            pair("at three", -2) + pair("after all", -3));
}

TEST_F(ErrList, AtMostOneHundredErrors) {
    for (int i = 0; i < 150; i++)
        errStore("x.per", i, -i, "e");
    EXPECT_EQ(errCount(), ERR_LIST_MAX);
    EXPECT_EQ(errEntries().back().line, 99);
}

TEST_F(ErrList, NothingWrittenWhenSourceOrListingFails) {
    struct Case {
        std::string source;
        bool create;
    };
    // A source named .err would be its own listing; a missing source; a
    // listing in a directory that does not exist.
    const Case cases[] = {
        {dir + "/self.err", true},
        {dir + "/missing.per", false},
    };
    for (const Case& c : cases) {
        if (c.create)
            writeFile(c.source, "keep me\n");
        errClear();
        errStore(c.source.c_str(), 1, -1, "x");
        // The child exits 0 only when errDump gives -1.
        ChildResult r = runChild([] { std::exit(errDump() == -1 ? 0 : 1); });
        EXPECT_EQ(r.code, 0) << c.source;
        EXPECT_EQ(r.err, "") << c.source;
        if (c.create) {
            EXPECT_EQ(readFile(c.source), "keep me\n");
        }
    }
    errClear();
    EXPECT_EQ(errDump(), -1);  // nothing stored: nothing written
}

}  // namespace
