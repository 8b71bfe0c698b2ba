// Helpers of the window tests: a fresh window module on an in-memory ANSI
// terminal (what it sends is caught, not written), builtins called with
// argument values, and the wanted screen image read back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "forms/form.h"
#include "frontend/ui.h"
#include "runtime/errors.h"
#include "runtime/progenv.h"
#include "runtime/status.h"
#include "screen/formscreen.h"
#include "screen/options.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/screen.h"
#include "terminal/termcap.h"
#include "tests/frontend/peer.h"
#include "tests/lib/child.h"
#include "tests/operators/opkit.h"
#include "tests/terminal/termkit.h"

// One argument of a builtin call: a value, or a list of values.
class Arg {
public:
    std::vector<Operand> items;
    bool list;

    Arg(const Operand& o) : items{o}, list(false) {}  // NOLINT: an argument is a value
    Arg(std::initializer_list<Operand> l) : items(l), list(true) {}
    explicit Arg(std::vector<Operand> l) : items(std::move(l)), list(true) {}
};

// A text that lives as long as the test program (operands point at it).
inline const char* keep(const std::string& text) {
    static std::deque<std::string> texts;
    texts.push_back(text);
    return texts.back().c_str();
}

// A SMALLINT argument.
inline Operand num(int v) { return Sm(keep(std::to_string(v))); }

// A list of SMALLINT items, such as (code, value) pairs.
inline Arg codes(std::initializer_list<int> values) {
    std::vector<Operand> items;
    for (int v : values)
        items.push_back(num(v));
    return Arg(items);
}

class ScreenTest : public OpTest {
protected:
    std::string dir;

    void SetUp() override {
        OpTest::SetUp();
        Ui::initGui(nullptr);  // the character tables
        dir = makeTempDir("screen");
        terminal(24, 80);
    }
    void TearDown() override {
        sent([] {
            windowExit();
            twSetTerm();
        });
        optionsReset();
        Ui::gui = 0;
        OpTest::TearDown();
    }

    // A fresh screen module on a terminal of lines x cols.
    void terminal(int lines, int cols) {
        sent([] {
            windowExit();
            twSetTerm();
        });
        optionsReset();
        ASSERT_EQ(loadEntry(ansiEntry("", lines, cols)), 0);
        rtsSetSearchPaths(dir.c_str());
    }

    // The first screen statement's connection, its output caught.
    static int connect() {
        int rc = 0;
        sent([&] { rc = windowConnect(); });
        return rc;
    }

    // Calls a builtin with the arguments pushed first to last; the
    // terminal output is caught. Returns the status it left.
    template <class... A>
    int call(int (*fn)(int), const A&... args) {
        clearException();
        vars.clear();
        (push(Arg(args)), ...);
        sent([&] { fn(int(sizeof...(A))); });
        EXPECT_EQ(stDepth(), 0) << "values left behind";
        return status;
    }
    int call(int (*fn)(int)) {
        clearException();
        sent([&] { fn(0); });
        return status;
    }
    // The same for a builtin with one result, which is returned.
    template <class... A>
    Outcome result(int (*fn)(int), const A&... args) {
        clearException();
        vars.clear();
        (push(Arg(args)), ...);
        sent([&] { EXPECT_EQ(fn(int(sizeof...(A))), 1); });
        Outcome o = take();
        EXPECT_EQ(stDepth(), 0);
        return o;
    }

    // Row y of the wanted image as text (line pieces as their letters).
    static std::string row(int y) {
        std::string s;
        for (int x = 0; x < taskWindow.columns; x++)
            s += static_cast<char>(taskWindow.at(y, x) & CELL_CHAR);
        return s;
    }
    // The characters of row y from column x, n of them.
    static std::string at(int y, int x, int n) { return row(y).substr(size_t(x), size_t(n)); }
    static uint32_t cell(int y, int x) { return taskWindow.at(y, x); }

    // Writes a compiled form from a form source through the staged form
    // compiler; the path of the .pzf.
    std::string compileForm(const std::string& name, const std::string& source) {
        std::string per = dir + "/" + name + ".per";
        std::ofstream(per) << source;
        std::string cmd = "cd '" + dir +
                          "' && TOVDIR='" TOV_STAGE_DIR "' '" TOV_STAGE_DIR "/bin/tovform' -s " +
                          name + ".per >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "tovform " << name;
        return dir + "/" + name + ".pzf";
    }

private:
    std::vector<std::unique_ptr<Var>> vars;

    void push(const Arg& a) {
        for (const Operand& o : a.items) {
            vars.push_back(std::make_unique<Var>(o));
            op_pushV(vars.back()->f());
        }
        if (a.list)
            op_genList(int(a.items.size()));
    }
};

// A form of two boxes' worth of text, two fields and a three-row screen
// array.
inline const char* const CUSTOMER_FORM = R"(DATABASE formonly
SCREEN
{
\gp------------------------q\g
\g|\g Name   [f1          ]  \g|\g
\g|\g City   [f2      ]      \g|\g
\gb------------------------d\g
 Rows [r1  ] [r2  ]
      [r1  ] [r2  ]
      [r1  ] [r2  ]
}
END
ATTRIBUTES
f1 = formonly.name TYPE CHAR;
f2 = formonly.city TYPE CHAR;
r1 = formonly.qty TYPE INTEGER;
r2 = formonly.price TYPE INTEGER;
END
INSTRUCTIONS
SCREEN RECORD sr[3] (formonly.qty, formonly.price)
END
)";

// A window fixture with the front end played by a peer on the link: the
// front end's screen is 25 lines of 80 columns, and the command lines the
// runner sends are read back.
template <class Base>
class WithPeer : public Base {
protected:
    Peer peer;

    void SetUp() override {
        Base::SetUp();
        sent([] { windowExit(); });
        peer.open();
        Ui::screenLines = 25;
        Ui::screenColumns = 80;
    }
    void TearDown() override {
        sent([] { windowExit(); });
        peer.close();
        Base::TearDown();
    }
    // The screen connected as by the first screen statement, and what that
    // sent left behind.
    void connected() {
        ASSERT_EQ(Base::connect(), 0);
        peer.sent();
    }
    // The command lines sent since the last look.
    std::vector<std::string> sentLines() { return peer.sentLines(); }
};
