/*
 * Checks getopt by turning each run into a list of "c" or "c=arg" entries plus the final optind,
 * and compares these lists against a table of command lines that use the runner's option string. A
 * child process checks the messages getopt prints when opterr is set, and the optopt value.
 * getUserName is checked in fresh child processes, because a name it finds once is kept for later
 * calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/getopt.h"
#include "tests/lib/child.h"

namespace {

// Runs getopt over the arguments with the runner's option string and
// returns "c" or "c=arg" per option and "end@optind" at the end.
std::vector<std::string> scan(std::vector<std::string> args, const char* options = "Mo:lxrdsV") {
    // The pointers point into the by-value copy args, so they stay valid for the whole scan; the
    // trailing null makes argv[argc] null.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Setting optind to 0 starts a fresh scan on each call, and opterr = 0 keeps messages off
    // stderr, so only the returned codes are compared.
    optind = 0;
    opterr = 0;
    std::vector<std::string> seen;
    int c;
    while ((c = getopt(static_cast<int>(args.size()), argv.data(), options)) != -1) {
        std::string s(1, static_cast<char>(c));
        if (optarg != nullptr)
            s += "=" + std::string(optarg);
        seen.push_back(s);
    }
    // Because optind is recorded, each case shows where the operands begin: for {"tovrun", "-o",
    // "file", "p"}, "-o" takes "file" and the scan stops at index 3.
    seen.push_back("end@" + std::to_string(optind));
    return seen;
}

TEST(Getopt, RunnerOptionString) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    };
    // In "-Mo out -s prog -d", "prog" ends the scan, so "-d" is never returned. "--" and "-:" give
    // "?" because neither "-" nor ":" is an option letter.
    const Case cases[] = {
        {{"tovrun", "-ofile", "p"}, {"o=file", "end@2"}},
        {{"tovrun", "-o", "file", "p"}, {"o=file", "end@3"}},
        {{"tovrun", "-lx", "p"}, {"l", "x", "end@2"}},
        {{"tovrun", "-Mo", "out", "-s", "prog", "-d"}, {"M", "o=out", "s", "end@4"}},
        {{"tovrun", "-z"}, {"?", "end@2"}},
        {{"tovrun", "-o"}, {"?", "end@2"}},
        {{"tovrun", "prog", "-M"}, {"end@1"}},    // the first operand ends the options
        {{"tovrun", "-", "-M"}, {"end@1"}},       // so does a lone "-"
        {{"tovrun", "--", "p"}, {"?", "end@2"}},  // "--" is not special
        {{"tovrun"}, {"end@1"}},
        {{"tovrun", "-o:", "-:"}, {"o=:", "?", "end@3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan(c.args), c.expected) << c.args.size();
}

TEST(Getopt, MessagesAndOptopt) {
    ChildResult r = runChild([] {
        char* argv[] = {const_cast<char*>("prog"), const_cast<char*>("-z"), const_cast<char*>("-o"),
                        nullptr};
        optind = 0;
        opterr = 1;
        // Both calls return '?': "-z" is unknown, which sets optopt to 'z', and "-o" is the last
        // word, so it lacks its argument. The option string has no leading ':', so a missing
        // argument also gives '?'. optind then stands at 3.
        int first = getopt(3, argv, "Mo:");
        int zopt = optopt;
        int second = getopt(3, argv, "Mo:");
        fprintf(stdout, "%c %c %c %d\n", first, zopt, second, optind);
    });
    EXPECT_EQ(r.err, "prog: illegal option -- z\nprog: option requires an argument -- o\n");
    EXPECT_EQ(r.out, "? z ? 3\n");
}

TEST(UserName, UsernameThenLognameThenCached) {
    ChildResult r = runChild([] {
        // With both variables unset, getUserName returns null. A later LOGNAME is then found, and
        // the USERNAME set after that is ignored.
        unsetenv("USERNAME");
        unsetenv("LOGNAME");
        printf("%s|", getUserName() == nullptr ? "null" : "set");
        setenv("LOGNAME", "logname", 1);
        printf("%s|", getUserName());
        setenv("USERNAME", "username", 1);
        printf("%s\n", getUserName());  // found once, kept
    });
    EXPECT_EQ(r.out, "null|logname|logname\n");
    // This runs in a new child, so nothing is cached yet, and USERNAME wins over LOGNAME when both
    // are set.
    r = runChild([] {
        setenv("USERNAME", "username", 1);
        setenv("LOGNAME", "logname", 1);
        printf("%s\n", getUserName());
    });
    EXPECT_EQ(r.out, "username\n");
}

}  // namespace
