// Assembling a function's code: operands resolved to cells, constants,
// call rows, operators and labels; each instruction takes its short or long
// form, and jumps are widened until every offset fits.
#include "operators/optable.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "tools/asm/listing.h"

namespace tovasm {

namespace {

// The forms whose operand is the 16-bit one of a short/long pair.
bool wideForm(OperandForm f) { return f == OF_u16 || f == OF_s16jump; }

// The bytes an instruction takes: a "byte" line its bytes, any other its
// opcode and operand.
int instrSize(const Instr& in) {
    // Reads in.opcode, so it gives the right size only after the resolve loop in assembleCode has
    // picked each opcode; a "byte" line has no opcode and is sized by its raw bytes alone.
    return in.mnemonic == "byte" ? int(in.raw.size())
                                 : 1 + operandSize(opcodeTable[in.opcode].form);
}

}  // namespace

// Scans the table for entries with this mnemonic. An entry with no same-named neighbour is
// returned whatever wide asks. Within an adjacent same-named pair, the entry whose form is u16 or
// s16jump answers wide=true and the other answers wide=false. If no entry's width matches, the
// first match is returned, and -1 if the mnemonic is absent. For example, a pair at entries 10 and
// 11 whose form at 11 is u16 gives 11 for wide=true and 10 for wide=false.
int Assembler::findOpcode(const std::string& mn, bool wide) {
    int first = -1;
    for (int op = 0; op < OPCODE_COUNT; op++) {
        if (mn != opcodeTable[op].mnemonic)
            continue;
        if (first < 0)
            first = op;
        bool isWide = wideForm(opcodeTable[op].form);
        bool pair = op + 1 < OPCODE_COUNT && mn == opcodeTable[op + 1].mnemonic;
        bool pairWithPrev = op > 0 && mn == opcodeTable[op - 1].mnemonic;
        if (!pair && !pairWithPrev)
            return op;
        if (isWide == wide)
            return op;
    }
    return first;
}

// Flattens the declarations through cellNames in declaration order. A name's position in the
// result is the cell index that cellIndex hands out.
std::vector<std::string> Assembler::cellsOf(const Module& m, const std::vector<Decl>& decls) {
    std::vector<std::string> names;
    for (const auto& d : decls)
        cellNames(m.types, d.type, d.name, names);
    return names;
}

// A numeric token is taken as the index with no range check. A name is searched linearly, so with
// duplicate names the first one wins. An unknown name goes to fail with the kind given by what.
long long Assembler::cellIndex(const std::vector<std::string>& names, const Token& t,
                               const char* what) {
    if (t.kind == Token::Number)
        return t.value;
    for (size_t i = 0; i < names.size(); i++)
        if (names[i] == t.text)
            return (long long)i;
    fail(std::string("unknown ") + what + " '" + t.text + "'");
}

// Resolves each instruction's operands and opcode; jumps are laid out
// short first and widened until every offset fits.
std::vector<uint8_t> Assembler::assembleCode(Module& m, Function& f) {
    // The three name tables are built once per function and shared by every instruction below.
    auto locals = cellsOf(m, f.locals);
    auto mods = cellsOf(m, m.data);
    auto globs = cellsOf(m, m.globals);
    for (auto& in : f.code) {
        // Setting lineNo_ first makes any fail during this instruction report its listing line.
        lineNo_ = in.line;
        if (in.mnemonic == "byte")
            continue;
        const std::string& mn = in.mnemonic;
        auto& a = in.args;
        // This probe only supplies the role and form that steer operand parsing. The opcode
        // actually emitted is chosen after the operands are known.
        int probe = findOpcode(mn, false);
        if (probe < 0)
            fail("unknown instruction '" + mn + "'");
        const OpcodeInfo& info = opcodeTable[probe];
        // Operand access is bounds-checked, so a short operand list fails with the mnemonic named
        // rather than indexing past args.
        auto arg = [&](size_t k) -> const Token& {
            if (k >= a.size())
                fail("too few operands for " + mn);
            return a[k];
        };
        switch (info.role) {
            case OR_local:
                in.a = cellIndex(locals, arg(0), "local");
                break;
            case OR_module:
                in.a = cellIndex(mods, arg(0), "module variable");
                break;
            case OR_global:
                in.a = cellIndex(globs, arg(0), "global");
                break;
            case OR_const: {
                const Token& c = arg(0);
                if (c.kind == Token::String) {
                    // The string constant is stored with a terminating NUL byte appended to its
                    // text.
                    in.a = m.constant(0, c.text + std::string(1, '\0'));
                } else if (is(c, "int")) {
                    in.a = m.constant(1, arg(1).text);
                } else if (is(c, "dec")) {
                    in.a = m.constant(2, arg(1).text);
                } else if (c.kind == Token::Number) {
                    // A bare number becomes the same kind of constant as "int N", using its
                    // decimal text.
                    in.a = m.constant(1, std::to_string(c.value));
                } else if (c.text.find_first_of(".eE") != std::string::npos) {
                    in.a = m.constant(2, c.text);
                } else {
                    fail("pushCon \"text\" | int N | dec N");
                }
                break;
            }
            case OR_call: {
                std::string name = arg(0).text;
                long long nArgs, nRets;
                auto known = countsOf(name);
                // callRep takes its counts from countsOf when the name is known and 0 otherwise,
                // and its second operand is stored in b.
                if (mn == "callRep") {
                    nArgs = known ? known->first : 0;
                    nRets = known ? known->second : 0;
                    in.b = num(arg(1));
                } else {
                    // The precedence for each count is: explicit operand first, then what the
                    // mnemonic implies (call0 gives 0, call1 gives 1), then countsOf. -2 marks a
                    // mnemonic that fixes no result count.
                    long long wantRets = mn == "call0" ? 0 : mn == "call1" ? 1 : -2;
                    if (a.size() > 1)
                        nArgs = num(a[1]);
                    else if (known && known->first >= 0)
                        nArgs = known->first;
                    else
                        fail("give the argument count of '" + name + "'");
                    if (a.size() > 2)
                        nRets = num(a[2]);
                    else if (wantRets != -2)
                        nRets = wantRets;
                    else if (known && known->second >= 0)
                        nRets = known->second;
                    else
                        fail("give the result count of '" + name + "'");
                }
                in.a = m.callRow(name, nArgs, nRets);
                break;
            }
            case OR_oper: {
                const Token& o = arg(0);
                // A numeric operand is used directly as the operator index. A name is matched
                // against opL.
                if (o.kind == Token::Number) {
                    in.a = o.value;
                } else {
                    in.a = -1;
                    for (int i = 0; i < OPER_COUNT; i++)
                        if (o.text == opL[i].name) {
                            in.a = i;
                            break;
                        }
                    if (in.a < 0)
                        fail("unknown operator '" + o.text + "'");
                }
                break;
            }
            case OR_jump:
                // Jumps only record their label here. Their offset is unknown until layout, and
                // the label must already exist in the function.
                in.isJump = true;
                if (info.form == OF_jpe) {
                    in.a = num(arg(0));
                    in.label = arg(1).text;
                } else {
                    in.label = arg(0).text;
                }
                if (!f.labels.count(in.label))
                    fail("unknown label '" + in.label + "'");
                break;
            case OR_none:
                if (info.form == OF_u16u16) {
                    in.a = num(arg(0));
                    in.b = num(arg(1));
                } else if (info.form != OF_none) {
                    in.a = num(arg(0));
                }
                break;
        }
        // Index forms: the byte form when the value fits, unless forced.
        if (!in.isJump) {
            // An index uses the 16-bit form when forced to 16, or when it lies outside 0..255
            // unless forced to 8. For example, a=300 goes wide. If forced to 8, a=300 gets the
            // byte form and then fails the u8 check at emission.
            bool wide = in.forced == 16 || (in.forced != 8 && (in.a < 0 || in.a > 255));
            in.wide = wide;
        } else {
            // Jumps start in their short form unless forced to 16. The layout passes widen them as
            // needed.
            in.wide = in.forced == 16;
        }
        in.opcode = findOpcode(mn, in.wide);
        if (in.opcode < 0)
            fail("no form of " + mn);
        // Recomputed from the chosen form, because an unpaired mnemonic is returned whatever width
        // was asked for.
        in.wide = wideForm(opcodeTable[in.opcode].form);
    }
    // Layout with widening of jumps that do not fit 8 bits.
    for (int pass = 0; pass < 100; pass++) {
        // Offsets are cumulative instruction sizes, so off ends as the total code size.
        int off = 0;
        for (auto& in : f.code) {
            in.offset = off;
            off += instrSize(in);
        }
        // "$end" maps to the index one past the last instruction, which targetOffset resolves to
        // the total size.
        f.labels["$end"] = f.code.size();
        bool changed = false;
        for (auto& in : f.code) {
            if (!in.isJump || opcodeTable[in.opcode].form != OF_s8jump)
                continue;
            // A short jump is an opcode plus one byte, so its offset counts from the instruction
            // after it. For example, a jump at 10 to a label at 5 has dist 5-12 = -7.
            int next = in.offset + 2;
            int dist = targetOffset(f, in.label, off) - next;
            // Widening a jump only adds a byte and never shrinks anything, so later offsets move
            // and the pass repeats until nothing changes, at most 100 times.
            if (dist < -128 || dist > 127) {
                // An 8-bit-forced jump cannot grow, so it fails at its own line.
                if (in.forced == 8) {
                    lineNo_ = in.line;
                    fail("jump out of 8-bit range");
                }
                in.opcode = findOpcode(in.mnemonic, true);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    // The end of the last instruction is the total size, or 0 for empty code.
    int size = 0;
    for (auto& in : f.code)
        size = in.offset + instrSize(in);
    Out out;
    for (auto& in : f.code) {
        lineNo_ = in.line;
        if (in.mnemonic == "byte") {
            out.bytes(in.raw);
            continue;
        }
        const OpcodeInfo& info = opcodeTable[in.opcode];
        out.u8(unsigned(in.opcode));
        // Both jump forms are measured from the end of this instruction, matching the short-form
        // distance used in layout.
        int next = in.offset + instrSize(in);
        long long jump = in.isJump ? targetOffset(f, in.label, size) - next : 0;
        switch (info.form) {
            case OF_none:
                break;
            case OF_u8:
                if (in.a < 0 || in.a > 255)
                    fail("operand does not fit 8 bits");
                out.u8(unsigned(in.a));
                break;
            case OF_u16:
                if (in.a < 0 || in.a > 65535)
                    fail("operand does not fit 16 bits");
                out.u16(in.a);
                break;
            case OF_s16:
                if (in.a < -32768 || in.a > 32767)
                    fail("operand does not fit a signed 16-bit value");
                // Negative values are written as their low 16 bits in two's complement.
                out.u16(in.a & 0xFFFF);
                break;
            case OF_s8jump:
                // Short jumps whose distance did not fit 8 bits were widened during layout.
                out.u8(unsigned(jump & 0xFF));
                break;
            case OF_s16jump:
                if (jump < -32768 || jump > 32767)
                    fail("jump out of range");
                out.u16(jump & 0xFFFF);
                break;
            case OF_u16u16:
                out.u16(in.a);
                out.u16(in.b);
                break;
            case OF_jpe:
                // Writes the number operand, then the jump offset, each as 16 bits.
                out.u16(in.a & 0xFFFF);
                out.u16(jump & 0xFFFF);
                break;
        }
    }
    return out.b;
}

// Labels hold instruction indices. An index past the code, such as "$end", resolves to the size
// passed in rather than to an instruction offset.
int Assembler::targetOffset(const Function& f, const std::string& label, int size) {
    size_t i = f.labels.at(label);
    return i < f.code.size() ? f.code[i].offset : size;
}

}  // namespace tovasm
