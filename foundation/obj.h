// The root class of runtime objects, the per-size memory pools and the
// allocation counters that option -M of the runner prints.
#pragma once

#include <cstddef>
#include <cstdint>

class Dialog;
class DialogDisplay;
class DialogF;
class DialogMenu;
class Report;
class Cursor;

// Largest block the pools hand out; requests are multiples of 4. Objects
// made of pointers are twice as large on a 64-bit machine as on a 32-bit
// one, so the limit of 512 bytes grows with the pointer size.
constexpr unsigned POOL_MAX_BLOCK = 128 * sizeof(void*);
// Blocks taken from the heap at each refill of one pool.
constexpr unsigned POOL_REFILL = 10;
// A free block holds the pointer to the next free block, so the pools of 4
// bytes use blocks of a pointer's size; every other size is used as asked.
constexpr unsigned POOL_MIN_BLOCK = sizeof(void*);

// Pool allocation: a block of n bytes (n a multiple of 4, 4 to
// POOL_MAX_BLOCK) from the
// free list of that size; refilled POOL_REFILL blocks at a time and never
// given back to the heap. Other sizes are internal errors ("u_alloc").
// Blocks of a size that is a multiple of 8 are aligned to 8 (16 for 16).
void* myAlloc(unsigned n);
// Gives a block of n bytes back to the pool of size n (last freed, first used).
void myFree(void* p, unsigned n);

// Character arrays from the heap, counted.
char* newChar(int n);
void deleteChar(char* p);

// Counters; they only grow (and wrap rather than overflow).
extern uint32_t myAllocTotal;      // heap bytes of pool refills and newChar
extern uint32_t myAllocSizeTotal;  // bytes handed out by myAlloc
extern uint32_t myFreeSizeTotal;   // bytes given back through myFree
extern uint32_t newCharSize;       // newChar calls
extern uint32_t deleteCharSize;    // deleteChar calls

// Counted pool allocation for a class: derive from PoolCounted<Class>
// (an empty base) to get Class::cNew, Class::cDelete and operator new and
// sized delete that count and use the pools.
template <class T>
class PoolCounted {
public:
    static inline uint32_t cNew = 0;
    static inline uint32_t cDelete = 0;
    static void* operator new(std::size_t size) {
        ++cNew;
        return myAlloc(static_cast<unsigned>(size));
    }
    static void operator delete(void* p, std::size_t size) {
        ++cDelete;
        myFree(p, static_cast<unsigned>(size));
    }
};

// Root of every object a 4GL program holds through a handle. A handle is
// checked by calling one of the casts and testing for null. Obj and all its
// subclasses are allocated from the pools and counted in Obj::cNew and
// Obj::cDelete; the virtual destructor hands the dynamic size to the sized
// delete.
class Obj : public PoolCounted<Obj> {
public:
    virtual const char* className();
    virtual void objDebug();
    virtual Dialog* castDialog();
    virtual DialogDisplay* castDisplay();
    virtual DialogF* castDialogF();
    virtual DialogMenu* castDialogMenu();
    virtual Report* castReport();
    virtual Cursor* castCursor();
    virtual ~Obj();
};
static_assert(sizeof(Obj) == sizeof(void*), "Obj holds nothing but its virtual table");
