/*
 * Exercises IOPipe, which splits a command line into words and starts it as a child connected by
 * pipes. The tests cover error codes when no child runs or a line has no newline, reading lines in
 * pieces, exit statuses for a program that cannot run and for a killed child, and writing to a
 * child that has ended without the process taking SIGPIPE. They also check that children are
 * reaped, that inherited descriptors are closed, and that the pipes work when this process has
 * closed its standard input and output. zombies() reads /proc to find unreaped children.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "foundation/iopipe.h"
#include "tests/lib/child.h"

namespace {

// Children of this process that have ended but were not reaped.
int zombies() {
    int count = 0;
    DIR* d = opendir("/proc");
    // Entries that are not processes have no stat file, so fopen fails and they are skipped.
    while (dirent* e = readdir(d)) {
        std::string stat = std::string("/proc/") + e->d_name + "/stat";
        FILE* f = fopen(stat.c_str(), "r");
        if (f == nullptr)
            continue;
        int pid, ppid;
        char comm[256], state;
        // The stat fields read here are the pid, the command, the state letter and the parent pid;
        // only this process's children in state 'Z' are counted.
        if (fscanf(f, "%d %255s %c %d", &pid, comm, &state, &ppid) == 4 && ppid == getpid() &&
            state == 'Z')
            count++;
        fclose(f);
    }
    closedir(d);
    return count;
}

TEST(IOPipeWords, CommandLineSplitting) {
    IOPipe p;
    // Words are split at runs of blanks and tabs; quotes stay in the word and keep "b c" together,
    // and the newline ends the command. progDir and progName split argv[0] at its last slash,
    // while getCommandLine returns the full text unchanged.
    p.setCommandLine("/bin/prog  a\t\"b c\" d\nignored after newline");
    ASSERT_EQ(p.argc, 4);
    EXPECT_STREQ(p.argv[0], "/bin/prog");
    EXPECT_STREQ(p.argv[1], "a");
    EXPECT_STREQ(p.argv[2], "\"b c\"");
    EXPECT_STREQ(p.argv[3], "d");
    EXPECT_EQ(p.argv[4], nullptr);
    EXPECT_STREQ(p.progDir, "/bin");
    EXPECT_STREQ(p.progName, "prog");
    EXPECT_STREQ(p.getCommandLine(), "/bin/prog  a\t\"b c\" d\nignored after newline");
    std::string many;
    // 150 words exceed MAX_WORDS, so argc is capped there and argv stays null-terminated right
    // after the last kept word.
    for (int i = 0; i < 150; i++)
        many += "w ";
    p.setCommandLine(many.c_str());
    EXPECT_EQ(p.argc, IOPipe::MAX_WORDS);
    EXPECT_EQ(p.argv[IOPipe::MAX_WORDS], nullptr);
}

TEST(IOPipeChild, LinesThroughCat) {
    IOPipe p;
    // Before any command line is set, starting, writing, reading and killing all give -1, and
    // readLine still sets len to 0.
    EXPECT_EQ(p.startChildProcess(), -1);
    EXPECT_EQ(p.writeLine("x\n"), -1);
    size_t len = 99;
    char buf[64];
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), -1);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(p.killChildProcess(), -1);
    // A command line of blanks has no words, so start gives -2.
    p.setCommandLine("   ");
    EXPECT_EQ(p.startChildProcess(), -2);
    p.setCommandLine("/bin/cat");
    ASSERT_EQ(p.startChildProcess(), 0);
    EXPECT_TRUE(p.isChildProcessStarted());
    // writeLine refuses a line without its trailing newline with -2.
    EXPECT_EQ(p.writeLine("no newline"), -2);
    EXPECT_EQ(p.writeLine("hello\n"), 0);
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), 0);
    EXPECT_STREQ(buf, "hello\n");
    EXPECT_EQ(len, 6u);
    // A line longer than the buffer comes in pieces.
    EXPECT_EQ(p.writeLine("0123456789\n"), 0);
    // A size of 5 holds 4 characters plus the terminator, and the rest of the line comes with the
    // next call.
    EXPECT_EQ(p.readLine(buf, 5, len), 0);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), 0);
    EXPECT_STREQ(buf, "456789\n");
    // Clearing toChild after fclose leaves the IOPipe no stream that is already closed.
    fclose(p.toChild);  // end of input: cat ends
    p.toChild = nullptr;
    // The child's end of output gives -2 with len 0, and waitChildProcess then returns cat's exit
    // status 0.
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), -2);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(p.waitChildProcess(), 0);
}

TEST(IOPipeChild, ProgramThatCannotRunEndsWith127) {
    IOPipe p;
    p.setCommandLine("/nonexistent/program arg");
    // Starting succeeds even though the program cannot run; the failure shows only as no output
    // and exit status 127.
    ASSERT_EQ(p.startChildProcess(), 0);
    char buf[16];
    size_t len = 5;
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), -2);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(p.waitChildProcess(), 127);
}

TEST(IOPipeChild, DeadChildGivesAnErrorNotSigpipe) {
    IOPipe p;
    p.setCommandLine("/bin/true");
    ASSERT_EQ(p.startChildProcess(), 0);
    char buf[16];
    size_t len;
    EXPECT_EQ(p.readLine(buf, sizeof buf, len), -2);  // true has ended
    EXPECT_EQ(p.waitChildProcess(), 0);
    // The line is larger than the pipe can hold, so the write is sure to reach the closed reading
    // end, and writeLine reports -3 instead of the process dying.
    std::string big(100000, 'x');
    big += "\n";
    EXPECT_EQ(p.writeLine(big.c_str()), -3);
    // SIGPIPE handling of the process is unchanged afterwards.
    struct sigaction now;
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(IOPipeChild, ShellKillAndNoZombies) {
    {
        IOPipe p;
        // With the shell option, the pipe and the quotes are handled by the shell: the quotes
        // disappear and the double space stays.
        p.setCommandLine("echo \"a  b\" | tr a A");
        p.setOptionStartInShell(1);
        EXPECT_EQ(p.getOptionStartInShell(), 1);
        ASSERT_EQ(p.startChildProcess(), 0);
        char buf[32];
        size_t len;
        EXPECT_EQ(p.readLine(buf, sizeof buf, len), 0);
        EXPECT_STREQ(buf, "A  b\n");
    }
    {
        IOPipe p;
        p.setCommandLine("sleep 30");
        ASSERT_EQ(p.startChildProcess(), 0);
        EXPECT_EQ(p.killChildProcess(), 0);
        // A child ended by a signal is reported as 128 plus the signal number.
        EXPECT_EQ(p.waitChildProcess(), 128 + SIGKILL);
    }
    {
        // No wait is called in this block or the next, so the destructor must end and reap the
        // child; zombies() below would count any left over.
        IOPipe p;  // still running when destroyed
        p.setCommandLine("sleep 30");
        ASSERT_EQ(p.startChildProcess(), 0);
    }
    {
        IOPipe p;  // ended, never waited for
        p.setCommandLine("/bin/true");
        ASSERT_EQ(p.startChildProcess(), 0);
        char buf[8];
        size_t len;
        p.readLine(buf, sizeof buf, len);
    }
    EXPECT_EQ(zombies(), 0);
}

TEST(IOPipeChild, InheritedDescriptorsAreClosed) {
    // Neither open nor dup2 sets close-on-exec, so only IOPipe itself can keep descriptors 3 and
    // 150 out of the child.
    int fd = open("/dev/null", O_RDONLY);  // without close-on-exec
    int high = dup2(fd, 150);
    ASSERT_EQ(high, 150);
    IOPipe p;
    p.setCommandLine("ls /proc/self/fd");
    ASSERT_EQ(p.startChildProcess(), 0);
    std::string seen;
    char buf[64];
    size_t len;
    while (p.readLine(buf, sizeof buf, len) == 0)
        seen += std::string(buf) + " ";
    close(fd);
    close(high);
    // stdin, stdout, stderr and the directory ls itself opened.
    EXPECT_EQ(seen, "0\n 1\n 2\n 3\n ");
}

TEST(IOPipeChild, PipesReachTheChildWhenTheStandardStreamsAreClosed) {
    // This process with its standard input and output closed: the pipes
    // take their numbers, and still the child reads and writes its pipes,
    // while this process's 0 and 1 stay closed.
    ChildResult r = runChild([] {
        // The temporary directory is made while the standard streams are still open.
        std::string dir = makeTempDir("closed");
        close(0);
        close(1);
        auto report = [](const char* what, const std::string& got) {
            // The check runs after each IOPipe, so it also catches a pipe left on this process's 0
            // or 1.
            bool closed = fcntl(0, F_GETFD) < 0 && fcntl(1, F_GETFD) < 0;
            std::fprintf(stderr, "%s=%s%s\n", what, got.c_str(), closed ? "" : " (0 or 1 open)");
        };
        char buf[64];
        size_t len = 0;
        {
            IOPipe both;
            both.setCommandLine("/bin/cat");
            both.startChildProcess();
            both.writeLine("through cat\n");
            report("both", both.readLine(buf, sizeof buf, len) == 0 ? std::string(buf, len - 1)
                                                                    : "nothing");
        }
        {
            IOPipe in;
            in.setCommandLine(("cat > " + dir + "/in.txt").c_str());
            in.setOptionStartInShell(1);
            // Only the input pipe is used here; the shell redirects cat's output to a file, and
            // the wait makes sure the file is complete before it is read.
            in.setOptionStdOutPipe(0);
            in.startChildProcess();
            in.writeLine("into a file\n");
            fclose(in.toChild);
            in.toChild = nullptr;
            in.waitChildProcess();
            std::string got = readFile(dir + "/in.txt");
            report("in", got.empty() ? "nothing" : got.substr(0, got.size() - 1));
        }
        {
            IOPipe out;
            out.setCommandLine("echo from echo");
            out.setOptionStartInShell(1);
            out.setOptionStdInPipe(0);
            out.startChildProcess();
            report("out",
                   out.readLine(buf, sizeof buf, len) == 0 ? std::string(buf, len - 1) : "nothing");
        }
    });
    EXPECT_EQ(r.code, 0);
    // The results arrive on stderr because stdout is closed in the child.
    EXPECT_EQ(r.err, "both=through cat\nin=into a file\nout=from echo\n");
}

}  // namespace
