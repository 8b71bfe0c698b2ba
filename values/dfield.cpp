/*
 * Keeps a value cell whose type lives in its own member ft and whose storage comes from newChar,
 * so the cell outlives the type it was copied from. retype first releases the old storage (freeing
 * its locators and handles through autoFree) and then copies the type and allocates zeroed
 * storage. copyOf re-types only when the type differs, then assigns.
 */
#include "values/dfield.h"

#include <cstring>

namespace {

constexpr FieldType decimal12 = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(12, 0), nullptr, nullptr};

}  // namespace

DField::DField() : Field{nullptr, nullptr}, ft{} {
    type = &ft;
    retype(decimal12);
}

DField::~DField() { release(); }

void DField::release() {
    if (data) {
        autoFree();
        deleteChar(data);
    }
    data = nullptr;
}

void DField::retype(const FieldType& t) {
    release();
    ft = t;
    type = &ft;
    // Never empty, so that every cell has storage to point at.
    int n = ft.len > 0 ? ft.len : 1;
    data = newChar(n);
    std::memset(data, 0, static_cast<size_t>(n));
}

void DField::clone(const Field* value) { retype(*value->type); }

int DField::copyOf(const Field* value) {
    if (value->data == data)
        return 0;
    const FieldType* t = value->type;
    // elem and members are compared as pointers, so structurally equal types with separate tables
    // still force a re-type.
    if (t->type != ft.type || t->len != ft.len || t->qual != ft.qual || t->elem != ft.elem ||
        t->members != ft.members)
        clone(value);
    return assign(value);
}
