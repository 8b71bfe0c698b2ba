/*
 * Holds the report's set-up registrations, its group breaks and its aggregates. The report
 * function's set-up pass calls the registration builtins, which add these to cReport: parameters
 * (records flattened, each with a row cell at the same index), sort keys, and BEFORE/AFTER GROUP
 * section numbers. For each row, everyRow compares each group's parameter with its row cell. It
 * runs AFTER GROUP for the first changed group and the groups behind it, brings the parameters and
 * rows level, then runs BEFORE GROUP. The evaluation builtins feed row values into Aggregate
 * cells, and rts_reportAggr pushes these back by kind.
 */
#include "report/repgroup.h"

#include <cstring>

#include "foundation/msg.h"
#include "operators/oparith.h"
#include "pcode/interp.h"
#include "report/report.h"
#include "report/repsort.h"
#include "report/repstack.h"
#include "runtime/arghelp.h"
#include "runtime/builtins.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "values/decimal.h"

namespace {

// The aggregate count is a 16-bit number of the compiled report.
constexpr int AGGREGATES_MAX = 32767;

// Types of fresh and zeroed aggregates: DECIMAL with 12 or 10 digits and no fraction.
constexpr FieldType decimal12 = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(12, 0), nullptr, nullptr};
constexpr FieldType decimal10 = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(10, 0), nullptr, nullptr};

// The report whose set-up pass registers; an internal error without one.
Report& registering() {
    if (!cReport)
        msgInternalError("r_report", __LINE__);
    return *cReport;
}

// Appends a variable's fields to the report's parameters, RECORD members
// in order (nested records flattened).
void addParameter(Report& r, const Field* variable) {
    // The loop treats a RECORD's qual as its member count and recurses into each member, so a
    // record inside a record gives its leaf fields in declaration order.
    if (variable->type->type == TY_RECORD) {
        for (int i = 0; i < variable->type->qual; i++) {
            Field member;
            variable->doMember(i, member);
            addParameter(r, &member);
        }
        return;
    }
    // The parameters live as long as the report: a local variable of the
    // report function's activation would be gone after this event.
    const Field* locals = currLocals;
    // A variable whose data lies in [locals->data, locals->data + len) belongs to the running
    // activation and is rejected.
    if (locals && locals->data && variable->data >= locals->data &&
        variable->data < locals->data + locals->type->len)
        msgInternalError("r_report", __LINE__);
    // params and rows grow together, so index i names the same field in both; registerGroup and
    // everyRow pair them by that index.
    r.params.push_back(*variable);
    DField* row = new DField;
    row->clone(variable);
    r.rows.push_back(row);
}

// A list of (direction, variable) pairs.
void registerKeys(Report& r, ArgList& list) {
    // The list alternates direction and variable: (1, a, 2, b) registers a, then b as descending.
    // A direction without a following variable is an internal error.
    while (*list) {
        int direction = static_cast<int>((*list)->the_long());
        ++list;
        if (!*list)
            msgInternalError("r_report", __LINE__);
        r.registerGroup(*list, direction);
        ++list;
    }
}

Aggregate& aggregateAt(const Report& r, int index) {
    // The index comes from the compiled report and must fall within the aggregates that
    // makeAggregates created.
    if (index < 0 || index >= static_cast<int>(r.aggregates.size()))
        msgInternalError("r_report", __LINE__);
    return *r.aggregates[static_cast<size_t>(index)];
}

void evalAggregate(int index, int group, int kind, const Field* value) {
    if (!cReport)
        msgInternalError("r_report", __LINE__);
    Aggregate& a = aggregateAt(*cReport, index);
    // The group is stored on every evaluation; afterGroups later resets the aggregates whose group
    // equals a finishing group's after number. The global builtins pass -1.
    a.group = group;
    a.eval(kind, value);
}

}  // namespace

// --- groups -----------------------------------------------------------------

Group::Group(Field* var, DField* value, int i) : index(i), variable(var), row(value) {}

Group::~Group() {
    // The rest of the list, one at a time (no deep recursion).
    Group* g = next;
    next = nullptr;
    while (g) {
        Group* n = g->next;
        g->next = nullptr;
        delete g;
        g = n;
    }
}

bool Group::changed() const {
    // NULL equals NULL: NULL then NULL is no change, while NULL then 5 is a change. Two non-NULL
    // values go to fieldCmp.
    bool a = variable->isNull(), b = row->isNull();
    if (a || b)
        return a != b;
    return fieldCmp(variable, row) != 0;
}

void Report::registerParameters(ArgList& list) {
    // Parameters are registered once per report; a second registration is an internal error.
    if (!params.empty())
        msgInternalError("r_report", __LINE__);
    for (; *list; ++list)
        addParameter(*this, *list);
}

Group* Report::registerGroup(const Field* variable, int direction) {
    int index = -1;
    // The match is by data address, so only the Field that was registered as a parameter is found.
    for (size_t i = 0; i < params.size(); i++)
        if (params[i].data == variable->data) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0)
        msgInternalError("r_report", __LINE__);
    Group** tail = &groups;
    Group* g = groups;
    // Stops at this parameter's existing group or at the list's tail. Groups therefore keep the
    // order of first registration, and each parameter has at most one Group.
    for (; g && g->index != index; g = g->next)
        tail = &g->next;
    if (!g) {
        g = new Group(&params[static_cast<size_t>(index)], rows[static_cast<size_t>(index)], index);
        *tail = g;
    }
    // Only direction 2 changes the group (to descending), and no later call clears it.
    if (direction == 2)
        g->descending = 1;
    return g;
}

void Report::makeAggregates(int count) {
    if (count < 0 || count > AGGREGATES_MAX)
        msgInternalError("r_report", __LINE__);
    // The aggregates are made only once: a second call, or a count of 0, leaves the vector as it
    // is.
    if (!aggregates.empty() || count == 0)
        return;
    for (int i = 0; i < count; i++)
        aggregates.push_back(new Aggregate);
}

// --- rows -------------------------------------------------------------------

void Report::everyRow() {
    // A row that arrives before the report has started raises a fatal exception, and no sections
    // run.
    if (!started()) {
        exeptionRaise(EXC_FATAL, REP_ERR_NOT_STARTED);
        return;
    }
    Group* changed = nullptr;
    // While pageNo is 0, no change is looked for. Only the first changed group is kept, because
    // the loops below also take every group behind it.
    if (pageNo != 0)
        for (Group* g = groups; g; g = g->next)
            if (g->changed()) {
                changed = g;
                break;
            }
    // AFTER GROUP sections still see the previous row.
    if (changed)
        afterGroups(changed);
    // Each row cell has its variable's type: the copies cannot fail.
    for (size_t i = 0; i < params.size(); i++)
        static_cast<void>(repAssign(&params[i], rows[i]));
    // On the first row the header is printed and every group counts as changed, so every BEFORE
    // GROUP section runs.
    if (flags & RF_FIRST_ROW) {
        flags &= ~RF_FIRST_ROW;
        doHeader(0, firstHeader >= 0);
        changed = groups;
    }
    // The section number is an offset from EV_BEFORE_GROUP; groups run from the changed one
    // outward along the list.
    for (Group* g = changed; g; g = g->next)
        event(EV_BEFORE_GROUP + g->before, false);
    event(EV_ROW_BEFORE, false);
    event(EV_EVERY_ROW, true);
}

void Report::afterGroups(Group* from) {
    // Innermost first: the groups behind `from`, last one first.
    std::vector<Group*> chain;
    // For groups a, b, c with b changed, chain is [b, c], and c is handled before b.
    for (Group* g = from; g; g = g->next)
        chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Group* g = *it;
        // Only a positive after number runs a section; the aggregate reset below runs in either
        // case.
        if (g->after > 0)
            event(EV_AFTER_GROUP + g->after, true);
        for (Aggregate* a : aggregates)
            if (a->group == g->after) {
                // aggregateZero decides whether the aggregates of an ended group read 0 or NULL
                // for the next group.
                if (aggregateZero)
                    a->zero();
                else
                    a->toNull();
            }
    }
}

void Report::lastRow() {
    // A sorted report sorts its collected rows first. A sort failure is fatal and skips the
    // closing sections.
    if (flags & RF_SORTED) {
        if (int rc = repSortRows(*this)) {
            exeptionRaise(EXC_FATAL, rc);
            return;
        }
    }
    // The end of the data closes every group, the outermost included, before the last-row event.
    if (groups)
        afterGroups(groups);
    event(EV_LAST_ROW, false);
    // With the header held back, no pending line is flushed and no trailer is printed; the
    // destination is closed in every case.
    if (!(flags & RF_HEADER_HELD)) {
        if (!line.empty())
            rFlush(1);
        if (flags & RF_PAGE_BEGUN)
            doTrailer();
    }
    closeDestination(false);
}

// --- aggregates -------------------------------------------------------------

void Aggregate::init() {
    count = 0;
    retype(decimal12);
}

void Aggregate::zero() {
    count = 0;
    int t = type->type;
    // CHAR and VARCHAR aggregates keep their type and value, and only their count is reset. Every
    // other aggregate becomes a DECIMAL(10,0) holding 0.
    if (t == TY_CHAR || t == TY_VARCHAR)
        return;
    retype(decimal10);
    static_cast<void>(assign(&Co0L));  // 0 fits every DECIMAL
}

void Aggregate::toNull() {
    count = 0;
    initNull();
}

void Aggregate::eval(int k, const Field* value) {
    kind = k;
    // The kind is recorded even for a NULL value, so that push answers by kind.
    if (k != AG_COUNT && k != AG_SUM && k != AG_AVG && k != AG_MIN && k != AG_MAX)
        msgInternalError("r_report", __LINE__);
    if (value->isNull())
        return;
    // The first non-NULL value starts the aggregate. COUNT only counts; the other kinds take the
    // value as their starting cell. SUM of 3 then 4 copies 3, then adds 4.
    if (count++ == 0) {
        if (k == AG_COUNT)
            return;
        // A sum of SMALLINT values is kept as an INTEGER (and becomes a
        // DECIMAL when it outgrows that), never cut to 16 bits.
        if ((k == AG_SUM || k == AG_AVG) && value->type->type == TY_SMALLINT) {
            retype(Field::FT_long);
            static_cast<void>(assign(value));  // every SMALLINT fits
            return;
        }
        if (int rc = copyOf(value))
            exeptionRaise(EXC_ERROR, rc);
        return;
    }
    switch (k) {
        case AG_SUM:
        case AG_AVG:
            addValue(value);
            break;
        case AG_MIN:
        case AG_MAX: {
            // A NULL_BOOL result from fieldCmp leaves the current extreme as it is.
            int c = fieldCmp(value, this);
            if (c == NULL_BOOL)
                break;
            if ((k == AG_MIN && c < 0) || (k == AG_MAX && c > 0)) {
                if (int rc = assign(value))
                    exeptionRaise(EXC_ERROR, rc);
            }
            break;
        }
        default:
            break;
    }
}

// The sum of the numbers as the + operator computes it, kept whole: an
// INTEGER while it fits, else the operator's DECIMAL (16,2) or MONEY, made
// wider when the sum has more digits than that holds.
void Aggregate::addValue(const Field* value) {
    int own = type->type, other = value->type->type;
    // The sum is taken in 64 bits and kept as an INTEGER while it lies in INT32_MIN+1..INT32_MAX.
    // For example, 2147483000 + 1000 = 2147484000 falls through to the decimal path.
    if (own == TY_INTEGER && (other == TY_INTEGER || other == TY_SMALLINT)) {
        int64_t x = int64_t(fieldLoad<int32_t>(data)) + (other == TY_INTEGER
                                                             ? fieldLoad<int32_t>(value->data)
                                                             : fieldLoad<int16_t>(value->data));
        if (x >= INT32_MIN + 1 && x <= INT32_MAX) {
            fieldStore(data, int32_t(x));
            return;
        }
    }
    // Pairs of DECIMAL, MONEY, INTEGER or SMALLINT values are added as decimals by pdecadd,
    // outside the operator.
    bool decimals =
        (own == TY_DECIMAL || own == TY_MONEY || own == TY_INTEGER) &&
        (other == TY_DECIMAL || other == TY_MONEY || other == TY_INTEGER || other == TY_SMALLINT);
    if (!decimals) {
        // Every other pair through the operator itself.
        stPushRef(this);
        stPushRef(const_cast<Field*>(value));
        rts_Op2Pl();
        // The operator's result is read from the stack top, kept, and then popped once by stDecr.
        Field* sum = stack->cur;
        if (sum->type->type == TY_DECIMAL || sum->type->type == TY_MONEY)
            keepSum(*reinterpret_cast<const decimal*>(sum->data), sum->type->type == TY_MONEY);
        else if (int rc = copyOf(sum))
            exeptionRaise(EXC_ERROR, rc);
        stDecr();
        return;
    }
    decimal a, b, out;
    // Each step runs only when the previous one returned 0. Any conversion or addition error
    // raises an expression exception and leaves the sum unchanged.
    int code = sto_decimal(&a);
    if (code == 0)
        code = value->sto_decimal(&b);
    if (code == 0)
        code = pdecadd(&a, &b, &out);
    if (code) {
        exeptionRaise(EXC_EXPRESSION, code);
        return;
    }
    // MONEY on either side keeps the sum MONEY.
    keepSum(out, own == TY_MONEY || other == TY_MONEY);
}

void Aggregate::keepSum(const decimal& d, bool money) {
    FieldType t = money ? Field::FT_money : Field::FT_decimal;
    int intDigits = 0, fraction = 0;
    // Digit counts come from the base-100 pairs. Each exponent unit counts two integer digits, one
    // fewer when the leading pair is below 10; each fraction pair counts two, one fewer when the
    // last pair ends in 0. Pairs 1, 23, 45 with exponent 2 give 3 integer digits and 2 fraction
    // digits.
    if (d.count > 0) {
        if (d.exponent > 0)
            intDigits = 2 * d.exponent - (d.digits[0] < 10 ? 1 : 0);
        if (d.count > d.exponent)
            fraction = 2 * (d.count - d.exponent) - (d.digits[d.count - 1] % 10 == 0 ? 1 : 0);
    }
    int precision = qualDecPrecision(t.qual), scale = qualDecScale(t.qual);
    // A sum too wide for the operator's type widens to 32 digits. The scale is at least the old
    // one, but is cut so the integer digits fit: 30 integer and 5 fraction digits give
    // DECIMAL(32,2).
    if (fraction > scale || intDigits > precision - scale) {
        // Wider than the operator's type: 32 digits with the fraction the
        // sum has.
        scale = fraction < scale ? scale : fraction;
        if (intDigits + scale > 32)
            scale = intDigits < 32 ? 32 - intDigits : 0;
        t.qual = qualDecMake(32, scale);
    }
    // The cell is retyped only when the type or qualifier differs; the decimal's bytes are then
    // stored as its data.
    if (type->type != t.type || type->qual != t.qual)
        retype(t);
    std::memcpy(data, &d, sizeof d);
}

void Aggregate::push() const {
    Field* self = const_cast<Aggregate*>(this);
    // COUNT pushes the count. SUM, MIN and MAX push the cell and dup it. AVG does the same, then
    // divides by the count, except when the count is 0.
    switch (kind) {
        case AG_COUNT:
            op_pushVal_long(count);
            return;
        case AG_AVG:
            stPushRef(self);
            stack->dup();
            if (count != 0) {
                op_pushVal_long(count);
                rts_Op2Di();
            }
            return;
        case AG_SUM:
        case AG_MIN:
        case AG_MAX:
            stPushRef(self);
            stack->dup();
            return;
        default:
            msgInternalError("r_report", __LINE__);
    }
}

// --- builtins ---------------------------------------------------------------

int rts_reportRegisterParameter(int nargs) {
    // Each registration builtin pops one argument list and applies it to cReport; with no report,
    // registering() fails internally.
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList list;
    op_popArg_ArgList(list);
    registering().registerParameters(list);
    return 0;
}

int rts_reportRegisterOrderBy(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList list;
    op_popArg_ArgList(list);
    Report& r = registering();
    registerKeys(r, list);
    // Only ORDER BY sets RF_SORTED, which makes lastRow sort the rows; ORDER EXTERNAL BY registers
    // the same keys without it.
    r.flags |= Report::RF_SORTED;
    return 0;
}

int rts_reportRegisterOrderExternalBy(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    ArgList list;
    op_popArg_ArgList(list);
    registerKeys(registering(), list);
    return 0;
}

static int registerSection(int nargs, bool before) {
    builtinArgs(nargs, 2, "r_report", __LINE__);
    ArgList args(2);
    // The arguments are the section number, then the group variable. Direction 0 leaves the
    // group's order untouched.
    int n = static_cast<int>((*args)->the_long());
    ++args;
    Group* g = registering().registerGroup(*args, 0);
    (before ? g->before : g->after) = n;
    return 0;
}

int rts_reportRegisterGroupBefore(int nargs) { return registerSection(nargs, true); }

int rts_reportRegisterGroupAfter(int nargs) { return registerSection(nargs, false); }

// The evaluation builtins: index, [group,] kind, value [, condition]. They
// run for every row, so the arguments are read where they stand.
static int evalBuiltin(int nargs, int want, bool grouped, bool conditioned) {
    builtinArgs(nargs, want, "r_report", __LINE__);
    Field* args[5];
    Stack* s = stack;
    // args[want-1] is the stack top and args[0] is the deepest of the want values; the values stay
    // on the stack while they are read.
    for (int i = want - 1; i >= 0; i--, s = s->lower) {
        if (!s->lower)
            stUnderflow();
        args[i] = s->cur;
    }
    int at = 0;
    int index = repInt(args[at++]);
    int group = grouped ? repInt(args[at++]) : -1;
    int kind = repInt(args[at++]);
    const Field* value = args[at++];
    // A row that fails the condition is not counted, but the aggregate
    // still learns its kind: a SUM that never counted reads NULL, not a
    // COUNT of 0.
    if (conditioned && args[at]->isTrue() != 1)
        value = &CoNull;
    evalAggregate(index, group, kind, value);
    // All want arguments are popped together once the aggregate has used them.
    stDecr(want);
    return 0;
}

int rts_reportEvalAggrGroup(int nargs) { return evalBuiltin(nargs, 4, true, false); }

int rts_reportEvalAggrGroupWhere(int nargs) { return evalBuiltin(nargs, 5, true, true); }

int rts_reportEvalAggrGlobal(int nargs) { return evalBuiltin(nargs, 3, false, false); }

int rts_reportEvalAggrGlobalWhere(int nargs) { return evalBuiltin(nargs, 4, false, true); }

int rts_reportAggr(int nargs) {
    builtinArgs(nargs, 1, "r_report", __LINE__);
    int32_t index;
    op_popArg_long(index);
    if (!cReport)
        msgInternalError("r_report", __LINE__);
    aggregateAt(*cReport, index).push();
    // One value was pushed, hence the result count of 1.
    return 1;
}
