// Large objects of the Informix back-end: BYTE and TEXT values held in a
// locator body shared by the handles assigned from it, in memory or in a
// file; LOCATE, FREE, NULL, assignment, text conversion, UNLOAD, editing,
// preview and the file for PRINT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/msg.h"
#include "runtime/errors.h"
#include "runtime/init.h"
#include "runtime/run.h"
#include "sql/informix/ixback.h"
#include "sql/sqlerrors.h"

// The loc_t sits at offset zero, so a body's address is also its loc_t's address.
static_assert(offsetof(RLocator, loc) == 0, "a body starts with its loc_t");

namespace {

// Never reset, so each name this process tries differs from the ones before.
int tempCounter = 0;
// Temporary files not yet removed, removed at the end of the run.
std::vector<std::string>& tempFiles() {
    static std::vector<std::string> files;
    return files;
}

void removeTempFiles() {
    for (const std::string& f : tempFiles())
        unlink(f.c_str());
    tempFiles().clear();
}

// Drops only the first equal entry; a name that is not in the list leaves it as it is.
void forgetTempFile(const char* name) {
    auto& files = tempFiles();
    for (size_t i = 0; i < files.size(); i++) {
        if (files[i] == name) {
            files.erase(files.begin() + static_cast<long>(i));
            return;
        }
    }
}

// A new temporary file, created empty and only by this process (a name
// that exists, a planted link included, is skipped); fatal -1355 when none
// can be created. Returns the name.
std::string newTempFile() {
    char name[64];
    // Names are "/tmp/bb", the counter padded to at least three digits, then the pid: counter 7
    // and pid 4242 give "/tmp/bb0074242". With O_EXCL the open fails with EEXIST on any existing
    // name, and only that error moves on to the next name, for up to 10000 attempts.
    for (int attempt = 0; attempt < 10000; attempt++) {
        std::snprintf(name, sizeof name, "/tmp/bb%3.3d%d", tempCounter++,
                      static_cast<int>(getpid()));
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            close(fd);
            // The exit removal is registered whenever a name is added to an empty list.
            if (tempFiles().empty())
                rtsAtExit(removeTempFiles);
            tempFiles().push_back(name);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    // name holds the last name tried; it becomes the text of the error message.
    rtsSetFormMsg(name);
    runError(SQL_ERR_TEMPFILE);
}

// Any loctype other than LOCFNAME counts as memory.
bool isMemory(const loc_t& l) { return l.loc_loctype != LOCFNAME; }

// Releases what a body holds (the buffer, or a temporary file and the
// name) without touching the rest.
void releaseContent(loc_t& l) {
    // Only a file flagged LOC_TEMPFILE is removed. A file the program named stays on disk, and
    // only its name string is freed.
    if (l.loc_loctype == LOCFNAME) {
        if (l.lc_union.lc_file.lc_fname) {
            if (l.loc_oflags & LOC_TEMPFILE) {
                unlink(l.lc_union.lc_file.lc_fname);
                forgetTempFile(l.lc_union.lc_file.lc_fname);
            }
            std::free(l.lc_union.lc_file.lc_fname);
            l.lc_union.lc_file.lc_fname = nullptr;
        }
    } else {
        // The pointers are cleared so that a later release or free does not free the buffer twice.
        std::free(l.lc_union.lc_mem.lc_buffer);
        l.lc_union.lc_mem.lc_buffer = nullptr;
        l.lc_union.lc_mem.lc_currdata_p = nullptr;
    }
}

// The bytes of a memory value (none for NULL).
int memorySize(const loc_t& l) {
    // Indicator -1 is NULL; a negative size or a missing buffer also reads as zero bytes.
    if (l.loc_indicator == -1 || l.loc_size < 0 || !l.lc_union.lc_mem.lc_buffer)
        return 0;
    return l.loc_size;
}

// A memory value written to a new temporary file; its name, or empty
// when the file cannot be written.
std::string memoryToTempFile(const loc_t& l) {
    // newTempFile leaves the file empty and listed for removal; it is reopened here to be written.
    // On a failed write or close the file is removed and taken off the list.
    std::string name = newTempFile();
    int fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    bool ok =
        fd >= 0 && fileWriteAll(fd, l.lc_union.lc_mem.lc_buffer, static_cast<size_t>(memorySize(l)),
                                false, fileRetryAtOnce) == 0;
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (!ok) {
        unlink(name.c_str());
        forgetTempFile(name.c_str());
        return std::string();
    }
    return name;
}

// A file name as one word of a shell command.
std::string shellQuoted(const char* s) {
    // Each ' becomes '\'' (close, an escaped quote, reopen), so a'b becomes 'a'\''b'.
    std::string out = "'";
    for (; *s; s++) {
        if (*s == '\'')
            out += "'\\''";
        else
            out += *s;
    }
    return out + "'";
}

// A NULL memory value has no buffer, and its size, buffer size, indicator and status are all -1.
void makeNull(loc_t& l) {
    std::free(l.lc_union.lc_mem.lc_buffer);
    l.lc_union.lc_mem.lc_buffer = nullptr;
    l.lc_union.lc_mem.lc_currdata_p = nullptr;
    l.lc_union.lc_mem.lc_bufsize = -1;
    l.loc_size = -1;
    l.loc_indicator = -1;
    l.loc_status = -1;
}

// A memory value takes buf (malloc'd, size bytes) as its content.
void takeBuffer(loc_t& l, char* buf, size_t size) {
    // The old buffer is freed before buf is stored, so buf must be a different allocation; the loc
    // owns buf from here on.
    l.loc_indicator = 0;
    l.loc_status = 0;
    std::free(l.lc_union.lc_mem.lc_buffer);
    l.lc_union.lc_mem.lc_buffer = buf;
    l.lc_union.lc_mem.lc_currdata_p = buf;
    l.lc_union.lc_mem.lc_bufsize = static_cast<int32_t>(size);
    l.loc_size = static_cast<int32_t>(size);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Characters other than 0-9 and a-f give 0.
    return 0;
}

}  // namespace

// The kind is not used here; a body that already exists is kept.
void Locator::locInit(int) {
    if (!body)
        body = new RLocator();
}

void Locator::locInitNull() {
    if (!body)
        return;
    loc_t& l = body->loc;
    l.loc_indicator = -1;
    // A file value is made NULL by its indicator and by cutting the file to zero bytes; a memory
    // value keeps its buffer.
    if (l.loc_loctype == LOCFNAME && l.lc_union.lc_file.lc_fname)
        truncate(l.lc_union.lc_file.lc_fname, 0);
}

// A handle without a body is not NULL here.
int Locator::locIsNull() const { return body && body->loc.loc_indicator == -1; }

void Locator::locAssign(Locator* other) {
    if (!other->body)
        other->body = new RLocator();
    // The other's body first, then this handle's old one let go: LET b = b
    // keeps its value.
    RLocator* shared = other->body;
    if (shared == body)
        return;
    // share counts the handles beyond the first, so a body with share 0 has one handle.
    shared->share++;
    locAutoFree();
    body = shared;
}

void Locator::locAutoFree() {
    if (!body)
        return;
    // Only the last handle frees the content and the body. After LET b = a, share is 1; freeing a
    // brings it to 0, and freeing b then deletes the body.
    if (body->share > 0) {
        body->share--;
    } else {
        releaseContent(body->loc);
        delete body;
    }
    body = nullptr;
}

void Locator::locFree() {
    if (!body)
        return;
    loc_t& l = body->loc;
    // Unlike releaseContent, this removes the file whatever its flags.
    if (l.loc_loctype == LOCFNAME) {
        if (l.lc_union.lc_file.lc_fname) {
            unlink(l.lc_union.lc_file.lc_fname);
            forgetTempFile(l.lc_union.lc_file.lc_fname);
            std::free(l.lc_union.lc_file.lc_fname);
        }
    } else {
        std::free(l.lc_union.lc_mem.lc_buffer);
    }
    // Zeroing the loc keeps the body and its share count, so every handle that shares the body
    // sees the emptied value.
    std::memset(&l, 0, sizeof l);
}

void Locator::locLocateInMemory(int kind) {
    locInit(kind);
    loc_t& l = body->loc;
    // Released before loctype changes, since releaseContent reads loctype to choose which part of
    // the union to free.
    releaseContent(l);
    l.loc_type = kind ? SQLBYTES : SQLTEXT;
    l.loc_size = -1;
    l.loc_oflags = 0;
    l.loc_loctype = LOCMEMORY;
    l.lc_union.lc_mem.lc_bufsize = -1;
    l.lc_union.lc_mem.lc_buffer = nullptr;
    l.lc_union.lc_mem.lc_currdata_p = nullptr;
    l.lc_union.lc_mem.lc_mflags = 0;
    l.loc_indicator = -1;
}

void Locator::locLocateInFile(int kind, const char* name) {
    locInit(kind);
    loc_t& l = body->loc;
    releaseContent(l);
    l.loc_type = kind ? SQLBYTES : SQLTEXT;
    l.loc_size = -1;
    l.loc_loctype = LOCFNAME;
    l.loc_oflags = 0;
    std::string file;
    // A null or empty name gives a temporary file, flagged so that a release removes it.
    if (!name || !*name) {
        file = newTempFile();
        l.loc_oflags = LOC_TEMPFILE;
    } else {
        file = name;
    }
    l.lc_union.lc_file.lc_fname = strdup(file.c_str());
    l.lc_union.lc_file.lc_position = 0;
    l.lc_union.lc_file.lc_fd = 0;
    // A file value starts as not NULL, while a memory value starts as NULL.
    l.loc_indicator = 0;
    l.loc_oflags |= LOC_FILE;
}

int Locator::locAssignChar(const char* text) {
    if (!body || !isMemory(body->loc))
        return 0;
    loc_t& l = body->loc;
    size_t len = std::strlen(text);
    if (len == 0) {
        makeNull(l);
        return 0;
    }
    // BYTE text is hex, two characters per byte; a trailing odd character is dropped, so "4a6"
    // gives the single byte 0x4a.
    size_t size = l.loc_type == SQLBYTES ? len / 2 : len;
    // At least one byte is allocated, so "4" (size 0) still gets a buffer and becomes a non-NULL
    // value of zero bytes.
    char* buf = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (l.loc_type == SQLBYTES) {
        for (size_t i = 0; i < size; i++)
            buf[i] = static_cast<char>(hexDigit(text[2 * i]) << 4 | hexDigit(text[2 * i + 1]));
    } else {
        std::memcpy(buf, text, len);
    }
    takeBuffer(l, buf, size);
    return 0;
}

int Locator::locAssignBytes(const char* data, size_t n) {
    if (!body || !isMemory(body->loc))
        return 0;
    loc_t& l = body->loc;
    // Zero bytes are stored as NULL.
    if (n == 0) {
        makeNull(l);
        return 0;
    }
    char* buf = static_cast<char*>(std::malloc(n));
    std::memcpy(buf, data, n);
    takeBuffer(l, buf, n);
    return 0;
}

int Locator::locWriteFile(FILE* f, int delimiter) {
    // Only memory values are written; a file value writes nothing and returns 0.
    if (!body || !isMemory(body->loc))
        return 0;
    const loc_t& l = body->loc;
    int n = memorySize(l);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(l.lc_union.lc_mem.lc_buffer);
    if (l.loc_type == SQLBYTES) {
        // A digit that is the delimiter is escaped as any text is, so that
        // LOAD reads the value back.
        static const char hex[] = "0123456789abcdef";
        // Each byte is written as two lowercase hex digits, high one first: 0x3f gives "3f".
        for (int i = 0; i < n; i++)
            for (char digit : {hex[p[i] >> 4], hex[p[i] & 15]}) {
                if (digit == delimiter)
                    std::putc('\\', f);
                std::putc(digit, f);
            }
    } else {
        for (int i = 0; i < n; i++) {
            // Newline, backslash and the delimiter are each preceded by a backslash.
            if (p[i] == '\n' || p[i] == '\\' || p[i] == static_cast<unsigned char>(delimiter))
                std::putc('\\', f);
            std::putc(p[i], f);
        }
    }
    // ferror reports any error on the stream so far, not only errors from these writes.
    return std::ferror(f) ? -1 : 0;
}

int Locator::locEdit(const char* editor) {
    if (!body)
        return 0;
    loc_t& l = body->loc;
    // A file value is edited where it is and then counts as not NULL.
    if (!isMemory(l)) {
        if (!l.lc_union.lc_file.lc_fname)
            return 0;
        std::string command = std::string(editor) + " " + shellQuoted(l.lc_union.lc_file.lc_fname);
        tovRun(command.c_str(), 0);
        l.loc_indicator = 0;
        l.loc_status = 0;
        return 0;
    }
    // A memory value is written to a temporary file, edited there, read back, and then the file is
    // removed.
    std::string file = memoryToTempFile(l);
    if (file.empty())
        return 0;
    std::string command = std::string(editor) + " " + shellQuoted(file.c_str());
    tovRun(command.c_str(), 0);
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat sb;
        std::free(l.lc_union.lc_mem.lc_buffer);
        l.lc_union.lc_mem.lc_buffer = nullptr;
        // A size beyond INT32_MAX does not fit loc_size, so the value becomes NULL.
        if (fstat(fd, &sb) != 0 || sb.st_size < 0 || sb.st_size > INT32_MAX) {
            makeNull(l);
        } else {
            size_t size = static_cast<size_t>(sb.st_size);
            char* buf = static_cast<char*>(std::malloc(size > 0 ? size : 1));
            size_t got = 0;
            // After a short read or a failed read, the value keeps only the bytes read, and its
            // size is set to that count.
            while (got < size) {
                ssize_t r = read(fd, buf + got, size - got);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                got += static_cast<size_t>(r);
            }
            l.lc_union.lc_mem.lc_buffer = buf;
            l.lc_union.lc_mem.lc_currdata_p = buf;
            l.lc_union.lc_mem.lc_bufsize = static_cast<int32_t>(got);
            l.loc_size = static_cast<int32_t>(got);
            l.loc_indicator = 0;
            l.loc_status = 0;
        }
        close(fd);
    }
    // The file is removed whether or not it could be reopened.
    unlink(file.c_str());
    forgetTempFile(file.c_str());
    return 0;
}

int Locator::locReadBuffer(char* buffer, int len) {
    if (!body)
        return -1;
    // When len is 0 or less, nothing is written into buffer.
    if (len <= 0)
        return 0;
    buffer[0] = 0;
    const loc_t& l = body->loc;
    int n = 0;
    if (isMemory(l)) {
        n = memorySize(l);
        if (n > len)
            n = len;
        if (n > 0)
            std::memcpy(buffer, l.lc_union.lc_mem.lc_buffer, static_cast<size_t>(n));
    } else {
        if (!l.lc_union.lc_file.lc_fname)
            return 0;
        // The file is read from its start on every call, up to len bytes.
        int fd = open(l.lc_union.lc_file.lc_fname, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        while (n < len) {
            ssize_t r = read(fd, buffer + n, static_cast<size_t>(len - n));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            n += static_cast<int>(r);
        }
        close(fd);
    }
    // Bytes that isprint rejects in the current locale, such as a tab or a newline, are shown as
    // '?'; n is the count, and the buffer is not terminated after it.
    for (int i = 0; i < n; i++)
        if (!std::isprint(static_cast<unsigned char>(buffer[i])))
            buffer[i] = '?';
    return n;
}

const char* Locator::getBlobFileName() {
    if (!body)
        return nullptr;
    loc_t& l = body->loc;
    // The memory value becomes a temporary file in place, so every handle sharing the body sees
    // the file form. locFree clears the loc, and the type, size and indicator are then put back.
    if (isMemory(l)) {
        std::string file = memoryToTempFile(l);
        if (file.empty())
            return nullptr;
        int32_t type = l.loc_type;
        int32_t size = l.loc_size;
        int32_t indicator = l.loc_indicator;
        locFree();
        l.loc_loctype = LOCFNAME;
        l.loc_type = type;
        l.loc_size = size;
        l.loc_indicator = indicator;
        l.lc_union.lc_file.lc_fname = strdup(file.c_str());
        l.loc_oflags = LOC_TEMPFILE | LOC_FILE;
    }
    // The body owns the name, which stays valid until the content is released.
    return l.lc_union.lc_file.lc_fname;
}

void Locator::locDebug() {
    if (!body)
        return;
    const loc_t& l = body->loc;
    std::fprintf(stderr, "{type:%s",
                 l.loc_type == SQLBYTES ? "BYTE" : (l.loc_type == SQLTEXT ? "TEXT" : "???"));
    std::fprintf(stderr, " indicator:%ld", static_cast<long>(l.loc_indicator));
    std::fprintf(stderr, " status:%d", l.loc_status);
    std::fprintf(
        stderr, " loctype:%s",
        l.loc_loctype == LOCMEMORY ? "MEMORY" : (l.loc_loctype == LOCFNAME ? "FNAME" : "???"));
    if (l.loc_loctype == LOCFNAME) {
        std::fprintf(stderr, " fname:'%s'",
                     l.lc_union.lc_file.lc_fname ? l.lc_union.lc_file.lc_fname : "");
        std::fprintf(stderr, " fd:%d\n", l.lc_union.lc_file.lc_fd);
        std::fprintf(stderr, " position:%ld", static_cast<long>(l.lc_union.lc_file.lc_position));
    } else {
        std::fprintf(stderr, " bufsize:%ld", static_cast<long>(l.lc_union.lc_mem.lc_bufsize));
        std::fprintf(stderr, " buffer:%d",
                     static_cast<int>(reinterpret_cast<uintptr_t>(l.lc_union.lc_mem.lc_buffer)));
        std::fprintf(
            stderr, " currdata_p:%d",
            static_cast<int>(reinterpret_cast<uintptr_t>(l.lc_union.lc_mem.lc_currdata_p)));
        std::fprintf(stderr, " mflags:%d", l.lc_union.lc_mem.lc_mflags);
    }
    std::fprintf(stderr, " size:%ld", static_cast<long>(l.loc_size));
    std::fprintf(stderr, " oflags:%d}", l.loc_oflags);
}
