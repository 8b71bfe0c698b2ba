// The termcap reader: where the entry comes from, "tc" chains, the
// decoding of string values, and the bounds on untrusted entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/file.h"
#include "terminal/tcread.h"
#include "tests/lib/child.h"
#include "tests/lib/needtools.h"

namespace {

std::string str(const char* id) {
    std::unique_ptr<char[]> s(tcGetstr(id));
    return s ? std::string(s.get()) : std::string("<null>");
}

class TcRead : public ::testing::Test {
protected:
    std::string dir = makeTempDir("tcread");
    void TearDown() override { unsetenv("TERMCAP"); }
    // A termcap file of the text; TERMCAP names it.
    void useFile(const std::string& text) {
        writeFile(dir + "/termcap", text);
        setenv("TERMCAP", (dir + "/termcap").c_str(), 1);
    }
};

TEST_F(TcRead, EntryInTheEnvironment) {
    setenv("TERMCAP", "vt|x:co#80:cm=\\E[%i%d;%dH:", 1);
    ASSERT_NE(tcGetent("anything"), 0);  // the name is not checked
    EXPECT_EQ(tcGetnum("co"), 80);
    EXPECT_EQ(str("cm"), "\x1b[%i%d;%dH");
    EXPECT_EQ(tcGetnum("li"), -1);
    EXPECT_EQ(str("cl"), "<null>");

    setenv("TERMCAP", "vt|x:co#80:cl=\\E[H:", 1);  // no cm: refused
    EXPECT_EQ(tcGetent("vt"), 0);
    EXPECT_EQ(tcGetnum("co"), -1);
    EXPECT_STREQ(tcEntry(), "");

    setenv("TERMCAP", (std::string("x:cm=") + std::string(5000, 'a') + ":").c_str(), 1);
    EXPECT_EQ(tcGetent("x"), 0);  // longer than the buffer
}

TEST_F(TcRead, StringDecoding) {
    setenv("TERMCAP",
           "x:cm=^H:a1=\\072:a2=20\\E:a3=5*\\E[K:a4=3.5*x:a5=\\e\\a\\b\\f\\n\\r\\t\\v:"
           "a6=\\^\\\\\\,\\:y:a7=\\101\\0012:a8=^[^?:a9=abc^:b1=\\q\\Z:b2~tilde:b3=:"
           "b4=\\E\\",
           1);
    ASSERT_NE(tcGetent("x"), 0);
    struct Case {
        const char* id;
        std::string value;
    } cases[] = {
        {"cm", "\b"},
        {"a1", ":"},
        {"a2", "\x1b"},
        {"a3", "\x1b[K"},  // "5*" is padding, not output
        {"a4", "x"},
        {"a5", "\x1b\a\b\f\n\r\t\v"},
        {"a6", "^\\,:y"},  // an escaped ":" does not end the value
        {"a7", std::string("A\x01") + "2"},
        {"a8", "\x1b\x1f"},
        {"a9", "abc^"},  // a "^" that ends the value stays itself
        {"b1", "qZ"},
        {"b2", "tilde"},
        {"b3", ""},
        {"b4", "\x1b\\"},  // a backslash at the very end
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.id), c.value) << c.id;
}

TEST_F(TcRead, FlagsNumbersAndCancelledCapabilities) {
    setenv("TERMCAP", "x|am|bs:am@:bs:xn:co#abc:li#99999999999:it#8:cm=x:ab=a\\:bs:", 1);
    ASSERT_NE(tcGetent("x"), 0);
    EXPECT_EQ(tcGetflag("am"), 0);  // cancelled with "@"
    EXPECT_EQ(tcGetflag("bs"), 1);
    EXPECT_EQ(tcGetflag("xn"), 1);
    EXPECT_EQ(tcGetflag("ab"), 0);  // a string, not a flag
    EXPECT_EQ(tcGetflag("cm"), 0);
    EXPECT_EQ(tcGetnum("co"), -1);
    EXPECT_EQ(tcGetnum("li"), 2147483647);
    EXPECT_EQ(tcGetnum("it"), 8);
    EXPECT_EQ(tcGetflag(nullptr), 0);
    EXPECT_EQ(tcGetflag("a"), 0);
}

TEST_F(TcRead, FileEntriesChainsAndNames) {
    useFile(
        "# a comment line\n"
        "#c|commented:co#1:\n"
        "a|b|long name:co#80:\\\n"
        "\t:tc=c:\n"
        "\n"
        "c:co#132:li#40:\\\n"
        "  :am:tc=d:\n"
        "d:xn:bs:\n"
        "loop1:tc=loop2:\nloop2:tc=loop1:\n"
        "dangling:co#3:tc=nowhere:\n"
        "caps:am:bs:co#80:\n");
    ASSERT_NE(tcGetent("b"), 0);
    EXPECT_EQ(tcGetnum("co"), 80);
    EXPECT_EQ(tcGetnum("li"), 40);
    EXPECT_EQ(tcGetflag("am"), 1);
    EXPECT_EQ(tcGetflag("xn"), 1);  // two links down
    EXPECT_NE(tcGetent("long name"), 0);
    EXPECT_EQ(tcGetent("commented"), 0);
    EXPECT_EQ(tcGetent("am"), 0);  // a capability is no name
    EXPECT_EQ(tcGetent("co#80"), 0);
    EXPECT_EQ(tcGetent("loop1"), 0);  // a cycle ends
    EXPECT_EQ(tcGetent("dangling"), 0);
    EXPECT_EQ(tcGetent("nosuch"), 0);
    EXPECT_EQ(tcGetent(nullptr), 0);  // TERM unset
    EXPECT_EQ(tcGetent(""), 0);
    EXPECT_NE(tcGetent("caps"), 0);  // a file entry needs no cm
}

TEST_F(TcRead, EnvironmentEntryWithTcIsIgnored) {
    ChildResult r = runChild([this] {
        useFile("real:co#77:\n");
        std::string file = dir + "/termcap";
        setenv("TERMCAP", "fake:co#1:cm=x:tc=real:", 1);
        setenv("TOVDIR", dir.c_str(), 1);  // an install tree without etc/termcap
        File::setTopDir("TOVDIR", "/usr/quant");
        std::printf("%d ", tcGetent("real"));  // falls back to /etc/termcap, absent here
        setenv("TERMCAP", file.c_str(), 1);
        int found = tcGetent("real");
        std::printf("%d %d", found != 0, tcGetnum("co"));
    });
    EXPECT_EQ(r.out, "0 1 77");
}

TEST_F(TcRead, TheInstallTreeFileIsTheDefault) {
    ChildResult r = runChild([this] {
        std::filesystem::create_directories(dir + "/etc");
        writeFile(dir + "/etc/termcap", "shipped|s:co#81:\n");
        setenv("TOVDIR", dir.c_str(), 1);
        File::setTopDir("TOVDIR", "/usr/quant");
        unsetenv("TERMCAP");
        int found = tcGetent("s");
        std::printf("%d %d", found != 0, tcGetnum("co"));
    });
    EXPECT_EQ(r.out, "1 81");
}

// A chain longer than the buffer keeps whole capabilities of the entries
// that fit; the first entry's own capabilities come first.
TEST_F(TcRead, ChainsLongerThanTheBufferAreCutAtACapability) {
    std::string big = "big:co#10:tc=filler:\nfiller:li#9";
    for (int i = 0; i < 500; i++)
        big += ":x" + std::to_string(i % 10) + "=abcdefgh";
    big += ":zz=last:\n";
    useFile(big);
    ASSERT_NE(tcGetent("big"), 0);
    EXPECT_EQ(tcGetnum("co"), 10);
    EXPECT_EQ(tcGetnum("li"), 9);
    EXPECT_EQ(str("zz"), "<null>");
    EXPECT_LT(std::string(tcEntry()).size(), size_t(TC_BUFSIZE));
    std::string e = tcEntry();
    EXPECT_EQ(e.back(), 'h');  // ends on a whole value

    useFile("huge|" + std::string(5000, 'n') + ":co#1:\n");
    EXPECT_EQ(tcGetent("huge"), 0);
}

}  // namespace

namespace {

// The entry text of name in a termcap file, read by the reader.
std::string entryOf(const std::string& file, const char* name) {
    setenv("TERMCAP", file.c_str(), 1);
    std::string e = tcGetent(name) ? tcEntry() : "<none>";
    unsetenv("TERMCAP");
    return e;
}

// An install tree whose termcap file holds only an entry "other".
void installTreeWithout(const std::string& dir) {
    std::filesystem::create_directories(dir + "/etc");
    writeFile(dir + "/etc/termcap", "other|o:co#1:\n");
    setenv("TOVDIR", dir.c_str(), 1);
    File::setTopDir("TOVDIR", "/usr/quant");
    unsetenv("TERMCAP");
}

const std::string shipped = TOV_STAGE_DIR "/etc/termcap";

}  // namespace

// A type the install tree's file does not hold is made from the system's
// terminfo database, exactly as the shipped file's entry of that type.
TEST_F(TcRead, TypesTheFileLacksAreMadeFromTerminfo) {
    TOV_NEED("infocmp");  // the conversion runs it
    ChildResult r = runChild([this] {
        installTreeWithout(dir);
        for (const char* term : {"vt220", "rxvt-unicode-256color", "ansi", "alacritty",
                                 "putty-256color", "st-256color", "wy60", "xterm", "linux"}) {
            std::string made = tcGetent(term) ? tcEntry() : "<none>";
            std::string want = entryOf(shipped, term);
            if (want == "<none>" || made != want)
                std::printf("%s:\n%s\n%s\n", term, made.c_str(), want.c_str());
        }
        std::printf("done");
    });
    EXPECT_EQ(r.out, "done");
}

// Who decides: TERMCAP naming a file or holding an entry wins over the
// terminfo database; a type nobody knows, and names that are no plain
// terminal names, find nothing; a type compiled into the user's own
// terminfo directory later is found.
TEST_F(TcRead, TerminfoOnlyForTypesNoFileHolds) {
    TOV_NEED("infocmp");  // the conversion runs it
    TOV_NEED("tic");      // a type of the user's own
    ChildResult r = runChild([this] {
        installTreeWithout(dir);
        std::printf("%d ", tcGetent("other") != 0 && tcGetnum("co") == 1);
        writeFile(dir + "/own", "mine:co#7:\n");
        setenv("TERMCAP", (dir + "/own").c_str(), 1);
        std::printf("%d ", tcGetent("vt220"));
        setenv("TERMCAP", "e:co#5:cm=x:", 1);
        std::printf("%d ", tcGetent("vt220") != 0 && tcGetnum("co") == 5);
        unsetenv("TERMCAP");
        for (const char* name : {"tov-no-such-type", "-V", "../x/vt220", "vt220 x", "vt:220"})
            std::printf("%d ", tcGetent(name));
        writeFile(dir + "/later.src", "tov-later|a terminal added later,\n\tcols#91, use=vt220,\n");
        std::string ti = dir + "/terminfo";
        std::string cmd = "tic -x -o " + ti + " " + dir + "/later.src 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            std::printf("tic failed");
        setenv("TERMINFO", ti.c_str(), 1);
        int found = tcGetent("tov-later");
        std::printf("%d %d %d", found != 0, tcGetnum("co"), tcGetnum("li"));
    });
    EXPECT_EQ(r.out, "1 0 1 0 0 0 0 0 1 91 24");
}

// A TERMCAP file that is no termcap file is refused at once: a device that
// never ends, a FIFO without a writer, a directory, a file larger than any
// termcap file is.
TEST_F(TcRead, TermcapFilesThatAreNoFilesOrTooLarge) {
    ChildResult r = runChild([this] {
        alarm(30);  // a read for ever fails the test instead of hanging it
        std::string fifo = dir + "/fifo";
        if (mkfifo(fifo.c_str(), 0600) != 0)
            std::printf("no fifo ");
        std::string big = dir + "/big";
        writeFile(big, "big|b:co#80:\n");
        if (truncate(big.c_str(), TC_FILE_MAX + 1) != 0)
            std::printf("no big file ");
        std::string fits = dir + "/fits";
        writeFile(fits, "fits|f:co#80:\n");
        if (truncate(fits.c_str(), TC_FILE_MAX) != 0)
            std::printf("no file ");
        for (std::string file :
             {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, dir, big, fits}) {
            setenv("TERMCAP", file.c_str(), 1);
            std::printf("%d ", tcGetent(file == big ? "big" : "fits") != 0);
        }
    });
    EXPECT_EQ(r.out, "0 0 0 0 0 1 ");
}

// The index beside a termcap file finds entries without reading the file;
// one that does not fit the file (another size, an offset that does not
// hold the name) is passed by and the file searched.
TEST_F(TcRead, TheIndexBesideTheFile) {
    std::string longName(70, 'n');  // too long for an index record
    std::string text = "# head\nfirst|f:co#1:\n\nsecond|s|two|" + longName + ":co#2:\\\n\t:li#9:\n";
    useFile(text);
    auto record = [](const std::string& name, const std::string& offset) {
        std::string r = name + std::string(64 - name.size(), ' ') + offset;
        return r + std::string(79 - r.size(), ' ') + "\n";
    };
    std::string head = "termcap-index " + std::to_string(text.size());
    std::string idx = head + std::string(79 - head.size(), ' ') + "\n";
    std::string first = std::to_string(text.find("first"));
    std::string second = std::to_string(text.find("second"));
    std::string names = record("f", first) + record("first", first) + record("s", second);
    writeFile(dir + "/termcap.idx", idx + names + record("second", second));
    EXPECT_NE(tcGetent("s"), 0);
    EXPECT_EQ(tcGetnum("li"), 9);
    EXPECT_EQ(tcGetent("two"), 0);  // the index is the whole list of names
    EXPECT_NE(tcGetent("first"), 0);
    EXPECT_NE(tcGetent(longName.c_str()), 0);  // searched for in the file

    // A stale offset.
    writeFile(dir + "/termcap.idx", idx + names + record("second", first));
    EXPECT_NE(tcGetent("second"), 0);
    EXPECT_EQ(tcGetnum("co"), 2);

    // An index of another file.
    std::string other = "termcap-index 5";
    other += std::string(79 - other.size(), ' ') + "\n";
    writeFile(dir + "/termcap.idx", other + names);
    EXPECT_NE(tcGetent("two"), 0);
}
