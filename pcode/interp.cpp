// The p-code machine: the registers of the running function, the storage
// of the activations' locals, and the dispatch loop.
//
// Why the locals live in chunks: an activation's locals (arrays and records
// of any size) are carved from a stack of large chunks beside the machine
// stack, freed in the reverse order of the calls. Deep recursion and large
// local arrays then cost no machine stack and no allocation per call, and
// the total stays bounded (FRAME_TOTAL_MAX) with a clean error instead of a
// crash. Under the address sanitizer an ended activation's storage is
// poisoned, so that a use of a dead function's locals is reported.
//
// Why two dispatch macros: the loop is threaded (each instruction jumps to
// the next one's code through a label table). NEXT first tests the run
// flags and a pending signal, so that an exception, an interrupt or a
// debugger step is seen between statements; NEXT_PLAIN skips the test for
// the pushes and in-line operators, which call nothing, can change no flag
// and never end a statement: the common instructions pay for no test.
#include "pcode/interp.h"

#include <sys/resource.h>
#include <cstdlib>
#include <cstring>

#include "foundation/msg.h"
#include "operators/opfast.h"
#include "operators/optable.h"
#include "pcode/arena.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "runtime/arghelp.h"
#include "runtime/errors.h"
#include "runtime/signals.h"
#include "runtime/status.h"

FunctionI* currFunction = nullptr;
Module* currModule = nullptr;
Field* currLocals = nullptr;
int rtsAccu = 0;

FdbOps fdbOps = {nullptr, nullptr, nullptr, nullptr};
int fdbInDebug = 0;
int fdbStepInto = 0;

ReportOps repOps = {nullptr};

#ifndef __has_feature
#define __has_feature(x) 0
#endif

// Under the address sanitizer the storage of ended activations is poisoned,
// so that any use of a dead function's locals is reported.
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define FRAME_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FRAME_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FRAME_POISON(p, n) ((void)0)
#define FRAME_UNPOISON(p, n) ((void)0)
#endif

namespace {

// ---------------------------------------------------------------------------
// Storage of the activations' locals: a stack of chunks beside the machine
// stack, so that large local arrays and deep recursion cannot overrun it.

constexpr size_t FRAME_CHUNK = 1 << 20;
// All activations' locals together may not exceed this.
constexpr size_t FRAME_TOTAL_MAX = size_t(1) << 30;

}  // namespace

struct FrameChunk {
    FrameChunk* prev;
    FrameChunk* next;
    size_t size;
    size_t used;
    alignas(16) char mem[];
};

// The chain starts with an empty chunk, so that the current chunk always
// exists: a fresh run asks for the next chunk at the first activation.
static FrameChunk frameHead = {nullptr, nullptr, 0, 0};

namespace {

// The storage of the activations' locals.
struct InterpState {
    FrameChunk* frameCur;  // the chunk the next activation's locals come from
    size_t frameTotal;     // bytes of all chunks taken, kept for reuse (bounded)

    // The locals' storage starts afresh. Chunks once taken stay in the
    // chain behind the head and are used again.
    void reset() { frameCur = &frameHead; }
};
InterpState interpState = {&frameHead, 0};

struct FrameMark {
    FrameChunk* chunk;
    size_t used;
};

// The next chunk, when it is big enough for n bytes; else a new one in its
// place.
char* frameAllocNext(size_t n) {
    FrameChunk* c = interpState.frameCur;
    FrameChunk* nx = c->next;
    if (!nx || nx->size < n) {
        size_t size = n > FRAME_CHUNK ? n : FRAME_CHUNK;
        if (interpState.frameTotal + size > FRAME_TOTAL_MAX)
            runError(PC_ERR_FRAME);
        FrameChunk* fresh = static_cast<FrameChunk*>(malloc(sizeof(FrameChunk) + size));
        if (!fresh)
            runError(PC_ERR_FRAME);
        interpState.frameTotal += size;
        fresh->size = size;
        fresh->prev = c;
        fresh->next = nx;
        if (nx)
            nx->prev = fresh;
        c->next = fresh;
        nx = fresh;
    }
    nx->used = n;
    interpState.frameCur = nx;
    FRAME_UNPOISON(nx->mem, n);
    return nx->mem;
}

// n bytes, a multiple of 16, for an activation's block; mark tells where
// to go back to.
inline char* frameAlloc(size_t n, FrameMark& mark) {
    FrameChunk* c = interpState.frameCur;
    mark = {c, c->used};
    if (__builtin_expect(c->size - c->used >= n, 1)) {
        char* p = c->mem + c->used;
        c->used += n;
        FRAME_UNPOISON(p, n);
        return p;
    }
    return frameAllocNext(n);
}

inline void frameRelease(const FrameMark& mark) {
    interpState.frameCur = mark.chunk;
    interpState.frameCur->used = mark.used;
}

// ---------------------------------------------------------------------------
// The machine stack: p-code calls nest on it, so its depth is checked
// against the process's limit, leaving room for the builtins and the stop.

// Until the first activation sets it, every address lies below it, so that
// one comparison per call serves both.
char* const STACK_FLOOR_UNSET = reinterpret_cast<char*>(UINTPTR_MAX);
char* stackFloor = STACK_FLOOR_UNSET;

void setStackFloor(char* base) {
    struct rlimit rl;
    size_t limit = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &rl) == 0)
        limit = rl.rlim_cur == RLIM_INFINITY ? size_t(256) << 20 : size_t(rl.rlim_cur);
    size_t reserve = limit / 4 < (size_t(1) << 20) ? limit / 4 : (size_t(1) << 20);
    stackFloor = base - (limit - reserve);
}

}  // namespace

// The locals of a function as they start: the block of an activation's
// cells and storage as a fresh one holds it, each cell's data being its
// offset from the block's start. An activation copies the image and moves
// the cells onto its block instead of building the record afresh (not for
// locals holding BYTE or TEXT values, whose initialisation is the
// locators' own).
struct FrameTemplate {
    int nCells;    // cells with the record's own
    size_t bytes;  // cells and storage, a multiple of 16
    char* image;
};

namespace {

// Bytes of an activation's block: the cells, then the storage rounded up.
size_t frameBytes(const FunctionI* f) {
    static_assert(sizeof(Field) % 16 == 0 || 16 % sizeof(Field) == 0);
    size_t cellBytes = (size_t(f->locals.nCells) + 1) * sizeof(Field);
    cellBytes = (cellBytes + 15) & ~size_t(15);
    return cellBytes + ((size_t(f->locals.type.len) + 15) & ~size_t(15));
}

FrameTemplate* frameTemplate(FunctionI* f) {
    FrameTemplate* t = pcNew<FrameTemplate>();
    t->nCells = f->locals.nCells + 1;
    t->bytes = frameBytes(f);
    t->image = static_cast<char*>(PcArena::alloc(t->bytes));
    Field* cells = reinterpret_cast<Field*>(t->image);
    size_t cellBytes = (size_t(t->nCells) * sizeof(Field) + 15) & ~size_t(15);
    f->locals.type.ftInitField(cells, t->image + cellBytes);
    for (int i = 0; i < t->nCells; i++)
        cells[i].data = reinterpret_cast<char*>(uintptr_t(cells[i].data - t->image));
    return t;
}

// The cells of an activation's locals over mem (t->bytes of it).
inline Field* frameBuild(const FrameTemplate* t, char* mem) {
    for (size_t k = 0; k < t->bytes; k += 16)
        memcpy(mem + k, t->image + k, 16);
    Field* cells = reinterpret_cast<Field*>(mem);
    for (int i = 0; i < t->nCells; i++)
        cells[i].data = mem + uintptr_t(cells[i].data);
    return cells;
}

// A push in line above `top`: the node above it, made when there is none.
inline Stack* pushAbove(Stack* top) {
    Stack* n = top->upper;
    if (__builtin_expect(n == nullptr, 0)) {
        stack = top;
        n = stGrow();
    }
    return n;
}
// Pushes of a reference and of an INTEGER temporary; the new top.
inline Stack* pushRef(Stack* top, Field* f) {
    Stack* n = pushAbove(top);
    n->cur = f;
    return n;
}
inline Stack* pushLong(Stack* top, int32_t v) {
    Stack* n = pushAbove(top);
    n->cell.data = n->store;
    n->cell.type = &Field::FT_long;
    n->cur = &n->cell;
    fieldStore(n->store, v);
    return n;
}

[[noreturn]] void resultCountError() {
    status = PC_ERR_RESULTS;
    pcErrorStop();
}

// Handles what the run flags ask for between two instructions.
void serviceRun(FunctionI* f) {
    sigPoll();  // a signal that ends the program
    while (run) {
        if (run & RUN_EXCEPTION)
            fDoExeption(f, Load::ip);
        if (run & RUN_STEP) {
            if (!fdbInDebug && fdbOps.isStmt && fdbOps.isStmt(Load::ip) && fdbOps.pcDebug)
                fdbOps.pcDebug();
            break;
        }
    }
}

// A row's builtin with nargs arguments; an unbound row stops the program.
inline int callBuiltin(FunctionD* row, int nargs) {
    if (row->cFunction) {
        return row->cFunction(nargs);
    }
    rtsSetFormMsg(vName(row->name));
    runError(PC_ERR_NOT_FOUND);
}

}  // namespace

namespace {

int activate(FunctionI* f, int nargs, int passed);

// The values a call row hands to its p-code function: its count; a row of
// any count (-1) hands none (the function then takes nothing of its
// caller's).
inline int passedBy(const FunctionD* row) { return row->nArgs; }

}  // namespace

int callRow(FunctionD* row, int nargs) {
    if (row->function)
        return fInterprete(row->function, nargs);
    return callBuiltin(row, nargs);
}

int doCall(FunctionD* row) {
    if (FunctionI* target = row->function) {
        uint8_t step = run & RUN_STEP;
        if (!fdbStepInto)
            run &= uint8_t(~RUN_STEP);
        int n = activate(target, 0, passedBy(row));
        run = uint8_t((run & ~RUN_STEP) | step);
        return n;
    }
    return callBuiltin(row, row->nArgs);
}

int fInterprete(FunctionI* f, int nargs) { return activate(f, nargs, nargs); }

namespace {

// One activation of f, which was passed the top `passed` values (nargs is
// for report operations).
int activate(FunctionI* f, int nargs, int passed) {
    char probe;
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    // Locals may live on the sanitizer's own stack: take the frame itself.
    char* sp = static_cast<char*>(__builtin_frame_address(0));
    (void)probe;
#else
    char* sp = &probe;
#endif
    if (__builtin_expect(sp < stackFloor, 0)) {
        if (stackFloor != STACK_FLOOR_UNSET)
            runError(PC_ERR_DEPTH);
        setStackFloor(sp);
    }
    if (!f->code)
        f->fLoadDynamic();

    // Locals: n + 1 cells (the record first) and the record's storage;
    // taken while the caller is still current, so that a failure is
    // reported at the call.
    int nCells = f->locals.nCells;
    Field* cells = nullptr;
    FrameMark mark{};
    if (nCells) {
        if (f->hasLocators) {
            char* mem = frameAlloc(frameBytes(f), mark);
            cells = reinterpret_cast<Field*>(mem);
            size_t cellBytes = ((size_t(nCells) + 1) * sizeof(Field) + 15) & ~size_t(15);
            f->locals.type.ftInitField(cells, mem + cellBytes);
        } else {
            const FrameTemplate* t = f->frame ? f->frame : (f->frame = frameTemplate(f));
            cells = frameBuild(t, frameAlloc(t->bytes, mark));
        }
    }
    Field* loc = cells ? cells + 1 : nullptr;

    // The caller's values below the arguments are out of reach.
    Stack* floorNode = stack;
    for (; passed > 0; passed--) {
        floorNode = floorNode->lower;
        if (__builtin_expect(floorNode == nullptr, 0))
            stUnderflow();
    }
    Stack* floorBelow = floorNode->lower;
    floorNode->lower = nullptr;
    uint8_t* savedIp = Load::ip;
    Module* savedModule = currModule;
    FunctionI* savedFunction = currFunction;
    Field* savedLocals = currLocals;
    Module* m = f->module;
    currFunction = f;
    currModule = m;
    currLocals = cells;
    f->depth++;

    FunctionD* calls = m->calls;
    Field* cons = m->constants;
    Field* mods = m->data.cells;
    Field** globs = m->globRefs;
    uint8_t* ip = f->code;
    // The top node of the value stack, held here while instructions run in
    // line: SYNC brings `stack` (and Load::ip) up to date before anything
    // that may read or move the stack, RESUME takes the top back after it.
    Stack* top = stack;
    int lastCall = 0;
    int result = 0;
    unsigned op;
    // A comparison of two integers handed to the conditional jump after it.
    Stack* cmpLow;
    bool cmpHolds;

    // Threaded dispatch: each instruction ends by checking the run flags
    // and jumping straight to the next one's code.
#define S &&op_skip
#define S5 S, S, S, S, S
    static const void* const labels[256] = {
#define X(name, mnemonic, form, role) &&op_##name,
        TOV_OPCODES(X)
#undef X
            S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
        S5,
    };
#undef S5
#undef S
    static_assert(OP_breakpoint + 1 == OPCODE_COUNT && OPCODE_COUNT + 41 * 5 == 256);
    // The operator rows (the loader accepts no other) in table order; the
    // Int forms of + - * share the fast paths of + - *, whose results they
    // equal inside the INTEGER range.
    static const void* const operLabels[OPER_COUNT] = {
#define X(row, name, function, nOperands, fast) &&oper_##fast,
        TOV_OPERATORS(X)
#undef X
    };
    // Instructions that may end a statement use NEXT, so that a pending
    // exception, a signal or a debugger step is seen before the next one.
#define NEXT                                                  \
    do {                                                      \
        if (__builtin_expect((run | sigStopPending) != 0, 0)) \
            goto service;                                     \
        op = *ip++;                                           \
        goto* labels[op];                                     \
    } while (0)
    // Pushes and operators computed in line call nothing, so no flag can
    // have changed, and they never end a statement.
#define NEXT_PLAIN        \
    do {                  \
        op = *ip++;       \
        goto* labels[op]; \
    } while (0)
#define SYNC (Load::ip = ip, stack = top)
    // The locals' block, which the values returned must not refer to.
#define FRAME_RANGE                       \
    reinterpret_cast<const char*>(cells), \
        cells ? reinterpret_cast<const char*>(cells) + frameBytes(f) : nullptr
#define RESUME (top = stack)
    // A p-code call: the callee must leave `results` values (-1: any).
#define CALL(width, results)                                                                      \
    do {                                                                                          \
        FunctionD* d = &calls[width == 1 ? *ip : codeU16(ip)];                                    \
        ip += width;                                                                              \
        SYNC;                                                                                     \
        int n =                                                                                   \
            d->function && !(run & RUN_STEP) ? activate(d->function, 0, passedBy(d)) : doCall(d); \
        RESUME;                                                                                   \
        if (results >= 0 && n != results)                                                         \
            resultCountError();                                                                   \
        lastCall = n;                                                                             \
        NEXT;                                                                                     \
    } while (0)
    // *jnz and *jpz: pop the condition; jump when its truth is `when`.
#define JUMP_IF_TRUTH(width, when)                        \
    do {                                                  \
        int off = width == 1 ? int8_t(*ip) : codeS16(ip); \
        ip += width;                                      \
        int truth;                                        \
        if (Stack* s = opBoolFast(top, truth)) {          \
            top = s;                                      \
        } else {                                          \
            SYNC;                                         \
            truth = rts_OpBool();                         \
            RESUME;                                       \
        }                                                 \
        if (truth == when)                                \
            ip += off;                                    \
        NEXT;                                             \
    } while (0)

    NEXT;
service:
    SYNC;
    serviceRun(f);
    ip = Load::ip;
    RESUME;
    op = *ip++;
    goto* labels[op];

op_skip:  // 51 to 255: a one-byte no-op
op_noOp:
    NEXT_PLAIN;
op_pushLoc8:
    top = pushRef(top, &loc[*ip++]);
    NEXT_PLAIN;
op_pushLoc16:
    top = pushRef(top, &loc[codeU16(ip)]);
    ip += 2;
    NEXT_PLAIN;
op_pushMod8:
    top = pushRef(top, &mods[*ip++]);
    NEXT_PLAIN;
op_pushMod16:
    top = pushRef(top, &mods[codeU16(ip)]);
    ip += 2;
    NEXT_PLAIN;
op_pushGlb8:
    top = pushRef(top, globs[*ip++]);
    NEXT_PLAIN;
op_pushGlb16:
    top = pushRef(top, globs[codeU16(ip)]);
    ip += 2;
    NEXT_PLAIN;
op_pushCon8:
    top = pushRef(top, &cons[*ip++]);
    NEXT_PLAIN;
op_pushCon16:
    top = pushRef(top, &cons[codeU16(ip)]);
    ip += 2;
    NEXT_PLAIN;
op_pushInt:
    top = pushLong(top, codeS16(ip));
    ip += 2;
    NEXT_PLAIN;
op_pushNull:
    SYNC;
    op_pushNull();
    RESUME;
    NEXT;
op_popArg : {
    Field* param = &loc[codeU16(ip)];
    if (Stack* s = op_popFunctionArgFast(top, param)) {
        top = s;
    } else {
        SYNC;
        stackPop(param);
        RESUME;
    }
    ip += 2;
    NEXT;
}
op_thru:
    SYNC;
    op_recThru(int(codeU16(ip)), int(codeU16(ip + 2)));
    RESUME;
    ip += 4;
    NEXT;
op_genList8:
    SYNC;
    op_genList(*ip++);
    RESUME;
    NEXT_PLAIN;
op_genList16:
    SYNC;
    op_genList(int(codeU16(ip)));
    RESUME;
    ip += 2;
    NEXT_PLAIN;
op_assF:
    if (Stack* s = op_AssFFast(top)) {
        top = s;
    } else {
        SYNC;
        op_AssFGeneral();
        RESUME;
    }
    NEXT;
op_assR:
    SYNC;
    op_AssR();
    RESUME;
    NEXT;
op_load8:
    SYNC;
    if (*ip++ != lastCall)
        resultCountError();
    op_retLoad(lastCall);
    RESUME;
    NEXT;
op_load16:
    SYNC;
    if (int(codeU16(ip)) != lastCall)
        resultCountError();
    ip += 2;
    op_retLoad(lastCall);
    RESUME;
    NEXT;
op_call0_8:
    CALL(1, 0);
op_call0_16:
    CALL(2, 0);
op_call1_8:
    CALL(1, 1);
op_call1_16:
    CALL(2, 1);
op_callN8:
    CALL(1, -1);
op_callN16:
    CALL(2, -1);
op_callRep : {
    FunctionD* row = &calls[codeU16(ip)];
    int n = int(codeU16(ip + 2));
    ip += 4;
    SYNC;
    callRow(row, n);
    RESUME;
    NEXT;
}
op_oper:
    // The operators of loops and conditions on two integers are computed
    // in line (they neither raise nor call); everything else, and what
    // their fast paths leave, through the table.
    op = *ip++;
    goto* operLabels[op];
oper_Pl:
    if (Stack* s = opArithFast<AO_PLUS>(top)) {
        top = s;
        NEXT_PLAIN;
    }
    goto oper_call;
oper_Mi:
    if (Stack* s = opArithFast<AO_MINUS>(top)) {
        top = s;
        NEXT_PLAIN;
    }
    goto oper_call;
oper_Mu:
    if (Stack* s = opArithFast<AO_TIMES>(top)) {
        top = s;
        NEXT_PLAIN;
    }
    goto oper_call;
oper_Mo:
    if (Stack* s = opModFast(top)) {
        top = s;
        NEXT_PLAIN;
    }
    goto oper_call;
oper_Eq:
    if ((cmpLow = opCompareInts<REL_EQ>(top, cmpHolds)))
        goto compared;
    goto oper_call;
oper_Ne:
    if ((cmpLow = opCompareInts<REL_NE>(top, cmpHolds)))
        goto compared;
    goto oper_call;
oper_Lt:
    if ((cmpLow = opCompareInts<REL_LT>(top, cmpHolds)))
        goto compared;
    goto oper_call;
oper_Le:
    if ((cmpLow = opCompareInts<REL_LE>(top, cmpHolds)))
        goto compared;
    goto oper_call;
oper_Gt:
    if ((cmpLow = opCompareInts<REL_GT>(top, cmpHolds)))
        goto compared;
    goto oper_call;
oper_Ge:
    if ((cmpLow = opCompareInts<REL_GE>(top, cmpHolds)))
        goto compared;
    goto oper_call;
compared:
    // A short *jpz or *jnz after the comparison pops the boolean at once:
    // it is not built. Otherwise it is pushed.
    if (*ip == OP_jpz8 || *ip == OP_jnz8) {
        top = cmpLow->lower;
        if (cmpHolds == (*ip == OP_jnz8))
            ip += int8_t(ip[1]);
        ip += 2;
        NEXT;
    }
    top = opResultShort(cmpLow, cmpHolds);
    NEXT_PLAIN;
oper_For:
    if (Stack* s = opForFast(top)) {
        top = s;
        NEXT_PLAIN;
    }
    goto oper_call;
oper_call:
    SYNC;
    opL[op].function();
    RESUME;
    NEXT;
op_retAll8:
    SYNC;
    result = *ip;
    goto retAll;
op_retAll16:
    SYNC;
    result = int(codeU16(ip));
retAll : {
    op_retAlloc(result, FRAME_RANGE);
    // Exactly the results may stay above the floor (stRetAlloc made sure
    // they are there).
    top = stack;
    Stack* low = top->lower;
    for (int i = 1; i < result; i++)
        low = low->lower;
    if (__builtin_expect(result == 0 ? top != floorNode : low != floorNode, 0))
        stKeepTop(floorNode, result);
    goto leave;
}
op_ret:
    result = 0;
    stack = top;
    if (__builtin_expect(top != floorNode, 0))
        stKeepTop(floorNode, 0);
    goto leave;
op_goto8:
    ip += 1 + int8_t(*ip);
    NEXT;
op_goto16:
    ip += 2 + codeS16(ip);
    NEXT;
op_jnz8:
    JUMP_IF_TRUTH(1, 1);
op_jnz16:
    JUMP_IF_TRUTH(2, 1);
op_jpz8:
    JUMP_IF_TRUTH(1, 0);
op_jpz16:
    JUMP_IF_TRUTH(2, 0);
op_jnc8:
    ip += 1 + (rtsCarry == 0 ? int8_t(*ip) : 0);
    NEXT;
op_jnc16:
    ip += 2 + (rtsCarry == 0 ? codeS16(ip) : 0);
    NEXT;
op_jpc8:
    ip += 1 + (rtsCarry != 0 ? int8_t(*ip) : 0);
    NEXT;
op_jpc16:
    ip += 2 + (rtsCarry != 0 ? codeS16(ip) : 0);
    NEXT;
op_jpe : {
    int v = codeS16(ip);
    int off = codeS16(ip + 2);
    ip += 4;
    if (rtsAccu == v)
        ip += off;
    NEXT;
}
op_extend:
    SYNC;
    op_recExpand();
    RESUME;
    NEXT;
op_member8:
    SYNC;
    op_recMember(*ip++);
    RESUME;
    NEXT;
op_member16:
    SYNC;
    op_recMember(int(codeU16(ip)));
    RESUME;
    ip += 2;
    NEXT;
op_arrSub:
    SYNC;
    op_arrSub();
    RESUME;
    NEXT;
op_strSub:
    SYNC;
    opL[OPR_OpSubStr1].function();
    RESUME;
    NEXT;
op_strSub2:
    SYNC;
    opL[OPR_OpSubStr2].function();
    RESUME;
    NEXT;
op_strSubL:
    SYNC;
    opL[OPR_OpSubStr1Left].function();
    RESUME;
    NEXT;
op_strSubL2:
    SYNC;
    opL[OPR_OpSubStr2Left].function();
    RESUME;
    NEXT;
op_repSetOp:
    SYNC;
    if (repOps.setOperation)
        repOps.setOperation(nargs);
    else
        routineMissing("rts_reportSetOperation");
    RESUME;
    if (exeptionClass)
        goto op_ret;
    NEXT;
op_breakpoint : {
    // The debugger's stop, then the instruction the breakpoint replaced.
    SYNC;
    if (fdbOps.isStmt)
        fdbOps.isStmt(ip - 1);
    int saved = fdbOps.breakCode ? fdbOps.breakCode(ip) : 0;
    if (fdbOps.pcDebug)
        fdbOps.pcDebug();
    Load::ip = ip;
    RESUME;
    if (saved > 0 && saved < OPCODE_COUNT && saved != OP_breakpoint) {
        op = unsigned(saved);
        goto* labels[op];
    }
    NEXT;
}
#undef NEXT
#undef NEXT_PLAIN
#undef SYNC
#undef FRAME_RANGE
#undef RESUME
#undef CALL
#undef JUMP_IF_TRUTH

leave:
    floorNode->lower = floorBelow;
    Load::ip = savedIp;
    currModule = savedModule;
    currFunction = savedFunction;
    if (nCells) {
        if (f->hasLocators)
            currLocals->autoFree();
        FRAME_POISON(cells, frameBytes(f));
        frameRelease(mark);
    }
    currLocals = savedLocals;
    f->depth--;
    return result;
}

}  // namespace

void fInterpReset() {
    interpState.reset();
    run = 0;
    exeptionClass = 0;
    status = 0;
    currFunction = nullptr;
    currModule = nullptr;
    currLocals = nullptr;
    Load::ip = nullptr;
    stReset();
}

int currLine() {
    const FunctionI* f = currFunction;
    if (!f || !f->code || f->nLines == 0)
        return 0;
    long off = long(Load::ip - f->code) - 1;
    int i = 0;
    while (i + 1 < f->nLines && off >= long(f->lineOffsets[i + 1]))
        i++;
    return f->lines[i];
}

const char* pcSrcFile() { return currModule ? currModule->name : "??"; }

int pcSrcLine() { return currLine(); }

const char* currSrcFile() { return rtsSrcFile(); }

int currSrcLine() { return rtsSrcLine(); }

void setSingleStep(int on) {
    if (on)
        run |= RUN_STEP;
    else
        run &= uint8_t(~RUN_STEP);
}
