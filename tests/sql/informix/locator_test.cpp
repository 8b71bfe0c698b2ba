// BYTE and TEXT locators of the Informix back-end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/init.h"
#include "sql/informix/ixback.h"
#include "tests/lib/child.h"

namespace {

// Holds a Locator with no body until a locLocate call makes one, and frees it at scope end; l()
// needs that body, and bytes() reads only the memory buffer, giving "" for a size of 0 or the -1
// of NULL.
struct Blob {
    Locator loc{nullptr};
    ~Blob() { loc.locAutoFree(); }
    const loc_t& l() const { return loc.body->loc; }
    std::string bytes() const {
        return l().loc_size > 0 ? std::string(l().lc_union.lc_mem.lc_buffer, l().loc_size) : "";
    }
};

// lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat sb;
    return lstat(path.c_str(), &sb) == 0;
}

}  // namespace

TEST(Locator, AssignFromText) {
    Blob b;
    // With 1, as for BYTE, text is read as pairs of hexadecimal digits; with 0, as for TEXT, it is
    // taken as it stands.
    b.loc.locLocateInMemory(1);
    EXPECT_TRUE(b.loc.locIsNull());
    ASSERT_EQ(b.loc.locAssignChar("0aff"), 0);
    EXPECT_EQ(b.bytes(), std::string("\x0a\xff", 2));
    EXPECT_FALSE(b.loc.locIsNull());
    // Upper-case digits count 0; an odd last digit is left out.
    b.loc.locAssignChar("0AFF1");
    EXPECT_EQ(b.bytes(), std::string("\x00\x00", 2));

    Blob t;
    t.loc.locLocateInMemory(0);
    t.loc.locAssignChar("line\n");
    EXPECT_EQ(t.bytes(), "line\n");
    t.loc.locAssignChar("");
    EXPECT_TRUE(t.loc.locIsNull());
    EXPECT_EQ(t.l().loc_size, -1);
    EXPECT_EQ(t.l().lc_union.lc_mem.lc_buffer, nullptr);
    EXPECT_EQ(t.l().loc_status, -1);
}

TEST(Locator, SharingAndLetToItself) {
    // The counters are snapshots, so only the bodies made and deleted in this scope are counted.
    uint32_t made = PoolCounted<Locator>::cNew, gone = PoolCounted<Locator>::cDelete;
    {
        Blob a, b;
        a.loc.locLocateInMemory(0);
        a.loc.locAssignChar("shared");
        // Assignment shares the body rather than copying it; a single body is made and a single
        // one deleted for both Blobs.
        b.loc.locAssign(&a.loc);
        EXPECT_EQ(b.loc.body, a.loc.body);
        a.loc.locAutoFree();  // the value stays for b
        EXPECT_EQ(b.bytes(), "shared");
        // LET b = b keeps the value.
        b.loc.locAssign(&b.loc);
        EXPECT_EQ(b.bytes(), "shared");
    }
    EXPECT_EQ(PoolCounted<Locator>::cNew - made, 1u);
    EXPECT_EQ(PoolCounted<Locator>::cDelete - gone, 1u);
}

// A NULL value writes nothing into an UNLOAD file; TEXT is escaped, BYTE
// written as hexadecimal digits.
TEST(Locator, WriteFile) {
    Blob nul, text, byte;
    nul.loc.locLocateInMemory(1);
    text.loc.locLocateInMemory(0);
    text.loc.locAssignChar("a|b\\c\nd");
    byte.loc.locLocateInMemory(1);
    byte.loc.locAssignChar("00ff7f");
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    // Text is escaped, each of the delimiter, a backslash and a newline getting a backslash before
    // it; '#' marks where the text ends and the byte value, as lower-case hexadecimal, begins.
    EXPECT_EQ(nul.loc.locWriteFile(f, '|'), 0);
    text.loc.locWriteFile(f, '|');
    std::fputc('#', f);
    byte.loc.locWriteFile(f, '|');
    // fclose sets buf and len to what was written; buf is then the caller's to free.
    std::fclose(f);
    EXPECT_EQ(std::string(buf, len), "a\\|b\\\\c\\\nd#00ff7f");
    std::free(buf);
}

TEST(Locator, PreviewShowsPrintableCharacters) {
    Blob t;
    t.loc.locLocateInMemory(0);
    t.loc.locAssignChar("a\tb");
    char out[8] = {};
    // The count is capped by the buffer's size; a tab shows as '?'.
    EXPECT_EQ(t.loc.locReadBuffer(out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "a?");
    EXPECT_EQ(t.loc.locReadBuffer(out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "a?b");
    Blob nul;
    nul.loc.locLocateInMemory(0);
    // A NULL value reads 0 characters, and a Locator with no body gives -1.
    EXPECT_EQ(nul.loc.locReadBuffer(out, 8), 0);
    Locator none{nullptr};
    EXPECT_EQ(none.locReadBuffer(out, 8), -1);
}

// The first temporary file of a process is /tmp/bb000<pid>; it is made by
// this process alone (a planted link is passed over), removed with its
// body, and FREE of a named file removes it.
TEST(Locator, Files) {
    // In a child, the temporary names follow the child's process id, and each exit code marks the
    // step that failed.
    ChildResult r = runChild([] {
        std::string first = "/tmp/bb000" + std::to_string(getpid());
        std::string second = "/tmp/bb001" + std::to_string(getpid());
        std::string third = "/tmp/bb002" + std::to_string(getpid());
        std::string target = makeTempDir("target") + "/victim";
        writeFile(target, "keep");
        // A link takes the second name, so the locator must pass over it to the third and leave
        // the link's target untouched.
        if (symlink(target.c_str(), second.c_str()) != 0)
            std::exit(10);
        {
            Blob t;
            t.loc.locLocateInFile(0, nullptr);
            if (t.l().lc_union.lc_file.lc_fname != first || !exists(first))
                std::exit(11);
            if (t.l().loc_oflags != (LOC_TEMPFILE | LOC_FILE))
                std::exit(12);
            Blob u;
            u.loc.locLocateInFile(0, "");
            if (t.loc.locIsNull() || u.l().lc_union.lc_file.lc_fname != third)
                std::exit(13);
        }
        if (exists(first) || exists(third))
            std::exit(14);
        if (readFile(target) != "keep")
            std::exit(15);
        unlink(second.c_str());

        std::string named = makeTempDir("named") + "/data";
        writeFile(named, "content");
        Blob n;
        n.loc.locLocateInFile(1, named.c_str());
        char out[16] = {};
        if (n.loc.locReadBuffer(out, 16) != 7)
            std::exit(16);
        // Setting a named file to NULL empties it but keeps the file; only locFree removes it.
        n.loc.locInitNull();
        if (!n.loc.locIsNull() || readFile(named) != "")
            std::exit(17);
        n.loc.locFree();
        if (exists(named))
            std::exit(18);
        std::exit(0);
    });
    EXPECT_EQ(r.code, 0) << r.err;
}

// A memory value handed to PRINT becomes a temporary file with the value.
TEST(Locator, FileForPrint) {
    ChildResult r = runChild([] {
        std::string name;
        {
            Blob t;
            t.loc.locLocateInMemory(0);
            t.loc.locAssignChar("printed text");
            // Asking for a file name writes the memory value to a temporary file and turns the
            // locator into a file locator.
            const char* file = t.loc.getBlobFileName();
            if (!file || readFile(file) != "printed text")
                std::exit(1);
            if (t.l().loc_loctype != LOCFNAME || t.l().loc_oflags != (LOC_TEMPFILE | LOC_FILE))
                std::exit(2);
            name = file;
        }
        std::exit(exists(name) ? 3 : 0);
    });
    EXPECT_EQ(r.code, 0) << r.err;
}

// The editor gets the file name as one word, whatever it holds; the edited
// file becomes the value.
TEST(Locator, EditWithAnExternalProgram) {
    ChildResult r = runChild([] {
        std::string dir = makeTempDir("edit");
        std::string editor = dir + "/editor";
        // The script writes "edited:" and its argument count into its first argument, so
        // "edited:1" shows the name came as one word.
        writeFile(editor, "#!/bin/sh\nprintf 'edited:%s' \"$#\" > \"$1\"\n");
        chmod(editor.c_str(), 0755);
        Blob t;
        t.loc.locLocateInMemory(0);
        t.loc.locAssignChar("before");
        t.loc.locEdit(editor.c_str());
        if (t.bytes() != "edited:1")
            std::exit(1);
        // In the directory, any part of the odd name run as a command would leave a file named
        // pwned there.
        if (chdir(dir.c_str()) != 0)
            std::exit(3);
        std::string odd = dir + "/a b;touch pwned;'x'";
        writeFile(odd, "old");
        Blob f;
        f.loc.locLocateInFile(0, odd.c_str());
        f.loc.locEdit(editor.c_str());
        if (readFile(odd) != "edited:1" || exists(dir + "/pwned"))
            std::exit(2);
        std::exit(0);
    });
    EXPECT_EQ(r.code, 0) << r.err;
}
