/*
 * Implements DField's owned storage: each constructor or clone points type at the private copy and
 * allocates zeroed bytes sized by it.
 */
#include "sql/dfield.h"

#include <cstring>

// Allocates at least one byte, so a length of zero still gets storage.
static char* zeroed(int len) {
    int n = len > 0 ? len : 1;
    char* p = newChar(n);
    std::memset(p, 0, static_cast<size_t>(n));
    return p;
}

DField::DField()
    : Field{nullptr, nullptr}, own{TY_DECIMAL, 22, qualDecMake(12, 0), nullptr, nullptr} {
    type = &own;
    data = zeroed(own.len);
}

DField::~DField() {
    autoFree();
    deleteChar(data);
}

void DField::clone(const FieldType* t) {
    // Releases the old value and its storage before the type changes.
    autoFree();
    deleteChar(data);
    own = *t;
    type = &own;
    data = zeroed(own.len);
}

void DField::clone(const Field* f) { clone(f->type); }
