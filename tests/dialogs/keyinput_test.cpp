// The front end's half of key input: answer lines turned into the key
// codes of the dialogs (key names, chosen options, fields and rows, field
// texts, interrupts), field values the front end sends stored into a
// dialog's fields, answers kept while a variable is retrieved, and the
// front end's out-of-band interrupt, which loses no awaited answer.
#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "dialogkit.h"
#include "dialogs/keyinput.h"
#include "foundation/res.h"
#include "frontend/answer.h"
#include "frontend/ui.h"
#include "runtime/signals.h"
#include "runtime/status.h"
#include "screen/options.h"
#include "terminal/keycodes.h"
#include "tests/frontend/peer.h"
#include "tests/lib/procwait.h"

namespace {

void localEdit(bool on) {
    std::string text = std::string("gui.local.edit = ") + (on ? "1" : "0") + "\n";
    Res::resLoadText(text.data(), text.size());
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// A dialog test (a window on the terminal, so that the OPTIONS are there)
// whose keys come from a front-end peer.
class KeyRoad : public DialogTest {
protected:
    Peer peer;

    void SetUp() override {
        DialogTest::SetUp();
        peer.open();
        int_flag = 0;
    }
    void TearDown() override {
        localEdit(false);
        peer.close();
        optionsSet(OPT_ABORT_KEY, 3);
        DialogTest::TearDown();
    }
};

TEST_F(KeyRoad, KeyNames) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"F1", kcFunction(1)},
        {"Return", KC_RETURN},
        {"Up", KC_UP},
        {"x", 'x'},
        {"7", '7'},
        {"NoSuchKeyName", 0},
        {"", 0},
        {"Control-c", KC_INTERRUPT},  // the OPTIONS interrupt key
        {"KEY_interrupt", KC_INTERRUPT},
    };
    for (const Case& c : cases) {
        int_flag = 0;
        EXPECT_EQ(theKeyNum(c.name), c.code) << c.name;
        EXPECT_EQ(int_flag, c.code == KC_INTERRUPT ? 1 : 0) << c.name;
    }
    EXPECT_EQ(theKeyNum(nullptr), 0);
    // Characters go through the input table.
    Ui::charTableIn[static_cast<unsigned char>('x')] = 'y';
    EXPECT_EQ(theKeyNum("x"), 'y');
    Ui::charTableIn[static_cast<unsigned char>('x')] = 'x';
    // Another interrupt key: F5 interrupts, Control-c is a plain control key.
    optionsSet(OPT_ABORT_KEY, kcFunction(5));
    EXPECT_EQ(theKeyNum("F5"), KC_INTERRUPT);
    EXPECT_EQ(theKeyNum("Control-c"), 3);
}

TEST_F(KeyRoad, NextFieldValues) {
    struct Case {
        const char* value;
        int ok;
        const char* field;
        int line;
        int cursor;
    };
    const Case cases[] = {
        {"f_name_3_12 5", 1, "f_name", 12, 5},
        {"name_4_0", 1, "name", 0, 0},
        {"a_b_99999999999999 -99999999999", 1, "a", INT_MAX, INT_MIN},
        {"_1_2 3", 1, "", 2, 3},
        {"name_4 3", 0, nullptr, 0, 3},  // one "_" only
        {"name 3", 0, nullptr, 0, 3},
        {"_x 1", 0, nullptr, 0, 1},
        {"", 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        Ui::uiAnswerValue = c.value;
        Ui::nextField = nullptr;
        Ui::nextLine = 0;
        EXPECT_EQ(scannSF(), c.ok) << c.value;
        if (c.ok) {
            EXPECT_STREQ(Ui::nextField, c.field) << c.value;
        }
        EXPECT_EQ(Ui::nextLine, c.line) << c.value;
        EXPECT_EQ(Ui::nextICur, c.cursor) << c.value;
    }
    Ui::uiAnswerValue = nullptr;
    EXPECT_EQ(scannSF(), 0);
}

TEST_F(KeyRoad, AnswersBecomeKeys) {
    localEdit(true);
    peer.answer(
        "key NoSuchKeyName\nkey F1\nnextoption 3\nnextfield f_name_3_12 5\nmenuenter 2\n"
        "arraygoto -7\nnextfield name_4 1\nclientEdit name_4\nbogus 1\nbuffer 3\n"
        "buffer 3 abc\ninterrupt\nmime -1\nbuffer 99999999999 a b\nkey Tab\n");
    EXPECT_EQ(inKey(nullptr), kcFunction(1));  // the unknown name was passed over
    EXPECT_EQ(count(peer.sent(), "TaskWait 4711\n"), 2u);
    EXPECT_EQ(inKey(nullptr), KC_NEXTOPTION);
    EXPECT_EQ(Ui::nextOption, 3);
    EXPECT_EQ(inKey(nullptr), KC_NEXTFIELD);
    EXPECT_STREQ(Ui::nextField, "f_name");
    EXPECT_EQ(Ui::nextLine, 12);
    EXPECT_EQ(Ui::nextICur, 5);
    EXPECT_EQ(inKey(nullptr), KC_MENUENTER);
    EXPECT_EQ(Ui::nextOption, 2);
    EXPECT_EQ(inKey(nullptr), KC_ARRAYGOTO);
    EXPECT_EQ(Ui::nextOption, -7);
    peer.sent();
    // A field word without two "_", a client edit without a dialog, an
    // unknown word and a buffer without its text are read past.
    EXPECT_EQ(inKey(nullptr), KC_BUFFER);
    EXPECT_EQ(Ui::nextICur, 3);
    EXPECT_STREQ(Ui::uiAnswerValue, "abc");
    EXPECT_EQ(count(peer.sent(), "TaskWait 4711\n"), 5u);
    // After a buffer the next read sends no TaskWait; an interrupt answer
    // that no signal came with gives 0; a mime answer with a negative
    // count (no block, so no button) is read past.
    EXPECT_EQ(inKey(nullptr), 0);
    EXPECT_EQ(peer.sent(), "");
    EXPECT_EQ(inKey(nullptr), KC_BUFFER);
    EXPECT_EQ(Ui::nextICur, INT_MAX);
    EXPECT_STREQ(Ui::uiAnswerValue, "a b");
    EXPECT_EQ(Ui::inkey(nullptr), KC_TAB);
    EXPECT_EQ(count(peer.sent(), "TaskWait 4711\n"), 2u);  // none right after the buffer
    // The control keys of the cursor.
    peer.answer("key Control-j\nkey Control-h\nkey Control-k\nkey Control-l\n");
    EXPECT_EQ(Ui::inkey(nullptr), KC_DOWN);
    EXPECT_EQ(Ui::inkey(nullptr), KC_LEFT);
    EXPECT_EQ(Ui::inkey(nullptr), KC_UP);
    EXPECT_EQ(Ui::inkey(nullptr), KC_RIGHT);
    // Given the terminal away, the next read asks for the focus first.
    peer.sent();
    Ui::setTerm();
    peer.answer("key F2\n");
    EXPECT_EQ(uiInkey(), kcFunction(2));
    std::string focus = peer.sent();
    EXPECT_EQ(focus.rfind("TaskSelect 4711\n", 0), 0u) << focus;
}

TEST_F(KeyRoad, AKeyQueuedWhileRetrievingComesNext) {
    peer.answer("key F1\ninterrupt\nnextoption 4\nretrieve 1.00\nkey Return\n");
    EXPECT_STREQ(Ui::retrieve("tovScriptVersion"), "1.00");
    // The interrupt answer was dropped; the key and the option come first.
    EXPECT_EQ(inKey(nullptr), kcFunction(1));
    EXPECT_EQ(inKey(nullptr), KC_NEXTOPTION);
    EXPECT_EQ(Ui::nextOption, 4);
    EXPECT_EQ(inKey(nullptr), KC_RETURN);
    EXPECT_EQ(int_flag, 0);
}

TEST_F(KeyRoad, TheEndOfTheFrontEndIsAnError) {
    ::close(peer.peerEnd);
    peer.peerEnd = -1;
    EXPECT_EQ(inKey(nullptr), UI_ERR_READ);
}

// The daemon's out-of-band interrupt (SIGURG after DEFER INTERRUPT) in a
// child of its own (signal handlers are process-wide). The front end plays
// each step when the runner is where the step needs it: waiting for input
// again after an interrupt, busy elsewhere, or waiting for a key.
TEST(KeyRoadInterrupt, OutOfBandInterruptLosesNoAwaitedAnswer) {
    ChildResult r = runChild([] {
        KeyVal::init();
        Peer peer;
        peer.open(true);
        sigDeferInterrupt();
        localEdit(true);
        pid_t runner = gettid();
        // The runner took interrupt n and waits for input again.
        auto tookInterrupt = [&](long n) {
            return waitUntil([&] { return intrCount == n; }) && waitBlockedIn(runner, sysPolls);
        };
        // While the runner waits for the retrieved value: a key, the
        // interrupt, then the value together with a second interrupt.
        std::thread frontEnd([&] {
            peer.sentUntil("Retrieve");
            peer.answer("key F1\n");
            peer.interrupt();
            tookInterrupt(1);
            peer.interrupt("retrieve 1.00\n");
            // The key before the interrupt is gone; the next read's
            // TaskWait asks for the next key.
            peer.sentUntil("TaskWait");
            peer.answer("key F2\n");
        });
        const char* value = Ui::retrieve("tovScriptVersion");
        std::printf("retrieve %s int_flag %d\n", value, static_cast<int>(int_flag));
        std::printf("key %d\n", inKey(nullptr));
        frontEnd.join();
        // Keys sent before an interrupt that came while the runner did not
        // read go; an interrupt while it waits for a key is that key.
        long before = intrCount;
        std::thread again([&] {
            peer.answer("key F3\n");
            peer.interrupt();
            peer.sentUntil("TaskWait");
            peer.answer("key F4\n");
            peer.sentUntil("TaskWait");
            waitBlockedIn(runner, sysPolls);
            peer.interrupt();
        });
        waitUntil([&] { return intrCount != before; });  // not reading meanwhile
        std::printf("key %d\n", inKey(nullptr));
        std::printf("key %d\n", inKey(nullptr));
        again.join();
        std::fflush(stdout);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "retrieve 1.00 int_flag 1\nkey 3001\nkey 3003\nkey 2011\n") << r.err;
}

// --- field values from the front end -------------------------------------------------

const char* const FIELDS_FORM = R"(DATABASE formonly
SCREEN
{
 Name [name      ]
 Num  [num  ]
 Low  [low_r     ]
}
END
ATTRIBUTES
name = formonly.name TYPE CHAR, UPSHIFT;
num = formonly.num TYPE INTEGER;
low_r = formonly.low_r TYPE CHAR;
END
)";

class FieldValues : public KeyRoad {
protected:
    DialogF dialog;
    Var name{Ch(10, "")};
    Var num{In("0")};
    Var low{Ch(10, "")};

    void SetUp() override {
        KeyRoad::SetUp();
        Ui::gui = 0;
        showForm("fv", FIELDS_FORM);
        bind(dialog, name, "name");
        bind(dialog, num, "num");
        bind(dialog, low, "low_r");
        Ui::gui = 1;
        // The name field is being edited.
        dialog.currField = dialog.fields;
        dialog.currField->lfBegin();
        std::strcpy(eBuff, "typed");
        eCol = 3;
    }
};

TEST_F(FieldValues, ClientEditStoresIntoTheFieldAndItsVariable) {
    EXPECT_EQ(getFormField(&dialog, "num_2"), dialog.fields->next);
    EXPECT_EQ(getFormField(&dialog, "num"), dialog.fields->next);  // no "_": the whole name
    EXPECT_EQ(getFormField(&dialog, "low_r_3"), dialog.fields->next->next);
    EXPECT_EQ(getFormField(&dialog, "nothing_1"), nullptr);
    EXPECT_EQ(getFormField(nullptr, "num_2"), nullptr);
    peer.answer("clientEdit num_2 42\nclientEdit nothing_1 x\nkey F1\n");
    EXPECT_EQ(inKey(&dialog), kcFunction(1));
    EXPECT_EQ(num.field.tmpChar(1), std::string("42"));
    EXPECT_STREQ(eBuff, "typed");  // the field being edited is kept
}

// The field being edited takes the text as if typed (UPSHIFT applied):
// its variable gets it when the field is left, as a typed text.
TEST_F(FieldValues, TheFieldBeingEditedTakesTheTextAsTyped) {
    peer.answer("clientEdit name_1 basel\nkey F1\n");
    EXPECT_EQ(inKey(&dialog), kcFunction(1));
    EXPECT_STREQ(eBuff, "BASEL");
    EXPECT_EQ(eCol, 5);
    EXPECT_EQ(dialog.fieldTouched, 1);
    EXPECT_EQ(dialog.currField->lfIsTouched(), 1);
    EXPECT_STREQ(sfBufferGet(*dialog.fields->formField->screenField, 0), "BASEL");
    EXPECT_TRUE(name.field.isNull());  // not stored yet
    EXPECT_EQ(dialog.currField->lfStore(), 0);
    EXPECT_EQ(name.field.tmpChar(1), std::string("BASEL     "));
}

TEST_F(FieldValues, AnotherFieldStoredKeepsTheTextBeingEdited) {
    setFormField(&dialog, "low_r_3", "value");
    EXPECT_EQ(low.field.tmpChar(1), std::string("value     "));
    EXPECT_STREQ(eBuff, "typed");
    EXPECT_EQ(eCol, 3);
}

TEST_F(FieldValues, MultipartBlockFillsFieldsAndPressesAButton) {
    std::string block =
        "--B\r\nContent-Disposition: form-data; name=\"fnum_2\"\r\n\r\n17\r\n--B\r\n"
        "Content-Disposition: form-data; name=\"bF3\"\r\n\r\n\r\n--B\r\n"
        "Content-Disposition: form-data; name=\"flow_r_3\"\r\n\r\nmulti\r\n--B--\r\n";
    peer.answer("mime " + std::to_string(block.size()) + "\n" + block + "key F4\n");
    EXPECT_EQ(inKey(&dialog), kcFunction(3));
    EXPECT_EQ(num.field.tmpChar(1), std::string("17"));
    EXPECT_EQ(low.field.tmpChar(1), std::string("multi     "));
    EXPECT_EQ(inKey(&dialog), kcFunction(4));
}

TEST(WordWrapCursor, FrontEndLineAndColumnOfAnyNumber) {
    eReserve(30);
    std::strcpy(eBuff, "some text in a field");
    eWidth = 10;
    wwSetYX(1, 2);
    EXPECT_EQ(eCol, 12);
    wwSetYX(INT_MAX, INT_MAX);
    EXPECT_EQ(eCol, eLen());
    wwSetYX(INT_MIN, 5);
    EXPECT_EQ(eCol, 0);
}

}  // namespace
