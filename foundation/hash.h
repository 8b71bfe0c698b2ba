// String-keyed open-addressing hash table from NUL-terminated keys to
// untyped pointers. Keys are stored as given, never copied; there is no
// removal. Iteration follows slot order, which callers may rely on (the
// resource walk of the front end does).
//
// The slot of every key is the one the PJW hash and its probe sequence
// give (first probe at h mod S, then a step, then one slot at a time), so
// the slot order is that of the plain algorithm. Two aids keep every
// operation near constant time whatever the keys' hashes (keys such as
// "k1", "k2" ... crowd into long runs under the PJW hash): an index by a
// second, well-mixing hash finds a present key without walking its run,
// and "next free" links with path halving find the empty slot that the
// probe sequence would reach for a new key.
#pragma once

#include <cstdint>

class CHashBase {
public:
    const char** keys;
    void** values;
    unsigned char* states;  // 0 empty, 1 used
    int slots;              // 256 times a power of two
    int count;

    CHashBase();
    CHashBase(const CHashBase&) = delete;
    CHashBase& operator=(const CHashBase&) = delete;
    ~CHashBase();

    // The value under key; null when absent or key is null.
    void* get(const char* key) const;
    // Adds the pair when key is absent: 1; present or null key: 0.
    int insert(const char* key, void* value);
    // As insert, but a present key gets the new value: 1 (0 for null).
    int set(const char* key, void* value);

    // First used key slot in slot order, or null; next moves to the next
    // used slot, or to null after the last.
    const char** first() const;
    void next(const char**& slot) const;
    // The value of a slot that first or next gave.
    void* valueOf(const char* const* slot) const;

    // The PJW hash of the key's bytes.
    static uint32_t hashpjw(const char* key);

private:
    uint32_t* mixed;    // per slot: the second hash of its key
    int32_t* freeLink;  // per slot: toward the next empty slot (itself when empty)
    int32_t* index;     // 2 * slots entries: slot + 1 of a key, 0 empty

    // Slot of key, or -1 when absent.
    int find(const char* key, uint32_t mixedHash) const;
    // The empty slot where the probe sequence of a new key ends.
    int freeSlot(const char* key);
    int nextFree(int slot);
    void store(int slot, const char* key, uint32_t mixedHash, void* value);
    void add(const char* key, uint32_t mixedHash, void* value);
    void resize(int needed);
};
