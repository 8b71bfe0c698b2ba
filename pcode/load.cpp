/*
 * Keeps the loader's shared read state in Load's statics: ip, end and fileName point into the
 * image being read, and loadImage saves and restores them around its work. loadPCode maps a file,
 * records it as an image kept until reset, and hands it to loadImage, which walks one or more
 * images that each start with "Q&V" followed by tagged records. Every fatal error goes through
 * lError or lSysError to the replaceable errorProc; if that hook returns, the process exits with
 * 255. loadDeep loads and links the modules of functions that still have no code, and reset
 * releases images, arena and tables.
 */
#include "pcode/load.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "pcode/arena.h"
#include "pcode/glob.h"
#include "pcode/loader.h"
#include "pcode/module.h"
#include "runtime/init.h"

using namespace loader;

uint8_t* Load::ip = nullptr;
const uint8_t* Load::end = nullptr;
const char* Load::fileName = nullptr;
int Load::tSize = 0;
const char* Load::progDir = ".";

namespace {

// A null text becomes a default MsgArg instead of a text argument.
MsgArg textArg(const char* s) { return s ? MsgArg(s) : MsgArg(); }

// errno is set from sysErrno before msgSysError, so the system-error form reports that error and
// not whatever rtsExit left in errno.
[[noreturn]] void defaultLoadError(int n, int sysErrno, const char* a, const char* b,
                                   const char* c) {
    rtsExit();
    if (sysErrno) {
        errno = sysErrno;
        msgSysError(n, textArg(a), textArg(b), textArg(c));
    }
    msgError(n, textArg(a), textArg(b), textArg(c));
}

// Files read by the loader, released only by reset().
struct Image {
    uint8_t* mem;
    int size;
    // Both stay 0 when stat fails; loadedFrom skips such images.
    dev_t device;  // the file read (0 and 0 when it cannot be told)
    ino_t inode;
};
std::vector<Image>& images() {
    static std::vector<Image> v;
    return v;
}

}  // namespace

namespace loader {

// Names truncName, which loadImage sets before each record it reads.
[[noreturn]] void truncated() { Load::lError(LOAD_ERR_DAMAGED, truncName); }

[[noreturn]] void malformed(const char* what) {
    Load::lError(LOAD_ERR_MALFORMED, Load::fileName, what);
}

// The copy includes the terminator and lives in the arena until PcArena::reset.
char* arenaCopy(const char* s) {
    size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(PcArena::alloc(n));
    memcpy(p, s, n);
    return p;
}

}  // namespace loader

LoadErrorProc Load::errorProc = defaultLoadError;

// Each argument is rendered into its own string that lives until errorProc returns, so the
// pointers the hook gets stay valid; an Int argument of 42 arrives as "42", and a None argument as
// a null pointer.
void Load::lError(int n, MsgArg a, MsgArg b, MsgArg c) {
    // The texts are composed here so that the hook gets plain strings.
    auto text = [](const MsgArg& x, std::string& s) -> const char* {
        if (x.kind == MsgArg::None)
            return nullptr;
        if (x.kind == MsgArg::Text)
            s = x.s ? x.s : "";
        else if (x.kind == MsgArg::Int)
            s = std::to_string(x.i);
        else if (x.kind == MsgArg::Uint)
            s = std::to_string(x.u);
        else
            s = std::to_string(x.d);
        return s.c_str();
    };
    std::string sa, sb, sc;
    errorProc(n, 0, text(a, sa), text(b, sb), text(c, sc));
    // Reached only when errorProc returns, which keeps the [[noreturn]] promise.
    exit(255);
}

void Load::lSysError(int n, int sysErrno, const char* name) {
    // A zero sysErrno becomes EIO, so the hook is always given a system error.
    errorProc(n, sysErrno ? sysErrno : EIO, name, nullptr, nullptr);
    exit(255);
}

void Load::loadImage(const char* name, uint8_t* mem, int size) {
    // The caller's read position and file name are restored at the end.
    uint8_t* savedIp = ip;
    const uint8_t* savedEnd = end;
    const char* savedName = fileName;
    ip = mem;
    end = mem + size;
    fileName = arenaCopy(name);
    for (;;) {
        // An image shorter than the three magic bytes is reported with an empty name.
        if (end - ip < 3)
            lError(LOAD_ERR_NOT_PCODE, "");
        if (memcmp(ip, "Q&V", 3) != 0)
            lError(LOAD_ERR_NOT_PCODE, fileName);
        ip += 3;
        bool another = false;
        // Tag 0 must carry version 5, tag 1 names a module to scan, tag 2 is a directory, and a
        // 'Q' starts another image in the same buffer.
        while (ip < end && !another) {
            // Reset before every record so that truncated() names this file.
            truncName = fileName;
            unsigned tag = *ip++;
            switch (tag) {
                case 0:
                    if (rdU16() != 5)
                        lError(LOAD_ERR_VERSION, fileName);
                    break;
                case 1: {
                    const char* mname = rdName();
                    mScann(Module::mFindOrCreate(mname));
                    break;
                }
                case 2:
                    readDirectory();
                    break;
                case 'Q':
                    // Steps back onto the 'Q' so the outer loop checks the whole "Q&V" of the next
                    // image.
                    ip--;
                    another = true;
                    break;
                default:
                    lError(LOAD_ERR_DAMAGED, fileName);
            }
        }
        if (!another)
            break;
    }
    ip = savedIp;
    end = savedEnd;
    fileName = savedName;
}

void Load::loadPCode(const char* name) {
    int size = 0;
    char* mem = mapFile(name, size);
    if (!mem) {
        // A directory or a file that cannot be mapped gets its own error; any other failure is
        // reported with its errno.
        if (errno == EISDIR || errno == EINVAL)
            lError(LOAD_ERR_NOT_REGULAR, name);
        if (errno == EFBIG)
            lError(LOAD_ERR_TOO_LARGE, name);
        lSysError(LOAD_ERR_OPEN, errno, name);
    }
    struct stat st = {};
    // A failed stat leaves device and inode at 0, so loadedFrom never matches this image.
    if (stat(name, &st) != 0)
        st.st_dev = st.st_ino = 0;
    images().push_back({reinterpret_cast<uint8_t*>(mem), size, st.st_dev, st.st_ino});
    loadImage(name, reinterpret_cast<uint8_t*>(mem), size);
}

void Load::loadDeep() {
    // A stub in a module already flagged MF_SCANNED is an error at once; otherwise the module is
    // loaded and linked, and a nonzero link result is passed to lError as the error number.
    for (FunctionI* f = FunctionI::first; f; f = f->next) {
        if (f->code)
            continue;
        Module* m = f->module;
        if (m->flags & MF_SCANNED)
            lError(LOAD_ERR_NO_FUNCTION, m->name, f->name);
        m->mLoad();
        if (int r = m->mLink(0))
            lError(r);
        // Loading the module did not give this function code.
        if (!f->code)
            lError(LOAD_ERR_NO_FUNCTION, m->name, f->name);
    }
}

bool Load::loadedFrom(unsigned long long device, unsigned long long inode) {
    for (const Image& im : images())
        if ((im.device || im.inode) && im.device == device && im.inode == inode)
            return true;
    return false;
}

// The images are freed and the arena is reset before the read state is cleared, since fileName
// points into the arena.
void Load::reset() {
    Module::first = nullptr;
    FunctionI::first = nullptr;
    Glob::reset();
    moduleIndexReset();
    for (const Image& im : images())
        free(im.mem);
    images().clear();
    PcArena::reset();
    storageTotal = 0;
    ip = nullptr;
    end = nullptr;
    fileName = nullptr;
    tSize = 0;
    progDir = ".";
}
