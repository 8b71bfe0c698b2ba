// The assembler's insides, divided by job: lines and tokens (tokens.cpp),
// types and declarations (types.cpp), reading the listing into modules and
// functions (parse.cpp), resolving and laying out the instructions
// (code.cpp), and writing the file (write.cpp). The listing is read whole
// before anything is written: a module's code adds the constants and call
// rows its tables hold, so the tables are written after the code is
// assembled. Every error is an AsmError thrown with the listing line being
// worked on in errorLine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tovasm {

struct AsmError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& msg);

// Listing line being worked on, for the error message.
extern int errorLine;

// ---------------------------------------------------------------------------
// Lines and tokens.

struct Token {
    enum Kind { Word, Number, String, Punct } kind;
    std::string text;  // word, string contents, punctuation
    long long value = 0;
};

struct Line {
    int number;
    std::vector<Token> toks;
};

std::vector<Token> tokenize(const std::string& s);

// ---------------------------------------------------------------------------
// Little-endian output.

// A value written as 16 bits (signed or unsigned); checked where the
// listing gives it too, so that the error names its line.
inline long long fit16(long long v) {
    if (v < -32768 || v > 65535)
        fail("value " + std::to_string(v) + " does not fit 16 bits");
    return v;
}

struct Out {
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    void u16(long long v) {
        fit16(v);
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t((v >> 8) & 0xFF));
    }
    void name(const std::string& s) {
        u16((long long)s.size() + 1);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    void bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
};

// ---------------------------------------------------------------------------
// Types: one pooled type table per module.

struct TypeEntry {
    int code;
    long long word = 0;                                // qualifier, size or count
    std::vector<std::pair<int, std::string>> members;  // RECORD: type index, name
    int elem = -1;                                     // ARRAY
    bool operator<(const TypeEntry& o) const {
        return std::tie(code, word, members, elem) < std::tie(o.code, o.word, o.members, o.elem);
    }
};

// A declared variable's cells: its name and its members' dotted names.
void cellNames(const std::vector<TypeEntry>& types, int t, const std::string& name,
               std::vector<std::string>& out);

struct Decl {
    std::string name;
    int type;
};

// ---------------------------------------------------------------------------
// Functions and modules as parsed.

struct Instr {
    int line = 0;
    int opcode = -1;  // chosen later for sized forms
    std::string mnemonic;
    std::vector<Token> args;
    int forced = 0;  // 8 or 16 when the listing asked
    // resolved
    long long a = 0, b = 0;
    std::string label;  // jump target
    bool isJump = false;
    bool wide = false;  // the 16-bit form
    int offset = 0;
    std::vector<uint8_t> raw;  // "byte" lines
};

struct Whenever {
    int line;
    int kind, action;
    std::string target;  // CALL name or GOTO label
    size_t atInstr;      // row in force from this instruction's offset
};

struct LineEntry {
    long long line;
    size_t atInstr;
};

struct Function {
    int line;
    std::string name;
    std::optional<long long> nArgs, nRets;
    std::vector<Decl> locals;
    std::vector<Instr> code;
    std::map<std::string, size_t> labels;  // label -> instruction index
    std::vector<LineEntry> lines;
    std::vector<Whenever> whenevers;
    std::vector<std::vector<uint8_t>> raws;  // raw sections before the end
};

struct Module {
    std::string name;
    std::vector<TypeEntry> types;
    std::map<TypeEntry, int> typeIndex;
    std::map<std::string, int> namedTypes;
    std::vector<Decl> globals, data;
    std::vector<std::tuple<std::string, long long, long long>> calls;
    std::vector<Function> functions;
    std::vector<std::vector<uint8_t>> raws;
    // constants: kind and bytes
    std::vector<std::pair<int, std::string>> constants;

    int addType(const TypeEntry& t) {
        auto it = typeIndex.find(t);
        if (it != typeIndex.end())
            return it->second;
        int i = int(types.size());
        types.push_back(t);
        typeIndex[t] = i;
        return i;
    }
    int constant(int kind, const std::string& bytes) {
        for (size_t i = 0; i < constants.size(); i++)
            if (constants[i].first == kind && constants[i].second == bytes)
                return int(i);
        constants.push_back({kind, bytes});
        return int(constants.size() - 1);
    }
    int callRow(const std::string& name, long long nArgs, long long nRets) {
        for (size_t i = 0; i < calls.size(); i++)
            if (calls[i] == std::make_tuple(name, nArgs, nRets))
                return int(i);
        calls.push_back({name, nArgs, nRets});
        return int(calls.size() - 1);
    }
    // The first call row of a name, -1 for none.
    int callOf(const std::string& name) const {
        for (size_t i = 0; i < calls.size(); i++)
            if (std::get<0>(calls[i]) == name)
                return int(i);
        return -1;
    }
};

struct FileItem {
    enum Kind { Version, Image, ModuleItem, Directory, Raw } kind = Raw;
    long long version = 0;
    size_t module = 0;
    std::vector<std::tuple<std::string, std::string, long long, long long>> rows;
    std::vector<uint8_t> raw;
};

inline FileItem fileItem(FileItem::Kind k) {
    FileItem it;
    it.kind = k;
    return it;
}

// ---------------------------------------------------------------------------

class Assembler {
public:
    Assembler(const std::string& text, const std::string& name);

    std::vector<uint8_t> run();

private:
    int& lineNo_ = errorLine;
    std::string name_;
    std::vector<Line> lines_;
    size_t cur_ = 0;
    std::vector<Module> modules_;
    std::vector<FileItem> items_;
    std::map<std::string, std::pair<long long, long long>> builtins_;

    const Line& line() { return lines_[cur_]; }

    static bool is(const Token& t, const char* w) { return t.kind != Token::String && t.text == w; }

    static long long num(const Token& t);
    static std::vector<uint8_t> rawBytes(const std::vector<Token>& toks, size_t from);
    void parseFile();
    static void need(const std::vector<Token>& t, size_t n);

    // ---- types ------------------------------------------------------------

    int parseType(Module& m, const std::vector<Token>& t, size_t& i);
    Decl parseDecl(Module& m, const std::vector<Token>& t);

    // ---- modules and functions ---------------------------------------------

    void parseModule(Module& m);
    void parseFunction(Module& m, Function& f);
    static bool isJumpName(const std::string& mn);
    std::optional<std::pair<long long, long long>> countsOf(const std::string& name);

    // ---- code ----------------------------------------------------------------

    static int findOpcode(const std::string& mn, bool wide);
    static std::vector<std::string> cellsOf(const Module& m, const std::vector<Decl>& decls);
    static long long cellIndex(const std::vector<std::string>& names, const Token& t,
                               const char* what);
    std::vector<uint8_t> assembleCode(Module& m, Function& f);
    static int targetOffset(const Function& f, const std::string& label, int size);

    // ---- writing -------------------------------------------------------------

    void emitDecls(Out& out, const std::vector<Decl>& decls);
    void emitModule(Out& out, Module& m);
    void emitFunction(Out& out, Module& m, Function& f, const std::vector<uint8_t>& code);
};

}  // namespace tovasm
