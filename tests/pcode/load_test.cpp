// The loader: the file format, layouts, and clean errors for every kind of
// damaged file.
#include <cstring>
#include <string>
#include <vector>

#include "pcode/glob.h"
#include "pcode/load.h"
#include "pcode/module.h"
#include "tests/lib/harness.h"
#include "tools/asm/assembler.h"

namespace {

// Little-endian bytes of a hand-made file.
struct Bytes {
    // The file bytes gathered so far; each method appends and returns *this, so calls can be
    // chained.
    std::string s;
    Bytes& u8(int v) {
        s += char(v);
        return *this;
    }
    // Low byte first, so u16(0x1234) appends 34 12; any bits above 16 are dropped.
    Bytes& u16(int v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
        return *this;
    }
    // The length prefix counts the closing NUL, so "m" becomes 02 00 'm' 00.
    Bytes& name(const std::string& n) {
        u16(int(n.size()) + 1);
        s += n;
        s += '\0';
        return *this;
    }
    Bytes& raw(const std::string& r) {
        s += r;
        return *this;
    }
};

// Only the three magic bytes; callers append the records after them.
Bytes magic() { return Bytes().raw("Q&V"); }
// A module record "m" whose body is given, then the end section.
Bytes module(const std::string& body) { return magic().u8(1).name("m").raw(body).u8(6); }
// A function "f" with the given code and extra sections.
std::string function(const std::string& code, const std::string& extra = "") {
    // Tag 5 with the name, section 2 with a 16-bit code length and the code, any extra sections,
    // then tag 6 to close the function.
    return Bytes().u8(5).name("f").u8(2).u16(int(code.size())).raw(code).raw(extra).u8(6).s;
}

class LoadTest : public PcodeTest {};

// One damaged file: the bytes to load and the loader error it must give.
struct BadFile {
    const char* what;
    std::string bytes;
    int error;
    const char* texts;  // expected texts, or null to skip the check
};

TEST_F(LoadTest, DamagedFilesGiveCleanLoadErrors) {
    // Byte 0x1d serves as the closing return; cases whose code lacks it, or is empty, fail with
    // LOAD_ERR_CODE.
    const std::string ret(1, '\x1d');
    const BadFile cases[] = {
        {"empty file", "", -5002, ""},
        {"two bytes", "Q&", -5002, ""},
        {"other magic", "QVX\0", -5002, nullptr},
        {"version 4", magic().u8(0).u16(4).s, -5001, nullptr},
        {"unknown file record", magic().u8(9).s, -5004, nullptr},
        {"module running past the end", magic().u8(1).name("m").u8(0).s, -5004, nullptr},
        {"name without NUL", magic().u8(1).u16(1).raw("m").s, LOAD_ERR_MALFORMED, nullptr},
        {"name of length 0", magic().u8(1).u16(0).s, LOAD_ERR_MALFORMED, nullptr},
        {"name longer than the file", magic().u8(1).u16(500).raw("m").s, -5004, nullptr},
        {"count beyond the data", module(Bytes().u8(4).u16(60000).s).s, -5004, nullptr},
        {"type referring to itself",
         module(Bytes().u8(1).u16(1).u16(16).u16(1).u16(0).name("x").s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"array element declared later",
         module(Bytes().u8(1).u16(2).u16(17).u16(3).u16(1).u16(10).u16(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"array larger than 2 GB",
         module(Bytes()
                    .u8(1)
                    .u16(3)
                    .u16(10)
                    .u16(0)
                    .u16(17)
                    .u16(65535)
                    .u16(0)
                    .u16(17)
                    .u16(65535)
                    .u16(1)
                    .s)
             .s,
         LOAD_ERR_MALFORMED, nullptr},
        {"unknown type code", module(Bytes().u8(1).u16(1).u16(99).u16(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"DECIMAL of precision 40", module(Bytes().u8(1).u16(1).u16(14).u16(40 << 8 | 2).s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"DATETIME ending before it starts", module(Bytes().u8(1).u16(1).u16(4).u16(0x840).s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"CHAR of size 0", module(Bytes().u8(1).u16(1).u16(2).u16(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"declaration of an undefined type", module(Bytes().u8(3).u16(1).name("v").u16(0).s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"records nested beyond any use",
         module(Bytes()
                    .u8(1)
                    .u16(3)
                    .u16(10)
                    .u16(0)
                    .u16(16)
                    .u16(2000)
                    .raw([] {
                        // Record type 1 has 2000 members, each of type 0 and named "a".
                        std::string r;
                        for (int i = 0; i < 2000; i++)
                            r += Bytes().u16(0).name("a").s;
                        return r;
                    }())
                    .u16(16)
                    .u16(2000)
                    .raw([] {
                        // Record type 2 has 2000 members, each of record type 1, so declaring it
                        // would need 2000 × 2000 = 4,000,000 leaf fields; the loader rejects it as
                        // malformed.
                        std::string r;
                        for (int i = 0; i < 2000; i++)
                            r += Bytes().u16(1).name("b").s;
                        return r;
                    }())
                    .s)
             .s,
         LOAD_ERR_MALFORMED, nullptr},
        {"module variables beyond 1 GB",
         module(Bytes()
                    .u8(1)
                    .u16(2)
                    .u16(2)
                    .u16(30000)
                    .u16(17)
                    .u16(65535)
                    .u16(0)
                    .u8(3)
                    .u16(1)
                    .name("v")
                    .u16(1)
                    .s)
             .s,
         LOAD_ERR_MALFORMED, nullptr},
        {"unknown constant kind", module(Bytes().u8(0).u16(1).u8(3).u16(1).u8(0).s).s, -5004,
         nullptr},
        {"text constant without NUL", module(Bytes().u8(0).u16(1).u8(0).u16(2).raw("ab").s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"integer constant that is no number",
         module(Bytes().u8(0).u16(1).u8(1).u16(4).raw("12x").u8(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"integer constant beyond 32 bits",
         module(Bytes().u8(0).u16(1).u8(1).u16(11).raw("4294967296").u8(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"call row count -2", module(Bytes().u8(4).u16(1).name("g").u16(0xFFFE).u16(0).s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"module table twice", module(Bytes().u8(4).u16(0).u8(4).u16(0).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"two modules of one name", module("").raw(Bytes().u8(1).name("m").u8(6).s).s, -5008, "m"},
        {"function defined twice", module(function(ret) + function(ret)).s, -5003, "m|f|m"},
        {"function without code", module(Bytes().u8(5).name("f").u8(6).s).s, LOAD_ERR_MALFORMED,
         nullptr},
        {"function section twice", module(Bytes().u8(5).name("f").u8(0).u16(0).u8(0).u16(0).s).s,
         LOAD_ERR_MALFORMED, nullptr},
        {"function running past the end",
         magic().u8(1).name("m").u8(5).name("f").u8(2).u16(1).raw(ret).s, -5004, "m"},
        // The code itself.
        {"local that does not exist", module(function("\x01\x00" + ret)).s, LOAD_ERR_CODE, "m|f|"},
        {"module variable that does not exist", module(function("\x03\x00" + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"global that does not exist", module(function("\x05\x00" + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"constant that does not exist", module(function("\x07\x00" + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"call row that does not exist", module(function("\x13\x00" + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"operator row 34", module(function(std::string("\x1a\x22", 2) + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"jump past the code", module(function(std::string("\x1e\x05", 2) + ret)).s, LOAD_ERR_CODE,
         nullptr},
        {"jump before the code", module(function(std::string("\x1e\xfc", 2) + ret)).s,
         LOAD_ERR_CODE, nullptr},
        {"jump into an instruction",
         module(function(std::string("\x09\x01\x00\x1e\xfc", 5) + ret)).s, LOAD_ERR_CODE, nullptr},
        {"operand past the end", module(function(std::string("\x1d\x09\x01", 3))).s, LOAD_ERR_CODE,
         nullptr},
        {"code that does not end with a return", module(function(std::string("\x00", 1))).s,
         LOAD_ERR_CODE, nullptr},
        {"empty code", module(function("")).s, LOAD_ERR_CODE, nullptr},
        {"line entry beyond the code",
         module(function(ret, Bytes().u8(4).u16(1).u16(1).u16(5).s)).s, LOAD_ERR_CODE, nullptr},
        {"WHENEVER GOTO beyond the code",
         module(function(ret, Bytes().u8(5).u16(1).u16(0).u8(2).u8(3).u16(9).s)).s, LOAD_ERR_CODE,
         nullptr},
        {"WHENEVER CALL of no row",
         module(function(ret, Bytes().u8(5).u16(1).u16(0).u8(2).u8(2).u16(0).s)).s, LOAD_ERR_CODE,
         nullptr},
        {"WHENEVER kind 4",
         module(function(ret, Bytes().u8(5).u16(1).u16(0).u8(4).u8(0).u16(0).s)).s, LOAD_ERR_CODE,
         nullptr},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh state, the module "m" loaded by an earlier case would make each later
        // case fail with -5008 instead of its own error.
        pcodeFreshState();
        // putBytes writes the raw bytes to a file, and loadFails requires the load to throw, so a
        // file that loads counts as a failure of the test.
        LoadFailure f = loadFails(putBytes("bad.pzm", c.bytes));
        EXPECT_EQ(f.number, c.error);
        if (!c.texts)
            continue;
        std::string want = c.texts;
        // Texts ending in '|' are checked as a prefix. For example, "m|f|" matches however the
        // loader names the missing local.
        if (!want.empty() && want.back() == '|') {
            EXPECT_EQ(f.texts.substr(0, want.size()), want);
        } else {
            EXPECT_EQ(f.texts, want);
        }
    }
}

TEST_F(LoadTest, ImagesModulesAndUnknownSections) {
    // Two images back to back, the second without a version record; unknown
    // module and function section tags are skipped byte by byte.
    std::string two = module(Bytes().u8(7).u8(8).s + function("\x1d", Bytes().u8(9).s)).s +
                      magic().u8(1).name("n").u8(5).name("g").u8(2).u16(1).u8(0x1d).u8(6).u8(6).s;
    // The first image holds module m with unknown module tags 7 and 8, and a function f with
    // unknown section tag 9. The second image starts with "Q&V" again and holds module n with a
    // one-byte function g. Both must load, and n must end up flagged MF_SCANNED.
    load(putBytes("two.pzm", two));
    ASSERT_NE(Module::mLookup("m"), nullptr);
    ASSERT_NE(Module::mLookup("n"), nullptr);
    EXPECT_EQ(FunctionI::fLookup("f")->module, Module::mLookup("m"));
    EXPECT_EQ(FunctionI::fLookup("g")->codeSize, 1);
    EXPECT_TRUE(Module::mLookup("n")->flags & MF_SCANNED);
}

TEST_F(LoadTest, RecordLayoutAndConstants) {
    load(put("lay.pzm", R"(
module lay
  type r = RECORD(a CHAR(3), b SMALLINT, c INTEGER, d CHAR(1), e DECIMAL(5,2))
  data v r
  data w SMALLINT
  function f 0 0
    local x CHAR(3)
    local y SMALLINT
    local z INTEGER
    pushCon "text"
    pushCon -42
    pushCon 1.25
    ret
  end
end
)"));
    Module* m = Module::mLookup("lay");
    ASSERT_NE(m, nullptr);
    // The loop keeps the last TY_RECORD in the type table; the listing declares only one.
    const FieldType* r = nullptr;
    for (int i = 0; i < m->nTypes; i++)
        if (m->types[i].type == TY_RECORD)
            r = &m->types[i];
    ASSERT_NE(r, nullptr);
    // For a record, qual holds the member count, here 5.
    ASSERT_EQ(r->qual, 5);
    std::vector<int> offsets;
    for (int i = 0; i < 5; i++)
        offsets.push_back(r->members[i].offset);
    // CHAR(3) takes 4 bytes; the SMALLINT after it lands on 4.
    EXPECT_EQ(offsets, (std::vector<int>{0, 4, 8, 12, 16}));
    // Element e starts at 16, so e and any padding after it take the last 24 of the 40 bytes.
    EXPECT_EQ(r->len, 40);
    // v takes one cell plus one per member (6), and w one more: 7.
    EXPECT_EQ(m->data.nCells, 7);  // v and its 5 members, w
    // The record's 40 bytes plus 4 for w, which starts after v.
    EXPECT_EQ(m->data.type.len, 44);
    FunctionI* f = FunctionI::fLookup("f");
    // Locals are placed like record members: CHAR(3) in 4 bytes, then the SMALLINT at 4, the
    // INTEGER at 8, 12 bytes in all.
    EXPECT_EQ(f->locals.type.members[1].offset, 4);
    EXPECT_EQ(f->locals.type.members[2].offset, 8);
    EXPECT_EQ(f->locals.type.len, 12);
    ASSERT_EQ(m->nConstants, 3);
    EXPECT_EQ(m->constants[0].type->type, TY_cChar);
    EXPECT_EQ(m->constants[0].type->len, 4);
    EXPECT_STREQ(m->constants[0].data, "text");
    EXPECT_EQ(m->constants[1].type->type, TY_INTEGER);
    EXPECT_EQ(fieldLoad<int32_t>(m->constants[1].data), -42);
    EXPECT_EQ(m->constants[2].type->type, TY_DECIMAL);
    // 1.25 becomes a DECIMAL whose qual packs precision 3 in the high byte and scale 2 in the low
    // byte, the same packing as the DECIMAL(40,2) damaged case.
    EXPECT_EQ(m->constants[2].type->qual, 3 << 8 | 2);
    EXPECT_STREQ(m->constants[2].tmpChar(0), "1.25");
    // Module variables start as their types say: DECIMAL NULL, others 0.
    EXPECT_TRUE(m->data.cells[5].isNull());
    EXPECT_EQ(fieldLoad<int16_t>(m->data.cells[6].data), 0);
}

TEST_F(LoadTest, ProgramSearchesItsExtensionsAndMissingFilesAreSystemErrors) {
    put("prog.pzx", "module main\n function P_main 0 0\n  ret\n end\nend\n");
    // The path has no extension; the loader finds prog.pzx on its own.
    Load::loadProgram((dir + "/prog").c_str());
    EXPECT_NE(FunctionI::fLookup("P_main"), nullptr);
    pcodeFreshState();
    int seen = 0, sysErr = 0;
    // A lambda without captures can serve as the handler; it throws the error number together with
    // the system error as text.
    Load::errorProc = [](int n, int e, const char*, const char*, const char*) {
        throw LoadFailure{n, std::to_string(e)};
    };
    try {
        Load::loadProgram((dir + "/none").c_str());
    } catch (const LoadFailure& f) {
        seen = f.number;
        sysErr = std::stoi(f.texts);
    }
    // A missing program file gives -4448 with a non-zero system error.
    EXPECT_EQ(seen, -4448);
    EXPECT_NE(sysErr, 0);
}

// Every truncation and many bit flips of valid files load or fail with a
// loader error; none may crash or read outside the file.
TEST_F(LoadTest, TruncatedAndFlippedFilesNeverCrash) {
    std::vector<std::string> valid;
    // One listing covers types, globals, module data, lines, WHENEVER rows, constants, calls and
    // jumps. The other is a directory file, including an entry whose result count is -1.
    for (const char* listing : {R"(
version 5
module a
  type r = RECORD(a CHAR(3), b ARRAY[4] OF DECIMAL(8,2), c DATETIME(0x804))
  global g INTEGER
  global gr r
  data d r
  function P_main 0 0
    local i INTEGER
    local s VARCHAR(10)
    line 1
    whenever ERROR GOTO out
    whenever ANYERROR CALL h
    pushCon "x"
    pushCon 17
    pushCon 2.5
    call0 t_out
  top:
    pushLoc i
    pushInt 3
    oper rts_OpFor
    *jnc top
    pushGlb gr.b
    pushInt 2
    arrSub
    pushMod d.a
    assF
  out:
    ret
  end
  function h 0 0
    ret
  end
end
)",
                                "directory\n P_main a 0 0\n h a 0 0\n f b 1 -1\nend\n"}) {
        // Each listing is prefixed with testBuiltins before it is assembled.
        AsmResult r = assemble(testBuiltins + listing);
        ASSERT_TRUE(r.ok) << r.error;
        valid.emplace_back(r.bytes.begin(), r.bytes.end());
    }
    int loaded = 0, failed = 0;
    auto attempt = [&](const std::string& bytes) {
        pcodeFreshState();
        // The bytes are copied to a vector, and its spare capacity released is requested, so the
        // buffer ends as close to the last file byte as the library allows and memory tools can
        // catch reads past it.
        std::vector<uint8_t> mem(bytes.begin(), bytes.end());
        mem.shrink_to_fit();
        try {
            Load::loadImage("fuzz.pzm", mem.data(), int(mem.size()));
            // mLink(1) is the quiet pass that leaves names unbound without failing, so a damaged
            // call table alone does not count as a failure here.
            for (Module* m = Module::first; m; m = m->next)
                m->mLink(1);
            loaded++;
        } catch (const LoadFailure&) {
            failed++;
        }
    };
    // Every prefix from empty to one byte short is tried, then each byte xored in turn with 0x01,
    // 0x80 and 0xFF.
    for (const std::string& v : valid) {
        for (size_t n = 0; n < v.size(); n++)
            attempt(v.substr(0, n));
        for (size_t i = 0; i < v.size(); i++)
            for (int mask : {0x01, 0x80, 0xFF}) {
                std::string b = v;
                b[i] = char(b[i] ^ mask);
                attempt(b);
            }
    }
    // Both outcomes must occur, so neither the truncations nor the flips were all rejected, or all
    // accepted.
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
}

}  // namespace
