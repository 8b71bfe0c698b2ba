// Parameters, groups and aggregates of a report: the registration builtins
// of the set-up events, the detection of group changes that runs BEFORE and
// AFTER GROUP sections, and COUNT, SUM, AVG, MIN and MAX.
#pragma once

#include "foundation/obj.h"
#include "values/dfield.h"

struct Field;
struct decimal;

// One group per distinct parameter named by ORDER BY or GROUP sections, in
// registration order (sort keys first).
struct Group : public PoolCounted<Group> {
    Group* next = nullptr;
    int descending = 0;  // for the sort table
    int before = 0;      // BEFORE GROUP number, 0 none
    int after = 0;       // AFTER GROUP number, 0 none
    int index;           // of the parameter
    Field* variable;     // the report function's parameter
    DField* row;         // the new row's value

    Group(Field* variable, DField* row, int index);
    // Destroys the rest of the list too.
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    // The variable (previous row) and the new row differ: one NULL and the
    // other not, or both not NULL and unequal.
    bool changed() const;
};

enum AggregateKind : int {
    AG_COUNT = 0,
    AG_SUM = 2,
    AG_AVG = 3,
    AG_MIN = 4,
    AG_MAX = 5,
};

// The accumulated value is the DField itself.
struct Aggregate : public DField {
    int count = 0;
    int group = -1;  // AFTER GROUP number of its group, -1 report-wide
    int kind = AG_COUNT;

    // At every START: count 0, DECIMAL NULL.
    void init();
    // After its group's AFTER GROUP, with "Report.aggregateZero" set: count
    // 0, a DECIMAL zero (CHAR and VARCHAR keep their value).
    void zero();
    // The same without it: count 0, NULL of the type it has.
    void toNull();
    // One value (NULL values are not counted).
    void eval(int kind, const Field* value);
    // Pushes the result: COUNT as INTEGER, AVG as sum / count.
    void push() const;

private:
    void addValue(const Field* value);
    void keepSum(const decimal& d, bool money);
};

// Builtins (arguments in push order).
int rts_reportRegisterParameter(int nargs);        // list of variables
int rts_reportRegisterOrderBy(int nargs);          // list of (direction, variable)
int rts_reportRegisterOrderExternalBy(int nargs);  // the same, rows come sorted
int rts_reportRegisterGroupBefore(int nargs);      // n, variable
int rts_reportRegisterGroupAfter(int nargs);       // n, variable
int rts_reportEvalAggrGroup(int nargs);            // index, group, kind, value
int rts_reportEvalAggrGroupWhere(int nargs);       // ... value, condition
int rts_reportEvalAggrGlobal(int nargs);           // index, kind, value
int rts_reportEvalAggrGlobalWhere(int nargs);      // ... value, condition
int rts_reportAggr(int nargs);                     // index: pushes the result
