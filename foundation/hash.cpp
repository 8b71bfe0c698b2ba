#include "foundation/hash.h"

#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"

constexpr int HASH_INITIAL_SLOTS = 256;

template <class T>
static T* zeroed(int n) {
    T* p = static_cast<T*>(calloc(static_cast<size_t>(n), sizeof(T)));
    if (p == nullptr)
        msgNoMemory("growing a table of names");
    return p;
}

static void allocate(CHashBase& h, int slots, uint32_t*& mixed, int32_t*& freeLink,
                     int32_t*& index) {
    h.slots = slots;
    h.count = 0;
    h.keys = zeroed<const char*>(slots);
    h.values = zeroed<void*>(slots);
    h.states = zeroed<unsigned char>(slots);
    mixed = zeroed<uint32_t>(slots);
    freeLink = zeroed<int32_t>(slots);
    for (int i = 0; i < slots; i++)
        freeLink[i] = i;
    index = zeroed<int32_t>(2 * slots);
}

CHashBase::CHashBase() { allocate(*this, HASH_INITIAL_SLOTS, mixed, freeLink, index); }

CHashBase::~CHashBase() {
    free(keys);
    free(values);
    free(states);
    free(mixed);
    free(freeLink);
    free(index);
}

uint32_t CHashBase::hashpjw(const char* key) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; p++) {
        h = (h << 4) + *p;
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return h;
}

// The index's hash: FNV-1a, then mixed so that every bit counts.
static uint32_t mixHash(const char* key) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; p++) {
        h ^= *p;
        h *= 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

int CHashBase::find(const char* key, uint32_t mixedHash) const {
    uint32_t mask = 2 * static_cast<uint32_t>(slots) - 1;
    for (uint32_t i = mixedHash & mask;; i = (i + 1) & mask) {
        int32_t entry = index[i];
        if (entry == 0)
            return -1;
        int slot = entry - 1;
        if (mixed[slot] == mixedHash && strcmp(keys[slot], key) == 0)
            return slot;
    }
}

// The first empty slot at or after slot, in slot order with wrapping. A
// used slot links towards the next one; the links are shortened on the way
// (path halving), so that long runs of used slots are crossed in few steps.
int CHashBase::nextFree(int slot) {
    while (freeLink[slot] != slot) {
        freeLink[slot] = freeLink[freeLink[slot]];
        slot = freeLink[slot];
    }
    return slot;
}

// Where the PJW probe sequence ends for a key that is not in the table:
// the first probe at h mod S; the second a step of (h / S) mod S (1 when
// that is 0 or 1) further; then one slot at a time. The table is never
// more than half full, so an empty slot is always found.
int CHashBase::freeSlot(const char* key) {
    uint32_t h = hashpjw(key);
    uint32_t s = static_cast<uint32_t>(slots);
    uint32_t first = h % s;
    if (states[first] == 0)
        return static_cast<int>(first);
    uint32_t step = (h / s) % s;
    if (step <= 1)
        step = 1;
    return nextFree(static_cast<int>((first + step) % s));
}

void* CHashBase::get(const char* key) const {
    if (key == nullptr)
        return nullptr;
    int slot = find(key, mixHash(key));
    return slot >= 0 ? values[slot] : nullptr;
}

void CHashBase::store(int slot, const char* key, uint32_t mixedHash, void* value) {
    keys[slot] = key;
    values[slot] = value;
    states[slot] = 1;
    mixed[slot] = mixedHash;
    freeLink[slot] = (slot + 1) % slots;
    uint32_t mask = 2 * static_cast<uint32_t>(slots) - 1;
    uint32_t i = mixedHash & mask;
    while (index[i] != 0)
        i = (i + 1) & mask;
    index[i] = slot + 1;
    count++;
}

// Adds a key that is not in the table. The table is never more than half
// full: a new key that would pass half the slots grows the table first (so
// the 129th key of a fresh table finds 512 slots). Looking a present key up
// never grows it.
void CHashBase::add(const char* key, uint32_t mixedHash, void* value) {
    if (count + 1 > slots / 2)
        resize(count + 1);
    store(freeSlot(key), key, mixedHash, value);
}

int CHashBase::insert(const char* key, void* value) {
    if (key == nullptr)
        return 0;
    uint32_t m = mixHash(key);
    if (find(key, m) >= 0)
        return 0;
    add(key, m, value);
    return 1;
}

int CHashBase::set(const char* key, void* value) {
    if (key == nullptr)
        return 0;
    uint32_t m = mixHash(key);
    int slot = find(key, m);
    if (slot >= 0)
        values[slot] = value;
    else
        add(key, m, value);
    return 1;
}

// Every key goes into the new table in the old slot order, each by its
// probe sequence, as it would be inserted afresh.
void CHashBase::resize(int needed) {
    int newSlots = HASH_INITIAL_SLOTS;
    while (newSlots / 2 < needed)
        newSlots *= 2;
    const char** oldKeys = keys;
    void** oldValues = values;
    unsigned char* oldStates = states;
    uint32_t* oldMixed = mixed;
    int32_t* oldFreeLink = freeLink;
    int32_t* oldIndex = index;
    int oldSlots = slots;
    allocate(*this, newSlots, mixed, freeLink, index);
    for (int i = 0; i < oldSlots; i++)
        if (oldStates[i] != 0)
            store(freeSlot(oldKeys[i]), oldKeys[i], oldMixed[i], oldValues[i]);
    free(oldKeys);
    free(oldValues);
    free(oldStates);
    free(oldMixed);
    free(oldFreeLink);
    free(oldIndex);
}

const char** CHashBase::first() const {
    for (int i = 0; i < slots; i++)
        if (states[i] != 0)
            return &keys[i];
    return nullptr;
}

void CHashBase::next(const char**& slot) const {
    if (slot == nullptr)
        return;
    for (long i = slot - keys + 1; i < slots; i++) {
        if (states[i] != 0) {
            slot = &keys[i];
            return;
        }
    }
    slot = nullptr;
}

void* CHashBase::valueOf(const char* const* slot) const {
    return slot != nullptr ? values[slot - keys] : nullptr;
}
