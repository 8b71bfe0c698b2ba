#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/file.h"
#include "tests/lib/child.h"
#include "tests/lib/needtools.h"

namespace {

const char* orNull(const char* s) { return s != nullptr ? s : "(null)"; }

TEST(FileNames, ExtensionRootTailAndPath) {
    struct Case {
        const char* name;
        const char* ext;
        const char* root;
        const char* tail;
        const char* path;
    };
    const Case cases[] = {
        {"dir.d/file", "(null)", "dir.d/file", "file", "dir.d/"},
        {"dir.d/file.per", ".per", "dir.d/file", "file.per", "dir.d/"},
        {"file", "(null)", "file", "file", "./"},
        {"/usr/x/file", "(null)", "/usr/x/file", "file", "/usr/x/"},
        {"a.b.c", ".c", "a.b", "a.b.c", "./"},
        {".profile", ".profile", "", ".profile", "./"},
        {"dir/", "(null)", "dir/", "", "dir/"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(orNull(File::fn_extention(c.name)), c.ext) << c.name;
        EXPECT_STREQ(File::rootname(c.name), c.root) << c.name;
        EXPECT_STREQ(File::tail(c.name), c.tail) << c.name;
        EXPECT_STREQ(File::namePart(c.name), c.tail) << c.name;
        EXPECT_STREQ(File::path(c.name), c.path) << c.name;
    }
    EXPECT_STREQ(File::alterExt("form.per", ".err"), "form.err");
    EXPECT_STREQ(File::alterExt("form", ".err"), "form.err");
    EXPECT_STREQ(File::alterExt("d.x/form", ".err"), "d.x/form.err");
}

// A result that does not fit is refused, never cut to a different name.
TEST(FileNames, TooLongResultsAreNullNotCut) {
    std::string longName(FILE_NAME_MAX, 'n');
    errno = 0;
    EXPECT_EQ(File::alterExt(longName.c_str(), ".err"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(File::tail(longName.c_str()), nullptr);
    std::string fits(FILE_NAME_MAX - 5, 'f');
    ASSERT_NE(File::alterExt(fits.c_str(), ".err"), nullptr);
    EXPECT_EQ(std::string(File::alterExt(fits.c_str(), ".err")), fits + ".err");
    ChildResult r = runChild([] {
        std::string top(FILE_NAME_MAX, 't');
        setenv("TOVDIR", top.c_str(), 1);
        File::setTopDir("TOVDIR", "/usr/quant");
        printf("%s", File::localName("msg/tovrts.cmg") == nullptr ? "null" : "cut");
    });
    EXPECT_EQ(r.out, "null");
}

TEST(FileNames, InstallDirectory) {
    ChildResult r = runChild([] {
        setenv("TOVDIR", "/opt/tov", 1);
        printf("%s|", File::setTopDir("TOVDIR", "/usr/quant"));
        printf("%s|", File::localName("msg/tovrts.cmg"));
        unsetenv("TOVDIR");
        printf("%s|", File::setTopDir("TOVDIR", "/usr/quant"));
        setenv("TOVDIR", "", 1);  // empty counts as unset
        printf("%s\n", File::setTopDir("TOVDIR", "/usr/quant"));
    });
    EXPECT_EQ(r.out, "/opt/tov|/opt/tov/msg/tovrts.cmg|/usr/quant|/usr/quant\n");
}

class FileSearch : public ::testing::Test {
protected:
    std::string dir = makeTempDir("foundation");
    std::string cwd = std::filesystem::current_path();

    void SetUp() override {
        std::filesystem::create_directories(dir + "/a");
        std::filesystem::create_directories(dir + "/b");
        writeFile(dir + "/b/target", "12345");
        writeFile(dir + "/a/both", "a");
        writeFile(dir + "/b/both", "b");
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(FileSearch, SearchAlongList) {
    std::string list = ":" + dir + "/a::" + dir + "/b:";
    EXPECT_EQ(std::string(orNull(File::search("target", list.c_str()))), dir + "/b/target");
    EXPECT_EQ(std::string(orNull(File::search("both", list.c_str()))), dir + "/a/both");
    EXPECT_EQ(File::search("none", list.c_str()), nullptr);
    EXPECT_EQ(File::search("target", nullptr), nullptr);
    EXPECT_EQ(File::search("target", ""), nullptr);
    // A name that exists where it stands is returned unchanged.
    writeFile(dir + "/both", "here");
    const char* here = "both";
    EXPECT_EQ(File::search(here, list.c_str()), here);
    EXPECT_EQ(File::fileSize("b/target"), 5);
    EXPECT_EQ(File::fileSize("none"), -1);
    EXPECT_TRUE(File::exists("a"));
    EXPECT_FALSE(File::exists("none"));
}

TEST_F(FileSearch, SearchEnvExpandsVariablesAndSkipsUnsetOnes) {
    setenv("TOVTEST_DIR", dir.c_str(), 1);
    unsetenv("TOVTEST_UNSET");
    std::string list = "$(TOVTEST_UNSET)/b:$(TOVTEST_DIR)/a:$(TOVTEST_DIR)/b";
    EXPECT_EQ(std::string(orNull(File::searchEnv("target", list.c_str()))), dir + "/b/target");
    EXPECT_EQ(std::string(orNull(File::searchEnv("both", list.c_str()))), dir + "/a/both");
    // Without a name the first readable directory is the answer.
    EXPECT_EQ(std::string(orNull(File::searchEnv(nullptr, list.c_str()))), dir + "/a");
    // Names starting with "." or "/" do not look at the list.
    EXPECT_EQ(File::searchEnv("./target", list.c_str()), nullptr);
    const char* rel = "./b/target";
    EXPECT_EQ(File::searchEnv(rel, list.c_str()), rel);
    // Last: the name as it stands.
    writeFile(dir + "/plain", "");
    EXPECT_STREQ(orNull(File::searchEnv("plain", list.c_str())), "plain");
    EXPECT_EQ(File::searchEnv("none", list.c_str()), nullptr);
    unsetenv("TOVTEST_DIR");
}

TEST(ResolveEnvs, ReferencesAndTheirEdges) {
    setenv("TOVTEST_HOME", "/home/u", 1);
    unsetenv("TOVTEST_UNSET");
    struct Case {
        const char* src;
        int result;
        const char* dst;
    };
    const Case cases[] = {
        {"$(TOVTEST_HOME)/lib", 11, "/home/u/lib"},
        {"$(TOVTEST_UNSET)/lib", -1, ""},
        {"a$b)c", 5, "a$b)c"},                       // "$" without "(" and ")" outside stay
        {"x/$(TOVTEST_HOME", 14, "x/TOVTEST_HOME"},  // unterminated: name kept
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        char dst[64] = "";
        EXPECT_EQ(File::resolve_envs(c.src, dst, sizeof dst, 1), c.result) << c.src;
        if (c.result >= 0) {
            EXPECT_STREQ(dst, c.dst) << c.src;
        }
    }
    // The result and its NUL must fit: nothing is written beyond size.
    char small[12];
    memset(small, 'Z', sizeof small);
    EXPECT_EQ(File::resolve_envs("$(TOVTEST_HOME)/lib", small, 11, 1), -1);
    EXPECT_EQ(small[11], 'Z');
    EXPECT_EQ(File::resolve_envs("$(TOVTEST_HOME)/lib", small, 12, 1), 11);
    EXPECT_STREQ(small, "/home/u/lib");
    EXPECT_EQ(File::resolve_envs("abc", small, 3, 0), 3);  // no NUL asked for
    unsetenv("TOVTEST_HOME");
}

TEST(FileWriteReplace, ReplacesWholeOrLeavesTheOldFile) {
    std::string dir = makeTempDir("foundation");
    std::string path = dir + "/out";
    auto names = [&] {
        std::set<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            all.insert(e.path().filename().string());
        return all;
    };
    writeFile(path, "old contents");
    EXPECT_EQ(File::writeReplace(path.c_str(), "new", 3), 0);
    EXPECT_EQ(readFile(path), "new");
    // A file nobody asked for gets the modes the umask leaves.
    mode_t mask = umask(022);
    EXPECT_EQ(File::writeReplace((dir + "/fresh").c_str(), "", 0), 0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat((dir + "/fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // No temporary file is left beside them.
    EXPECT_EQ(names(), (std::set<std::string>{"out", "fresh"}));
    // A directory that does not exist: no temporary file.
    errno = 0;
    EXPECT_EQ(File::writeReplace((dir + "/no/such").c_str(), "x", 1), -1);
    EXPECT_EQ(errno, ENOENT);
    // A target that is no regular file (a directory) is not replaced.
    std::filesystem::create_directories(dir + "/sub/keep");
    errno = 0;
    EXPECT_EQ(File::writeReplace((dir + "/sub").c_str(), "x", 1), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub/keep"));
    // A write that fails (past the file-size limit, its signal ignored):
    // the temporary file is removed again and the old contents stay.
    ChildResult r = runChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        errno = 0;
        int rc = File::writeReplace(path.c_str(), "longer contents", 15);
        _exit(rc == -2 && errno == EFBIG ? 0 : 1);  // its output could not be written
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"out", "fresh", "sub"}));
    std::filesystem::remove_all(dir);
}

// Renaming over a file needs only the directory's permission: a file the
// user could not write to as it stands, or no regular file, is refused
// (checked as another user, since root may write anything).
TEST(FileWriteReplace, RefusesWhatCouldNotBeWrittenDirectly) {
    std::string dir = makeTempDir("foundation");
    chmod(dir.c_str(), 0777);
    std::string theirs = dir + "/theirs.cmg";
    writeFile(theirs, "their contents");
    chmod(theirs.c_str(), 0444);
    ChildResult r = runChild([&] {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        errno = 0;
        int rc = File::writeReplace(theirs.c_str(), "mine", 4);
        printf("%d %d", rc, errno);
    });
    EXPECT_EQ(r.out, "-1 " + std::to_string(EACCES));
    EXPECT_EQ(readFile(theirs), "their contents");
    errno = 0;
    EXPECT_EQ(File::writeReplace("/dev/null", "x", 1), -1);
    EXPECT_EQ(errno, EINVAL);
    std::filesystem::remove_all(dir);
}

// Files read as a whole: regular files only, opened without blocking, and
// no larger than the reader takes.
TEST(FileReadWhole, RegularFilesOfBoundedSizeOnly) {
    std::string dir = makeTempDir("foundation");
    std::string path = dir + "/data";
    writeFile(path, "0123456789");
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        long long max;
        int rc;
        int err;
        const char* text;
    };
    const Case cases[] = {
        {"a regular file", path, 10, 0, 0, "0123456789"},
        {"larger than the limit", path, 9, -1, EFBIG, ""},
        {"a FIFO that no one writes (must not block)", fifo, 100, -1, EINVAL, ""},
        {"a device without end", "/dev/zero", 100, -1, EINVAL, ""},
        {"a directory", dir, 100, -1, EISDIR, ""},
        {"a missing file", dir + "/none", 100, -1, ENOENT, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        errno = 0;
        EXPECT_EQ(File::readWhole(c.path.c_str(), c.max, out), c.rc) << c.what;
        EXPECT_EQ(errno, c.err) << c.what;
        if (c.rc == 0) {
            EXPECT_EQ(out, c.text) << c.what;
        }
    }
    long long size = 0;
    int fd = File::openRegular(path.c_str(), 100, size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // blocking again
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
    std::filesystem::remove_all(dir);
}

// access() lets root read anything: the refusal is checked as another user.
TEST(FileAccess, UnreadableFileIsNotReadable) {
    std::string dir = makeTempDir("foundation");
    std::string secret = dir + "/secret";
    writeFile(secret, "x");
    chmod(secret.c_str(), 0);
    chmod(dir.c_str(), 0755);
    ChildResult r = runChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            printf("no other user");
            return;
        }
        printf("%d%d", File::exists(secret.c_str()) ? 1 : 0,
               File::readable(secret.c_str()) ? 1 : 0);
    });
    std::filesystem::remove_all(dir);
    if (r.out == "no other user")
        TOV_SKIP("cannot switch to an unprivileged user");
    EXPECT_EQ(r.out, "10");
}

}  // namespace
