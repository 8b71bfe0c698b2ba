#include "foundation/hash.h"

#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"

constexpr int HASH_INITIAL_SLOTS = 256;

static void allocate(CHashBase& h, int slots) {
    h.slots = slots;
    h.count = 0;
    h.keys = static_cast<const char**>(calloc(static_cast<size_t>(slots), sizeof(const char*)));
    h.values = static_cast<void**>(calloc(static_cast<size_t>(slots), sizeof(void*)));
    h.states = static_cast<unsigned char*>(calloc(static_cast<size_t>(slots), 1));
    if (h.keys == nullptr || h.values == nullptr || h.states == nullptr)
        msgNoMemory("growing a table of names");
}

CHashBase::CHashBase() { allocate(*this, HASH_INITIAL_SLOTS); }

CHashBase::~CHashBase() {
    free(keys);
    free(values);
    free(states);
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

int CHashBase::probe(const char* key, bool& found) const {
    uint32_t h = hashpjw(key);
    uint32_t s = static_cast<uint32_t>(slots);
    uint32_t slot = h % s;
    uint32_t step = (h / s) % s;
    if (step <= 1)
        step = 1;
    found = false;
    for (int i = 0; i <= slots; i++) {
        if (states[slot] == 0)
            return static_cast<int>(slot);
        if (keys[slot] != nullptr && strcmp(keys[slot], key) == 0) {
            found = true;
            return static_cast<int>(slot);
        }
        slot = (i == 0 ? slot + step : slot + 1) % s;
    }
    return -1;
}

void* CHashBase::get(const char* key) const {
    if (key == nullptr)
        return nullptr;
    bool found;
    int slot = probe(key, found);
    return found ? values[slot] : nullptr;
}

void CHashBase::store(int slot, const char* key, void* value) {
    keys[slot] = key;
    values[slot] = value;
    states[slot] = 1;
    count++;
}

// Adds a key that probe did not find at the empty slot it gave. The table
// is never more than half full: a new key that would pass half the slots
// grows the table first (so the 129th key of a fresh table finds 512
// slots). Looking a present key up never grows it.
void CHashBase::add(int slot, const char* key, void* value) {
    if (count + 1 > slots / 2) {
        resize(count + 1);
        bool found;
        slot = probe(key, found);
    }
    store(slot, key, value);
}

int CHashBase::insert(const char* key, void* value) {
    if (key == nullptr)
        return 0;
    bool found;
    int slot = probe(key, found);
    if (found)
        return 0;
    add(slot, key, value);
    return 1;
}

int CHashBase::set(const char* key, void* value) {
    if (key == nullptr)
        return 0;
    bool found;
    int slot = probe(key, found);
    if (found)
        values[slot] = value;
    else
        add(slot, key, value);
    return 1;
}

void CHashBase::resize(int needed) {
    int newSlots = HASH_INITIAL_SLOTS;
    while (newSlots / 2 < needed)
        newSlots *= 2;
    const char** oldKeys = keys;
    void** oldValues = values;
    unsigned char* oldStates = states;
    int oldSlots = slots;
    allocate(*this, newSlots);
    for (int i = 0; i < oldSlots; i++) {
        if (oldStates[i] != 0) {
            bool found;
            store(probe(oldKeys[i], found), oldKeys[i], oldValues[i]);
        }
    }
    free(oldKeys);
    free(oldValues);
    free(oldStates);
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
