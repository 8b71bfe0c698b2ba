/*
 * Hands out zero-filled blocks by bumping the used count of the newest chunk; a request that does
 * not fit there starts a new chunk of at least 256 KiB, leaving the old chunk's rest unused, and
 * reset frees them all.
 */
#include "pcode/arena.h"

#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"

namespace {

constexpr size_t CHUNK = 256 * 1024;

struct Chunk {
    Chunk* next;
    size_t size;
    size_t used;
    alignas(16) unsigned char bytes[1];
};

Chunk* chunks = nullptr;

Chunk* newChunk(size_t need) {
    size_t size = need > CHUNK ? need : CHUNK;
    Chunk* c = static_cast<Chunk*>(calloc(1, offsetof(Chunk, bytes) + size));
    if (!c)
        msgNoMemory("loading p-code");
    c->size = size;
    c->next = chunks;
    chunks = c;
    return c;
}

}  // namespace

void* PcArena::alloc(size_t n) {
    // Rounds up to a multiple of 16, e.g. 20 becomes 32.
    n = (n + 15) & ~size_t(15);
    if (n == 0)
        n = 16;
    Chunk* c = chunks;
    if (!c || c->size - c->used < n)
        c = newChunk(n);
    void* p = c->bytes + c->used;
    c->used += n;
    return p;
}

void PcArena::reset() {
    while (chunks) {
        Chunk* n = chunks->next;
        free(chunks);
        chunks = n;
    }
}
