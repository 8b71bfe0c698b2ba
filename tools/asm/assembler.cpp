/*
 * Turns a line-oriented text listing into a little-endian binary image. The constructor tokenizes
 * each line, parseFile and its nested parsers build modules, functions, pooled types and file
 * items, and run writes the items in listing order after a three-byte marker. Each module's code
 * is assembled before its tables are written, because resolving operands adds the constants and
 * call rows those tables hold. Listing errors throw AsmError, and the failing line is read from
 * errorLine, which the Assembler updates through a reference as it works; assemble turns any
 * exception into an error text.
 */
#include "tools/asm/assembler.h"

#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "operators/optable.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "tools/tovrun/rtsfunc.h"
#include "values/field.h"

namespace {

// Raised by fail for each listing error; assemble tells it apart from other exceptions so that
// only these messages carry a line number.
struct AsmError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns: each call unwinds to assemble, so callers need no value after it.
[[noreturn]] void fail(const std::string& msg) { throw AsmError(msg); }

// Listing line being worked on, for the error message.
int errorLine = 0;

// ---------------------------------------------------------------------------
// Lines and tokens.

struct Token {
    // Only Number tokens carry value; a word that looks numeric but does not parse whole keeps the
    // Word kind.
    enum Kind { Word, Number, String, Punct } kind;
    std::string text;  // word, string contents, punctuation
    long long value = 0;
};

// A listing line that has at least one token, with its 1-based number in the text.
struct Line {
    int number;
    std::vector<Token> toks;
};

// Characters a word may hold; '-' and '+' are among them so signed numbers stay one token, and '.'
// and '*' keep suffixed and starred mnemonics whole.
bool wordChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '*' || c == '.' || c == '$' ||
           c == '/' || c == '<' || c == '>' || c == '-' || c == '+';
}

// Splits one listing line into tokens; '#' or ';' outside a string ends the line, and quoted
// strings come out with their escapes decoded.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        if (c == '#' || c == ';')
            break;
        if (c == '"') {
            std::string text;
            i++;
            while (i < s.size() && s[i] != '"') {
                char ch = s[i++];
                if (ch == '\\' && i < s.size()) {
                    char e = s[i++];
                    switch (e) {
                        case 'n':
                            ch = '\n';
                            break;
                        case 't':
                            ch = '\t';
                            break;
                        case 'r':
                            ch = '\r';
                            break;
                        case '0':
                            ch = 0;
                            break;
                        case 'x': {
                            // Two characters must follow \x; std::stoi throws when they have no
                            // leading hex digit, and assemble reports that without a line number.
                            if (i + 2 > s.size())
                                fail("bad \\x escape");
                            ch = char(std::stoi(s.substr(i, 2), nullptr, 16));
                            i += 2;
                            break;
                        }
                        default:
                            ch = e;
                            break;
                    }
                }
                text += ch;
            }
            // Each line is tokenized alone, so a string cannot span lines and a missing closing
            // quote is an error.
            if (i >= s.size())
                fail("unterminated string");
            i++;
            out.push_back({Token::String, text});
            continue;
        }
        // Punctuation is always a one-character token, so 'loop:' splits into a word and ':' for
        // label parsing.
        if (c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == '=' || c == ':') {
            out.push_back({Token::Punct, std::string(1, c)});
            i++;
            continue;
        }
        size_t j = i;
        while (j < s.size() && wordChar(s[j]))
            j++;
        // The character starts no token of any kind.
        if (j == i)
            fail(std::string("unexpected character '") + c + "'");
        std::string w = s.substr(i, j - i);
        i = j;
        Token t{Token::Word, w};
        const char* p = w.c_str();
        // Only a word starting with a digit, or a sign then a digit, is tried as a number; strtoll
        // with base 0 also reads 0x hex and leading-0 octal, so 010 is 8.
        if (isdigit(static_cast<unsigned char>(p[0])) ||
            ((p[0] == '-' || p[0] == '+') && isdigit(static_cast<unsigned char>(p[1])))) {
            char* end;
            errno = 0;
            long long v = strtoll(p, &end, 0);
            // A word read only in part, such as 1.5 or 2e3, stays a Word; the constant role later
            // stores such text as a decimal.
            if (*end == 0 && errno == 0) {
                t.kind = Token::Number;
                t.value = v;
            }
        }
        out.push_back(t);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Little-endian output.

struct Out {
    // Output bytes in file order; every multi-byte value goes out low byte first.
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    // Accepts both the signed and the unsigned 16-bit range, -32768..65535, and writes the low 16
    // bits, so -1 and 65535 both give FF FF.
    void u16(long long v) {
        if (v < -32768 || v > 65535)
            fail("value " + std::to_string(v) + " does not fit 16 bits");
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t((v >> 8) & 0xFF));
    }
    // Length including the terminating NUL as 16 bits, then the bytes and the NUL: "ab" gives 03
    // 00 'a' 'b' 00.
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
    // A TY_ type code, or any number given through raw(code, word).
    int code;
    long long word = 0;                                // qualifier, size or count
    std::vector<std::pair<int, std::string>> members;  // RECORD: type index, name
    int elem = -1;                                     // ARRAY
    // Orders on every field, so only entries equal in all of them share a map key and a pooled
    // index.
    bool operator<(const TypeEntry& o) const {
        return std::tie(code, word, members, elem) < std::tie(o.code, o.word, o.members, o.elem);
    }
};

// A declared variable's cells: its name and its members' dotted names.
void cellNames(const std::vector<TypeEntry>& types, int t, const std::string& name,
               std::vector<std::string>& out) {
    // Cells are listed depth first, the variable before its members: r RECORD(a INTEGER, b
    // RECORD(c SMALLINT)) gives r, r.a, r.b, r.b.c, so r.b.c is cell 3; an ARRAY adds a single
    // cell.
    out.push_back(name);
    if (types[size_t(t)].code == TY_RECORD)
        for (const auto& [mt, mn] : types[size_t(t)].members)
            cellNames(types, mt, name + "." + mn, out);
}

// A declared name and the index of its type in the module's pooled type table.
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
    // Byte offset in the function's code, set by the layout passes.
    int offset = 0;
    std::vector<uint8_t> raw;  // "byte" lines
};

// A whenever directive; it applies from the offset of the next instruction after it.
struct Whenever {
    int line;
    int kind, action;
    std::string target;  // CALL name or GOTO label
    size_t atInstr;      // row in force from this instruction's offset
};

// A line directive: the listing line number and the instruction it maps to, turned into a byte
// offset when the function is written.
struct LineEntry {
    long long line;
    size_t atInstr;
};

// nArgs and nRets are set only when the function line gives them; countsOf only uses functions
// that have nArgs.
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

// Types, constants and call rows are pooled, so each distinct entry gets one row and operands
// refer to it by index.
struct Module {
    std::string name;
    std::vector<TypeEntry> types;
    // Reverse lookup for addType, so a repeated type expression reuses its row.
    std::map<TypeEntry, int> typeIndex;
    // Names from type lines, mapped to existing rows; they add no rows themselves.
    std::map<std::string, int> namedTypes;
    std::vector<Decl> globals, data;
    // Call table rows: called name, argument count, result count.
    std::vector<std::tuple<std::string, long long, long long>> calls;
    std::vector<Function> functions;
    std::vector<std::vector<uint8_t>> raws;
    // constants: kind and bytes
    std::vector<std::pair<int, std::string>> constants;

    // Returns the row of an equal entry if there is one, else appends: two DECIMAL(16,2)
    // declarations share one index.
    int addType(const TypeEntry& t) {
        auto it = typeIndex.find(t);
        if (it != typeIndex.end())
            return it->second;
        int i = int(types.size());
        types.push_back(t);
        typeIndex[t] = i;
        return i;
    }
    // Linear search on kind and bytes, so each distinct constant is stored once and reused by
    // every operand that names it.
    int constant(int kind, const std::string& bytes) {
        for (size_t i = 0; i < constants.size(); i++)
            if (constants[i].first == kind && constants[i].second == bytes)
                return int(i);
        constants.push_back({kind, bytes});
        return int(constants.size() - 1);
    }
    // A row is shared only when the name and both counts agree; the same name with other counts
    // gets a new row.
    int callRow(const std::string& name, long long nArgs, long long nRets) {
        for (size_t i = 0; i < calls.size(); i++)
            if (calls[i] == std::make_tuple(name, nArgs, nRets))
                return int(i);
        calls.push_back({name, nArgs, nRets});
        return int(calls.size() - 1);
    }
};

// A top-level piece of output, written by run in listing order.
struct FileItem {
    enum Kind { Version, Image, ModuleItem, Directory, Raw } kind = Raw;
    long long version = 0;
    size_t module = 0;
    // Directory rows: two names and two numbers, written as given.
    std::vector<std::tuple<std::string, std::string, long long, long long>> rows;
    std::vector<uint8_t> raw;
};

// An item of the given kind with every other field at its default.
FileItem fileItem(FileItem::Kind k) {
    FileItem it;
    it.kind = k;
    return it;
}

// ---------------------------------------------------------------------------

class Assembler {
public:
    // Splits the text at each newline, numbering lines from 1, and keeps only lines that have
    // tokens, so blank and comment-only lines drop out while errors still name the right line.
    Assembler(const std::string& text, const std::string& name) : name_(name) {
        size_t pos = 0;
        int n = 0;
        // The <= also handles the text after the last newline, even when it is empty.
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos)
                nl = text.size();
            n++;
            // Set before tokenizing so a tokenizer error names this line.
            lineNo_ = n;
            auto toks = tokenize(text.substr(pos, nl - pos));
            if (!toks.empty())
                lines_.push_back({n, toks});
            pos = nl + 1;
        }
    }

    // The whole listing is parsed first, so every function and builtin line is known before any
    // module is written; the items then go out in listing order.
    std::vector<uint8_t> run() {
        parseFile();
        Out out;
        // The output always starts with this marker; an image item writes it again at its place.
        out.b = {'Q', '&', 'V'};
        for (auto& item : items_) {
            lineNo_ = 0;
            switch (item.kind) {
                // A version item is tag 0 and a 16-bit number.
                case FileItem::Version:
                    out.u8(0);
                    out.u16(item.version);
                    break;
                case FileItem::Image:
                    out.b.push_back('Q');
                    out.b.push_back('&');
                    out.b.push_back('V');
                    break;
                case FileItem::ModuleItem:
                    emitModule(out, modules_[item.module]);
                    break;
                // Tag 2, the row count, then for each row two names and two 16-bit numbers.
                case FileItem::Directory:
                    out.u8(2);
                    out.u16((long long)item.rows.size());
                    for (auto& [f, m, a, r] : item.rows) {
                        out.name(f);
                        out.name(m);
                        out.u16(a);
                        out.u16(r);
                    }
                    break;
                // Raw items go out byte for byte.
                case FileItem::Raw:
                    out.bytes(item.raw);
                    break;
            }
        }
        return out.b;
    }

private:
    // Refers to the global errorLine, so each update is still visible to assemble after an
    // AsmError has unwound this object.
    int& lineNo_ = errorLine;
    std::string name_;
    std::vector<Line> lines_;
    // Index into lines_; the nested parsers advance it and leave it on their own end line.
    size_t cur_ = 0;
    std::vector<Module> modules_;
    std::vector<FileItem> items_;
    // Counts from builtin lines, keyed by name: arguments, then results.
    std::map<std::string, std::pair<long long, long long>> builtins_;

    const Line& line() { return lines_[cur_]; }

    // Matches words and punctuation; a quoted string never matches, so "end" in quotes ends no
    // block.
    static bool is(const Token& t, const char* w) { return t.kind != Token::String && t.text == w; }

    static long long num(const Token& t) {
        if (t.kind != Token::Number)
            fail("a number is expected, not '" + t.text + "'");
        return t.value;
    }

    // Each string adds its bytes and each number one byte; -128..255 is allowed, so -1 and 255
    // both give FF.
    static std::vector<uint8_t> rawBytes(const std::vector<Token>& toks, size_t from) {
        std::vector<uint8_t> v;
        for (size_t i = from; i < toks.size(); i++) {
            if (toks[i].kind == Token::String) {
                v.insert(v.end(), toks[i].text.begin(), toks[i].text.end());
                continue;
            }
            long long x = num(toks[i]);
            if (x < -128 || x > 255)
                fail("raw byte out of range");
            v.push_back(uint8_t(x));
        }
        return v;
    }

    // Each top-level line starts an item; module and directory consume lines up to their end line,
    // and the loop's increment then steps past it.
    void parseFile() {
        for (cur_ = 0; cur_ < lines_.size(); cur_++) {
            const Line& l = line();
            lineNo_ = l.number;
            const auto& t = l.toks;
            if (is(t[0], "version")) {
                need(t, 2);
                items_.push_back(fileItem(FileItem::Version));
                items_.back().version = num(t[1]);
            } else if (is(t[0], "image")) {
                items_.push_back(fileItem(FileItem::Image));
            } else if (is(t[0], "raw")) {
                FileItem it = fileItem(FileItem::Raw);
                it.raw = rawBytes(t, 1);
                items_.push_back(it);
            } else if (is(t[0], "builtin")) {
                need(t, 4);
                builtins_[t[1].text] = {num(t[2]), num(t[3])};
            } else if (is(t[0], "module")) {
                need(t, 2);
                modules_.push_back(Module{});
                modules_.back().name = t[1].text;
                // The item keeps the module's index into modules_, which stays valid as more
                // modules are appended.
                parseModule(modules_.back());
                FileItem it = fileItem(FileItem::ModuleItem);
                it.module = modules_.size() - 1;
                items_.push_back(it);
            } else if (is(t[0], "directory")) {
                FileItem it = fileItem(FileItem::Directory);
                // Each row line needs four tokens: two names taken as text, then two numbers.
                for (cur_++; cur_ < lines_.size() && !is(line().toks[0], "end"); cur_++) {
                    lineNo_ = line().number;
                    const auto& r = line().toks;
                    need(r, 4);
                    it.rows.push_back({r[0].text, r[1].text, num(r[2]), num(r[3])});
                }
                // The lines ran out before an end line.
                if (cur_ >= lines_.size())
                    fail("directory without end");
                items_.push_back(it);
            } else {
                fail("unknown directive '" + t[0].text + "'");
            }
        }
    }

    // Checks only a minimum; extra tokens pass unless the caller checks them.
    static void need(const std::vector<Token>& t, size_t n) {
        if (t.size() < n)
            fail("too few operands");
    }

    // ---- types ------------------------------------------------------------

    // TYPEEXPR starting at t[i]; advances i.
    int parseType(Module& m, const std::vector<Token>& t, size_t& i) {
        // Reads one type expression, pools it and returns its index; nested types are pooled
        // first, so a record's member rows always come before the record's own row.
        if (i >= t.size())
            fail("a type is expected");
        std::string w = t[i++].text;
        // Reads an optional parenthesized list of numbers, skipping commas; with no '(' the list
        // stays empty.
        auto paren = [&](std::vector<long long>& args) {
            if (i < t.size() && is(t[i], "(")) {
                i++;
                while (i < t.size() && !is(t[i], ")")) {
                    if (is(t[i], ",")) {
                        i++;
                        continue;
                    }
                    args.push_back(num(t[i++]));
                }
                if (i >= t.size())
                    fail("missing )");
                i++;
            }
        };
        std::vector<long long> a;
        TypeEntry e{};
        static const std::map<std::string, int> scalars = {
            {"SMALLINT", TY_SMALLINT}, {"INTEGER", TY_INTEGER},
            {"DATE", TY_DATE},         {"SMALLFLOAT", TY_SMALLFLOAT},
            {"FLOAT", TY_FLOAT},       {"BYTE", TY_BYTE},
            {"TEXT", TY_TEXT},         {"ObjectP", TY_ObjectP},
            {"ScrFld", TY_ScrFld},     {"Column", TY_Column}};
        // Scalar types take no size and keep word 0.
        if (auto s = scalars.find(w); s != scalars.end()) {
            e.code = s->second;
        } else if (w == "CHAR" || w == "VARCHAR" || w == "char" || w == "cChar") {
            paren(a);
            if (a.size() != 1)
                fail(w + " needs its length");
            e.code = w == "CHAR"      ? TY_CHAR
                     : w == "VARCHAR" ? TY_VARCHAR
                     : w == "char"    ? TY_char
                                      : TY_cChar;
            // CHAR and VARCHAR store the given length plus one, so CHAR(10) gives word 11; char
            // and cChar keep the length as given.
            e.word = e.code == TY_CHAR || e.code == TY_VARCHAR ? a[0] + 1 : a[0];
        } else if (w == "DECIMAL" || w == "MONEY") {
            paren(a);
            e.code = w == "DECIMAL" ? TY_DECIMAL : TY_MONEY;
            // Precision goes in the high byte: DECIMAL(16,2) gives 16*256+2 = 4098, DECIMAL(16)
            // gives 4096|0xFF = 4351, and no list gives 0.
            e.word = a.empty() ? 0 : a.size() == 1 ? (a[0] << 8 | 0xFF) : (a[0] << 8 | a[1]);
        } else if (w == "DATETIME" || w == "INTERVAL") {
            paren(a);
            if (a.size() != 1)
                fail(w + " needs its qualifier");
            e.code = w == "DATETIME" ? TY_DATETIME : TY_INTERVAL;
            e.word = a[0];
        } else if (w == "raw") {
            // Any code and word are written exactly as given.
            paren(a);
            if (a.size() != 2)
                fail("raw(code, word)");
            e.code = int(a[0]);
            e.word = a[1];
        } else if (w == "RECORD") {
            e.code = TY_RECORD;
            if (i >= t.size() || !is(t[i], "("))
                fail("RECORD(name type, ...)");
            i++;
            // Members are a name then a type, with optional commas between; a member type may
            // itself be a record or an array.
            while (i < t.size() && !is(t[i], ")")) {
                if (is(t[i], ",")) {
                    i++;
                    continue;
                }
                std::string mn = t[i++].text;
                int mt = parseType(m, t, i);
                e.members.push_back({mt, mn});
            }
            if (i >= t.size())
                fail("missing )");
            i++;
        } else if (w == "ARRAY") {
            e.code = TY_ARRAY;
            // ARRAY must be followed by '[', a count, ']' and OF before the element type.
            if (i + 3 >= t.size() || !is(t[i], "[") || !is(t[i + 2], "]") || !is(t[i + 3], "OF"))
                fail("ARRAY[n] OF type");
            e.word = num(t[i + 1]);
            i += 4;
            e.elem = parseType(m, t, i);
        } else if (auto nt = m.namedTypes.find(w); nt != m.namedTypes.end()) {
            return nt->second;
        } else {
            fail("unknown type '" + w + "'");
        }
        return m.addType(e);
    }

    // Reads 'keyword NAME TYPE'; the type must use up every remaining token.
    Decl parseDecl(Module& m, const std::vector<Token>& t) {
        need(t, 3);
        size_t i = 2;
        Decl d{t[1].text, parseType(m, t, i)};
        if (i != t.size())
            fail("unexpected text after the type");
        return d;
    }

    // ---- modules and functions ---------------------------------------------

    void parseModule(Module& m) {
        // Reads module directives until end; returning leaves cur_ on the end line for the
        // caller's increment.
        for (cur_++; cur_ < lines_.size(); cur_++) {
            lineNo_ = line().number;
            const auto& t = line().toks;
            if (is(t[0], "end"))
                return;
            // A later type line with the same name replaces the mapping; types parsed before it
            // keep the old index.
            if (is(t[0], "type")) {
                need(t, 4);
                if (!is(t[2], "="))
                    fail("type NAME = TYPE");
                size_t i = 3;
                m.namedTypes[t[1].text] = parseType(m, t, i);
            } else if (is(t[0], "global")) {
                m.globals.push_back(parseDecl(m, t));
            } else if (is(t[0], "data")) {
                m.data.push_back(parseDecl(m, t));
            } else if (is(t[0], "call")) {
                // Adds a call row ahead of the code, which fixes its index before assembling adds
                // more.
                need(t, 4);
                m.callRow(t[1].text, num(t[2]), num(t[3]));
            } else if (is(t[0], "raw")) {
                m.raws.push_back(rawBytes(t, 1));
            } else if (is(t[0], "function")) {
                need(t, 2);
                Function f;
                f.line = lineNo_;
                f.name = t[1].text;
                // Without nArgs this function is skipped by countsOf, so calls to it need a
                // builtin line, a runtime table entry or explicit counts.
                if (t.size() > 2)
                    f.nArgs = num(t[2]);
                if (t.size() > 3)
                    f.nRets = num(t[3]);
                parseFunction(m, f);
                m.functions.push_back(std::move(f));
            } else {
                fail("unknown module directive '" + t[0].text + "'");
            }
        }
        fail("module without end");
    }

    void parseFunction(Module& m, Function& f) {
        // A copy, because leading labels are erased from it below.
        for (cur_++; cur_ < lines_.size(); cur_++) {
            lineNo_ = line().number;
            auto t = line().toks;
            if (is(t[0], "end"))
                return;
            // Labels: "name:" before an instruction or alone.
            while (t.size() >= 2 && t[0].kind == Token::Word && is(t[1], ":")) {
                if (f.labels.count(t[0].text))
                    fail("label '" + t[0].text + "' defined twice");
                f.labels[t[0].text] = f.code.size();
                t.erase(t.begin(), t.begin() + 2);
            }
            if (t.empty())
                continue;
            const std::string& w = t[0].text;
            // arg and local add to the same cell list, so their combined order in the function
            // gives the cell indices.
            if (w == "local" || w == "arg") {
                f.locals.push_back(parseDecl(m, t));
            } else if (w == "line") {
                need(t, 2);
                // The instruction index is stored now; its byte offset is known only after layout.
                f.lines.push_back({num(t[1]), f.code.size()});
            } else if (w == "whenever") {
                need(t, 3);
                Whenever wh{lineNo_, 0, 0, "", f.code.size()};
                static const std::map<std::string, int> kinds = {{"WARNING", WK_WARNING},
                                                                 {"NOTFOUND", WK_NOTFOUND},
                                                                 {"ERROR", WK_ERROR},
                                                                 {"ANYERROR", WK_ANYERROR}};
                static const std::map<std::string, int> actions = {{"CONTINUE", WA_CONTINUE},
                                                                   {"STOP", WA_STOP},
                                                                   {"CALL", WA_CALL},
                                                                   {"GOTO", WA_GOTO}};
                auto k = kinds.find(t[1].text);
                auto a = actions.find(t[2].text);
                if (k == kinds.end() || a == actions.end())
                    fail(
                        "whenever WARNING|NOTFOUND|ERROR|ANYERROR CONTINUE|STOP|CALL f|GOTO label");
                wh.kind = k->second;
                wh.action = a->second;
                // Only CALL and GOTO take a fourth token; the target is checked when the module is
                // written.
                if (wh.action == WA_CALL || wh.action == WA_GOTO) {
                    need(t, 4);
                    wh.target = t[3].text;
                }
                f.whenevers.push_back(wh);
            } else if (w == "raw") {
                f.raws.push_back(rawBytes(t, 1));
            } else if (w == "byte") {
                Instr in;
                in.line = lineNo_;
                in.mnemonic = "byte";
                in.raw = rawBytes(t, 1);
                f.code.push_back(in);
            } else {
                Instr in;
                in.line = lineNo_;
                std::string mn = w;
                // A .8 or .16 suffix asks for the byte or 16-bit form: x.16 gives mnemonic x with
                // forced 16.
                size_t dot = mn.rfind('.');
                if (dot != std::string::npos &&
                    (mn.substr(dot) == ".8" || mn.substr(dot) == ".16")) {
                    in.forced = std::stoi(mn.substr(dot + 1));
                    mn = mn.substr(0, dot);
                }
                // A jump may be written without its leading '*': the star is added when the
                // starred name is a jump mnemonic in the opcode table.
                if (mn[0] != '*' && isJumpName("*" + mn))
                    mn = "*" + mn;
                in.mnemonic = mn;
                in.args.assign(t.begin() + 1, t.end());
                f.code.push_back(in);
            }
        }
        fail("function without end");
    }

    // True only for a name whose opcode row has the jump role.
    static bool isJumpName(const std::string& mn) {
        for (int op = 0; op < OPCODE_COUNT; op++)
            if (opcodeTable[op].role == OR_jump && mn == opcodeTable[op].mnemonic)
                return true;
        return false;
    }

    // Counts of a called name: a function of this listing, a builtin of
    // the runtime table, or one declared with "builtin".
    std::optional<std::pair<long long, long long>> countsOf(const std::string& name) {
        // Searched in order: the first function in any module with this name and a declared
        // argument count, then builtin lines, then the runtime function table; a function without
        // a result count counts 0 results.
        for (auto& m : modules_)
            for (auto& f : m.functions)
                if (f.name == name && f.nArgs)
                    return std::make_pair(*f.nArgs, f.nRets ? *f.nRets : 0);
        if (auto b = builtins_.find(name); b != builtins_.end())
            return b->second;
        for (int i = 0; i < RTS_FUNCTION_COUNT; i++)
            if (name == rtsFunctions[i].name)
                return std::make_pair((long long)rtsFunctions[i].nArgs,
                                      (long long)rtsFunctions[i].nRets);
        return std::nullopt;
    }

    // ---- code ----------------------------------------------------------------

    static int findOpcode(const std::string& mn, bool wide) {
        // One mnemonic may sit on two adjacent rows, a byte and a 16-bit form. A name on a single
        // row is returned whatever width is asked; in a pair, the row whose width matches wide
        // wins. Otherwise the first row with the name is returned, or -1 when no row has it.
        int first = -1;
        for (int op = 0; op < OPCODE_COUNT; op++) {
            if (mn != opcodeTable[op].mnemonic)
                continue;
            if (first < 0)
                first = op;
            OperandForm f = opcodeTable[op].form;
            bool isWide = f == OF_u16 || f == OF_s16jump;
            bool pair = op + 1 < OPCODE_COUNT && mn == opcodeTable[op + 1].mnemonic;
            bool pairWithPrev = op > 0 && mn == opcodeTable[op - 1].mnemonic;
            if (!pair && !pairWithPrev)
                return op;
            if (isWide == wide)
                return op;
        }
        return first;
    }

    // Flattens declarations into cell names in declaration order, the index order that operands
    // use.
    static std::vector<std::string> cellsOf(const Module& m, const std::vector<Decl>& decls) {
        std::vector<std::string> names;
        for (const auto& d : decls)
            cellNames(m.types, d.type, d.name, names);
        return names;
    }

    // A numeric operand is taken as the index itself; a name gives its position in the flattened
    // cell list.
    static long long cellIndex(const std::vector<std::string>& names, const Token& t,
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
    std::vector<uint8_t> assembleCode(Module& m, Function& f) {
        // Cell lists for the three scopes; data declarations are the module variables.
        auto locals = cellsOf(m, f.locals);
        auto mods = cellsOf(m, m.data);
        auto globs = cellsOf(m, m.globals);
        for (auto& in : f.code) {
            lineNo_ = in.line;
            if (in.mnemonic == "byte")
                continue;
            const std::string& mn = in.mnemonic;
            auto& a = in.args;
            // Any row with the name gives the role; the width is chosen after the operands are
            // known.
            int probe = findOpcode(mn, false);
            if (probe < 0)
                fail("unknown instruction '" + mn + "'");
            const OpcodeInfo& info = opcodeTable[probe];
            // Fetches operand k, or fails naming the mnemonic.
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
                    // Kinds: 0 for strings, stored with their NUL, 1 for integers and 2 for
                    // decimals, both kept as text; int 0x10 keeps the text 0x10 while a bare 0x10
                    // is stored as 16, so they end up as separate rows.
                    if (c.kind == Token::String) {
                        in.a = m.constant(0, c.text + std::string(1, '\0'));
                    } else if (is(c, "int")) {
                        in.a = m.constant(1, arg(1).text);
                    } else if (is(c, "dec")) {
                        in.a =
                            m.constant(2, arg(1).kind == Token::String ? arg(1).text : arg(1).text);
                    } else if (c.kind == Token::Number) {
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
                    // callRep takes its counts from what is known, or 0, and its second operand as
                    // a count in b.
                    if (mn == "callRep") {
                        nArgs = known ? known->first : 0;
                        nRets = known ? known->second : 0;
                        in.b = num(arg(1));
                    } else {
                        // -2 marks a mnemonic that fixes no result count; call0 and call1 fix 0
                        // and 1.
                        long long wantRets = mn == "call0" ? 0 : mn == "call1" ? 1 : -2;
                        // Explicit operands win, then the known counts; a negative known count is
                        // treated as unknown.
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
                    // The same name with the same counts reuses its row.
                    in.a = m.callRow(name, nArgs, nRets);
                    break;
                }
                case OR_oper: {
                    const Token& o = arg(0);
                    // A number is used as is; a name gives its index in opL.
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
                    in.isJump = true;
                    // The OF_jpe form takes a number before its label; every other jump takes the
                    // label alone.
                    if (info.form == OF_jpe) {
                        in.a = num(arg(0));
                        in.label = arg(1).text;
                    } else {
                        in.label = arg(0).text;
                    }
                    // Labels must exist now; offsets are filled in after layout.
                    if (!f.labels.count(in.label))
                        fail("unknown label '" + in.label + "'");
                    break;
                case OR_none:
                    // Two numbers for the OF_u16u16 form, one for any other operand form, none for
                    // OF_none.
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
                // The byte form unless forced to 16, or the value is outside 0..255 and not forced
                // to 8: an operand of 300 takes the 16-bit form.
                bool wide = in.forced == 16 || (in.forced != 8 && (in.a < 0 || in.a > 255));
                in.wide = wide;
            } else {
                // Jumps start in the byte form; layout below widens those that do not reach.
                in.wide = in.forced == 16;
            }
            in.opcode = findOpcode(mn, in.wide);
            if (in.opcode < 0)
                fail("no form of " + mn);
            // Recomputed from the row chosen, since a mnemonic with one form may not have the
            // width asked.
            in.wide =
                opcodeTable[in.opcode].form == OF_u16 || opcodeTable[in.opcode].form == OF_s16jump;
        }
        // Layout with widening of jumps that do not fit 8 bits.
        for (int pass = 0; pass < 100; pass++) {
            // Each pass lays out offsets from the current forms; off ends as the total code size.
            int off = 0;
            for (auto& in : f.code) {
                in.offset = off;
                off += in.mnemonic == "byte" ? int(in.raw.size())
                                             : 1 + operandSize(opcodeTable[in.opcode].form);
            }
            // $end stands for the end of the code, the index past the last instruction.
            f.labels["$end"] = f.code.size();
            bool changed = false;
            for (auto& in : f.code) {
                // Only short jumps are checked; a widened jump never shrinks, so offsets only grow
                // from pass to pass.
                if (!in.isJump || opcodeTable[in.opcode].form != OF_s8jump)
                    continue;
                // A short jump is two bytes, so distance counts from the next instruction: at
                // offset 10 with a target at 200, next is 12 and 188 > 127 widens it.
                int next = in.offset + 2;
                int dist = targetOffset(f, in.label, off) - next;
                if (dist < -128 || dist > 127) {
                    // A jump forced to 8 bits is never widened; it fails instead.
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
        // The end of the last instruction, or 0 for empty code.
        int size = 0;
        for (auto& in : f.code)
            size =
                in.offset + (in.mnemonic == "byte" ? int(in.raw.size())
                                                   : 1 + operandSize(opcodeTable[in.opcode].form));
        Out out;
        for (auto& in : f.code) {
            lineNo_ = in.line;
            if (in.mnemonic == "byte") {
                out.bytes(in.raw);
                continue;
            }
            const OpcodeInfo& info = opcodeTable[in.opcode];
            out.u8(unsigned(in.opcode));
            int next = in.offset + 1 + operandSize(info.form);
            // Distances are measured from the end of the jump instruction itself.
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
                    // Negative values go out in 16-bit two's complement: -2 gives FE FF.
                    out.u16(in.a & 0xFFFF);
                    break;
                case OF_s8jump:
                    // The low byte carries the signed distance.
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
                // The number first, then the distance, each as 16 bits.
                case OF_jpe:
                    out.u16(in.a & 0xFFFF);
                    out.u16(jump & 0xFFFF);
                    break;
            }
        }
        return out.b;
    }

    // An index past the last instruction, as for $end or a trailing label, gives the code size.
    static int targetOffset(const Function& f, const std::string& label, int size) {
        size_t i = f.labels.at(label);
        return i < f.code.size() ? f.code[i].offset : size;
    }

    // The count, then each name with its 16-bit type index.
    void emitDecls(Out& out, const std::vector<Decl>& decls) {
        out.u16((long long)decls.size());
        for (const auto& d : decls) {
            out.name(d.name);
            out.u16(d.type);
        }
    }

    // Writes tag 1 and the name, then sections 0 constants, 1 types, 2 globals, 3 data and 4
    // calls, each only when not empty, then raw bytes, the functions and tag 6.
    void emitModule(Out& out, Module& m) {
        // Code first: it adds the constants and call rows the tables hold.
        std::vector<std::vector<uint8_t>> codes;
        for (auto& f : m.functions)
            codes.push_back(assembleCode(m, f));
        // A whenever CALL target with no call row of that name gets one with 0 arguments and its
        // known result count, so emitFunction finds an index for it.
        for (auto& f : m.functions)
            for (auto& w : f.whenevers)
                if (w.action == WA_CALL) {
                    lineNo_ = w.line;
                    auto known = countsOf(w.target);
                    bool found = false;
                    for (auto& [n, a, r] : m.calls)
                        if (n == w.target)
                            found = true;
                    if (!found)
                        m.callRow(w.target, 0, known ? known->second : 0);
                }
        out.u8(1);
        out.name(m.name);
        if (!m.constants.empty()) {
            out.u8(0);
            out.u16((long long)m.constants.size());
            for (auto& [kind, bytes] : m.constants) {
                out.u8(unsigned(kind));
                std::string b = bytes;
                // Strings already carry their NUL and other kinds get one here, so each stored
                // constant ends with NUL and its length counts it: int 42 is written with length
                // 3.
                if (kind != 0)
                    b += '\0';
                out.u16((long long)b.size());
                out.b.insert(out.b.end(), b.begin(), b.end());
            }
        }
        if (!m.types.empty()) {
            out.u8(1);
            out.u16((long long)m.types.size());
            // Each type: its code, then member count and (type, name) pairs for RECORD, count and
            // element index for ARRAY, or the single word.
            for (auto& t : m.types) {
                out.u16(t.code);
                if (t.code == TY_RECORD) {
                    out.u16((long long)t.members.size());
                    for (auto& [mt, mn] : t.members) {
                        out.u16(mt);
                        out.name(mn);
                    }
                } else if (t.code == TY_ARRAY) {
                    out.u16(t.word);
                    out.u16(t.elem);
                } else {
                    out.u16(t.word);
                }
            }
        }
        if (!m.globals.empty()) {
            out.u8(2);
            emitDecls(out, m.globals);
        }
        if (!m.data.empty()) {
            out.u8(3);
            emitDecls(out, m.data);
        }
        if (!m.calls.empty()) {
            out.u8(4);
            out.u16((long long)m.calls.size());
            for (auto& [n, a, r] : m.calls) {
                out.name(n);
                // A negative count is written in 16-bit two's complement, -1 as FF FF.
                out.u16(a & 0xFFFF);
                out.u16(r & 0xFFFF);
            }
        }
        for (auto& raw : m.raws)
            out.bytes(raw);
        // codes follows the order of m.functions, so index k pairs each function with its code.
        for (size_t k = 0; k < m.functions.size(); k++)
            emitFunction(out, m, m.functions[k], codes[k]);
        out.u8(6);
    }

    // Writes tag 5 and the name, then tagged parts: 0 argument count and 1 result count when
    // given, 2 code, 3 locals, 4 line table, 5 whenever table, then raw bytes and 6.
    void emitFunction(Out& out, Module& m, Function& f, const std::vector<uint8_t>& code) {
        lineNo_ = f.line;
        out.u8(5);
        out.name(f.name);
        if (f.nArgs) {
            out.u8(0);
            out.u16(*f.nArgs & 0xFFFF);
        }
        if (f.nRets) {
            out.u8(1);
            out.u16(*f.nRets & 0xFFFF);
        }
        out.u8(2);
        out.u16((long long)code.size());
        out.bytes(code);
        if (!f.locals.empty()) {
            out.u8(3);
            emitDecls(out, f.locals);
        }
        // Instruction index to byte offset; an index at the end gives the code size, as for a line
        // directive after the last instruction.
        auto offsetAt = [&](size_t instr) {
            if (instr < f.code.size())
                return f.code[instr].offset;
            return int(code.size());
        };
        if (!f.lines.empty()) {
            out.u8(4);
            out.u16((long long)f.lines.size());
            for (auto& l : f.lines) {
                out.u16(l.line);
                out.u16(offsetAt(l.atInstr));
            }
        }
        if (!f.whenevers.empty()) {
            out.u8(5);
            out.u16((long long)f.whenevers.size());
            for (auto& w : f.whenevers) {
                lineNo_ = w.line;
                long long arg = 0;
                // CALL refers to the first call row with the target name; emitModule has added one
                // if none existed.
                if (w.action == WA_CALL) {
                    arg = -1;
                    for (size_t i = 0; i < m.calls.size(); i++)
                        if (std::get<0>(m.calls[i]) == w.target) {
                            arg = (long long)i;
                            break;
                        }
                } else if (w.action == WA_GOTO) {
                    if (!f.labels.count(w.target))
                        fail("unknown label '" + w.target + "'");
                    // GOTO stores the label's byte offset in this function; CONTINUE and STOP
                    // store 0.
                    arg = targetOffset(f, w.target, int(code.size()));
                }
                // Each row: start offset, kind and action as single bytes, then the argument.
                out.u16(offsetAt(w.atInstr));
                out.u8(unsigned(w.kind));
                out.u8(unsigned(w.action));
                out.u16(arg);
            }
        }
        for (auto& raw : f.raws)
            out.bytes(raw);
        out.u8(6);
    }
};

}  // namespace

AsmResult assemble(const std::string& text, const std::string& name) {
    AsmResult r;
    errorLine = 0;
    try {
        Assembler as(text, name);
        r.bytes = as.run();
        r.ok = true;
    } catch (const AsmError& e) {
        // Listing errors carry name and line, such as "x.asm:12: too few operands".
        r.error = name + ":" + std::to_string(errorLine) + ": " + e.what();
    } catch (const std::exception& e) {
        // Other exceptions, such as from std::stoi or map::at, carry no line number.
        r.error = name + ": " + e.what();
    }
    return r;
}

// Returns an empty string on success, else the error text.
std::string assembleToFile(const std::string& text, const std::string& name,
                           const std::string& outPath) {
    AsmResult r = assemble(text, name);
    if (!r.ok)
        return r.error;
    // Writes to a temporary name with the process id and then renames it over outPath, so outPath
    // changes only after the whole image has been written and closed.
    std::string tmp = outPath + ".tmp" + std::to_string(getpid());
    FILE* fp = fopen(tmp.c_str(), "wb");
    if (!fp)
        return tmp + ": " + strerror(errno);
    bool ok = fwrite(r.bytes.data(), 1, r.bytes.size(), fp) == r.bytes.size();
    // The close result counts too, since buffered data may fail to reach the file only at close.
    ok = (fclose(fp) == 0) && ok;
    if (!ok || rename(tmp.c_str(), outPath.c_str()) != 0) {
        std::string e = outPath + ": " + strerror(errno);
        // The temporary file is removed on any failure after it was created.
        unlink(tmp.c_str());
        return e;
    }
    return "";
}
