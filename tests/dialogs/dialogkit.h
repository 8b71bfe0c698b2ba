// Helpers of the dialog tests: the screen of the window tests with a form
// shown, keys typed through a pipe on the standard input, editors bound to
// variables, internal errors caught as exceptions.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>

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
