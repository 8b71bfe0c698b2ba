// Reading a listing: the file's directives, modules and functions with
// their declarations, labels, line and WHENEVER rows and instructions, kept
// as written until the code is assembled.
#include <cctype>
#include <map>

#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "tools/asm/listing.h"
#include "tools/tovrun/rtsfunc.h"

namespace tovasm {

// Splits the text at each '\n' and tokenizes each piece, keeping only lines that have tokens,
// tagged with their 1-based listing number so that later errors can name them.
Assembler::Assembler(const std::string& text, const std::string& name) : name_(name) {
    size_t pos = 0;
    int n = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos)
            nl = text.size();
        n++;
        // Set before tokenizing so that a tokenizer failure reports this line.
        lineNo_ = n;
        auto toks = tokenize(text.substr(pos, nl - pos));
        // Blank and comment-only lines are dropped, so every kept line has at least one token and
        // the parsers read toks[0] without a size check.
        if (!toks.empty())
            lines_.push_back({n, toks});
        pos = nl + 1;
    }
}

// A word that looked numeric but did not convert in tokenize is still a Word and is rejected here.
long long Assembler::num(const Token& t) {
    if (t.kind != Token::Number)
        fail("a number is expected, not '" + t.text + "'");
    return t.value;
}

// Strings are copied byte for byte with no terminator; numbers from -128 to 255 keep their low
// byte, so -1 becomes 0xFF.
std::vector<uint8_t> Assembler::rawBytes(const std::vector<Token>& toks, size_t from) {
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

// cur_ is shared with parseModule, which leaves it on the module's "end" line; this loop's cur_++
// then steps past it. Items keep listing order, and run() writes them in that order.
void Assembler::parseFile() {
    for (cur_ = 0; cur_ < lines_.size(); cur_++) {
        const Line& l = line();
        lineNo_ = l.number;
        const auto& t = l.toks;
        if (is(t[0], "version")) {
            need(t, 2);
            items_.push_back(fileItem(FileItem::Version));
            items_.back().version = fit16(num(t[1]));
        } else if (is(t[0], "image")) {
            items_.push_back(fileItem(FileItem::Image));
        } else if (is(t[0], "raw")) {
            FileItem it = fileItem(FileItem::Raw);
            it.raw = rawBytes(t, 1);
            items_.push_back(it);
        } else if (is(t[0], "builtin")) {
            need(t, 4);
            // A later builtin line for the same name replaces the counts; they are read only while
            // writing, after the whole file is parsed, so a builtin may follow the modules that
            // call it.
            builtins_[t[1].text] = {num(t[2]), num(t[3])};
        } else if (is(t[0], "module")) {
            need(t, 2);
            modules_.push_back(Module{});
            modules_.back().name = t[1].text;
            parseModule(modules_.back());
            FileItem it = fileItem(FileItem::ModuleItem);
            it.module = modules_.size() - 1;
            items_.push_back(it);
        } else if (is(t[0], "directory")) {
            FileItem it = fileItem(FileItem::Directory);
            // Each line up to "end" is one row; its first two tokens are taken as text whatever
            // their kind.
            for (cur_++; cur_ < lines_.size() && !is(line().toks[0], "end"); cur_++) {
                lineNo_ = line().number;
                const auto& r = line().toks;
                need(r, 4);
                it.rows.push_back({r[0].text, r[1].text, num(r[2]), num(r[3])});
            }
            // The loop ran out of lines without meeting "end".
            if (cur_ >= lines_.size())
                fail("directory without end");
            items_.push_back(it);
        } else {
            fail("unknown directive '" + t[0].text + "'");
        }
    }
}

void Assembler::need(const std::vector<Token>& t, size_t n) {
    if (t.size() < n)
        fail("too few operands");
}

// Starts on the line after "module" and returns with cur_ on the matching "end", as parseFile
// expects.
void Assembler::parseModule(Module& m) {
    for (cur_++; cur_ < lines_.size(); cur_++) {
        lineNo_ = line().number;
        const auto& t = line().toks;
        if (is(t[0], "end"))
            return;
        if (is(t[0], "type")) {
            need(t, 4);
            if (!is(t[2], "="))
                fail("type NAME = TYPE");
            size_t i = 3;
            // A later type line with the same name replaces the earlier one; the type itself is
            // pooled by addType.
            m.namedTypes[t[1].text] = parseType(m, t, i);
        } else if (is(t[0], "global")) {
            m.globals.push_back(parseDecl(m, t));
        } else if (is(t[0], "data")) {
            m.data.push_back(parseDecl(m, t));
        } else if (is(t[0], "call")) {
            need(t, 4);
            // Rows declared here come before any row the instructions add; callRow pools, so a
            // repeated name with the same counts gives the same row.
            m.callRow(t[1].text, num(t[2]), num(t[3]));
        } else if (is(t[0], "raw")) {
            m.raws.push_back(rawBytes(t, 1));
        } else if (is(t[0], "function")) {
            need(t, 2);
            Function f;
            f.line = lineNo_;
            f.name = t[1].text;
            // Omitted counts stay empty, so their sections are not written and countsOf does not
            // use this function.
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
    // Reaching here means the lines ran out before "end".
    fail("module without end");
}

void Assembler::parseFunction(Module& m, Function& f) {
    for (cur_++; cur_ < lines_.size(); cur_++) {
        lineNo_ = line().number;
        // A copy, because leading labels are erased from it.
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
        if (w == "local" || w == "arg") {
            f.locals.push_back(parseDecl(m, t));
        } else if (w == "line") {
            need(t, 2);
            // Pinned to the index of the next instruction; the byte offset is looked up when the
            // function is written.
            f.lines.push_back({num(t[1]), f.code.size()});
        } else if (w == "whenever") {
            need(t, 3);
            // atInstr is the index of the next instruction, from whose offset the row is in force.
            Whenever wh{lineNo_, 0, 0, "", f.code.size()};
            static const std::map<std::string, int> kinds = {{"WARNING", WK_WARNING},
                                                             {"NOTFOUND", WK_NOTFOUND},
                                                             {"ERROR", WK_ERROR},
                                                             {"ANYERROR", WK_ANYERROR}};
            static const std::map<std::string, int> actions = {
                {"CONTINUE", WA_CONTINUE}, {"STOP", WA_STOP}, {"CALL", WA_CALL}, {"GOTO", WA_GOTO}};
            auto k = kinds.find(t[1].text);
            auto a = actions.find(t[2].text);
            if (k == kinds.end() || a == actions.end())
                fail("whenever WARNING|NOTFOUND|ERROR|ANYERROR CONTINUE|STOP|CALL f|GOTO label");
            wh.kind = k->second;
            wh.action = a->second;
            // Only CALL and GOTO take a target; it is resolved when the function is written, not
            // here.
            if (wh.action == WA_CALL || wh.action == WA_GOTO) {
                need(t, 4);
                wh.target = t[3].text;
            }
            f.whenevers.push_back(wh);
        } else if (w == "raw") {
            f.raws.push_back(rawBytes(t, 1));
        } else if (w == "byte") {
            // "byte" lines become instructions so their bytes take an offset in the code like any
            // other.
            Instr in;
            in.line = lineNo_;
            in.mnemonic = "byte";
            in.raw = rawBytes(t, 1);
            f.code.push_back(in);
        } else {
            Instr in;
            in.line = lineNo_;
            std::string mn = w;
            size_t dot = mn.rfind('.');
            // "pushInt.16" becomes mnemonic "pushInt" with forced 16; any other dotted suffix
            // stays part of the mnemonic.
            if (dot != std::string::npos && (mn.substr(dot) == ".8" || mn.substr(dot) == ".16")) {
                in.forced = std::stoi(mn.substr(dot + 1));
                mn = mn.substr(0, dot);
            }
            // A jump written without its star, such as "goto", is stored as "*goto" when the
            // opcode table has that jump.
            if (mn[0] != '*' && isJumpName("*" + mn))
                mn = "*" + mn;
            in.mnemonic = mn;
            in.args.assign(t.begin() + 1, t.end());
            f.code.push_back(in);
        }
    }
    fail("function without end");
}

bool Assembler::isJumpName(const std::string& mn) {
    // A linear scan of the opcode table, matching only entries whose role is a jump.
    for (int op = 0; op < OPCODE_COUNT; op++)
        if (opcodeTable[op].role == OR_jump && mn == opcodeTable[op].mnemonic)
            return true;
    return false;
}

// Counts of a called name: a function of this listing, a builtin of
// the runtime table, or one declared with "builtin".
std::optional<std::pair<long long, long long>> Assembler::countsOf(const std::string& name) {
    // Functions of every module are searched first, then builtin lines, then the runtime table; a
    // function with arguments but no returns counts 0 returns.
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

}  // namespace tovasm
