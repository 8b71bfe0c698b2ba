/*
 * Reads a module's type table and constants, and lays out declaration lists as records. readTypes
 * reads each type entry, checks its qualifier, and computes its length and its TypeFacts:
 * alignment, cell count and weight. Later entries and loadDecl read those facts through factsOf.
 * Records and arrays may refer only to entries read before them, so the table cannot form cycles.
 * Layout places members one after another at their alignment and keeps the totals bounded.
 * readConstants converts integer and decimal texts into arena storage and keeps text constants in
 * place.
 */
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pcode/arena.h"
#include "pcode/load.h"
#include "pcode/loader.h"
#include "pcode/module.h"
#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"

namespace loader {

namespace {

// Storage size of a scalar type entry of the file; 0 when the file's size
// word gives it.
int scalarSize(Type code) {
    // A fixed size here wins over the file's size word; a 0 from typeStorageSize leaves the size
    // word in use.
    switch (code) {
        case TY_DATETIME:
        case TY_INTERVAL:
            return DATETIME_SIZE;
        case TY_DECIMAL:
        case TY_MONEY:
            return DECIMAL_SIZE;
        case TY_SMALLINT:
            return 2;
        case TY_INTEGER:
        case TY_DATE:
        case TY_SMALLFLOAT:
            return 4;
        case TY_FLOAT:
            return 8;
        default:
            return typeStorageSize(code);  // pointer slots, ScrFld, Column
    }
}

bool validDecQual(unsigned q) {
    if (q == 0)
        return true;
    // Zero is accepted as a whole. Otherwise, the high byte must be 1 to 32 and the low byte
    // DEC_FLOATING or at most the high byte. For example, 0x0A02 gives 10 and 2 and is accepted,
    // while 0x0A0B gives 10 and 11 and is rejected.
    unsigned p = q >> 8, s = q & 0xFF;
    return p >= 1 && p <= 32 && (s == DEC_FLOATING || s <= p);
}

// Units up to DU_SECOND must be even; units above it are accepted up to DU_FRACTION5.
bool validDtUnit(unsigned u) { return u <= DU_SECOND ? u % 2 == 0 : u <= DU_FRACTION5; }

bool validDtQual(unsigned q) {
    // The length above bit 8 must be at most 32, the start unit sits in bits 4 to 7 and the last
    // unit in bits 0 to 3, and start must not come after last.
    unsigned len = q >> 8, start = (q >> 4) & 0xF, last = q & 0xF;
    return validDtUnit(start) && validDtUnit(last) && start <= last && len <= 32;
}

// Running layout of a record: members placed at their alignment.
struct Layout {
    // End of the last member placed so far; align is the largest alignment seen, and cells and
    // weight are running totals.
    long long size = 0;
    int align = 0;
    long long cells = 0;
    long long weight = 0;

    long long place(const FieldType* t, const TypeFacts& f) {
        if (f.align <= 0)
            Load::lError(LOAD_ERR_ALIGNMENT);
        // Rounds up to the alignment: with size 5 and align 4, off is 8 and size becomes 8 plus
        // the member's length.
        long long off = (size + f.align - 1) / f.align * f.align;
        size = off + t->len;
        if (f.align > align)
            align = f.align;
        cells += f.cells;
        weight += f.weight;
        // Checked after every member, while the totals are still long long, before they are
        // narrowed to int32_t.
        if (size > INT32_MAX)
            malformed("a variable larger than 2 GB");
        if (weight > LOAD_MAX_WEIGHT)
            malformed("a variable with too many members");
        return off;
    }
    void finish() {
        // Pads the size to a multiple of the largest alignment, e.g. 9 with align 4 becomes 12, so
        // array elements of this record stay aligned.
        if (align > 0)
            size = (size + align - 1) / align * align;
        if (size > INT32_MAX)
            malformed("a variable larger than 2 GB");
    }
};

const FieldType* typeRef(const Module* m, unsigned index, int limit) {
    if (int(index) >= limit)
        malformed("a reference to an undefined type");
    return &m->types[index];
}

}  // namespace

void readTypes(Module* m) {
    int n = int(rdU16());
    m->types = pcNew<FieldType>(size_t(n));
    m->typeFacts = pcNew<TypeFacts>(size_t(n));
    for (int i = 0; i < n; i++) {
        FieldType& t = m->types[i];
        TypeFacts& facts = m->typeFacts[i];
        unsigned code = rdU16();
        if (code >= TY_COUNT)
            malformed("an unknown type code");
        t.type = Type(code);
        facts.align = typeAlignSize(t.type);
        facts.cells = 1;
        facts.weight = 1;
        switch (t.type) {
            case TY_DATETIME:
            case TY_INTERVAL: {
                unsigned q = rdU16();
                if (!validDtQual(q))
                    malformed("an invalid DATETIME or INTERVAL qualifier");
                t.qual = int32_t(q);
                t.len = DATETIME_SIZE;
                break;
            }
            case TY_DECIMAL:
            case TY_MONEY: {
                unsigned q = rdU16();
                if (!validDecQual(q))
                    malformed("an invalid DECIMAL or MONEY qualifier");
                t.qual = int32_t(q);
                t.len = DECIMAL_SIZE;
                break;
            }
            case TY_RECORD: {
                int count = int(rdU16());
                Member* members = pcNew<Member>(size_t(count));
                Layout lay;
                // Starts from the record type's own alignment, so the record is never aligned less
                // than that.
                lay.align = facts.align;
                for (int k = 0; k < count; k++) {
                    // Limit i lets a member refer only to entries read before this one.
                    members[k].type = typeRef(m, rdU16(), i);
                    members[k].name = rdName();
                    members[k].offset =
                        int32_t(lay.place(members[k].type, factsOf(m, members[k].type)));
                }
                lay.finish();
                t.qual = count;
                t.members = members;
                t.len = int32_t(lay.size);
                facts.align = lay.align;
                // The record counts one cell and one weight of its own on top of its members.
                facts.cells = int32_t(1 + lay.cells);
                facts.weight = int32_t(1 + lay.weight);
                break;
            }
            case TY_ARRAY: {
                unsigned count = rdU16();
                t.elem = typeRef(m, rdU16(), i);
                const TypeFacts& ef = factsOf(m, t.elem);
                // Computed in long long before the check: 1000 elements of 3000000 bytes give
                // 3000000000, over INT32_MAX, and are rejected.
                long long size = (long long)count * t.elem->len;
                if (size > INT32_MAX)
                    malformed("an array larger than 2 GB");
                if (ef.weight + 1 > LOAD_MAX_WEIGHT)
                    malformed("a variable with too many members");
                t.qual = int32_t(count);
                t.len = int32_t(size);
                // facts.cells stays 1, so an array takes one cell whatever its count; only weight
                // grows with nesting.
                facts.align = ef.align;
                facts.weight = ef.weight + 1;
                break;
            }
            default: {
                unsigned size = rdU16();
                int fixed = scalarSize(t.type);
                if (fixed) {
                    t.len = fixed;
                } else {
                    // Text types (codes up to TY_sChar, and VARCHAR) need a nonzero size; other
                    // types without a fixed size may have 0.
                    bool text = t.type <= TY_sChar || t.type == TY_VARCHAR;
                    if (text && size == 0)
                        malformed("a text type of size 0");
                    t.len = int32_t(size);
                }
                break;
            }
        }
    }
    m->nTypes = n;
}

// Constants: texts in place, integers and decimals converted.
void readConstants(Module* m) {
    int n = int(rdU16());
    m->constants = pcNew<Field>(n);
    FieldType* types = pcNew<FieldType>(n);
    for (int i = 0; i < n; i++) {
        unsigned kind = rdU8();
        unsigned len = rdU16();
        char* bytes = reinterpret_cast<char*>(rdBytes(len));
        Load::tSize += int(len);
        FieldType& t = types[i];
        Field& f = m->constants[i];
        f.type = &t;
        // Kinds 1 and 2 are read up to their NUL or length, whichever first.
        std::string text(bytes, strnlen(bytes, len));
        switch (kind) {
            case 0:
                // len counts the final NUL and t.len does not: "abc" with its NUL has len 4 and
                // t.len 3, and data points into the image.
                if (len == 0 || bytes[len - 1] != 0)
                    malformed("a text constant without its final NUL");
                t.type = TY_cChar;
                t.len = int32_t(len - 1);
                f.data = bytes;
                break;
            case 1: {
                const char* s = text.c_str();
                char* endp;
                errno = 0;
                long long v = strtoll(s, &endp, 10);
                // Trailing spaces are allowed: "42  " is accepted, while "42x" and "3000000000"
                // are rejected.
                while (*endp == ' ')
                    endp++;
                if (endp == s || *endp || errno || v < INT32_MIN || v > INT32_MAX)
                    malformed("an integer constant that is no 32-bit integer");
                t.type = TY_INTEGER;
                t.len = 4;
                f.data = static_cast<char*>(PcArena::alloc(4));
                fieldStore<int32_t>(f.data, int32_t(v));
                break;
            }
            case 2: {
                decimal* d = static_cast<decimal*>(PcArena::alloc(sizeof(decimal)));
                // A negative result means the text is no number; otherwise the result becomes the
                // constant type's qualifier.
                int qual = ascToDecimalT(d, text.c_str(), int(text.size()));
                if (qual < 0)
                    malformed("a decimal constant that is no number");
                t.type = TY_DECIMAL;
                t.len = DECIMAL_SIZE;
                t.qual = qual;
                f.data = reinterpret_cast<char*>(d);
                break;
            }
            default:
                Load::lError(LOAD_ERR_DAMAGED, Load::fileName);
        }
    }
    m->nConstants = n;
}

}  // namespace loader

using namespace loader;

// Members may use any entry of the type table, but readTypes sets nTypes only after its last
// entry. The returned count covers the members' cells only, not a cell for the record itself.
int Load::loadDecl(FieldType* rec, const Module* m, int count) {
    Member* members = pcNew<Member>(size_t(count));
    Layout lay;
    for (int i = 0; i < count; i++) {
        members[i].name = rdName();
        members[i].type = typeRef(m, rdU16(), m->nTypes);
        members[i].offset = int32_t(lay.place(members[i].type, factsOf(m, members[i].type)));
    }
    lay.finish();
    rec->type = TY_RECORD;
    rec->len = int32_t(lay.size);
    rec->qual = count;
    rec->elem = nullptr;
    rec->members = members;
    return int(lay.cells);
}
