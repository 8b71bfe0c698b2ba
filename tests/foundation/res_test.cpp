#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/res.h"
#include "tests/lib/child.h"
#include "tests/lib/cputime.h"

namespace {

// Loads each text as one file into a fresh table (in a child process) and
// reports the value of key, "null" when absent, and its number.
std::string loadAndGet(const std::vector<std::string>& files, const char* key) {
    std::string dir = makeTempDir("foundation");
    ChildResult r = runChild([&] {
        for (size_t i = 0; i < files.size(); i++) {
            std::string path = dir + "/f" + std::to_string(i);
            writeFile(path, files[i]);
            if (Res::resLoad(path.c_str(), 0) != 0)
                printf("load failed ");
        }
        const char* v = Res::resGet(key);
        printf("%s|%d", v != nullptr ? v : "null", Res::resGetNum(key));
    });
    std::filesystem::remove_all(dir);
    return r.out;
}

TEST(Resources, ScannerRules) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* key;
        const char* expected;
    };
    const std::string longKey(200, 'k');
    const Case cases[] = {
        {"quoted text over two lines", {"a = \"one\ntwo\"\n"}, "a", "one\ntwo|0"},
        {"later file wins", {"a = 1\n", "a = 2\n"}, "a", "2|2"},
        {"negative number", {"n = -5\n"}, "n", "-5|-5"},
        {"minus alone", {"n = -\n"}, "n", "-|0"},
        {"word value is no value", {"w = abc\n"}, "w", "null|0"},
        {"next value goes to the key", {"w = abc\n\"later\"\n"}, "w", "later|0"},
        {"two values in a row", {"v = 1 \"two\"\n"}, "v", "two|0"},
        {"point splits a number", {"x = 1.5\n"}, "x", "5|5"},
        {"digits inside a word", {"x = ab7cd\n"}, "x", "7|7"},
        {"comment line", {"# c = 1\n"}, "c", "null|0"},
        {"comment after a value", {"c = 2 # c = 3\n"}, "c", "2|2"},
        {"hash on a last line without newline", {"# x = 5"}, "x", "5|5"},
        {"unclosed quote is skipped", {"q = \"ab 7"}, "q", "7|7"},
        {"blanks and newlines before the equals sign", {"spaced \t\n\r = \"v\""}, "spaced", "v|0"},
        {"a number that is followed by = is a key", {"123 = 4\n"}, "123", "4|4"},
        {"dotted dashed key",
         {"tovrun.server-cmd_x = \"tovX11d -A\"\n"},
         "tovrun.server-cmd_x",
         "tovX11d -A|0"},
        {"value before any key goes to the empty key", {"\"first\"\n"}, "", "first|0"},
        {"current key lives across files", {"k = 1\n", "\"2\"\n"}, "k", "2|2"},
        {"case-sensitive keys", {"Key = 1\n"}, "key", "null|0"},
        {"empty quoted text", {"e = \"\"\n"}, "e", "|0"},
        {"keys longer than 79 characters", {longKey + " = 9\n"}, longKey.c_str(), "9|9"},
        {"number beyond int", {"big = 99999999999\n"}, "big", "99999999999|2147483647"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadAndGet(c.files, c.key), c.expected) << c.what;
}

TEST(Resources, NothingLoadedFindsNothing) {
    ChildResult r = runChild([] {
        printf("%s|%d|%s|", Res::resGet("tovrun.tovdebug") == nullptr ? "null" : "set",
               Res::resGetNum("tovrun.tovdebug"), Res::first() == nullptr ? "null" : "set");
        printf("%d", Res::resLoad("/nonexistent/tovprofile", 0));
        printf("|%s", Res::first() == nullptr ? "null" : "set");
    });
    EXPECT_EQ(r.out, "null|0|null|-1|null");
}

// The front end walks every key in table order to find the "gui." family;
// the order is the slot order of the hash table (worked out by hand).
TEST(Resources, WalkFollowsTableSlotOrder) {
    ChildResult r = runChild([] {
        const char* text = "gui.io = 1\ngui.a = \"2\"\ngui.b = 3\nA = 4\ngui.c = 5\ngui.a = 6\n";
        Res::resLoadText(text, strlen(text));
        for (const char** s = Res::first(); s != nullptr; Res::next(s))
            printf("%s=%s ", *s, Res::resGet(*s));
    });
    EXPECT_EQ(r.out, "gui.c=5 gui.a=6 gui.b=3 A=4 gui.io=1 ");
}

TEST(Resources, ScannerStaysLinearOnPathologicalInput) {
    // One long word without "=", many unclosed quotes and hashes: each must
    // be scanned in bounded time per character. Four times the input may
    // take at most eight times as long (best of three runs each), which
    // linear time meets with room and quadratic time does not.
    auto input = [](size_t n) {
        return std::string(n, 'a') + std::string(n / 10, '"') + std::string(n / 10, '#');
    };
    auto bestSeconds = [](const std::string& text) {
        double best = 1e9;
        for (int run = 0; run < 3; run++) {
            double t0 = threadCpuSeconds();
            ResScanner s([](const std::string&, const char*, size_t, void*) {}, nullptr);
            s.scan(text.data(), text.size());
            best = std::min(best, threadCpuSeconds() - t0);
        }
        return best;
    };
    double small = bestSeconds(input(500000));
    double large = bestSeconds(input(2000000));
    EXPECT_LT(large, 8 * small + 0.01) << small << " s for n, " << large << " s for 4n";
}

}  // namespace
