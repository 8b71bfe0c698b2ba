// Compiled message files (.cmg): the format shared by the reader and the
// message compiler, and the reader HelpFile used for messages and HELP texts.
//
// Layout, all numbers big-endian: reserved u16, entry count u16, then count
// index entries {int16 number, uint16 length, uint32 offset from the start
// of the file} sorted by number, then the texts, each followed by a 0 byte.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr unsigned MSG_HEADER_SIZE = 4;
constexpr unsigned MSG_ENTRY_SIZE = 8;
constexpr unsigned MSG_MAX_ENTRIES = 32768;  // what one compilation may hold
constexpr unsigned MSG_MAX_TEXT = 65535;     // the length field is 16 bits

// One index entry in host order.
struct MsgIndexEntry {
    int16_t key;
    uint16_t length;
    uint32_t offset;
};

// Big-endian value in place to host order.
void swapUInt(uint32_t* v);
void swapShort(int16_t* v);
void swapUShort(uint16_t* v);

// One open compiled message or help file.
class HelpFile {
public:
    FILE* hfStream = nullptr;
    uint16_t hfHeader = 0;  // bytes 0-1 as read; not used
    uint16_t hfCount = 0;
    MsgIndexEntry* hfIndex = nullptr;
    char* hfText = nullptr;  // the text of the last successful hfRead
    uint32_t hfTextCap = 0;
    bool hfSorted = false;  // index in ascending order: lookups may bisect

    HelpFile() = default;
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;
    ~HelpFile();

    // Closes what was open, then opens path and reads its index. 0, or -1
    // (count 0) when the file cannot be opened or read, its index is short,
    // or an entry points outside the file.
    int hfOpen(const char* path);
    // Reads the text of the first index entry whose number is key into
    // hfText. 0; -1 when no entry has the key (hfText unchanged) or the text
    // cannot be read whole (hfText empty).
    int hfRead(int key);
    // Reads the text of index entry i (0 to hfCount-1), as hfRead does.
    int hfReadAt(int i);
    // Closes the file and releases the index; the text buffer stays.
    void hfClose();
    // Index position of the first entry with the key, or -1.
    int hfFind(int key) const;
};
