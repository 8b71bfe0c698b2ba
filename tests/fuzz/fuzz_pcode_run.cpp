// Random p-code that the loader accepts, run through the interpreter. The
// input steers a generator that writes one module: fixed type, constant,
// global and module-variable tables, call rows to the module's own
// functions and to builtins without side effects outside the process, and
// functions of random instructions whose every operand and jump target the
// loader's code check accepts. Calls only go to later functions and jumps
// only forward, so every run ends. A run must end normally or in an error
// stop (turned into an exception here), never in a crash or undefined
// behaviour: unbalanced stacks, lists where values belong, results that
// refer to the locals of an ending function.
//
// Input: a byte stream read as choices; a short input gives zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/msg.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "runtime/errors.h"
#include "runtime/ext.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "tools/tovrun/rtsfunc.h"
#include "values/field.h"

namespace {

struct Stop {};

[[noreturn]] void stopTrap(const char*, int) { throw Stop(); }
[[noreturn]] void loadTrap(int, int, const char*, const char*, const char*) { throw Stop(); }
[[noreturn]] void internalTrap(const char*, int) { throw Stop(); }
[[noreturn]] void fieldTrap(int) { throw Stop(); }

struct Reader {
    const uint8_t* p;
    size_t n;
    unsigned byte() {
        if (!n)
            return 0;
        n--;
        return *p++;
    }
    unsigned below(unsigned k) { return k ? byte() % k : 0; }
};

// The module's type table: code and size word, or a record or an array of
// earlier entries.
struct TypeRow {
    unsigned code;
    unsigned word;                // size, qualifier, or array count
    std::vector<unsigned> parts;  // record members or the array's element
    int cells;                    // value cells of a variable of the type
};

std::vector<TypeRow> typeTable() {
    std::vector<TypeRow> t = {
        {TY_INTEGER, 0, {}, 1},    {TY_SMALLINT, 0, {}, 1},      {TY_CHAR, 11, {}, 1},
        {TY_VARCHAR, 9, {}, 1},    {TY_DECIMAL, 0x0802, {}, 1},  {TY_FLOAT, 0, {}, 1},
        {TY_DATE, 0, {}, 1},       {TY_cChar, 6, {}, 1},         {TY_DATETIME, 0x0E0A, {}, 1},
        {TY_RECORD, 0, {0, 2}, 3}, {TY_ARRAY, 3, {0}, 1},        {TY_RECORD, 0, {9, 1}, 5},
        {TY_MONEY, 0, {}, 1},      {TY_INTERVAL, 0x084A, {}, 1}, {TY_sChar, 5, {}, 1},
        {TY_TEXT, 0, {}, 1},       {TY_ObjectP, 0, {}, 1},       {TY_ARRAY, 2, {2}, 1},
    };
    return t;
}

// Builtins whose effects stay inside the process: name, arguments, results.
struct Builtin {
    const char* name;
    int nArgs;
    int nRets;
};
const Builtin builtins[] = {
    {"rts_matches", 2, 1}, {"rts_like", 2, 1},     {"rts_ascii", 1, 1},    {"rts_mdy", 3, 1},
    {"rts_date", 1, 1},    {"rts_day", 1, 1},      {"rts_year", 1, 1},     {"rts_weekday", 1, 1},
    {"rts_extend", 2, 1},  {"rts_units", 2, 1},    {"rts_interval", 2, 1}, {"downshift", 1, 1},
    {"upshift", 1, 1},     {"length", 1, 1},       {"err_get", 1, 1},      {"num_args", 0, 1},
    {"arg_val", 1, 1},     {"rts_initNull", 1, 0}, {"rts_incr2", 2, 0},    {"rts_forInit", 4, 0},
    {"rts_incr1", 1, 0},   {"rts_doCat", 2, 0},    {"rts_OpPop", 1, 0},    {"rts_today", 0, 1},
};
constexpr int FUNCTIONS = 4;  // P_main and three more

struct Row {
    std::string name;
    int nArgs;
    int nRets;
    int function;  // index of a module function, -1 for a builtin
};

struct Function {
    std::string name;
    int nArgs;
    int nRets;
    std::vector<unsigned> locals;  // type rows, arguments first
    int cells = 0;
};

// One instruction before layout: jumps name the instruction they go to.
struct Insn {
    unsigned op;
    unsigned a = 0, b = 0;
    int target = -1;
};

class Writer {
public:
    std::vector<uint8_t> out;
    void u8(unsigned v) { out.push_back(uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void name(const std::string& s) {
        u16(unsigned(s.size() + 1));
        out.insert(out.end(), s.begin(), s.end());
        u8(0);
    }
};

class Generator {
public:
    explicit Generator(Reader r) : in(r), types(typeTable()) {}

    std::vector<uint8_t> module() {
        for (int i = 0; i < FUNCTIONS; i++) {
            Function f;
            f.name = i == 0 ? "P_main" : "fz" + std::to_string(i);
            f.nArgs = i == 0 ? 0 : int(in.below(4)) - 1;  // -1 any, 0..2
            f.nRets = i == 0 ? 0 : int(in.below(4)) - 1;
            int args = f.nArgs < 0 ? int(in.below(3)) : f.nArgs;
            int count = args + int(in.below(4));
            for (int k = 0; k < count; k++) {
                unsigned t = in.below(unsigned(types.size()));
                f.locals.push_back(t);
                f.cells += types[t].cells;
            }
            functions.push_back(f);
        }
        for (int i = 1; i < FUNCTIONS; i++) {
            const Function& f = functions[size_t(i)];
            int passed = f.nArgs >= 0 ? f.nArgs : int(in.below(3)) - (in.below(4) == 0 ? 1 : 0);
            int expected = f.nRets >= 0 ? f.nRets : int(in.below(3)) - (in.below(4) == 0 ? 1 : 0);
            rows.push_back({f.name, passed, expected, i});
        }
        for (const Builtin& b : builtins)
            rows.push_back({b.name, b.nArgs, b.nRets, -1});
        for (int k = 0; k < 4; k++) {
            unsigned t = in.below(unsigned(types.size()));
            modData.push_back(t);
            modCells += types[t].cells;
        }
        for (int k = 0; k < 2; k++) {
            unsigned t = in.below(unsigned(types.size()));
            globals.push_back(t);
            globCells += types[t].cells;
        }

        Writer w;
        w.out = {'Q', '&', 'V', 0};
        w.u16(5);
        w.u8(1);
        w.name("fz");
        constants(w);
        typeSection(w);
        w.u8(2);
        w.u16(unsigned(globals.size()));
        for (size_t k = 0; k < globals.size(); k++) {
            // Each type a global name of its own: another module's type
            // for the same name would be an error, not a fault.
            w.name("fzg" + std::to_string(k) + "_" + std::to_string(globals[k]));
            w.u16(globals[k]);
        }
        w.u8(3);
        w.u16(unsigned(modData.size()));
        for (size_t k = 0; k < modData.size(); k++) {
            w.name("m" + std::to_string(k));
            w.u16(modData[k]);
        }
        w.u8(4);
        w.u16(unsigned(rows.size()));
        for (const Row& r : rows) {
            w.name(r.name);
            w.u16(uint16_t(int16_t(r.nArgs)));
            w.u16(uint16_t(int16_t(r.nRets)));
        }
        for (int i = 0; i < FUNCTIONS; i++)
            function(w, i);
        w.u8(6);
        return w.out;
    }

private:
    Reader in;
    std::vector<TypeRow> types;
    std::vector<Function> functions;
    std::vector<Row> rows;
    std::vector<unsigned> modData, globals;
    int modCells = 0, globCells = 0;
    int nConstants = 0;

    void constants(Writer& w) {
        static const char* const texts[] = {"abc", "", "12", "x|y", "1999-12-31", "a\\b", "  5 "};
        static const char* const ints[] = {"7", "-3", "100000", "0", "2147483647"};
        static const char* const decs[] = {"1.5", "-0.25", "99999999.99", "0"};
        std::vector<std::pair<unsigned, std::string>> c;
        for (const char* t : texts)
            c.push_back({0, t});
        for (const char* t : ints)
            c.push_back({1, t});
        for (const char* t : decs)
            c.push_back({2, t});
        w.u8(0);
        w.u16(unsigned(c.size()));
        for (auto& [kind, text] : c) {
            w.u8(kind);
            w.u16(unsigned(text.size() + 1));
            w.out.insert(w.out.end(), text.begin(), text.end());
            w.u8(0);
        }
        nConstants = int(c.size());
    }

    void typeSection(Writer& w) {
        w.u8(1);
        w.u16(unsigned(types.size()));
        for (const TypeRow& t : types) {
            w.u16(t.code);
            if (t.code == TY_RECORD) {
                w.u16(unsigned(t.parts.size()));
                for (size_t k = 0; k < t.parts.size(); k++) {
                    w.u16(t.parts[k]);
                    w.name("p" + std::to_string(k));
                }
            } else if (t.code == TY_ARRAY) {
                w.u16(t.word);
                w.u16(t.parts[0]);
            } else {
                w.u16(t.word);
            }
        }
    }

    // A call row function i may use: a builtin or a later function; with
    // noArgs only rows that pass nothing (WHENEVER CALL). -1 when none.
    int callRow(int i, bool noArgs) {
        std::vector<int> ok;
        for (size_t r = 0; r < rows.size(); r++) {
            if (rows[r].function >= 0 && rows[r].function <= i)
                continue;
            if (noArgs && rows[r].nArgs > 0)
                continue;
            ok.push_back(int(r));
        }
        return ok.empty() ? -1 : ok[in.below(unsigned(ok.size()))];
    }

    void function(Writer& w, int i) {
        const Function& f = functions[size_t(i)];
        std::vector<Insn> code;
        int count = 1 + int(in.below(40));
        for (int k = 0; k < count; k++)
            code.push_back(instruction(i, f, k, count));
        // The end: a return of the declared results (any count: a few).
        int rets = f.nRets >= 0 ? f.nRets : int(in.below(3));
        code.push_back(rets == 0 && in.below(2) ? Insn{OP_ret} : Insn{OP_retAll8, unsigned(rets)});
        int last = int(code.size()) - 1;
        for (Insn& x : code)
            if (x.target > last)
                x.target = last;
        std::vector<int> at = layout(code);

        w.u8(5);
        w.name(f.name);
        w.u8(0);
        w.u16(uint16_t(int16_t(f.nArgs)));
        w.u8(1);
        w.u16(uint16_t(int16_t(f.nRets)));
        w.u8(3);
        w.u16(unsigned(f.locals.size()));
        for (size_t k = 0; k < f.locals.size(); k++) {
            w.name("l" + std::to_string(k));
            w.u16(f.locals[k]);
        }
        w.u8(2);
        std::vector<uint8_t> bytes = encode(code, at);
        w.u16(unsigned(bytes.size()));
        w.out.insert(w.out.end(), bytes.begin(), bytes.end());
        // A line entry at a few instructions, in ascending order.
        std::vector<int> lines;
        for (int k = 0; k <= last; k++)
            if (in.below(8) == 0)
                lines.push_back(k);
        w.u8(4);
        w.u16(unsigned(lines.size()));
        for (int k : lines) {
            w.u16(unsigned(10 + k));
            w.u16(unsigned(at[size_t(k)]));
        }
        // WHENEVER rows: CALL a later function or a builtin that takes no
        // argument, GOTO the end (forward of every place that raises).
        int nRows = int(in.below(4));
        w.u8(5);
        w.u16(unsigned(nRows));
        for (int k = 0; k < nRows; k++) {
            unsigned kind = in.below(4);
            unsigned action = in.below(4);
            unsigned arg = 0;
            if (action == WA_CALL) {
                int r = callRow(i, true);
                if (r < 0)
                    action = WA_CONTINUE;
                else
                    arg = unsigned(r);
            } else if (action == WA_GOTO) {
                arg = unsigned(at[size_t(last)]);
            }
            w.u16(unsigned(at[size_t(in.below(unsigned(last + 1)))]));
            w.u8(kind);
            w.u8(action);
            w.u16(arg);
        }
        w.u8(6);
    }

    Insn instruction(int i, const Function& f, int k, int count) {
        unsigned pick = in.byte();
        if (pick >= 250)
            return Insn{51 + pick % 205};  // a byte the interpreter skips
        Insn x{pick % OPCODE_COUNT};
        const OpcodeInfo& info = opcodeTable[x.op];
        switch (info.role) {
            case OR_local:
                if (f.cells == 0)
                    return Insn{OP_pushNull};
                x.a = in.below(unsigned(f.cells));
                break;
            case OR_module:
                x.a = in.below(unsigned(modCells));
                break;
            case OR_global:
                if (globCells == 0)
                    return Insn{OP_noOp};
                x.a = in.below(unsigned(globCells));
                break;
            case OR_const:
                x.a = in.below(unsigned(nConstants));
                break;
            case OR_call: {
                int r = callRow(i, false);
                if (r < 0)
                    return Insn{OP_noOp};
                x.a = unsigned(r);
                x.b = in.below(4);  // callRep's value count
                break;
            }
            case OR_oper:
                x.a = in.below(34);
                break;
            case OR_jump:
                x.a = in.byte() | in.byte() << 8;  // *jpe's value
                x.target = k + 1 + int(in.below(unsigned(count - k + 1)));
                if (in.below(4) == 0)
                    x.a = unsigned(rtsAccu);
                break;
            case OR_none:
                if (x.op == OP_pushInt)
                    x.a = in.byte() | in.byte() << 8;
                else if (x.op == OP_breakpoint || x.op == OP_repSetOp)
                    x.op = in.below(2) ? OP_noOp : x.op;
                else if (x.op == OP_ret || x.op == OP_retAll8 || x.op == OP_retAll16)
                    x.a = in.below(3);
                else
                    x.a = in.below(5), x.b = in.below(5);
                break;
        }
        return x;
    }

    static int size(const Insn& x) {
        return x.op < OPCODE_COUNT ? 1 + operandSize(opcodeTable[x.op].form) : 1;
    }

    // Byte offsets of the instructions; a short jump that does not reach
    // becomes its long form.
    static std::vector<int> layout(std::vector<Insn>& code) {
        for (;;) {
            std::vector<int> at(code.size() + 1, 0);
            for (size_t k = 0; k < code.size(); k++)
                at[k + 1] = at[k] + size(code[k]);
            bool changed = false;
            for (size_t k = 0; k < code.size(); k++) {
                Insn& x = code[k];
                if (x.op < OPCODE_COUNT && opcodeTable[x.op].form == OF_s8jump) {
                    int off = at[size_t(x.target)] - at[k + 1];
                    if (off > 127) {
                        x.op++;  // the 16-bit form follows the 8-bit one
                        changed = true;
                    }
                }
            }
            if (!changed)
                return at;
        }
    }

    static std::vector<uint8_t> encode(const std::vector<Insn>& code, const std::vector<int>& at) {
        std::vector<uint8_t> out;
        auto u16 = [&](unsigned v) {
            out.push_back(uint8_t(v & 0xFF));
            out.push_back(uint8_t((v >> 8) & 0xFF));
        };
        for (size_t k = 0; k < code.size(); k++) {
            const Insn& x = code[k];
            out.push_back(uint8_t(x.op));
            if (x.op >= OPCODE_COUNT)
                continue;
            int off = x.target >= 0 ? at[size_t(x.target)] - at[k + 1] : 0;
            switch (opcodeTable[x.op].form) {
                case OF_none:
                    break;
                case OF_u8:
                    out.push_back(uint8_t(x.a));
                    break;
                case OF_u16:
                case OF_s16:
                    u16(x.a);
                    break;
                case OF_s8jump:
                    out.push_back(uint8_t(int8_t(off)));
                    break;
                case OF_s16jump:
                    u16(uint16_t(int16_t(off)));
                    break;
                case OF_u16u16:
                    u16(x.a);
                    u16(x.b);
                    break;
                case OF_jpe:
                    u16(x.a);
                    u16(uint16_t(int16_t(off)));
                    break;
            }
        }
        return out;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        Load::errorProc = loadTrap;
        rtsErrStopTrap = stopTrap;
        msgInternalError = internalTrap;
        fieldOps.runError = fieldTrap;
        Ext::registerF(rtsFunctions);
        Stack::init();
        return true;
    }();
    (void)ready;
    Load::reset();
    Glob::globInit();
    Generator gen(Reader{data, size});
    std::vector<uint8_t> image = gen.module();
    try {
        Load::loadImage("fuzz.pzm", image.data(), int(image.size()));
    } catch (const Stop&) {
        __builtin_trap();  // the generator wrote what the loader refuses
    }
    try {
        for (Module* m = Module::first; m; m = m->next)
            if (m->mLink(0) != 0)
                __builtin_trap();
        fInterprete(FunctionI::fLookup("P_main"), 0);
    } catch (const Stop&) {
    }
    fInterpReset();
    return 0;
}
