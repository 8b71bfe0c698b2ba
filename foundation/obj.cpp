#include "foundation/obj.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/msg.h"

uint32_t myAllocTotal = 0;
uint32_t myAllocSizeTotal = 0;
uint32_t myFreeSizeTotal = 0;
uint32_t newCharSize = 0;
uint32_t deleteCharSize = 0;

// List heads indexed by the requested size in bytes.
static void* freeList[POOL_MAX_BLOCK + 1];

// Blocks of sizes that are not a multiple of 8 are only 4-aligned, so the
// link is copied bytewise.
static void* linkOf(void* block) {
    void* next;
    memcpy(&next, block, sizeof next);
    return next;
}

static void setLink(void* block, void* next) { memcpy(block, &next, sizeof next); }

static unsigned blockSize(unsigned n) { return n < POOL_MIN_BLOCK ? POOL_MIN_BLOCK : n; }

void* myAlloc(unsigned n) {
    if (n > POOL_MAX_BLOCK)
        msgInternalError("u_alloc", 26);
    if (n == 0 || n % 4 != 0)
        msgInternalError("u_alloc", 27);
    if (freeList[n] == nullptr) {
        unsigned b = blockSize(n);
        char* array = static_cast<char*>(malloc(POOL_REFILL * b));
        if (array == nullptr)
            msgNoMemory("allocating run-time objects");
        myAllocTotal += POOL_REFILL * b;
        // Pool memory lives as long as the process; the chunk list keeps it
        // reachable, so that leak checkers see it as held, not lost.
        // (Never destroyed: leak checks run after static destructors.)
        static std::vector<void*>& chunks = *new std::vector<void*>;
        chunks.push_back(array);
        for (unsigned i = 0; i < POOL_REFILL; i++)
            setLink(array + i * b, i + 1 < POOL_REFILL ? array + (i + 1) * b : nullptr);
        freeList[n] = array;
    }
    void* block = freeList[n];
    freeList[n] = linkOf(block);
    myAllocSizeTotal += n;
    return block;
}

void myFree(void* p, unsigned n) {
    if (p == nullptr)
        return;
    if (n == 0 || n > POOL_MAX_BLOCK || n % 4 != 0)
        msgInternalError("u_alloc", 27);
    setLink(p, freeList[n]);
    freeList[n] = p;
    myFreeSizeTotal += n;
}

char* newChar(int n) {
    if (n < 0)
        msgInternalError("u_alloc", 27);
    newCharSize++;
    myAllocTotal += static_cast<uint32_t>(n);
    return new char[n];
}

void deleteChar(char* p) {
    deleteCharSize++;
    delete[] p;
}

const char* Obj::className() { return "Obj"; }

void Obj::objDebug() {}

Dialog* Obj::castDialog() { return nullptr; }

DialogDisplay* Obj::castDisplay() { return nullptr; }

DialogF* Obj::castDialogF() { return nullptr; }

DialogMenu* Obj::castDialogMenu() { return nullptr; }

Report* Obj::castReport() { return nullptr; }

Cursor* Obj::castCursor() { return nullptr; }

Obj::~Obj() = default;
