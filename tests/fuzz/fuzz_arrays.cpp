// Random key streams into INPUT ARRAY, DISPLAY ARRAY and CONSTRUCT over a
// small form: a screen array of three lines and three query fields. The
// input's first bytes choose the statement, the array's size and its rows
// in use; then come the terminal bytes the dialog reads from its standard
// input (a pipe), and the handlers of the row events move the current row
// (dialog_X_setcurrline) or the field (NEXT FIELD) by further bytes of the
// input. After every step the rows must stay in bounds (the current row
// inside the array and on the page, the count within the size), the query
// text must fit its variable or be refused, and when the statement ends
// every counted object is gone again.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/array.h"
#include "dialogs/construct.h"
#include "dialogs/dbuiltins.h"
#include "dialogs/edit.h"
#include "dialogs/onkey.h"
#include "foundation/msg.h"
#include "pcode/interp.h"
#include "runtime/arghelp.h"
#include "runtime/progenv.h"
#include "runtime/stack.h"
#include "runtime/status.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/window.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "terminal/screen.h"
#include "terminal/tcout.h"
#include "terminal/termcap.h"
#include "terminal/ttyinkey.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/fuzz/fuzzscreen.h"

namespace {

// [n    ] [c    ] three times (screen array sa), then q1, q2, q3.
const char formFile[] =
    "0.994\n4^34^1^[]\n4^\n               \n               \n               \n"
    "                                  \nscreenFields 5\n"
    "n^1^0^1^0^5^3^1^0^1^0^-32768^0^2^^^^0:500^^^Entry^^^0^^\n1^0^5\n1^1^5\n1^2^5\n"
    "c^2^0^9^0^5^3^1^0^1^514^-32768^0^0^^^^^^^Entry^^^0^^\n9^0^5\n9^1^5\n9^2^5\n"
    "q1^3^3^2^0^10^1^0^0^1^0^-32768^0^0^^^^^^^Entry^^^0^^\n2^3^10\n"
    "q2^4^3^15^0^5^1^0^0^1^0^-32768^0^2^^^^^^^Entry^^^0^^\n15^3^5\n"
    "q3^5^3^23^0^10^1^0^0^1^0^-32768^0^7^^^^^^^Entry^^^0^^\n23^3^10\n"
    "formFields 5\nn^n\nc^c\nq1^q1\nq2^q2\nq3^q3\nscreenRecords 2\n"
    "formonly^5^0^1^1^0^0^0^0\nn^n\nc^c\nq1^q1\nq2^q2\nq3^q3\n"
    "sa^2^1^1^3^1^0^14^3\nn^n\nc^c\nkeyLabels 0\n";

// The test terminal with the keys the dialogs use.
const char entry[] =
    "f:am:xn:bs:co#80:li#24:cm=\\E[%i%d;%dH:cl=\\E[H\\E[2J:ce=\\E[K:so=\\E[7m:me=\\E[0m:"
    "ku=\\EOA:kd=\\EOB:kl=\\EOD:kr=\\EOC:kh=\\E[1~:@7=\\E[4~:kD=\\E[3~:k0=\\EOP:k1=\\EOQ:"
    "k4=\\EOT:kf=\\E[6~:kg=\\E[5~:kb=^H:";

// The keys the input chooses from (the rest of a byte is typed as it is).
const char* const keys[] = {"\t",      "\r",      "\x1bOA", "\x1bOB", "\x1bOC",  "\x1bOD",
                            "\x1b[6~", "\x1b[5~", "\x1bOP", "\x1bOQ", "\x1bOT",  "\x1b",
                            "\x08",    "\x01",    "\x04",   "\x18",   "\x1b[3~", "\x12"};

using Input = FuzzInput;

// ARRAY[size] OF RECORD(n INTEGER, c CHAR(5)).
struct Array {
    FieldType intType{TY_INTEGER, 4, 0, nullptr, nullptr};
    FieldType charType{TY_CHAR, 6, 0, nullptr, nullptr};
    Member members[2] = {{0, &intType, "n"}, {4, &charType, "c"}};
    FieldType recordType{TY_RECORD, 12, 2, nullptr, members};
    FieldType arrayType{TY_ARRAY, 0, 0, &recordType, nullptr};
    std::vector<char> store;
    Field field{};

    explicit Array(int size) {
        arrayType.len = 12 * size;
        arrayType.qual = size;
        store.assign(static_cast<size_t>(12 * size), 0);
        field = Field{store.data(), &arrayType};
    }
};

// Keys typed: each input byte picks a key sequence or is a character.
std::string typed(Input& in) {
    std::string out;
    size_t n = in.byte() % 120;
    for (size_t i = 0; i < n && in.left > 0; i++) {
        uint8_t b = in.byte();
        if (b < 2 * std::size(keys))
            out += keys[b % std::size(keys)];
        else
            out += static_cast<char>(b);
    }
    return out;
}

void feed(const std::string& bytes) {
    int p[2];
    if (pipe(p) != 0)
        abort();
    // The pipe holds far more than the keys of one input.
    fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
    if (!bytes.empty() && write(p[1], bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        abort();
    close(p[1]);
    dup2(p[0], 0);
    close(p[0]);
    keysReset();
}

void checkRows(Obj* o) {
    auto* d = o ? dynamic_cast<DialogDisplayArray*>(o) : nullptr;
    if (!d || d->status != 0 || d->pageSize <= 0)
        return;
    int32_t size = d->arraySize();
    if (d->rowCount < 0 || d->rowCount > size || d->rowOffset < 0 || d->currRow < 0 ||
        d->currRow >= size || d->currRow - d->rowOffset < 0 ||
        d->currRow - d->rowOffset >= d->pageSize)
        abort();
    if (eCol < 0 || eCol > eBuffSize || eLen() > eBuffSize)
        abort();
}

Obj* handle = nullptr;

void push(Field* f) { op_pushV(f); }

// One statement, run to its end.
void runStatement(Input& in) {
    int kind = in.byte() % 3;
    int size = 1 + in.byte() % 12;
    Array arr(size);
    for (int i = 0; i < size; i++)
        std::snprintf(arr.store.data() + 12 * i + 4, 6, "%c%d", 'a' + i % 26, i % 10);
    DialogDisplayArray::glbArrCount = in.byte() % (size + 3);
    char queryStore[41] = {};
    FieldType queryType{TY_CHAR, 41, 0, nullptr, nullptr};
    Field query{queryStore, &queryType};
    FieldType handleType{TY_ObjectP, static_cast<int>(sizeof(void*)), 0, nullptr, nullptr};
    Field handleField{reinterpret_cast<char*>(&handle), &handleType};
    CField screenArray("sa.*"), onKey("F5"), names("n c"), q1("q1"), q2("q2"), q3("q3");
    CField c1("t.q1"), c2("t.q2"), c3("t.q3");
    int16_t codes[] = {0, 4, 9, 5, 10, 2, 7, 1};
    Field code[8];
    for (int i = 0; i < 8; i++)
        code[i] = Field{reinterpret_cast<char*>(&codes[i]), &Field::FT_short};
    // The actions: ON KEY (F5) 1, BEFORE ROW 2, AFTER ROW 3, BEFORE
    // INSERT 4, AFTER INSERT 5, BEFORE DELETE 6, AFTER DELETE 7, BEFORE
    // FIELD 8. No AFTER handler: accept and interrupt end the statement.
    auto actions = [&] {
        push(&code[0]);
        push(&onKey);
        int n = 2;
        for (int i = 1; i < 7; i++, n++)
            push(&code[i]);
        if (kind != 1) {
            push(&code[7]);
            push(&names);
            n += 2;
        }
        op_genList(n);
    };
    exeptionClass = 0;
    status = 0;
    feed(typed(in));
    ttyEndOfInput = 0;
    push(&handleField);
    if (kind == 2) {
        push(&query);
        for (Field* f : {&c1, &c2, &c3})
            push(f);
        op_genList(3);
        for (Field* f : {&q1, &q2, &q3})
            push(f);
        op_genList(3);
        op_genList(0);
        op_genList(0);
        rts_construct(6);
    } else {
        push(&arr.field);
        if (kind == 0) {
            int16_t wd = in.byte() & 1;
            Field w{reinterpret_cast<char*>(&wd), &Field::FT_short};
            push(&w);
            push(&screenArray);
            actions();
            op_genList(0);
            rts_inputArray(6);
        } else {
            push(&screenArray);
            actions();
            op_genList(0);
            rts_displayArray(5);
        }
    }
    if (stDepth() != 0)
        abort();
    for (int step = 0; step < 200 && handle; step++) {
        push(&handleField);
        rts_dialogDoit(1);
        checkRows(handle);
        // The end of the keys came as an interrupt: a handler that kept the
        // statement going would read past it, so the statement is left.
        if (!handle || rtsAccu < 1 || ttyEndOfInput)
            break;
        // A handler: move the row or the field, or leave.
        switch (in.byte() % 6) {
            case 0: {
                int32_t line = in.word(), row = in.word();
                Field l{reinterpret_cast<char*>(&line), &Field::FT_long};
                Field r{reinterpret_cast<char*>(&row), &Field::FT_long};
                push(&handleField);
                push(&l);
                push(&r);
                dialog_X_setcurrline(3);
                checkRows(handle);
                break;
            }
            case 1: {
                const char* target = in.byte() & 1 ? "c" : "n";
                CField name(target);
                push(&handleField);
                push(&name);
                rts_dialogNextField(2);
                break;
            }
            case 2:
                push(&handleField);
                rts_dialogDestroy(1);
                break;
            default:
                break;
        }
        exeptionClass = 0;
    }
    // A statement that still runs is left (EXIT).
    push(&handleField);
    rts_dialogDestroy(1);
    if (kind == 2 && status == 0 && !query.isNull() &&
        std::strlen(queryStore) > static_cast<size_t>(queryType.len - 1))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        ready = true;
        fuzzFormsOnPath("/tmp/fuzz-arrays-XXXXXX", {"fz.pzf"}, formFile, sizeof formFile - 1);
        setenv("TERMCAP", entry, 1);
        setenv("TERM", "f", 1);
        // An entry with "tc" falls back to the terminfo database: no infocmp here.
        setenv("PATH", "/nonexistent", 1);
        KeyVal::init();
        Stack::init();
        // An impossible state is a finding.
        msgInternalError = [](const char*, int) { abort(); };
        keyWaitMs = 0;
    }
    Input in{data, size};
    uint32_t edits = PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete;
    uint32_t keysAlive = PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete;
    uint32_t objects = PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete;

    static char sink[1 << 16];
    fuzzScreenStart(sink, sizeof sink);
    Form* form = nullptr;
    if (openForm(form, "fz", "fz") != 0)
        abort();
    currWindow->wDisplayForm("fz", 0x8000);
    editResetVerify();
    runStatement(in);
    windowExit();
    twSetTerm();
    tcTrialEnd();

    if (PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete != edits ||
        PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete != keysAlive ||
        PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete != objects)
        abort();
    return 0;
}
