// DField: a value cell that owns its storage and a private copy of its
// type. Report parameters and aggregates and the column values of dynamic
// SQL, LOAD and UNLOAD are DFields. Counted for option -M.
#pragma once

#include "foundation/obj.h"
#include "values/field.h"

class DField : public Field, public PoolCounted<DField> {
public:
    FieldType own;  // the cell's type; `type` always points here

    // DECIMAL(12,0) over zeroed storage (which reads as NULL).
    DField();
    // Releases what the value owns (a BYTE or TEXT locator), then the
    // storage.
    ~DField();
    DField(const DField&) = delete;
    DField& operator=(const DField&) = delete;

    // Takes the type of f (not its value) with fresh zeroed storage.
    void clone(const Field* f);
    void clone(const FieldType* t);
};
