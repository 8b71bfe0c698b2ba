#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hash.h"
#include "foundation/symbol.h"
#include "tests/lib/cputime.h"

namespace {

std::vector<std::string> slotOrder(const CHashBase& h) {
    std::vector<std::string> keys;
    for (const char** s = h.first(); s != nullptr; h.next(s))
        keys.push_back(std::string(*s) + "@" + std::to_string(s - h.keys));
    return keys;
}

TEST(Hash, PjwHashOfKnownKeys) {
    EXPECT_EQ(CHashBase::hashpjw(""), 0u);
    EXPECT_EQ(CHashBase::hashpjw("x"), 120u);
    EXPECT_EQ(CHashBase::hashpjw("gui.font"), 197448884u);
    EXPECT_EQ(CHashBase::hashpjw("tovrun.interface"), 50347285u);
}

// Slots worked out by hand from the hash: gui.io 255; gui.a 65, gui.b 66,
// gui.c 67 (step 188); A 65 (step 1).
TEST(Hash, ProbingOrderAndSlotIteration) {
    CHashBase h;
    int v[5];
    EXPECT_EQ(h.insert("gui.io", &v[0]), 1);
    EXPECT_EQ(h.insert("gui.a", &v[1]), 1);
    EXPECT_EQ(h.insert("gui.b", &v[2]), 1);
    EXPECT_EQ(h.insert("A", &v[3]), 1);      // 65 and 66 used: 67
    EXPECT_EQ(h.insert("gui.c", &v[4]), 1);  // 67 used, 67+188 = 255 used, wraps to 0
    EXPECT_EQ(slotOrder(h),
              (std::vector<std::string>{"gui.c@0", "gui.a@65", "gui.b@66", "A@67", "gui.io@255"}));
    EXPECT_EQ(h.get("gui.c"), &v[4]);
    EXPECT_EQ(h.get("A"), &v[3]);
    EXPECT_EQ(h.valueOf(h.first()), &v[4]);
}

TEST(Hash, InsertKeepsSetReplacesNullRefused) {
    CHashBase h;
    int a, b;
    std::string key = "key";
    EXPECT_EQ(h.insert(key.c_str(), &a), 1);
    std::string same = "key";  // equal text at another address
    EXPECT_EQ(h.insert(same.c_str(), &b), 0);
    EXPECT_EQ(h.get("key"), &a);
    EXPECT_EQ(h.set(same.c_str(), &b), 1);
    EXPECT_EQ(h.get("key"), &b);
    EXPECT_EQ(*h.first(), key.c_str());  // the first key pointer stays
    EXPECT_EQ(h.insert(nullptr, &a), 0);
    EXPECT_EQ(h.set(nullptr, &a), 0);
    EXPECT_EQ(h.get(nullptr), nullptr);
    EXPECT_EQ(h.get("absent"), nullptr);
    EXPECT_EQ(h.count, 1);
}

TEST(Hash, GrowsBeforeItIsMoreThanHalfFull) {
    CHashBase h;
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; i++)
        keys.push_back("k" + std::to_string(i));
    for (int i = 0; i < 128; i++)
        h.insert(keys[i].c_str(), &keys[i]);
    EXPECT_EQ(h.slots, 256);
    EXPECT_EQ(h.insert(keys[0].c_str(), nullptr), 0);  // a present key does not grow it
    EXPECT_EQ(h.slots, 256);
    h.insert(keys[128].c_str(), &keys[128]);  // the 129th
    EXPECT_EQ(h.slots, 512);
    for (int i = 129; i < 1000; i++)
        h.insert(keys[i].c_str(), &keys[i]);
    EXPECT_EQ(h.slots, 2048);
    EXPECT_EQ(h.count, 1000);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(h.get(keys[i].c_str()), &keys[i]) << i;
    EXPECT_EQ(slotOrder(h).size(), 1000u);
}

// The plain algorithm, as an oracle of the slots: PJW hash, first probe at
// h mod S, a step of (h / S) mod S (1 for 0 or 1), then one slot at a time;
// growth to the smallest 256 * 2^k holding twice the keys, reinserting in
// the old slot order.
class PlainTable {
public:
    std::vector<const char*> keys = std::vector<const char*>(256, nullptr);

    void insert(const char* key) {
        int count = 0;
        for (const char* k : keys)
            count += k != nullptr;
        if (count + 1 > int(keys.size()) / 2) {
            size_t size = 256;
            while (int(size / 2) < count + 1)
                size *= 2;
            std::vector<const char*> old = keys;
            keys.assign(size, nullptr);
            for (const char* k : old)
                if (k)
                    keys[probe(k)] = k;
        }
        keys[probe(key)] = key;
    }

private:
    size_t probe(const char* key) const {
        uint32_t h = CHashBase::hashpjw(key), s = uint32_t(keys.size());
        uint32_t slot = h % s, step = (h / s) % s;
        if (step <= 1)
            step = 1;
        for (int i = 0; keys[slot] != nullptr; i++)
            slot = (i == 0 ? slot + step : slot + 1) % s;
        return slot;
    }
};

// Keys that crowd under the PJW hash ("k1", "k2" ...) and others: every key
// sits in the slot of the plain algorithm, so the walk order is its order.
TEST(Hash, SlotsAreThoseOfThePlainAlgorithm) {
    std::vector<std::string> texts;
    for (int i = 0; i < 6000; i++)
        texts.push_back("k" + std::to_string(i));
    for (int i = 0; i < 3000; i++)
        texts.push_back("gui." + std::to_string(i * 7919 % 100003) + ".x");
    CHashBase h;
    PlainTable plain;
    for (const std::string& t : texts) {
        h.insert(t.c_str(), nullptr);
        plain.insert(t.c_str());
    }
    ASSERT_EQ(size_t(h.slots), plain.keys.size());
    for (int i = 0; i < h.slots; i++)
        ASSERT_EQ(h.states[i] ? h.keys[i] : nullptr, plain.keys[size_t(i)]) << "slot " << i;
}

// A resource file of many such keys ("k1 = 1" ...) loads in linear time;
// the symbol table holds the keys and their values. Sixteen times the keys
// may take at most 100 times as long (best of three runs each): a linear
// table measures about 35 here, with or without the sanitizers, as the
// larger one no longer fits the caches, while the long probe runs of the
// plain algorithm grow with the square, 256 times. (Eight times the keys
// against 25 times as long failed now and then under the sanitizers.)
TEST(Hash, CrowdingKeysStayLinear) {
    auto bestSeconds = [](int n) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; i++) {
            keys.push_back("k" + std::to_string(i));
            keys.push_back(std::to_string(i));
        }
        double best = 1e9;
        for (int run = 0; run < 3; run++) {
            double t0 = threadCpuSeconds();
            CHashBase h;
            for (const std::string& k : keys)
                h.set(k.c_str(), nullptr);
            for (const std::string& k : keys)
                EXPECT_EQ(h.get(k.c_str()), nullptr);
            best = std::min(best, threadCpuSeconds() - t0);
        }
        return best;
    };
    double small = bestSeconds(20000);
    double large = bestSeconds(320000);
    EXPECT_LT(large, 100 * small + 0.02) << small << " s for n, " << large << " s for 16n";
}

TEST(Symbols, EqualTextsShareOnePointer) {
    std::string a = "tovtest.symbol.shared", b = a;
    uint32_t count = CSymbol::allocC, bytes = CSymbol::allocSize;
    const char* p = CSymbol::uniqueStr(a.c_str());
    EXPECT_EQ(CSymbol::uniqueStr(b.c_str()), p);
    EXPECT_NE(p, a.c_str());
    EXPECT_EQ(CSymbol::allocC - count, 1u);
    EXPECT_EQ(CSymbol::allocSize - bytes, a.size() + 1);
    EXPECT_EQ(CSymbol::uniqueStr(nullptr), nullptr);

    Ident i1 = a.c_str(), i2;
    i2 = b.c_str();
    EXPECT_TRUE(i1 == i2);
    EXPECT_EQ(i1.get(), p);
    EXPECT_EQ(i1.len(), static_cast<int>(a.size()));
    UniStr u;
    EXPECT_TRUE(u.isNull());
    EXPECT_EQ(u.len(), 0);
    char out[8] = "keep";
    u.getBuffer(out, sizeof out);
    EXPECT_STREQ(out, "keep");  // nothing for null
    i1.getBuffer(out, sizeof out);
    EXPECT_STREQ(out, "tovtest");  // bounded by the buffer
    CSymbol s = "tovtest.symbol.shared";
    EXPECT_EQ(s.text, p);
    bool seen = false;
    for (const char** slot = CSymbol::first(); slot != nullptr; CSymbol::next(slot))
        seen = seen || *slot == p;
    EXPECT_TRUE(seen);
}

}  // namespace
