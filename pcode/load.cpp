#include "pcode/load.h"

#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "operators/optable.h"
#include "pcode/arena.h"
#include "pcode/glob.h"
#include "pcode/module.h"
#include "pcode/opcodes.h"
#include "runtime/ext.h"
#include "runtime/init.h"
#include "values/decimal.h"
#include "values/field.h"
#include "values/mydec.h"

uint8_t* Load::ip = nullptr;
const uint8_t* Load::end = nullptr;
const char* Load::fileName = nullptr;
int Load::tSize = 0;
const char* Load::progDir = ".";

namespace {

MsgArg textArg(const char* s) { return s ? MsgArg(s) : MsgArg(); }

[[noreturn]] void defaultLoadError(int n, int sysErrno, const char* a, const char* b,
                                   const char* c) {
    rtsExit();
    if (sysErrno) {
        errno = sysErrno;
        msgSysError(n, textArg(a), textArg(b), textArg(c));
    }
    msgError(n, textArg(a), textArg(b), textArg(c));
}

// Files read by the loader, released only by reset().
struct Image {
    uint8_t* mem;
    int size;
    dev_t device;  // the file read (0 and 0 when it cannot be told)
    ino_t inode;
};
std::vector<Image>& images() {
    static std::vector<Image> v;
    return v;
}

// Storage given to module variables and globals so far.
long long storageTotal = 0;

char* variableStorage(int32_t size) {
    storageTotal += size;
    if (storageTotal > LOAD_MAX_STORAGE)
        Load::lError(LOAD_ERR_MALFORMED, Load::fileName, "variables larger than 1 GB together");
    return static_cast<char*>(PcArena::alloc(size_t(size)));
}

// Name for the "runs past the end" error of the part being read.
const char* truncName = nullptr;

[[noreturn]] void truncated() { Load::lError(LOAD_ERR_DAMAGED, truncName); }

[[noreturn]] void malformed(const char* what) {
    Load::lError(LOAD_ERR_MALFORMED, Load::fileName, what);
}

inline void need(size_t n) {
    if (size_t(Load::end - Load::ip) < n)
        truncated();
}
inline unsigned rdU8() {
    need(1);
    return *Load::ip++;
}
inline unsigned rdU16() {
    need(2);
    unsigned v = codeU16(Load::ip);
    Load::ip += 2;
    return v;
}
inline int rdS16() {
    need(2);
    int v = codeS16(Load::ip);
    Load::ip += 2;
    return v;
}
// A declared count: -1 (any) or not negative.
inline int16_t rdCount() {
    int v = rdS16();
    if (v < -1)
        malformed("a negative argument or result count");
    return int16_t(v);
}
// A name used in place: its length counts a final NUL, which must be there.
const char* rdName() {
    unsigned n = rdU16();
    if (n == 0)
        malformed("a name of length 0");
    need(n);
    if (Load::ip[n - 1] != 0)
        malformed("a name without its final NUL");
    const char* s = reinterpret_cast<const char*>(Load::ip);
    Load::ip += n;
    Load::tSize += int(n);
    return s;
}

char* arenaCopy(const char* s) {
    size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(PcArena::alloc(n));
    memcpy(p, s, n);
    return p;
}

// ---------------------------------------------------------------------------
// Types and layouts.

// Storage size of a scalar type entry of the file; 0 when the file's size
// word gives it.
int scalarSize(Type code) {
    switch (code) {
        case TY_DATETIME:
        case TY_INTERVAL:
            return DATETIME_SIZE;
        case TY_DECIMAL:
        case TY_MONEY:
            return DECIMAL_SIZE;
        case TY_SMALLINT:
            return 2;
        case TY_INTEGER:
        case TY_DATE:
        case TY_SMALLFLOAT:
            return 4;
        case TY_FLOAT:
            return 8;
        default:
            return typeStorageSize(code);  // pointer slots, ScrFld, Column
    }
}

bool validDecQual(unsigned q) {
    if (q == 0)
        return true;
    unsigned p = q >> 8, s = q & 0xFF;
    return p >= 1 && p <= 32 && (s == DEC_FLOATING || s <= p);
}

bool validDtUnit(unsigned u) { return u <= DU_SECOND ? u % 2 == 0 : u <= DU_FRACTION5; }

bool validDtQual(unsigned q) {
    unsigned len = q >> 8, start = (q >> 4) & 0xF, last = q & 0xF;
    return validDtUnit(start) && validDtUnit(last) && start <= last && len <= 32;
}

// Running layout of a record: members placed at their alignment.
struct Layout {
    long long size = 0;
    int align = 0;
    long long cells = 0;
    long long weight = 0;

    long long place(const FieldType* t, const TypeFacts& f) {
        if (f.align <= 0)
            Load::lError(LOAD_ERR_ALIGNMENT);
        long long off = (size + f.align - 1) / f.align * f.align;
        size = off + t->len;
        if (f.align > align)
            align = f.align;
        cells += f.cells;
        weight += f.weight;
        if (size > INT32_MAX)
            malformed("a variable larger than 2 GB");
        if (weight > LOAD_MAX_WEIGHT)
            malformed("a variable with too many members");
        return off;
    }
    void finish() {
        if (align > 0)
            size = (size + align - 1) / align * align;
        if (size > INT32_MAX)
            malformed("a variable larger than 2 GB");
    }
};

const FieldType* typeRef(const Module* m, unsigned index, int limit) {
    if (int(index) >= limit)
        malformed("a reference to an undefined type");
    return &m->types[index];
}

const TypeFacts& factsOf(const Module* m, const FieldType* t) { return m->typeFacts[t - m->types]; }

void readTypes(Module* m) {
    int n = int(rdU16());
    m->types = pcNew<FieldType>(size_t(n));
    m->typeFacts = pcNew<TypeFacts>(size_t(n));
    for (int i = 0; i < n; i++) {
        FieldType& t = m->types[i];
        TypeFacts& facts = m->typeFacts[i];
        unsigned code = rdU16();
        if (code >= TY_COUNT)
            malformed("an unknown type code");
        t.type = Type(code);
        facts.align = typeAlignSize(t.type);
        facts.cells = 1;
        facts.weight = 1;
        switch (t.type) {
            case TY_DATETIME:
            case TY_INTERVAL: {
                unsigned q = rdU16();
                if (!validDtQual(q))
                    malformed("an invalid DATETIME or INTERVAL qualifier");
                t.qual = int32_t(q);
                t.len = DATETIME_SIZE;
                break;
            }
            case TY_DECIMAL:
            case TY_MONEY: {
                unsigned q = rdU16();
                if (!validDecQual(q))
                    malformed("an invalid DECIMAL or MONEY qualifier");
                t.qual = int32_t(q);
                t.len = DECIMAL_SIZE;
                break;
            }
            case TY_RECORD: {
                int count = int(rdU16());
                Member* members = pcNew<Member>(size_t(count));
                Layout lay;
                lay.align = facts.align;
                for (int k = 0; k < count; k++) {
                    members[k].type = typeRef(m, rdU16(), i);
                    members[k].name = rdName();
                    members[k].offset =
                        int32_t(lay.place(members[k].type, factsOf(m, members[k].type)));
                }
                lay.finish();
                t.qual = count;
                t.members = members;
                t.len = int32_t(lay.size);
                facts.align = lay.align;
                facts.cells = int32_t(1 + lay.cells);
                facts.weight = int32_t(1 + lay.weight);
                break;
            }
            case TY_ARRAY: {
                unsigned count = rdU16();
                t.elem = typeRef(m, rdU16(), i);
                const TypeFacts& ef = factsOf(m, t.elem);
                long long size = (long long)count * t.elem->len;
                if (size > INT32_MAX)
                    malformed("an array larger than 2 GB");
                if (ef.weight + 1 > LOAD_MAX_WEIGHT)
                    malformed("a variable with too many members");
                t.qual = int32_t(count);
                t.len = int32_t(size);
                facts.align = ef.align;
                facts.weight = ef.weight + 1;
                break;
            }
            default: {
                unsigned size = rdU16();
                int fixed = scalarSize(t.type);
                if (fixed) {
                    t.len = fixed;
                } else {
                    bool text = t.type <= TY_sChar || t.type == TY_VARCHAR;
                    if (text && size == 0)
                        malformed("a text type of size 0");
                    t.len = int32_t(size);
                }
                break;
            }
        }
    }
    m->nTypes = n;
}

// Constants: texts in place, integers and decimals converted.
void readConstants(Module* m) {
    int n = int(rdU16());
    m->constants = pcNew<Field>(n);
    FieldType* types = pcNew<FieldType>(n);
    for (int i = 0; i < n; i++) {
        unsigned kind = rdU8();
        unsigned len = rdU16();
        need(len);
        char* bytes = reinterpret_cast<char*>(Load::ip);
        Load::ip += len;
        Load::tSize += int(len);
        FieldType& t = types[i];
        Field& f = m->constants[i];
        f.type = &t;
        // Kinds 1 and 2 are read up to their NUL or length, whichever first.
        std::string text(bytes, strnlen(bytes, len));
        switch (kind) {
            case 0:
                if (len == 0 || bytes[len - 1] != 0)
                    malformed("a text constant without its final NUL");
                t.type = TY_cChar;
                t.len = int32_t(len - 1);
                f.data = bytes;
                break;
            case 1: {
                const char* s = text.c_str();
                char* endp;
                errno = 0;
                long long v = strtoll(s, &endp, 10);
                while (*endp == ' ')
                    endp++;
                if (endp == s || *endp || errno || v < INT32_MIN || v > INT32_MAX)
                    malformed("an integer constant that is no 32-bit integer");
                t.type = TY_INTEGER;
                t.len = 4;
                f.data = static_cast<char*>(PcArena::alloc(4));
                fieldStore<int32_t>(f.data, int32_t(v));
                break;
            }
            case 2: {
                decimal* d = static_cast<decimal*>(PcArena::alloc(sizeof(decimal)));
                int qual = ascToDecimalT(d, text.c_str(), int(text.size()));
                if (qual < 0)
                    malformed("a decimal constant that is no number");
                t.type = TY_DECIMAL;
                t.len = DECIMAL_SIZE;
                t.qual = qual;
                f.data = reinterpret_cast<char*>(d);
                break;
            }
            default:
                Load::lError(LOAD_ERR_DAMAGED, Load::fileName);
        }
    }
    m->nConstants = n;
}

void readCalls(Module* m) {
    int n = int(rdU16());
    m->calls = pcNew<FunctionD>(n);
    for (int i = 0; i < n; i++) {
        FunctionD& d = m->calls[i];
        d.name = rdName();
        d.nArgs = rdCount();
        d.nRets = rdCount();
    }
    m->nCalls = n;
}

// A declaration list into a Data; with storage also its cells and block.
void dLoad(Data& d, const Module* m, int count, bool withStorage) {
    d.nCells = Load::loadDecl(&d.type, m, count);
    if (!withStorage)
        return;
    Field* cells = pcNew<Field>(size_t(d.nCells) + 1);
    d.storage = variableStorage(d.type.len);
    d.type.ftInitField(cells, d.storage);
    d.cells = cells + 1;
}

// The module's globals: each shared by name with every other module that
// declares it, which must declare it with the same type.
void mScannGlobL(Module* m, int count) {
    int cells = Load::loadDecl(&m->globType, m, count);
    m->globRefs = pcNew<Field*>(size_t(cells));
    int ref = 0;
    for (int i = 0; i < count; i++) {
        const Member& decl = m->globType.members[i];
        const FieldType* t = decl.type;
        int n = factsOf(m, t).cells;
        Glob* g = Glob::globLookup(decl.name);
        if (!g) {
            Field* gc = pcNew<Field>(size_t(n));
            char* storage = variableStorage(t->len);
            t->ftInitField(gc, storage, decl.name);
            g = Glob::globAdd(decl.name, gc);
        } else if (!typeEqual(g->cells[0].type, t)) {
            const FieldType* old = g->cells[0].type;
            fprintf(stderr, "d1:%d d2:%d s1:%d s2:%d\n", old->qual, t->qual, old->len, t->len);
            Load::lError(LOAD_ERR_GLOBAL_TYPE, decl.name);
        }
        for (int k = 0; k < n; k++)
            m->globRefs[ref++] = &g->cells[k];
    }
    m->nGlobRefs = cells;
}

// ---------------------------------------------------------------------------
// Function bodies and the check of their code.

void fLoad(FunctionI* f, Module* m) {
    f->module = m;
    truncName = m->name;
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
                unsigned n = rdU16();
                need(n);
                f->code = Load::ip;
                f->codeSize = int(n);
                Load::ip += n;
                break;
            }
            case 3:
                dLoad(f->locals, m, int(rdU16()), false);
                // Locals that hold locators or handles are released on return.
                f->hasLocators =
                    typeHasLocator(&f->locals.type) || typeHasHandle(&f->locals.type);
                break;
            case 4: {
                int n = int(rdU16());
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
                if (!f->code)
                    malformed("a function without code");
                return;
            default:
                break;  // unknown section tag: skipped on its own
        }
    }
}

[[noreturn]] void badCode(const FunctionI* f, const char* what) {
    Load::lError(LOAD_ERR_CODE, f->module->name, f->name, what);
}

// Every operand refers to an entry that exists, every jump and WHENEVER
// label lands on an instruction of the function, and control cannot run
// past the last byte of the code.
void verifyCode(const FunctionI* f, const Module* m) {
    const uint8_t* c = f->code;
    int n = f->codeSize;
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
        if (pc + 1 + size > n)
            badCode(f, "an instruction runs past the end of the code");
        const uint8_t* o = c + pc + 1;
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
                targets.push_back(next + jumpOffset(info.form, o));
                break;
        }
        pc = next;
    }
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
        if (r.action == WA_CALL && int(r.arg) >= m->nCalls)
            badCode(f, "a WHENEVER CALL of an undefined call-table row");
        if (r.action == WA_CALL && m->calls[r.arg].nArgs > 0)
            badCode(f, "a WHENEVER CALL of a function that takes arguments");
        if (r.action == WA_GOTO && !isStart(r.arg))
            badCode(f, "a WHENEVER GOTO to a place that is no instruction");
    }
}

// One module body, up to and with its end section.
void mScann(Module* m) {
    if (m->flags & MF_SCANNED)
        Load::lError(LOAD_ERR_TWICE, m->name);
    m->flags |= MF_SCANNED;
    m->scanStart = Load::ip;
    bool seen[5] = {};
    std::vector<FunctionI*> loaded;
    for (;;) {
        truncName = Load::fileName;
        unsigned tag = rdU8();
        if (tag <= 4) {
            if (seen[tag])
                malformed("a module table that appears twice");
            seen[tag] = true;
        }
        switch (tag) {
            case 0:
                readConstants(m);
                break;
            case 1:
                readTypes(m);
                break;
            case 2:
                mScannGlobL(m, int(rdU16()));
                break;
            case 3:
                dLoad(m->data, m, int(rdU16()), true);
                break;
            case 4:
                readCalls(m);
                break;
            case 5: {
                const char* name = rdName();
                FunctionI* f = FunctionI::fFindOrCreate(name, m);
                if (f->code)
                    Load::lError(LOAD_ERR_DUPLICATE, m->name, name, f->module->name);
                fLoad(f, m);
                loaded.push_back(f);
                break;
            }
            case 6:
                m->scanEnd = Load::ip - 1;
                for (FunctionI* f : loaded)
                    verifyCode(f, m);
                return;
            default:
                break;  // unknown section tag: skipped on its own
        }
    }
}

void readDirectory() {
    truncName = Load::fileName;
    int n = int(rdU16());
    for (int i = 0; i < n; i++) {
        const char* fname = rdName();
        const char* mname = rdName();
        int16_t nArgs = rdCount();
        int16_t nRets = rdCount();
        Module* m = Module::mFindOrCreate(mname);
        FunctionI* f = FunctionI::fFindOrCreate(fname, m);
        if (!f->code) {
            f->nArgs = nArgs;
            f->nRets = nRets;
        }
    }
}

}  // namespace

LoadErrorProc Load::errorProc = defaultLoadError;

void Load::lError(int n, MsgArg a, MsgArg b, MsgArg c) {
    // The texts are composed here so that the hook gets plain strings.
    auto text = [](const MsgArg& x, std::string& s) -> const char* {
        if (x.kind == MsgArg::None)
            return nullptr;
        if (x.kind == MsgArg::Text)
            s = x.s ? x.s : "";
        else if (x.kind == MsgArg::Int)
            s = std::to_string(x.i);
        else if (x.kind == MsgArg::Uint)
            s = std::to_string(x.u);
        else
            s = std::to_string(x.d);
        return s.c_str();
    };
    std::string sa, sb, sc;
    errorProc(n, 0, text(a, sa), text(b, sb), text(c, sc));
    exit(255);
}

void Load::lSysError(int n, int sysErrno, const char* name) {
    errorProc(n, sysErrno ? sysErrno : EIO, name, nullptr, nullptr);
    exit(255);
}

int Load::loadDecl(FieldType* rec, const Module* m, int count) {
    Member* members = pcNew<Member>(size_t(count));
    Layout lay;
    for (int i = 0; i < count; i++) {
        members[i].name = rdName();
        members[i].type = typeRef(m, rdU16(), m->nTypes);
        members[i].offset = int32_t(lay.place(members[i].type, factsOf(m, members[i].type)));
    }
    lay.finish();
    rec->type = TY_RECORD;
    rec->len = int32_t(lay.size);
    rec->qual = count;
    rec->elem = nullptr;
    rec->members = members;
    return int(lay.cells);
}

void Load::loadImage(const char* name, uint8_t* mem, int size) {
    uint8_t* savedIp = ip;
    const uint8_t* savedEnd = end;
    const char* savedName = fileName;
    ip = mem;
    end = mem + size;
    fileName = arenaCopy(name);
    for (;;) {
        if (end - ip < 3)
            lError(LOAD_ERR_NOT_PCODE, "");
        if (memcmp(ip, "Q&V", 3) != 0)
            lError(LOAD_ERR_NOT_PCODE, fileName);
        ip += 3;
        bool another = false;
        while (ip < end && !another) {
            truncName = fileName;
            unsigned tag = *ip++;
            switch (tag) {
                case 0:
                    if (rdU16() != 5)
                        lError(LOAD_ERR_VERSION, fileName);
                    break;
                case 1: {
                    const char* mname = rdName();
                    mScann(Module::mFindOrCreate(mname));
                    break;
                }
                case 2:
                    readDirectory();
                    break;
                case 'Q':
                    ip--;
                    another = true;
                    break;
                default:
                    lError(LOAD_ERR_DAMAGED, fileName);
            }
        }
        if (!another)
            break;
    }
    ip = savedIp;
    end = savedEnd;
    fileName = savedName;
}

void Load::loadPCode(const char* name) {
    int size = 0;
    char* mem = mapFile(name, size);
    if (!mem) {
        if (errno == EISDIR || errno == EINVAL)
            lError(LOAD_ERR_NOT_REGULAR, name);
        if (errno == EFBIG)
            lError(LOAD_ERR_TOO_LARGE, name);
        lSysError(LOAD_ERR_OPEN, errno, name);
    }
    struct stat st = {};
    if (stat(name, &st) != 0)
        st.st_dev = st.st_ino = 0;
    images().push_back({reinterpret_cast<uint8_t*>(mem), size, st.st_dev, st.st_ino});
    loadImage(name, reinterpret_cast<uint8_t*>(mem), size);
}

void Load::loadProgram(const char* name) {
    const char* dir = File::path(name);
    progDir = arenaCopy(dir && *dir ? dir : ".");
    const char* exts[] = {".pzx", ".pzr", ".pzm"};
    std::string tried = name;
    if (File::readable(name)) {
        loadPCode(name);
        return;
    }
    int err = errno;
    for (const char* ext : exts) {
        const char* alt = File::alterExt(name, ext);
        if (!alt)
            continue;
        tried = alt;
        if (File::readable(alt)) {
            loadPCode(tried.c_str());
            return;
        }
        err = errno;
    }
    lSysError(LOAD_ERR_OPEN, err, tried.c_str());
}

namespace {

// "dir1:dir2:..." of the program's directory, then the given variables'
// lists, then an optional last directory.
std::string searchList(const char* const* vars, const char* lastDir) {
    std::string list = Load::progDir;
    for (const char* const* v = vars; *v; v++) {
        const char* value = getenv(*v);
        if (value && *value) {
            list += File::pathSep;
            list += value;
        }
    }
    if (lastDir) {
        list += File::pathSep;
        list += lastDir;
    }
    return list;
}

}  // namespace

void Load::loadModule(const char* name) {
    const char* alt = File::alterExt(name, ".pzm");
    if (!alt)
        lError(LOAD_ERR_NO_MODULE, name);
    std::string file = alt;
    static const char* const vars[] = {"TOVLDPATH", nullptr};
    std::string lib = File::topDir ? File::localName("lib") : "";
    std::string list = searchList(vars, lib.empty() ? nullptr : lib.c_str());
    const char* found = File::search(file.c_str(), list.c_str());
    if (!found)
        lError(LOAD_ERR_NO_MODULE, file.c_str());
    std::string path = found;
    loadPCode(path.c_str());
}

const char* srcName(const char* name) {
    static std::string result;
    const char* alt = File::alterExt(name, ".4gl");
    if (!alt)
        Load::lSysError(LOAD_ERR_OPEN, ENAMETOOLONG, name);
    std::string file = alt;
    static const char* const vars[] = {"TOVLDPATH", "TOVSOURCEPATH", nullptr};
    std::string list = searchList(vars, nullptr);
    const char* found = File::search(file.c_str(), list.c_str());
    if (!found)
        Load::lSysError(LOAD_ERR_OPEN, ENOENT, file.c_str());
    result = found;
    return result.c_str();
}

void Load::loadDeep() {
    for (FunctionI* f = FunctionI::first; f; f = f->next) {
        if (f->code)
            continue;
        Module* m = f->module;
        if (m->flags & MF_SCANNED)
            lError(LOAD_ERR_NO_FUNCTION, m->name, f->name);
        m->mLoad();
        if (int r = m->mLink(0))
            lError(r);
        if (!f->code)
            lError(LOAD_ERR_NO_FUNCTION, m->name, f->name);
    }
}

bool Load::loadedFrom(unsigned long long device, unsigned long long inode) {
    for (const Image& im : images())
        if ((im.device || im.inode) && im.device == device && im.inode == inode)
            return true;
    return false;
}

void Load::reset() {
    Module::first = nullptr;
    FunctionI::first = nullptr;
    Glob::reset();
    moduleIndexReset();
    for (const Image& im : images())
        free(im.mem);
    images().clear();
    PcArena::reset();
    storageTotal = 0;
    ip = nullptr;
    end = nullptr;
    fileName = nullptr;
    tSize = 0;
    progDir = ".";
}
