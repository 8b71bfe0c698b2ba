/*
 * Reads one function body from a module image, then checks its bytecode. fLoad walks tagged
 * sections until the end tag: argument and result counts, code, locals, the line table and the
 * WHENEVER rows. The code bytes stay in place in the image. verifyCode then steps through the code
 * one instruction at a time using opcodeTable, and bounds each operand index by the matching
 * module table. It collects jump targets and checks them only once every instruction start is
 * known. verifyCode reads the module's data, globals, constants and call table, so it can only run
 * after they are read.
 */
#include <vector>

#include "operators/optable.h"
#include "pcode/arena.h"
#include "pcode/load.h"
#include "pcode/loader.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "values/field.h"

namespace loader {

namespace {

// Ends the load with LOAD_ERR_CODE, naming both the module and the function, so each verifier
// message points at the body that failed.
[[noreturn]] void badCode(const FunctionI* f, const char* what) {
    Load::lError(LOAD_ERR_CODE, f->module->name, f->name, what);
}

}  // namespace

void fLoad(FunctionI* f, Module* m) {
    f->module = m;
    // Truncation errors inside the body name the module; mScann sets truncName back to the file
    // name before each of its own sections.
    truncName = m->name;
    // One flag per known section tag 0 to 5 rejects a repeated section; the end tag 6 and unknown
    // tags are not tracked.
    bool seen[6] = {};
    for (;;) {
        unsigned tag = rdU8();
        if (tag <= 5) {
            if (seen[tag])
                malformed("a function section that appears twice");
            seen[tag] = true;
        }
        switch (tag) {
            case 0:
                f->nArgs = rdCount();
                break;
            case 1:
                f->nRets = rdCount();
                break;
            case 2: {
                // The length is a 16-bit word, so codeSize is at most 65535; the bytes are used in
                // place in the image.
                unsigned n = rdU16();
                f->code = rdBytes(n);
                f->codeSize = int(n);
                break;
            }
            case 3:
                // Locals get only a layout here, not storage; their cell count later bounds every
                // OR_local operand in verifyCode.
                dLoad(f->locals, m, int(rdU16()), false);
                // Locals that hold locators or handles are released on return.
                f->hasLocators = typeHasLocator(&f->locals.type) || typeHasHandle(&f->locals.type);
                break;
            case 4: {
                int n = int(rdU16());
                // Each entry is two 16-bit words, so 4 bytes per entry must be left before
                // anything is allocated. For example, n = 3 needs 12 bytes, and a count larger
                // than the bytes left ends the load first.
                need(size_t(n) * 4);
                f->lines = pcNew<uint16_t>(n);
                f->lineOffsets = pcNew<uint16_t>(n);
                for (int i = 0; i < n; i++) {
                    f->lines[i] = uint16_t(rdU16());
                    f->lineOffsets[i] = uint16_t(rdU16());
                }
                f->nLines = n;
                break;
            }
            case 5: {
                int n = int(rdU16());
                // A row is offset (2 bytes), kind (1), action (1) and arg (2), 6 bytes in all,
                // checked in full before allocation as with the line table.
                need(size_t(n) * 6);
                f->exceptions = pcNew<ExceptionRow>(n);
                for (int i = 0; i < n; i++) {
                    ExceptionRow& r = f->exceptions[i];
                    r.offset = uint16_t(rdU16());
                    r.kind = uint8_t(rdU8());
                    r.action = uint8_t(rdU8());
                    r.arg = uint16_t(rdU16());
                }
                f->nExceptions = n;
                break;
            }
            case 6:
                // Counts, locals and tables may be absent, but a body must have a code section by
                // its end tag.
                if (!f->code)
                    malformed("a function without code");
                return;
            default:
                break;  // unknown section tag: skipped on its own
        }
    }
}

void verifyCode(const FunctionI* f, const Module* m) {
    const uint8_t* c = f->code;
    int n = f->codeSize;
    // Holds one flag per code byte plus one, set at each instruction's first byte; isStart reads
    // only indices below n.
    std::vector<bool> start(size_t(n) + 1, false);
    std::vector<int> targets;
    int pc = 0, last = -1;
    while (pc < n) {
        start[size_t(pc)] = true;
        int op = c[pc];
        last = op;
        if (op >= OPCODE_COUNT) {
            pc++;
            continue;
        }
        const OpcodeInfo& info = opcodeTable[op];
        int size = operandSize(info.form);
        // Operand bytes must fit in the code. For example, at pc 8 with a 2-byte operand and n =
        // 10, 8 + 1 + 2 = 11 > 10, so it is rejected.
        if (pc + 1 + size > n)
            badCode(f, "an instruction runs past the end of the code");
        const uint8_t* o = c + pc + 1;
        // The index is read for every form; info.role decides which table, if any, bounds it.
        unsigned index = operandIndex(info.form, o);
        int next = pc + 1 + size;
        switch (info.role) {
            case OR_none:
                break;
            case OR_local:
                if (int(index) >= f->locals.nCells)
                    badCode(f, "a reference to an undefined local variable");
                break;
            case OR_module:
                if (int(index) >= m->data.nCells)
                    badCode(f, "a reference to an undefined module variable");
                break;
            case OR_global:
                if (int(index) >= m->nGlobRefs)
                    badCode(f, "a reference to an undefined global variable");
                break;
            case OR_const:
                if (int(index) >= m->nConstants)
                    badCode(f, "a reference to an undefined constant");
                break;
            case OR_call:
                if (int(index) >= m->nCalls)
                    badCode(f, "a call of an undefined call-table row");
                break;
            case OR_oper:
                if (int(index) >= OPER_COUNT)
                    badCode(f, "an undefined operator");
                break;
            case OR_jump:
                // Offsets count from the next instruction: pc 10 with a 2-byte operand gives next
                // 13, and offset -13 lands on 0. A forward target's start is not yet marked, so
                // targets are checked after the walk.
                targets.push_back(next + jumpOffset(info.form, o));
                break;
        }
        pc = next;
    }
    // Empty code leaves last at -1 and fails here. Otherwise, only the final instruction's opcode
    // decides.
    if (last != OP_ret && last != OP_retAll8 && last != OP_retAll16 && last != OP_goto8 &&
        last != OP_goto16)
        badCode(f, "the code does not end with a return or a jump");
    auto isStart = [&](int t) { return t >= 0 && t < n && start[size_t(t)]; };
    for (int t : targets)
        if (!isStart(t))
            badCode(f, "a jump to a place that is no instruction");
    for (int i = 0; i < f->nLines; i++)
        if (!isStart(f->lineOffsets[i]))
            badCode(f, "a line-table entry at a place that is no instruction");
    for (int i = 0; i < f->nExceptions; i++) {
        const ExceptionRow& r = f->exceptions[i];
        if (r.kind > WK_ANYERROR || r.action > WA_GOTO)
            badCode(f, "an unknown WHENEVER kind or action");
        // The row index is bounded here before m->calls[r.arg] is read on the next check.
        if (r.action == WA_CALL && int(r.arg) >= m->nCalls)
            badCode(f, "a WHENEVER CALL of an undefined call-table row");
        if (r.action == WA_CALL && m->calls[r.arg].nArgs > 0)
            badCode(f, "a WHENEVER CALL of a function that takes arguments");
        if (r.action == WA_GOTO && !isStart(r.arg))
            badCode(f, "a WHENEVER GOTO to a place that is no instruction");
    }
}

}  // namespace loader
