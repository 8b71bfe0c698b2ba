// The builtin registry and the reading of whole p-code files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "runtime/ext.h"
#include "tests/lib/harness.h"
#include "tools/tovrun/rtsfunc.h"

namespace {

int fOld(int) { return 1; }
int fNew(int) { return 2; }
int fSecond(int) { return 3; }

TEST(ExtTest, NewestTableFirstAndFirstRowOfATable) {
    Ext::reset();
    static const UsrFunction older[] = {
        {"length", fOld, 1, 1}, {"only_old", fOld, 0, 0}, {nullptr, nullptr, 0, 0}};
    static const UsrFunction empty[] = {{nullptr, nullptr, 0, 0}};
    static const UsrFunction newer[] = {
        {"length", fNew, 1, 1}, {"length", fSecond, 2, 2}, {nullptr, nullptr, 0, 0}};
    Ext::registerF(older);
    Ext::registerF(empty);
    Ext::registerF(newer);
    ASSERT_NE(Ext::lookup("length"), nullptr);
    EXPECT_EQ(Ext::lookup("length")->function, fNew);
    EXPECT_EQ(Ext::lookup("only_old")->function, fOld);
    EXPECT_EQ(Ext::lookup("missing"), nullptr);
    EXPECT_EQ(Ext::lookup("lengt"), nullptr);
    Ext::reset();
}

TEST(ExtTest, RuntimeTableHas256DistinctRowsWithSmallResultCounts) {
    std::set<std::string> names;
    for (int i = 0; i < RTS_FUNCTION_COUNT; i++) {
        ASSERT_NE(rtsFunctions[i].name, nullptr) << i;
        names.insert(rtsFunctions[i].name);
        EXPECT_TRUE(rtsFunctions[i].nRets == 0 || rtsFunctions[i].nRets == 1)
            << rtsFunctions[i].name;
        EXPECT_GE(rtsFunctions[i].nArgs, 0) << rtsFunctions[i].name;
    }
    EXPECT_EQ(names.size(), size_t(RTS_FUNCTION_COUNT));
    EXPECT_EQ(rtsFunctions[RTS_FUNCTION_COUNT].name, nullptr);
    // A few rows whose places and counts compiled code relies on.
    EXPECT_STREQ(rtsFunctions[0].name, "channel_F_read");
    EXPECT_STREQ(rtsFunctions[255].name, "error_F_raise");
    EXPECT_STREQ(rtsFunctions[113].name, "rts_input");
    EXPECT_EQ(rtsFunctions[113].nArgs, 6);
    EXPECT_EQ(rtsFunctions[113].nRets, 0);
}

class MapFileTest : public ::testing::TestWithParam<int> {
protected:
    std::string path = std::string("/tmp/mapfile_test_") + std::to_string(getpid());
    void TearDown() override {
        unlink(path.c_str());
        unlink((path + ".fifo").c_str());
        mapFileDeny = 0;
    }
};

// The file's bytes in memory of the process's own, whatever the resource
// "tovrun.mmapDisable" says: patches stay in the process, and changes made
// to the file afterwards (rewritten, cut short) do not reach the copy.
TEST_P(MapFileTest, WholeFileReadIntoMemoryOfItsOwn) {
    mapFileDeny = GetParam();
    std::ofstream(path, std::ios::binary) << "Q&V\1abc";
    int size = -1;
    char* mem = mapFile(path.c_str(), size);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(memcmp(mem, "Q&V\1abc", 7), 0);
    mem[4] = 'X';  // a breakpoint patch stays in the process
    std::ifstream in(path, std::ios::binary);
    std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(disk, std::string("Q&V\1abc", 7));
    std::ofstream(path, std::ios::binary | std::ios::in) << "zzzzzzz";
    EXPECT_EQ(memcmp(mem, "Q&V\1Xbc", 7), 0);
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    EXPECT_EQ(memcmp(mem, "Q&V\1Xbc", 7), 0);  // a mapping would fault here

    mem = mapFile(path.c_str(), size);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(size, 0);

    errno = 0;
    EXPECT_EQ(mapFile("/nonexistent/file.pzm", size), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(mapFile("/tmp", size), nullptr);
    EXPECT_EQ(errno, EISDIR);
    // A FIFO nobody writes to must not block the open.
    ASSERT_EQ(mkfifo((path + ".fifo").c_str(), 0600), 0);
    EXPECT_EQ(mapFile((path + ".fifo").c_str(), size), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

INSTANTIATE_TEST_SUITE_P(MmapDisabledOrNot, MapFileTest, ::testing::Values(0, 1));

}  // namespace
