/*
 * Reads compiled message files. hfOpen checks that the file is regular, reads the big-endian
 * header and the whole index into host-order entries, and refuses any entry whose text would run
 * past the end of the file. hfFind maps a message number to an index position, bisecting when the
 * index turned out sorted, and hfReadAt seeks to the entry's offset and reads its text into the
 * reusable hfText buffer. The stream stays open between reads, so texts are fetched on demand
 * until hfClose or the destructor.
 */
#include "foundation/helpfile.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/file.h"

// The value is built from the bytes in memory order, so the result is the same on any host: bytes
// 00 00 01 02 give 258.
void swapUInt(uint32_t* v) {
    unsigned char b[4];
    memcpy(b, v, 4);
    *v = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}

void swapUShort(uint16_t* v) {
    unsigned char b[2];
    memcpy(b, v, 2);
    *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
}

void swapShort(int16_t* v) {
    uint16_t u;
    memcpy(&u, v, 2);
    swapUShort(&u);
    memcpy(v, &u, 2);
}

HelpFile::~HelpFile() {
    hfClose();
    free(hfText);
}

void HelpFile::hfClose() {
    if (hfStream != nullptr)
        fclose(hfStream);
    hfStream = nullptr;
    free(hfIndex);
    hfIndex = nullptr;
    hfCount = 0;
    hfSorted = false;
}

int HelpFile::hfOpen(const char* path) {
    hfClose();
    if (path == nullptr)
        return -1;
    // A regular file only: a FIFO or device must not hang the open. Texts
    // are read on demand, at offsets of 32 bits.
    long long fileBytes = 0;
    int fd = File::openRegular(path, UINT32_MAX, fileBytes);
    if (fd < 0)
        return -1;
    hfStream = fdopen(fd, "r");
    if (hfStream == nullptr) {
        close(fd);
        return -1;
    }
    unsigned char header[MSG_HEADER_SIZE];
    if (fread(header, 1, sizeof header, hfStream) != sizeof header) {
        hfClose();
        return -1;
    }
    hfHeader = static_cast<uint16_t>(header[0] << 8 | header[1]);
    unsigned count = static_cast<unsigned>(header[2] << 8 | header[3]);
    if (count > 0) {
        // count comes from two bytes, so it is at most 65535 and the product cannot overflow.
        hfIndex = static_cast<MsgIndexEntry*>(malloc(count * sizeof(MsgIndexEntry)));
        if (hfIndex == nullptr) {
            hfClose();
            return -1;
        }
    }
    // Every text must lie inside the file: a damaged or hostile index is
    // refused here rather than read as stale or foreign bytes later.
    uint64_t fileSize = static_cast<uint64_t>(fileBytes);
    hfSorted = true;
    for (unsigned i = 0; i < count; i++) {
        MsgIndexEntry e;
        if (fread(&e.key, 2, 1, hfStream) != 1 || fread(&e.length, 2, 1, hfStream) != 1 ||
            fread(&e.offset, 4, 1, hfStream) != 1) {
            hfClose();
            return -1;
        }
        swapShort(&e.key);
        swapUShort(&e.length);
        swapUInt(&e.offset);
        // The sum is widened to 64 bits so it cannot wrap: offset 0xFFFFFFF0 with length 0x20
        // gives 0x100000010, which is larger than any size openRegular allows, instead of 0x10.
        if (static_cast<uint64_t>(e.offset) + e.length > fileSize) {
            hfClose();
            return -1;
        }
        // One descending pair turns bisection off for every lookup; equal neighbours keep it on.
        if (i > 0 && e.key < hfIndex[i - 1].key)
            hfSorted = false;
        hfIndex[i] = e;
    }
    hfCount = static_cast<uint16_t>(count);
    return 0;
}

int HelpFile::hfFind(int key) const {
    if (hfIndex == nullptr || key < INT16_MIN || key > INT16_MAX)
        return -1;
    if (hfSorted) {
        // First of the equal keys, as the linear walk would find it.
        int lo = 0, hi = hfCount;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (hfIndex[mid].key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        // With keys 3, 5, 5, 9 and key 5, lo stops at 1, the first of the two 5s.
        return lo < hfCount && hfIndex[lo].key == key ? lo : -1;
    }
    for (int i = 0; i < hfCount; i++)
        if (hfIndex[i].key == key)
            return i;
    return -1;
}

int HelpFile::hfRead(int key) { return hfReadAt(hfFind(key)); }

int HelpFile::hfReadAt(int i) {
    if (i < 0 || i >= hfCount || hfStream == nullptr)
        return -1;
    const MsgIndexEntry& e = hfIndex[i];
    // One more byte for the terminating NUL. The buffer only grows, so shorter texts reuse it.
    uint32_t need = static_cast<uint32_t>(e.length) + 1;
    if (hfTextCap < need) {
        char* text = static_cast<char*>(realloc(hfText, need));
        if (text == nullptr)
            return -1;
        hfText = text;
        hfTextCap = need;
    }
    size_t got = 0;
    if (fseek(hfStream, static_cast<long>(e.offset), SEEK_SET) == 0)
        got = fread(hfText, 1, e.length, hfStream);
    // A failed seek leaves got at 0, so it is caught here together with a short read.
    if (got != e.length) {
        hfText[0] = '\0';
        return -1;
    }
    hfText[got] = '\0';
    return 0;
}
