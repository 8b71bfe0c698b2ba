// String-keyed open-addressing hash table from NUL-terminated keys to
// untyped pointers. Keys are stored as given, never copied; there is no
// removal. Iteration follows slot order, which callers may rely on (the
// resource walk of the front end does).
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
    // Slot of key, or of the empty slot where it would go (found false);
    // -1 when neither exists.
    int probe(const char* key, bool& found) const;
    void store(int slot, const char* key, void* value);
    void add(int slot, const char* key, void* value);
    void resize(int needed);
};
