// The colour conditions of form fields: a code of "%" commands, a small
// stack language over the field's value, that gives the field's
// attribute.
#pragma once

struct Field;

// The attribute that a colour-condition code gives a value, 0 when no
// condition holds.
int colorCondition(const char* code, const Field& value);
