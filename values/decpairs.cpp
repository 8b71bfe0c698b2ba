// Product and quotient of base-100 pair strings through base-10^8 limbs.
#include "values/decpairs.h"

namespace {

constexpr uint64_t LIMB = 100000000;  // 10^8: four pairs per limb
constexpr int LIMBS_MAX = PAIRS_MAX / 4;

// Packs n pairs into little-endian limbs; returns the limb count.
int pack(const uint8_t* p, int n, uint64_t* limb) {
    int m = 0;
    for (int end = n; end > 0;) {
        int start = end >= 4 ? end - 4 : 0;
        uint64_t v = 0;
        for (int j = start; j < end; j++)
            v = v * 100 + p[j];
        limb[m++] = v;
        end = start;
    }
    return m;
}

// Unpacks m limbs into 4m pairs, most significant first.
void unpack(const uint64_t* limb, int m, uint8_t* out) {
    for (int k = 0; k < m; k++) {
        uint32_t v = static_cast<uint32_t>(limb[k]);
        uint32_t hi = v / 10000, lo = v % 10000;
        uint8_t* p = out + 4 * (m - 1 - k);
        p[0] = static_cast<uint8_t>(hi / 100);
        p[1] = static_cast<uint8_t>(hi % 100);
        p[2] = static_cast<uint8_t>(lo / 100);
        p[3] = static_cast<uint8_t>(lo % 100);
    }
}

// u[0..mu) / v[0..nv) (little-endian, v's top limb non-zero, nv >= 2,
// mu >= nv) into q[0..mu-nv]; u is destroyed. Knuth's long division with
// the operands scaled so that the divisor's top limb is at least LIMB/2.
void divLong(uint64_t* u, int mu, uint64_t* v, int nv, uint64_t* q) {
    uint64_t d = LIMB / (v[nv - 1] + 1);
    u[mu] = 0;
    if (d > 1) {
        uint64_t carry = 0;
        for (int i = 0; i < mu; i++) {
            uint64_t t = u[i] * d + carry;
            u[i] = t % LIMB;
            carry = t / LIMB;
        }
        u[mu] = carry;
        carry = 0;
        for (int i = 0; i < nv; i++) {
            uint64_t t = v[i] * d + carry;
            v[i] = t % LIMB;
            carry = t / LIMB;
        }
    }
    uint64_t vTop = v[nv - 1], vNext = v[nv - 2];
    for (int j = mu - nv; j >= 0; j--) {
        uint64_t num = u[j + nv] * LIMB + u[j + nv - 1];
        uint64_t qhat = num / vTop, rhat = num % vTop;
        while (qhat >= LIMB || qhat * vNext > rhat * LIMB + u[j + nv - 2]) {
            qhat--;
            rhat += vTop;
            if (rhat >= LIMB)
                break;
        }
        // u[j..j+nv] -= qhat x v
        uint64_t carry = 0;
        int64_t borrow = 0;
        for (int i = 0; i < nv; i++) {
            uint64_t p = qhat * v[i] + carry;
            carry = p / LIMB;
            int64_t s = static_cast<int64_t>(u[i + j]) - static_cast<int64_t>(p % LIMB) - borrow;
            borrow = s < 0;
            u[i + j] = static_cast<uint64_t>(s < 0 ? s + static_cast<int64_t>(LIMB) : s);
        }
        int64_t top = static_cast<int64_t>(u[j + nv]) - static_cast<int64_t>(carry) - borrow;
        if (top < 0) {
            // qhat was one too large: add the divisor back.
            qhat--;
            uint64_t c = 0;
            for (int i = 0; i < nv; i++) {
                uint64_t s = u[i + j] + v[i] + c;
                c = s >= LIMB;
                u[i + j] = c ? s - LIMB : s;
            }
            top += static_cast<int64_t>(c);
        }
        u[j + nv] = static_cast<uint64_t>(top);
        q[j] = qhat;
    }
}

}  // namespace

int pairsMul(const uint8_t* a, int na, const uint8_t* b, int nb, uint8_t* out) {
    uint64_t la[LIMBS_MAX / 2], lb[LIMBS_MAX / 2], r[LIMBS_MAX] = {};
    int ma = pack(a, na, la), mb = pack(b, nb, lb);
    for (int i = 0; i < ma; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < mb; j++) {
            uint64_t t = r[i + j] + la[i] * lb[j] + carry;
            r[i + j] = t % LIMB;
            carry = t / LIMB;
        }
        r[i + mb] = carry;
    }
    unpack(r, ma + mb, out);
    return 4 * (ma + mb);
}

int pairsDiv(const uint8_t* a, int na, const uint8_t* b, int nb, uint8_t* out) {
    // The numerator: a followed by 16 + nb - na zero pairs.
    uint8_t num[PAIRS_MAX] = {};
    for (int i = 0; i < na; i++)
        num[i] = a[i];
    uint64_t u[LIMBS_MAX + 1], v[LIMBS_MAX / 2], q[LIMBS_MAX] = {};
    int mu = pack(num, 16 + nb, u);
    int nv = pack(b, nb, v);
    while (nv > 1 && v[nv - 1] == 0)
        nv--;
    if (nv == 1) {
        uint64_t rem = 0, d = v[0];
        for (int i = mu - 1; i >= 0; i--) {
            uint64_t cur = rem * LIMB + u[i];
            q[i] = cur / d;
            rem = cur % d;
        }
    } else {
        divLong(u, mu, v, nv, q);
    }
    // The quotient is below 100^17: five limbs hold it.
    unpack(q, 5, out);
    return 20;
}
