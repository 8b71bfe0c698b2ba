// DField: a value cell that owns its storage and its own copy of the type,
// for values whose type is known only at run time (report parameters and
// aggregates, the column values of dynamic SQL, LOAD and UNLOAD).
#pragma once

#include "foundation/obj.h"
#include "values/field.h"

class DField : public Field, public PoolCounted<DField> {
public:
    FieldType ft;  // the type `type` always points at

    // DECIMAL(12,0), zero-filled storage (which reads as NULL).
    DField();
    ~DField();
    DField(const DField&) = delete;
    DField& operator=(const DField&) = delete;

    // Takes the value's type and fresh zero-filled storage of its size; the
    // value itself is not copied.
    void clone(const Field* value);
    // The same from a type.
    void retype(const FieldType& t);
    // The type and the value of `value`: 0 or the conversion's error.
    int copyOf(const Field* value);

private:
    void release();
};
