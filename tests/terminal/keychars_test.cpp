// What the key decoder makes of typed bytes that are no key of the entry:
// characters typed on a UTF-8 terminal (one ISO 8859-1 code each, the
// bell for one beyond), and whole control sequences that the entry does
// not list (dropped with the bell, not read as Escape and typed bytes).
// Bytes come through a pipe on standard input, or from a scripted source
// that says which byte comes too late for the wait.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "terminal/keys.h"
#include "termkit.h"
#include "tests/lib/child.h"

namespace {

// The test terminal's keys: up ESC O A, F1 ESC O P, home ESC [ 1 ~.
std::string keyEntry() { return ansiEntry("ks@:ke@:"); }

// The keys twInkey gives for bytes typed at a terminal of the locale (its
// codes in hex, "/" after each); a bell the decoder rings shows as "\a"
// where it rang.
std::string typed(const char* locale, const std::string& bytes, int count) {
    ChildResult r = runChild([&] {
        setenv("LC_ALL", locale, 1);
        if (loadEntry(keyEntry()) != 0)
            std::exit(3);
        int p[2];
        if (pipe(p) != 0 || dup2(p[0], STDIN_FILENO) < 0 ||
            write(p[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::exit(4);
        close(p[0]);
        close(p[1]);
        keysReset();
        for (int i = 0; i < count; i++)
            std::printf("%x/", twInkey());
    });
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

struct Typed {
    const char* locale;
    std::string bytes;
    int count;
    std::string keys;
};

void checkTyped(const Typed* cases, size_t n) {
    for (size_t i = 0; i < n; i++) {
        const Typed& c = cases[i];
        EXPECT_EQ(typed(c.locale, c.bytes, c.count), c.keys)
            << c.locale << " " << testing::PrintToString(c.bytes);
    }
}

TEST(KeyChars, CharactersOfAUtf8TerminalComeAsIso88591Codes) {
    const Typed cases[] = {
        {"C.UTF-8", "\xc3\xa9", 1, "e9/"},
        {"C.UTF-8", "A\xc3\xa7\xc3\xa3o", 4, "41/e7/e3/6f/"},
        {"C.UTF-8", "\xc2\xa0\xc3\xbf", 2, "a0/ff/"},
        {"C.UTF-8", "\xc3\xa9\x1bOA", 2, "e9/2300/"},  // a key right after
        // Beyond ISO 8859-1: the bell, and nothing reaches the program.
        {"C.UTF-8", "\xe2\x82\xacx", 1, "\a78/"},
        {"C.UTF-8", "\xf0\x9f\x98\x80y", 1, "\a79/"},
        // Bytes that are no UTF-8: each dropped with the bell; a byte that
        // broke a sequence is a key of its own.
        {"C.UTF-8", "\xe9x", 1, "\a78/"},
        {"C.UTF-8", "\xe2\x82x", 1, "\a78/"},
        {"C.UTF-8", "\xa9\xffz", 1, "\a\a7a/"},
        // Any other locale: every byte is a key, as it comes.
        {"C", "\xe4\xff", 2, "e4/ff/"},
        {"C", "\xc3\xa9", 2, "c3/a9/"},
    };
    checkTyped(cases, std::size(cases));
}

TEST(KeyChars, ControlSequencesTheEntryDoesNotListAreDropped) {
    const Typed cases[] = {
        {"C.UTF-8", "\x1b[Zq", 1, "\a71/"},     // Shift-Tab
        {"C.UTF-8", "\x1b[1;5Cq", 1, "\a71/"},  // Control-right: read on past home's ESC [ 1
        {"C", "\x1b[1;5Cq", 1, "\a71/"},
        {"C.UTF-8", "\x1b[200~q", 1, "\a71/"},  // parameters of three digits
        {"C.UTF-8", "\x1bOZq", 1, "\a71/"},     // ESC O and one byte
        {"C.UTF-8", "\x1b[[Aq", 1, "\a71/"},    // the console's function keys
        {"C.UTF-8", "\x1b[Z\x1bOA", 1, "\a2300/"},
        // No whole sequence: Escape and the bytes as keys, as before.
        {"C.UTF-8", "\x1bq", 2, "1b/71/"},
        {"C.UTF-8", "\x1b[\x1bOA", 3, "1b/5b/2300/"},
        {"C.UTF-8", "\x1b[1;", 4, "1b/5b/31/3b/"},  // the input ends within the sequence
        {"C.UTF-8", "\x1bO\x01", 3, "1b/4f/1/"},
    };
    checkTyped(cases, std::size(cases));
}

// A source whose bytes come at once, except that the byte at each gap
// comes only after the wait for the rest of a sequence has run out.
class Script {
public:
    std::string bytes;
    std::set<size_t> gaps;
    size_t at = 0;

    static int read(void* ctx, unsigned char* c, int waitMs) {
        Script& s = *static_cast<Script*>(ctx);
        if (s.at == s.bytes.size())
            return 0;
        if (waitMs >= 0 && s.gaps.erase(s.at) > 0)
            return 0;
        *c = static_cast<unsigned char>(s.bytes[s.at++]);
        return 1;
    }
};

// Each key of the script as its code, "drop" for one dropped; "/" after
// each, until the bytes end.
std::string decoded(const std::string& bytes, std::set<size_t> gaps) {
    ChildResult r = runChild([&] {
        setenv("LC_ALL", "C.UTF-8", 1);
        if (loadEntry(keyEntry()) != 0)
            std::exit(3);
        keysReset();
        Script s{bytes, gaps};
        for (;;) {
            int why;
            int k = keyDecode(Script::read, &s, &why);
            if (why == KEY_END)
                break;
            if (why == KEY_DROPPED)
                std::printf("drop/");
            else
                std::printf("%x/", k);
        }
    });
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

TEST(KeyChars, OnlyWhatComesWithinTheWaitBelongsToTheKey) {
    EXPECT_EQ(decoded("\xc3\xa9", {}), "e9/");
    // The rest of a character too late: the beginning is dropped, and so is
    // the stray continuation byte.
    EXPECT_EQ(decoded("\xc3\xa9", {1}), "drop/drop/");
    EXPECT_EQ(decoded("\x1b[1;5C", {}), "drop/");
    // A control sequence whose end comes too late is Escape and bytes.
    EXPECT_EQ(decoded("\x1b[1;5C", {4}), "1b/5b/31/3b/35/43/");
    EXPECT_EQ(decoded("\x1b[Z", {1}), "1b/5b/5a/");
}

}  // namespace
