// Option -r: the instruction listing of every function, with the tables of
// its module, in the formats of the runner's listing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "operators/optable.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"

namespace {

// A declaration list (module data or a function's locals).
void printDecl(const Data& d) {
    // The member count is the record type's qual; each member prints its name and its type's name.
    printf("Number of modul/local data:\t%d\n", d.type.qual);
    for (int i = 0; i < d.type.qual; i++)
        printf("\t%s\t%s\n", d.type.members[i].name, d.type.members[i].type->typeName());
}

// A TY_cChar constant prints its stored text as it is; a constant of any other type prints what
// tmpChar(0) gives.
std::string constantText(const Field& c) {
    if (c.type->type == TY_cChar)
        return c.data;
    return c.tmpChar(0);
}

}  // namespace

// Lists each type with its index and len, and each member of a RECORD type with its offset; then
// the constant count, module data and call-table rows with their argument and return counts.
void Module::mDebug() {
    printf("Module %s\n", name);
    printf("Number of types:\t%d\n", nTypes);
    for (int i = 0; i < nTypes; i++) {
        const FieldType& t = types[i];
        printf("\t%d\t%s\ts:%d\n", i, t.typeName(), t.len);
        if (t.type == TY_RECORD)
            for (int k = 0; k < t.qual; k++)
                printf("\t\t%s\t%ld\t%s\n", t.members[k].name, long(t.members[k].offset),
                       t.members[k].type->typeName());
    }
    printf("Number of constants:\t%d\n", nConstants);
    printDecl(data);
    printf("Number of functions:\t%d\n", nCalls);
    for (int i = 0; i < nCalls; i++)
        printf("\t%s\tp:%d\tr:%d\n", calls[i].name, calls[i].nArgs, calls[i].nRets);
}

// Three passes: the exception table, a pass that checks opcodes and marks jump targets, then the
// listing. The labels must all be known before printing, because a forward jump targets an offset
// not yet printed.
void fDebug(FunctionI* f) {
    printf("-->%s\n", f->name);
    // A stub without code prints only its name and this marker.
    if (!f->code) {
        printf("*** undeclared ***\n");
        return;
    }
    printDecl(f->locals);
    Module* m = f->module;
    printf("  -ExeptionTable: %d\n", f->nExceptions);
    int n = f->codeSize;
    // One flag per code offset; a flagged offset is printed with an l_ label.
    std::vector<bool> label(size_t(n) + 1, false);
    for (int i = 0; i < f->nExceptions; i++) {
        const ExceptionRow& r = f->exceptions[i];
        printf("\tip from:%4.4d cl:%d arg:%d ", r.offset, r.kind, r.arg);
        switch (r.action) {
            case WA_STOP:
                printf("STOP\n");
                break;
            case WA_CALL:
                printf("CALL %s\n", r.arg < m->nCalls ? m->calls[r.arg].name : "??");
                break;
            case WA_GOTO:
                printf("GOTO l_%d\n", r.arg);
                // A GOTO target outside the code is printed but gets no label.
                if (r.arg < n)
                    label[r.arg] = true;
                break;
            default:
                printf("default\n");
                break;
        }
    }
    const uint8_t* c = f->code;
    // An unknown opcode or a jump target outside [0, n) ends the program; a jpe target exits with
    // 1, other jumps with -1.
    for (int pc = 0; pc < n;) {
        unsigned op = c[pc];
        if (op >= OPCODE_COUNT) {
            printf("unkown opcode %2.2x\n", op);
            exit(-1);
        }
        const OpcodeInfo& info = opcodeTable[op];
        int next = pc + 1 + operandSize(info.form);
        if (info.role == OR_jump) {
            // Offsets count from the next instruction: at pc 10 with a 2-byte operand, next is 13,
            // and an offset of -5 gives target 8.
            int t = next + jumpOffset(info.form, c + pc + 1);
            if (t < 0 || t >= n) {
                printf(info.form == OF_jpe ? "Error building JT2:%8.8x\n"
                                           : "Error building JT:%8.8x\n",
                       t);
                exit(info.form == OF_jpe ? 1 : -1);
            }
            label[size_t(t)] = true;
        }
        pc = next;
    }
    // The first pass has already rejected unknown opcodes, so opcodeTable is indexed here without
    // a check.
    for (int pc = 0; pc < n;) {
        unsigned op = c[pc];
        const OpcodeInfo& info = opcodeTable[op];
        const uint8_t* o = c + pc + 1;
        int next = pc + 1 + operandSize(info.form);
        char lab[32], text[512], line[1024];
        // Both branches give 7 columns, so mnemonics line up: offset 8 prints "l_8" and four
        // spaces.
        if (label[size_t(pc)])
            snprintf(lab, sizeof lab, "l_%-4d ", pc);
        else
            snprintf(lab, sizeof lab, "%7s", "");
        unsigned index = operandIndex(info.form, o);
        text[0] = 0;
        switch (info.role) {
            case OR_local:
            case OR_module:
            case OR_global:
                if (op == OP_popArg)
                    snprintf(text, sizeof text, "%4.4d", index);
                else
                    snprintf(text, sizeof text, "??");
                break;
            case OR_const:
                snprintf(
                    text, sizeof text, "`%s'",
                    int(index) < m->nConstants ? constantText(m->constants[index]).c_str() : "??");
                break;
            case OR_call: {
                // callRep carries its own argument count in the second 16-bit operand; other calls
                // take nArgs from the call table, or 0 for an index out of range.
                int nargs = op == OP_callRep         ? int(codeU16(o + 2))
                            : int(index) < m->nCalls ? m->calls[index].nArgs
                                                     : 0;
                snprintf(text, sizeof text, "%s(%d)",
                         int(index) < m->nCalls ? m->calls[index].name : "??", nargs);
                break;
            }
            case OR_oper:
                // An operator index outside opL leaves the operand text empty.
                if (index < unsigned(OPER_COUNT))
                    snprintf(text, sizeof text, "%s(%d)", opL[index].name, opL[index].nOperands);
                break;
            case OR_jump: {
                int t = next + jumpOffset(info.form, o);
                // jpe shows its leading signed 16-bit operand before the target label.
                if (info.form == OF_jpe)
                    snprintf(text, sizeof text, "%d l_%d:", codeS16(o), t);
                else
                    snprintf(text, sizeof text, "l_%d", t);
                break;
            }
            case OR_none:
                if (op == OP_pushInt)
                    snprintf(text, sizeof text, "%d", codeS16(o));
                else if (op == OP_genList8 || op == OP_genList16)
                    snprintf(text, sizeof text, "(%d)", index);
                else if (info.form == OF_u8)
                    snprintf(text, sizeof text, "%2.2d", index);
                else if (info.form == OF_u16 || info.form == OF_s16)
                    snprintf(text, sizeof text, "%4.4d", index);
                else if (info.form == OF_u16u16)
                    snprintf(text, sizeof text, "%4.4d %4.4d", codeU16(o), codeU16(o + 2));
                break;
        }
        snprintf(line, sizeof line, "%s%-10s%s", lab, info.mnemonic, text);
        // The text is padded to 60 columns, then the instruction's bytes follow in hex, opcode
        // first.
        printf("%-60s", line);
        for (int i = pc; i < next; i++)
            printf(" %2.2x", c[i]);
        printf("\n");
        pc = next;
    }
}

// Prints the globals, then every module (running mLoadSrc first on those flagged MF_SCANNED), then
// every function in the FunctionI list; it always returns 0.
int pReass() {
    Glob::globDebug();
    for (Module* m = Module::first; m; m = m->next) {
        if (m->flags & MF_SCANNED)
            m->mLoadSrc();
        m->mDebug();
    }
    for (FunctionI* f = FunctionI::first; f; f = f->next)
        fDebug(f);
    return 0;
}
