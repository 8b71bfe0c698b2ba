// The operator table on random operands: any operator row, any pair of
// scalar types, values built from raw bits or from texts, NULLs included.
// Combinations that stop the program with a runtime error (types that
// cannot be combined, substrings outside the text) are left out; every
// other path must neither crash nor run into undefined behaviour.
//
// Input: the operator row, then per operand a type byte, a value-kind
// byte and the bytes of its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "operators/optable.h"
#include "operators/optypes.h"
#include "pcode/exception.h"
#include "pcode/glob.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/stack.h"
#include "values/compare.h"
#include "values/decimal.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n)
            return 0;
        n--;
        return *p++;
    }
    template <class T>
    T bits() {
        T v{};
        uint8_t b[sizeof(T)] = {};
        for (auto& x : b)
            x = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    std::string text(size_t max) {
        size_t len = byte() % (max + 1);
        std::string s;
        for (size_t i = 0; i < len && n; i++)
            s += char(byte());
        return s;
    }
};

const Type kinds[] = {TY_cChar,   TY_char,       TY_CHAR,    TY_VARCHAR, TY_SMALLINT,
                      TY_INTEGER, TY_SMALLFLOAT, TY_FLOAT,   TY_DECIMAL, TY_MONEY,
                      TY_DATE,    TY_DATETIME,   TY_INTERVAL};
const int32_t dtQuals[] = {0x0804, 0x0E0A, 0x110D, 0x0468, 0x0C4A, 0x0222, 0x0344, 0x0602, 0x0D4B};
const int32_t decQuals[] = {0, 0x0802, 0x10FF, 0x0505, 0x2006};

struct Operand {
    alignas(16) char store[80];
    std::string text;
    FieldType ft{};
    Field f{};

    void build(Reader& in) {
        Type t = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
        int kind = in.byte() % 4;
        int len = 1 + in.byte() % 40;
        switch (t) {
            case TY_cChar:
                text = in.text(40);
                text.resize(strnlen(text.c_str(), text.size()));
                ft = {t, int32_t(text.size()), 0, nullptr, nullptr};
                f = {text.data(), &ft};
                return;
            case TY_char:
                ft = {t, len, 0, nullptr, nullptr};
                break;
            case TY_CHAR:
            case TY_VARCHAR:
                ft = {t, len + 1, 0, nullptr, nullptr};
                break;
            case TY_DECIMAL:
                ft = {t, DECIMAL_SIZE, decQuals[in.byte() % 5], nullptr, nullptr};
                break;
            case TY_MONEY:
                ft = {t, DECIMAL_SIZE, QUAL_MONEY_DEFAULT, nullptr, nullptr};
                break;
            case TY_DATETIME:
            case TY_INTERVAL:
                ft = {t, DATETIME_SIZE, dtQuals[in.byte() % 9], nullptr, nullptr};
                break;
            default:
                ft = {t, typeStorageSize(t), 0, nullptr, nullptr};
                break;
        }
        ft.ftInitField(&f, store);
        if (kind == 0) {
            f.initNull();
        } else if (kind == 1) {
            // Raw bits where every pattern is a value the type can hold.
            switch (t) {
                case TY_SMALLINT:
                    fieldStore(store, in.bits<int16_t>());
                    break;
                case TY_INTEGER:
                case TY_DATE:
                case TY_SMALLFLOAT:
                    fieldStore(store, in.bits<int32_t>());
                    break;
                case TY_FLOAT:
                    fieldStore(store, in.bits<int64_t>());
                    break;
                case TY_DECIMAL:
                case TY_MONEY:
                    // A NaN gives NULL, which is as good a value here.
                    static_cast<void>(
                        pdeccvdbl(in.bits<double>(), reinterpret_cast<decimal*>(store)));
                    break;
                default:
                    // A text that does not convert leaves NULL: a value too.
                    static_cast<void>(f.assignChar(in.text(24).c_str()));
                    break;
            }
        } else {
            static_cast<void>(f.assignChar(in.text(kind == 2 ? 12 : 30).c_str()));
        }
    }
};

bool isNumber(int t) {
    return t == TY_SMALLINT || t == TY_INTEGER || (t >= TY_SMALLFLOAT && t <= TY_MONEY);
}
bool isIntVar(int t) { return t == TY_SMALLINT || t == TY_INTEGER; }

// False for the operands that end the program on purpose.
bool mayRun(int row, Operand* o, int count) {
    const Field& a = o[0].f;
    const Field& b = o[1].f;
    int ta = a.type->type;
    switch (row) {
        case OPR_Op2Pl:
        case OPR_Op2Mi:
        case OPR_Op2Mu:
        case OPR_Op2Di:
            return a.isNull() || b.isNull() || arithCase(ta, b.type->type) != AC_BAD;
        case OPR_Op1UMi:
            return a.isNull() || isNumber(ta);
        case OPR_OpFor:
        case OPR_OpForStep:
            return isIntVar(ta);
        case OPR_OpSubStr1:
        case OPR_OpSubStr1Left:
        case OPR_OpSubStr2:
        case OPR_OpSubStr2Left: {
            if (ta != TY_char && ta != TY_CHAR && ta != TY_VARCHAR)
                return false;
            int n = ta == TY_char ? a.type->len : a.type->len - 1;
            int i = b.the_short(), j = count == 3 ? o[2].f.the_short() : i;
            return i > 0 && i <= n && j >= i && j <= n;
        }
        default:
            return true;
    }
}

void goOn(int) {}

bool isInteger(const Operand& o) {
    int t = o.f.type->type;
    return (t == TY_SMALLINT || t == TY_INTEGER) && !o.f.isNull();
}

// Round trip of the integer arithmetic: (a + b) - b and (a - b) + b give a
// back whenever neither step raised an error (exact in the types the
// result widens to).
void checkInverse(int row, Operand* operands) {
    if (!isInteger(operands[0]) || !isInteger(operands[1]))
        return;
    run = 0;
    op_pushV(&operands[0].f);
    op_pushV(&operands[1].f);
    opL[row].function();
    op_pushV(&operands[1].f);
    opL[row == OPR_Op2Pl ? OPR_Op2Mi : OPR_Op2Pl].function();
    Field* back = stPop();
    if (!(run & RUN_EXCEPTION) && fieldCmp(back, &operands[0].f) != 0)
        std::abort();
    run = 0;
    stDecr(stDepth());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        Stack::init();
        fieldOps.runError = goOn;
        return true;
    }();
    (void)ready;
    Reader in{data, size};
    int row = in.byte() % OPER_COUNT;
    int count = opL[row].nOperands;
    Operand operands[3];
    for (int i = 0; i < count; i++)
        operands[i].build(in);
    if (!mayRun(row, operands, count))
        return 0;
    run = 0;
    for (int i = 0; i < count; i++)
        op_pushV(&operands[i].f);
    opL[row].function();
    // The FOR operators leave nothing; the others one value (the WHEN test
    // may leave its left operand below it).
    if (stDepth() > 0) {
        Field* result = stack->cur;
        int t = result->type->type;
        if (!result->isNull() && t != TY_Column && t != TY_ScrFld && t != TY_sChar)
            (void)result->tmpChar(0);
    }
    stDecr(stDepth());
    if (row == OPR_Op2Pl || row == OPR_Op2Mi)
        checkInverse(row, operands);
    return 0;
}
