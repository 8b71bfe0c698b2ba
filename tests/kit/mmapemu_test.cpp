// The mmap stand-in: a private copy of the file from the offset asked for,
// and a clean failure (MAP_FAILED, errno) otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "pcode/mmapemu.h"
#include "tests/lib/child.h"

// The file holds 10000 bytes of 'a' + i % 26 + (i / 26) % 3, a pattern that shifts every 26 bytes,
// so a copy taken from the wrong offset does not match.
class MmapEmu : public ::testing::Test {
protected:
    std::string dir, path, content;
    int fd = -1;
    void SetUp() override {
        dir = makeTempDir("mmap");
        path = dir + "/file";
        for (int i = 0; i < 10000; i++)
            content += static_cast<char>('a' + i % 26 + (i / 26) % 3);
        writeFile(path, content);
        fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        close(fd);
        system(("rm -rf " + dir).c_str());
    }
};

// Offsets 0, 4096 and 9990 each map the rest of the file. The block is writable and is released
// with std::free, and reading the file again at the end shows that the write to the block never
// reached it.
TEST_F(MmapEmu, CopiesFromTheOffsetPrivately) {
    for (off_t offset : {off_t(0), off_t(4096), off_t(9990)}) {
        size_t length = content.size() - static_cast<size_t>(offset);
        void* p = mmapEmu(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, offset);
        ASSERT_NE(p, MAP_FAILED) << offset;
        char* block = static_cast<char*>(p);
        EXPECT_EQ(std::string(block, length), content.substr(static_cast<size_t>(offset)))
            << offset;
        block[0] = '!';  // writable; the file stays as it was
        std::free(p);
    }
    EXPECT_EQ(readFile(path), content);
}

TEST_F(MmapEmu, FailuresGiveMapFailedAndErrno) {
    struct Case {
        const char* what;
        size_t length;
        off_t offset;
        int fd;
        int err;
    };
    const Case cases[] = {
        {"past the end of the file", 10001, 0, fd, EIO},
        {"offset near the end", 100, 9950, fd, EIO},
        {"offset past the end", 1, 20000, fd, EIO},
        {"nothing asked", 0, 0, fd, EINVAL},
        {"negative offset", 10, -1, fd, EINVAL},
        {"closed descriptor", 10, 0, 999, EBADF},
    };
    for (const Case& c : cases) {
        // errno is cleared first so that a value left over from an earlier case cannot pass. A
        // length past the end gives EIO however it is reached, a zero length or a negative offset
        // gives EINVAL, and descriptor 999 gives EBADF.
        errno = 0;
        EXPECT_EQ(mmapEmu(nullptr, c.length, PROT_READ, MAP_PRIVATE, c.fd, c.offset), MAP_FAILED)
            << c.what;
        EXPECT_EQ(errno, c.err) << c.what;
    }
}
