/*
 * Registers a VFS that copies SQLite's default one but opens a connection's temporary database as
 * an in-memory file. The open hook checks SQLITE_OPEN_TEMP_DB and passes every other open to the
 * default VFS's xOpen. For a temporary database it fills the slot SQLite allocated as a MemFile,
 * whose methods read, write and truncate a growable heap buffer. Locking, syncing and file
 * controls do nothing, because the file belongs to one connection. Registration happens once, on
 * the first call of ixTempVfs.
 */
#include "sql/informix/ixtempvfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* VFS_NAME = "tov-tempmem";
constexpr int SECTOR_SIZE = 4096;

// The temporary database's file: its bytes in memory, private to the
// connection (so no locks), gone when closed.
struct MemFile {
    sqlite3_file base;
    char* data;
    sqlite3_int64 size;
    sqlite3_int64 capacity;
};

// The cast holds because open placed a MemFile in the slot, and szOsFile sizes that slot to fit
// one; base must stay the first member.
MemFile& mem(sqlite3_file* f) { return *reinterpret_cast<MemFile*>(f); }

int memClose(sqlite3_file* f) {
    std::free(mem(f).data);
    mem(f).data = nullptr;
    return SQLITE_OK;
}

int memRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    const MemFile& m = mem(f);
    // Bytes available from offset, clipped to the file's size; a read at or past the end gets
    // none. For example, size 100, offset 90 and amount 20 give have 10.
    sqlite3_int64 have = offset < m.size ? std::min<sqlite3_int64>(amount, m.size - offset) : 0;
    if (have > 0)
        std::memcpy(buf, m.data + offset, static_cast<size_t>(have));
    if (have == amount)
        return SQLITE_OK;
    // SQLite expects the unread tail of a short read to be zero-filled, and it takes
    // SQLITE_IOERR_SHORT_READ as reading past the end rather than as a failure.
    std::memset(static_cast<char*>(buf) + have, 0, static_cast<size_t>(amount - have));
    return SQLITE_IOERR_SHORT_READ;
}

int memWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    MemFile& m = mem(f);
    sqlite3_int64 end = offset + amount;
    if (end > m.capacity) {
        // The buffer at least doubles, so a file written page by page is copied a bounded number
        // of times. For example, capacity 8192 and a write ending at 12288 grow the buffer to
        // 16384.
        sqlite3_int64 capacity = std::max<sqlite3_int64>(end, 2 * m.capacity);
        char* grown = static_cast<char*>(std::realloc(m.data, static_cast<size_t>(capacity)));
        if (!grown)
            return SQLITE_IOERR_NOMEM;
        m.data = grown;
        m.capacity = capacity;
    }
    // A write past the end leaves a gap, and zeroing it keeps the bytes between the old size and
    // offset defined for later reads.
    if (offset > m.size)
        std::memset(m.data + m.size, 0, static_cast<size_t>(offset - m.size));
    std::memcpy(m.data + offset, buf, static_cast<size_t>(amount));
    m.size = std::max(m.size, end);
    return SQLITE_OK;
}

int memTruncate(sqlite3_file* f, sqlite3_int64 size) {
    MemFile& m = mem(f);
    // Only the logical size shrinks and the buffer keeps its capacity; a truncate to a larger size
    // leaves the file as it is.
    m.size = std::min(m.size, size);
    return SQLITE_OK;
}

int memSync(sqlite3_file*, int) { return SQLITE_OK; }

int memFileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = mem(f).size;
    return SQLITE_OK;
}

int memLock(sqlite3_file*, int) { return SQLITE_OK; }

int memCheckReservedLock(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}

// SQLITE_NOTFOUND tells SQLite that no file control is handled here.
int memFileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }

int memSectorSize(sqlite3_file*) { return SECTOR_SIZE; }

int memDeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1 method tables are not asked for the shared-memory or fetch entries.
const sqlite3_io_methods memMethods = {
    .iVersion = 1,
    .xClose = memClose,
    .xRead = memRead,
    .xWrite = memWrite,
    .xTruncate = memTruncate,
    .xSync = memSync,
    .xFileSize = memFileSize,
    .xLock = memLock,
    .xUnlock = memLock,
    .xCheckReservedLock = memCheckReservedLock,
    .xFileControl = memFileControl,
    .xSectorSize = memSectorSize,
    .xDeviceCharacteristics = memDeviceCharacteristics,
    // No shared memory (the journal of a temporary database is never WAL),
    // no memory mapping.
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// The default VFS, captured at registration; open forwards every file that is not a temporary
// database to it.
sqlite3_vfs* base = nullptr;
// A copy of the default VFS with its name, open and file size replaced; it has static storage
// because SQLite keeps a pointer to it while it is registered.
sqlite3_vfs vfs;

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    if (!(flags & SQLITE_OPEN_TEMP_DB))
        return base->xOpen(base, name, f, flags, outFlags);
    MemFile& m = mem(f);
    // Every field is set here, before pMethods is published, so nothing depends on what the slot
    // held.
    m.data = nullptr;
    m.size = m.capacity = 0;
    m.base.pMethods = &memMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

}  // namespace

const char* ixTempVfs() {
    // A function-local static runs the lambda once, on the first call, with thread-safe
    // initialisation; later calls reuse its result.
    static const bool registered = [] {
        base = sqlite3_vfs_find(nullptr);
        if (!base)
            return false;
        // Everything else is the default VFS's own.
        vfs = *base;
        vfs.pNext = nullptr;
        vfs.zName = VFS_NAME;
        // Each slot SQLite allocates for this VFS must hold either a default-VFS file or a
        // MemFile, so it takes the larger of the two sizes.
        vfs.szOsFile = std::max(base->szOsFile, static_cast<int>(sizeof(MemFile)));
        vfs.xOpen = open;
        // Passing 0 registers the VFS without making it the default, so a connection uses it only
        // by name.
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return registered ? VFS_NAME : nullptr;
}
