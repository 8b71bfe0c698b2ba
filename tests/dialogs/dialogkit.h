// Helpers of the dialog tests: the screen of the window tests with a form
// shown, keys typed through a pipe on the standard input, editors bound to
// variables, internal errors caught as exceptions.
#pragma once

#include <unistd.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/dialogf.h"
#include "dialogs/edit.h"
#include "dialogs/menu.h"
#include "screen/wbuiltins.h"
#include "terminal/keys.h"
#include "terminal/keyval.h"
#include "tests/screen/screenkit.h"

struct InternalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DialogTest : public ScreenTest {
protected:
    InternalErrorProc savedHook = nullptr;

    void SetUp() override {
        ScreenTest::SetUp();
        savedHook = msgInternalError.proc;
        msgInternalError = [](const char* file, int line) {
            throw InternalError(std::string(file) + ":" + std::to_string(line));
        };
        KeyVal::init();
        keysReset();
        menuResetState();
        editResetVerify();
        Dialog::dialogLastKey = 0;
        Dialog::fieldOrder = 0;
        DialogF::glbInField = nullptr;
        ASSERT_EQ(connect(), 0);
    }
    void TearDown() override {
        msgInternalError = savedHook;
        ScreenTest::TearDown();
    }

    // Compiles a form source, opens it and shows it in the current window.
    void showForm(const char* name, const std::string& source) {
        compileForm(name, source);
        ASSERT_EQ(call(rts_formOpen, Txt(name), Txt(name)), 0);
        ASSERT_EQ(call(rts_formDisplay, Txt(name), codes({})), 0);
    }

    // The keys a test types: the bytes wait in a pipe on the standard
    // input, whose end the dialog reads as an interrupt.
    static void type(const std::string& bytes) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        dup2(p[0], 0);
        close(p[0]);
        ASSERT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(p[1]);
        keysReset();
    }

    // An editor of the form field bound to a variable, as INPUT binds it.
    static EditF* bind(DialogF& d, Var& v, const char* field, int row = 0) {
        d.registerTarget(v.f());
        Edit* e = d.fields;
        while (e->next)
            e = e->next;
        d.currField = e;
        EXPECT_EQ(d.registerFormField(field, row, 0), 0) << field;
        return static_cast<EditF*>(e);
    }
};

// The type of a dialog handle variable.
constexpr Operand Handle() { return {TY_ObjectP, static_cast<int>(sizeof(void*)), 0, nullptr}; }

// Dialog statements run through their builtins: argument values that live
// as long as the test, argument lists, and the handle the statement fills,
// whose dialog goes at the end of the test.
class StatementTest : public DialogTest {
protected:
    std::deque<std::unique_ptr<Var>> values;
    Var handle{Handle()};

    void TearDown() override {
        sent([&] { dialogDestroyHandle(handle.f()->the_ObjectP()); });
        DialogTest::TearDown();
    }
    // The screen afresh on the ANSI test terminal of 24 x 80 lines with
    // these key capabilities added, connected.
    void freshScreen(const char* keyCapabilities) {
        sent([] {
            windowExit();
            twSetTerm();
        });
        optionsReset();
        ASSERT_EQ(loadEntry(ansiEntry(keyCapabilities, 24, 80)), 0);
        ASSERT_EQ(connect(), 0);
    }
    Field* k(const Operand& o) {
        values.push_back(std::make_unique<Var>(o));
        return values.back()->f();
    }
    static void list(std::initializer_list<Field*> items) {
        for (Field* f : items)
            op_pushV(f);
        op_genList(static_cast<int>(items.size()));
    }
};
