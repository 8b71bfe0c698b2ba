// Writing the file: the magic, the file's records, each module's tables
// after its code, and its functions with their sections; then the file put
// in place through a temporary name.
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pcode/module.h"
#include "tools/asm/assembler.h"
#include "tools/asm/listing.h"
#include "values/field.h"

namespace tovasm {

// The whole listing is parsed before any byte is written; lineNo_ is reset per item so errors
// outside a listing line report 0, and the module writers set it again as they work.
std::vector<uint8_t> Assembler::run() {
    parseFile();
    Out out;
    // The magic always opens the file, before the first item.
    out.b = {'Q', '&', 'V'};
    for (auto& item : items_) {
        lineNo_ = 0;
        switch (item.kind) {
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
            case FileItem::Directory:
                out.u8(2);
                out.u16((long long)item.rows.size());
                // Counts go through u16, so a -1 row fits16 and is written as 0xFFFF.
                for (auto& [f, m, a, r] : item.rows) {
                    out.name(f);
                    out.name(m);
                    out.u16(a);
                    out.u16(r);
                }
                break;
            case FileItem::Raw:
                out.bytes(item.raw);
                break;
        }
    }
    return out.b;
}

void Assembler::emitDecls(Out& out, const std::vector<Decl>& decls) {
    out.u16((long long)decls.size());
    for (const auto& d : decls) {
        out.name(d.name);
        out.u16(d.type);
    }
}

void Assembler::emitModule(Out& out, Module& m) {
    // Code first: it adds the constants and call rows the tables hold.
    std::vector<std::vector<uint8_t>> codes;
    // All functions are assembled before any table, because assembling adds the constants and call
    // rows the tables must hold.
    for (auto& f : m.functions)
        codes.push_back(assembleCode(m, f));
    // A WHENEVER CALL target gets a row only when none of its name exists yet, with 0 arguments
    // and the known return count or 0; done after the code so rows from call lines and
    // instructions keep their indexes.
    for (auto& f : m.functions)
        for (auto& w : f.whenevers)
            if (w.action == WA_CALL) {
                lineNo_ = w.line;
                auto known = countsOf(w.target);
                if (m.callOf(w.target) < 0)
                    m.callRow(w.target, 0, known ? known->second : 0);
            }
    out.u8(1);
    out.name(m.name);
    // Each table is written only when non-empty, as a tag byte followed by a count.
    if (!m.constants.empty()) {
        out.u8(0);
        out.u16((long long)m.constants.size());
        for (auto& [kind, bytes] : m.constants) {
            out.u8(unsigned(kind));
            std::string b = bytes;
            // Kind 0 is written as it stands; other kinds get a '\0' appended that is counted in
            // the length, so "ab" is written with length 3.
            if (kind != 0)
                b += '\0';
            out.u16((long long)b.size());
            out.b.insert(out.b.end(), b.begin(), b.end());
        }
    }
    if (!m.types.empty()) {
        out.u8(1);
        out.u16((long long)m.types.size());
        for (auto& t : m.types) {
            out.u16(t.code);
            // Records write their members, arrays their count and element index, and every other
            // type its word.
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
            // Masked so that -1 counts are written as 0xFFFF and pass fit16.
            out.u16(a & 0xFFFF);
            out.u16(r & 0xFFFF);
        }
    }
    for (auto& raw : m.raws)
        out.bytes(raw);
    for (size_t k = 0; k < m.functions.size(); k++)
        emitFunction(out, m, m.functions[k], codes[k]);
    // Tag 6 closes the module after its functions.
    out.u8(6);
}

// Section tags follow in order 0 arguments, 1 returns, 2 code, 3 locals, 4 lines, 5 WHENEVER rows,
// then raw bytes and 6 as the end.
void Assembler::emitFunction(Out& out, Module& m, Function& f, const std::vector<uint8_t>& code) {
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
    // An index past the last instruction, from a line or whenever after the final instruction,
    // maps to the code's size.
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
            if (w.action == WA_CALL) {
                // The first call row of the target; emitModule has made sure one exists.
                arg = m.callOf(w.target);
            } else if (w.action == WA_GOTO) {
                if (!f.labels.count(w.target))
                    fail("unknown label '" + w.target + "'");
                // The label's offset comes from targetOffset, with the code size for a label past
                // the end.
                arg = targetOffset(f, w.target, int(code.size()));
            }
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

}  // namespace tovasm

AsmResult assemble(const std::string& text, const std::string& name) {
    AsmResult r;
    tovasm::errorLine = 0;
    try {
        tovasm::Assembler as(text, name);
        r.bytes = as.run();
        r.ok = true;
    } catch (const tovasm::AsmError& e) {
        r.error = name + ":" + std::to_string(tovasm::errorLine) + ": " + e.what();
    } catch (const std::exception& e) {
        // Other standard exceptions, such as a failed std::stoi, get no line number.
        r.error = name + ": " + e.what();
    }
    return r;
}

std::string assembleToFile(const std::string& text, const std::string& name,
                           const std::string& outPath) {
    AsmResult r = assemble(text, name);
    if (!r.ok)
        return r.error;
    // The bytes go to a name made with the process id and are renamed over outPath only after a
    // complete write, so a failure leaves outPath as it was.
    std::string tmp = outPath + ".tmp" + std::to_string(getpid());
    FILE* fp = fopen(tmp.c_str(), "wb");
    if (!fp)
        return tmp + ": " + strerror(errno);
    bool ok = fwrite(r.bytes.data(), 1, r.bytes.size(), fp) == r.bytes.size();
    // fclose runs even after a short write, and both results must succeed.
    ok = (fclose(fp) == 0) && ok;
    if (!ok || rename(tmp.c_str(), outPath.c_str()) != 0) {
        // errno comes from the last call that failed; the temporary file is then removed.
        std::string e = outPath + ": " + strerror(errno);
        unlink(tmp.c_str());
        return e;
    }
    return "";
}
