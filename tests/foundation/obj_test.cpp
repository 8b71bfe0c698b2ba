/*
 * Tests the pooled allocator. myAlloc serves blocks of each size from a free list that is refilled
 * ten blocks at a time, and myFree pushes blocks back so they are reused last-in, first-out. Sizes
 * that are zero, not a multiple of 4, or above POOL_MAX_BLOCK end in internal errors, as the table
 * below shows. Global counters record bytes taken, handed out and freed, and char arrays are
 * counted too. Obj subclasses and PoolCounted classes allocate from these pools and count their
 * objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "foundation/msg.h"
#include "foundation/obj.h"
#include "tests/lib/child.h"

namespace {

// Each test uses a block size of its own: the pools are process-wide.

TEST(Pool, EleventhAllocationRefillsWithTenMoreBlocks) {
    const unsigned n = 36;
    uint32_t total = myAllocTotal;
    uint32_t handed = myAllocSizeTotal;
    std::set<void*> blocks;
    for (int i = 0; i < 10; i++)
        blocks.insert(myAlloc(n));
    // The first call refills with ten blocks, so the total grows by 10n; the eleventh refills
    // again, giving 20n in total while only 11n has been handed out.
    EXPECT_EQ(myAllocTotal - total, 10 * n);
    blocks.insert(myAlloc(n));
    EXPECT_EQ(myAllocTotal - total, 20 * n);
    EXPECT_EQ(myAllocSizeTotal - handed, 11 * n);
    EXPECT_EQ(blocks.size(), 11u);
    // The blocks of one refill do not overlap.
    for (void* a : blocks) {
        for (void* b : blocks) {
            if (a < b) {
                // Any two blocks lie at least n bytes apart.
                EXPECT_GE(static_cast<char*>(b) - static_cast<char*>(a), static_cast<long>(n));
            }
        }
    }
    for (void* b : blocks)
        myFree(b, n);
}

TEST(Pool, LastFreedIsFirstReused) {
    const unsigned n = 44;
    void* a = myAlloc(n);
    void* b = myAlloc(n);
    uint32_t freed = myFreeSizeTotal;
    myFree(a, n);
    myFree(b, n);
    EXPECT_EQ(myFreeSizeTotal - freed, 2 * n);
    // b was freed last, so it comes back first, and a after it.
    EXPECT_EQ(myAlloc(n), b);
    EXPECT_EQ(myAlloc(n), a);
    myFree(a, n);
    myFree(b, n);
}

TEST(Pool, SmallestBlocksHoldTheFreeListLink) {
    // Blocks of 4 bytes are pointer-sized inside, so the link fits; blocks
    // of 12 are only 4-aligned and still usable.
    for (unsigned n : {4u, 12u}) {
        void* p[12];
        for (void*& q : p) {
            q = myAlloc(n);
            // Overwriting each whole block checks that freeing stores its link within the block's
            // own n bytes.
            memset(q, 0xAB, n);
        }
        for (void* q : p)
            myFree(q, n);
        for (void*& q : p)
            q = myAlloc(n);
        std::set<void*> distinct(p, p + 12);
        EXPECT_EQ(distinct.size(), 12u) << n;
        for (void* q : p)
            myFree(q, n);
    }
}

TEST(Pool, BadSizesAreInternalErrors) {
    struct Case {
        unsigned size;
        const char* err;
    };
    // POOL_MAX_BLOCK + 4 is a multiple of 4 but still too large, so it gives code 26; sizes 6 and
    // 0 give 27. POOL_MAX_BLOCK itself is still allowed.
    const Case cases[] = {{POOL_MAX_BLOCK + 1, "INTERNAL ERROR:u_alloc(26).\n"},
                          {POOL_MAX_BLOCK + 4, "INTERNAL ERROR:u_alloc(26).\n"},
                          {6, "INTERNAL ERROR:u_alloc(27).\n"},
                          {0, "INTERNAL ERROR:u_alloc(27).\n"}};
    for (const Case& c : cases) {
        ChildResult r = runChild([&] { myAlloc(c.size); });
        EXPECT_EQ(r.code, 255) << c.size;
        EXPECT_EQ(r.err, c.err) << c.size;
    }
    EXPECT_NE(myAlloc(POOL_MAX_BLOCK), nullptr);
}

TEST(Pool, CharArraysAreCounted) {
    uint32_t calls = newCharSize, deletes = deleteCharSize, total = myAllocTotal;
    char* p = newChar(100);
    p[99] = 'x';
    deleteChar(p);
    // Each counter goes up by one per call, while myAllocTotal grows by exactly the 100 bytes
    // asked for.
    EXPECT_EQ(newCharSize - calls, 1u);
    EXPECT_EQ(deleteCharSize - deletes, 1u);
    EXPECT_EQ(myAllocTotal - total, 100u);
}

// Thing is larger than Obj, so deleting it through an Obj pointer shows whether the free gets the
// full size.
class Thing : public Obj {
public:
    char payload[40] = {};
    const char* className() override { return "Thing"; }
};

class Counted : public PoolCounted<Counted> {
public:
    int64_t a = 1, b = 2, c = 3;
};

TEST(Obj, SubclassesAllocateFromThePoolsAndAreCounted) {
    uint32_t made = Obj::cNew, gone = Obj::cDelete;
    uint32_t handed = myAllocSizeTotal, back = myFreeSizeTotal;
    Obj* base = new Obj;
    Obj* thing = new Thing;
    EXPECT_STREQ(base->className(), "Obj");
    EXPECT_STREQ(thing->className(), "Thing");
    // A class that does not override the cast functions gets null from each of them.
    EXPECT_EQ(thing->castDialog(), nullptr);
    EXPECT_EQ(thing->castDisplay(), nullptr);
    EXPECT_EQ(thing->castDialogF(), nullptr);
    EXPECT_EQ(thing->castDialogMenu(), nullptr);
    EXPECT_EQ(thing->castReport(), nullptr);
    EXPECT_EQ(thing->castCursor(), nullptr);
    delete thing;  // through the base: the sized delete gets the whole size
    delete base;
    EXPECT_EQ(Obj::cNew - made, 2u);
    EXPECT_EQ(Obj::cDelete - gone, 2u);
    // The bytes handed out are exactly the two object sizes, and the same amount is freed again.
    EXPECT_EQ(myAllocSizeTotal - handed, sizeof(Obj) + sizeof(Thing));
    EXPECT_EQ(myFreeSizeTotal - back, myAllocSizeTotal - handed);
}

TEST(Obj, PlainClassesCanCountTheirObjects) {
    Counted* c = new Counted;
    EXPECT_EQ(c->c, 3);
    delete c;
    // The counters equal 1, so they start at zero and no other code here creates a Counted.
    EXPECT_EQ(Counted::cNew, 1u);
    EXPECT_EQ(Counted::cDelete, 1u);
}

}  // namespace
