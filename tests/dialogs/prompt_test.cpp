// PROMPT in process: on a plain line before the screen is used (the echo
// on the standard output, BackSpace rubbing out, no control bytes), FOR
// CHAR, ON KEY, a value that does not convert (asked again in a window,
// an error on a plain line, the interrupt always ending it), a question too
// long for its line; the front end's prompt and list commands; the
// pull-down list on the terminal.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <memory>
#include <string>

#include "dialogkit.h"
#include "dialogs/array.h"
#include "dialogs/construct.h"
#include "dialogs/prompt.h"
#include "pcode/interp.h"
#include "screen/textline.h"
#include "screen/window.h"
#include "terminal/keycodes.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;

class Prompt : public StatementTest {
protected:
    // PROMPT question FOR [CHAR] answer with the actions, the keys typed:
    // the status it left; what the standard output got in out.
    int prompt(const char* question, Field* answer, const std::string& keys, int forChar = 0,
               std::initializer_list<Field*> actions = {}, std::string* out = nullptr) {
        clearException();
        list({k(Txt(question))});
        list({});
        op_pushV(k(Sm(forChar ? "1" : "0")));
        op_pushV(answer);
        list({});
        list(actions);
        type(keys);
        std::fflush(stdout);
        int saved = dup(1);
        char path[] = "/tmp/prompt-out-XXXXXX";
        int fd = mkstemp(path);
        dup2(fd, 1);
        sent([] { rts_prompt(6); });
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        if (out) {
            out->clear();
            char buf[256];
            lseek(fd, 0, SEEK_SET);
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
                out->append(buf, static_cast<size_t>(n));
        }
        close(fd);
        unlink(path);
        EXPECT_EQ(stDepth(), 0);
        return status;
    }
};

TEST_F(Prompt, OnAPlainLineTheTypedCharactersAreEchoed) {
    Ui::uiWindowMode = 0;
    Var name{Ch(10, "old")};
    std::string out;
    // BackSpace rubs out; Control-X and an escape change nothing that is
    // shown, and no control byte reaches the terminal.
    ASSERT_EQ(prompt("Name? ", name.f(),
                     "ab\x08"
                     "c\x18\x1b"
                     "d\r",
                     0, {}, &out),
              0);
    EXPECT_EQ(out, "Name? ab\b \bcd\n\r");
    EXPECT_EQ(std::string(name.f()->tmpChar(0)), "acd");
    EXPECT_EQ(rtsAccu, -1);
    // FOR CHAR: one key answers, event 0.
    ASSERT_EQ(prompt("Go? ", name.f(), "yes", 1, {}, &out), 0);
    EXPECT_EQ(out, "Go? y\n\r");
    EXPECT_EQ(std::string(name.f()->tmpChar(0)), "y");
    EXPECT_EQ(rtsAccu, 0);
}

TEST_F(Prompt, OnAPlainLineAValueThatDoesNotConvertIsAnError) {
    Ui::uiWindowMode = 0;
    Var qty{In("7")};
    std::string out;
    EXPECT_EQ(prompt("Qty? ", qty.f(), "1x\r", 0, {}, &out), -1213);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_EQ(qty.f()->the_long(), 7);  // kept
    EXPECT_EQ(out, "Qty? 1x\n\r");
    EXPECT_EQ(prompt("Qty? ", qty.f(), "12\r", 0, {}, &out), 0);
    EXPECT_EQ(qty.f()->the_long(), 12);
}

TEST_F(Prompt, InAWindowABadValueIsAskedAgain) {
    Var qty{In("7")};
    // "x" does not convert: the error line tells, and the field is typed
    // again (a key at its start replaces the text).
    ASSERT_EQ(prompt("Qty: ", qty.f(), "x\r12\r"), 0);
    EXPECT_EQ(qty.f()->the_long(), 12);
    EXPECT_EQ(rtsAccu, -1);
    EXPECT_EQ(row(0).substr(0, 8), "        ");  // the prompt line blanked at the end
    // The end of input (an interrupt) ends the prompt even with a bad
    // value: the variable is kept.
    ASSERT_EQ(prompt("Qty: ", qty.f(), "zz"), 0);
    EXPECT_EQ(qty.f()->the_long(), 12);
    EXPECT_EQ(rtsAccu, -1);
    EXPECT_EQ(Dialog::dialogLastKey, KC_INTERRUPT);
}

TEST_F(Prompt, OnKeyEndsThePromptWithItsEvent) {
    Var name{Ch(10, nullptr)};
    ASSERT_EQ(prompt("Your name: ", name.f(), "Ann\x1bOP", 0, {k(Sm("0")), k(Txt("F1"))}), 0);
    EXPECT_EQ(rtsAccu, 1);
    EXPECT_EQ(std::string(name.f()->tmpChar(0)), "Ann");
    ASSERT_EQ(prompt("Your name: ", name.f(), "Bo\x1bOP", 0, {k(Sm("0")), k(Txt("F1"))}), 0);
    EXPECT_EQ(std::string(name.f()->tmpChar(0)), "Bo");
}

TEST_F(Prompt, AQuestionTooLongForTheLineIsRefused) {
    Var name{Ch(10, nullptr)};
    std::string fits(79, 'q');
    ASSERT_EQ(prompt(keep(fits), name.f(), "\r"), 0);
    EXPECT_EQ(prompt(keep(fits + "q"), name.f(), "x\r"), PROMPT_ERR_TOO_LONG);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
}

TEST_F(Prompt, ThePromptsFieldsAreGone) {
    uint32_t edits = PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete;
    uint32_t fields = PoolCounted<ScreenField>::cNew - PoolCounted<ScreenField>::cDelete;
    uint32_t forms = PoolCounted<FormField>::cNew - PoolCounted<FormField>::cDelete;
    Var name{Ch(10, nullptr)};
    ASSERT_EQ(prompt("Name: ", name.f(), "a\r"), 0);
    EXPECT_EQ(PoolCounted<Edit>::cNew - PoolCounted<Edit>::cDelete, edits);
    EXPECT_EQ(PoolCounted<ScreenField>::cNew - PoolCounted<ScreenField>::cDelete, fields);
    EXPECT_EQ(PoolCounted<FormField>::cNew - PoolCounted<FormField>::cDelete, forms);
}

TEST_F(Prompt, APullDownListOnTheTerminalChoosesNothing) {
    Var handle{{TY_ObjectP, static_cast<int>(sizeof(void*)), 0, nullptr}};
    FieldType text{TY_CHAR, 9, 0, nullptr, nullptr};
    FieldType type{TY_ARRAY, 9 * 3, 3, &text, nullptr};
    char store[27] = {};
    Field array;
    type.ftInitField(&array, store);
    DialogDisplayArray::glbArrCurr = 5;
    clearException();
    op_pushV(handle.f());
    op_pushV(&array);
    op_pushV(k(Txt("tovpulldown.*")));
    list({});
    list({});
    sent([] { rts_displayArray(5); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DialogDisplayArray::glbArrCurr, -1);
    op_pushV(handle.f());
    sent([] { rts_dialogDoit(1); });
    EXPECT_EQ(rtsAccu, -1);
    EXPECT_EQ(*handle.f()->the_ObjectP(), nullptr);
    sent([] { EXPECT_EQ(arr_curr(0), 1); });
    EXPECT_EQ(take().f->the_long(), 0);
}

// --- the front end ---------------------------------------------------------------------

class PromptFront : public WithPeer<Prompt> {
protected:
    void SetUp() override {
        WithPeer::SetUp();
        connected();
    }
};

TEST_F(PromptFront, ThePromptCommands) {
    Var qty{In(nullptr)};
    DialogPrompt d("How many?", 0, qty.f());
    d.attribute = 0x10 | 0x40 | 2;  // reverse, highlight, colour 2
    d.textAttribute = 0x20;
    sent([&] {
        eBuff[0] = '4';
        eBuff[1] = '\0';
        eCol = 1;
        d.giPrompt(GiCmd::PromptCreate);
        d.giPrompt(GiCmd::PromptSet);
        d.giPrompt(GiCmd::PromptDestroy);
    });
    EXPECT_THAT(sentLines(), ElementsAre("PromptCreate PromptEdit 0 \"How many?\" \"4\" 1 71 I " +
                                             std::string(giColorName(2)) + " 0 1 0 1 1 0 " +
                                             giColorName(0) + " 0 0 1 0 1 0",
                                         "PromptSet \"4\" 1", "PromptDestroy"));
    DialogPrompt invisible("Secret", 1, qty.f());
    invisible.attribute = 0x100;
    sent([&] { invisible.giPrompt(GiCmd::PromptSet); });
    EXPECT_THAT(sentLines(), ElementsAre("PromptSet \"\" 0"));
}

TEST_F(PromptFront, TheListOfAPullDownAndItsChoice) {
    FieldType text{TY_CHAR, 9, 0, nullptr, nullptr};
    FieldType type{TY_ARRAY, 9 * 4, 4, &text, nullptr};
    char store[36] = {};
    Field array;
    type.ftInitField(&array, store);
    for (auto [i, t] : {std::pair{0, "one"}, {1, ""}, {2, "th\"ree"}, {3, "four"}}) {
        Field e;
        ASSERT_EQ(array.doSubArr(i, e), 0);
        ASSERT_EQ(e.assignChar(t), 0);
    }
    // Made while the terminal is the road (nothing is read), then shown on
    // the front end.
    int gui = Ui::gui;
    Ui::gui = 0;
    DialogPdm pdm(&array);
    Ui::gui = gui;
    sent([&] { pdm.giPdm(GiCmd::PdmCreate); });
    EXPECT_THAT(sentLines(), ElementsAre("PdmCreate \"one\"  \"th\\\"ree\"  \"four\" "));
    // The front end names a place in its list; the empty row 1 is not
    // there, so the places from 1 on are the rows after it.
    for (auto [key, option, want] : {std::tuple{KC_NEXTOPTION, 0, 0},
                                     {KC_NEXTOPTION, 1, 2},
                                     {KC_NEXTOPTION, 2, 3},
                                     {KC_NEXTOPTION, 3, -1},
                                     {KC_NEXTOPTION, 4, -1},
                                     {KC_NEXTOPTION, -1, -1},
                                     {KC_NEXTOPTION, INT_MAX, -1},
                                     {KC_INTERRUPT, 1, -1}}) {
        Ui::nextOption = option;
        EXPECT_EQ(pdm.pdmChoice(key), want) << key << " " << option;
    }
}

TEST_F(PromptFront, TheOverflowEditorsCommands) {
    WQuery q;
    q.line = -1;
    QueryView v;
    v.name = "c";
    v.row = 0;
    v.width = 5;
    v.text = "abc";
    v.cursor = 3;
    v.size = 78;
    Edit* a = reinterpret_cast<Edit*>(&v);  // only compared
    Edit* b = reinterpret_cast<Edit*>(&q);
    sent([&] { q.qxSet(a, &v); });  // fits: nothing
    EXPECT_THAT(sentLines(), ElementsAre());
    v.text = "abcdefg";
    v.cursor = 7;
    sent([&] { q.qxSet(a, &v); });
    EXPECT_THAT(sentLines(),
                ElementsAre("QueryCreate c 23 0 \"abcdefg\" 7", "QueryEdit c \"abcdefg\" 7"));
    EXPECT_EQ(q.changed, 1);
    v.name = "d";
    v.text = "x";
    v.cursor = 1;
    sent([&] { q.qxSet(b, &v); });                            // another field whose text fits
    EXPECT_THAT(sentLines(), ElementsAre("QueryDestroy c"));  // the field it held
    EXPECT_EQ(q.edit, nullptr);
    EXPECT_EQ(q.changed, 0);
    v.text = "abcdefg";
    sent([&] { q.qxSet(b, &v); });
    peer.sent();
    sent([&] { q.qxSet(nullptr, nullptr); });
    EXPECT_THAT(sentLines(), ElementsAre("QueryDestroy d"));
}

}  // namespace
