// tov_getkey with the labels of "Getkey.defKeys", and tov_listbox_enable:
// one key read outside any dialog on the terminal, the labels the Getkey
// dialog shows on the front end, and a screen record's lists switched on
// and off there.
#include <gmock/gmock.h>

#include <sstream>

#include "dialogkit.h"
#include "dialogs/dbuiltins.h"
#include "dialogs/getkey.h"
#include "foundation/res.h"
#include "terminal/keycodes.h"
#include "tests/frontend/peer.h"

namespace {

using ::testing::ElementsAre;

void resources(const std::string& text) { Res::resLoadText(text.data(), text.size()); }

class GetkeyTest : public DialogTest {
protected:
    void TearDown() override {
        resources("Getkey.defKeys = \"\"\nkey.f1.text = \"\"\n");
        KeyVal::init();
        DialogTest::TearDown();
    }
    int getkey() {
        int key = 0;
        sent([&] {
            EXPECT_EQ(tov_getkey(0), 1);
            key = stPop()->the_short();
        });
        return key;
    }
};

TEST_F(GetkeyTest, KeysAsTheDialogsReadThem) {
    resources("Getkey.defKeys = \"F1, nosuch, F2\"\nkey.f1.text = \"Help\"\n");
    KeyVal::init();
    uint32_t objects = PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete;
    uint32_t keys = PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete;
    // Control-J comes as it is (the dialogs take it as the down key); the
    // end of input as an interrupt.
    type("a\x1bOP\n");
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(getkey(), KC_F1);
    EXPECT_EQ(getkey(), 10);
    EXPECT_EQ(getkey(), KC_INTERRUPT);
    // The dialog that carried the labels is gone, and nothing shows them.
    EXPECT_EQ(PoolCounted<Obj>::cNew - PoolCounted<Obj>::cDelete, objects);
    EXPECT_EQ(PoolCounted<Onkey>::cNew - PoolCounted<Onkey>::cDelete, keys);
    EXPECT_EQ(OnkeyList::okList, nullptr);
}

const char* const LIST_FORM = R"(DATABASE formonly
SCREEN
{
[f1  ] [l1] [e1 ]
       [l1] [e1 ]
       [l1] [e1 ]
}
END
ATTRIBUTES
f1 = formonly.f1 TYPE CHAR;
l1 = formonly.l1 TYPE CHAR;
e1 = formonly.e1 TYPE CHAR, OPTIONS = "-nolist";
END
INSTRUCTIONS
SCREEN RECORD sl[3] (formonly.l1)
SCREEN RECORD se[3] (formonly.e1)
END
)";

class GetkeyFrontEnd : public WithPeer<GetkeyTest> {
protected:
    void SetUp() override {
        WithPeer::SetUp();
        connected();
    }
    int enable(const char* record, int flag) {
        clearException();
        op_pushV(keepVar(Txt(record)));
        op_pushV(keepVar(Sm(std::to_string(flag).c_str())));
        sent([] { EXPECT_EQ(tov_listbox_enable(2), 0); });
        return status;
    }
    Field* keepVar(const Operand& o) {
        vars.push_back(std::make_unique<Var>(o));
        return vars.back()->f();
    }
    std::vector<std::unique_ptr<Var>> vars;
};

TEST_F(GetkeyFrontEnd, TheDefaultKeysAsButtons) {
    resources("Getkey.defKeys = \"F1, nosuch, F2\"\nkey.f1.text = \"Help\"\n");
    KeyVal::init();
    Getkey* d = new Getkey;
    EXPECT_STREQ(d->className(), "Getkey");
    d->registerDefKeys();
    EXPECT_EQ(d->keys.okDisplay(0), 0);
    EXPECT_EQ(d->keys.okDisplay(0), 0);  // shown already: nothing more
    EXPECT_THAT(sentLines(), ElementsAre("ButtonFrameCreate", "ButtonCreate F2 \"\"",
                                         "ButtonCreate F1 \"Help\""));
    delete d;
    EXPECT_EQ(OnkeyList::okList, nullptr);
}

TEST_F(GetkeyFrontEnd, ListsOfARecordOnAndOff) {
    showForm("lists", LIST_FORM);
    peer.sent();
    EXPECT_EQ(enable("sl", 1), 0);
    EXPECT_EQ(enable("sl", 0), 0);
    EXPECT_THAT(sentLines(), ElementsAre("ListActivate l1_2 Active", "ListActivate l1_2 Normal"));
    // Entries one by one, only those that change.
    EXPECT_EQ(enable("se", 7), 0);
    EXPECT_EQ(enable("se", 7), 0);
    // (In display mode 2, with no status for local editing.)
    EXPECT_THAT(sentLines(), ElementsAre("EntryActivate e1_2 Active 2 \"\" 0",
                                         "EntryActivate e1_3 Active 2 \"\" 0",
                                         "EntryActivate e1_4 Active 2 \"\" 0"));
    EXPECT_EQ(enable("nosuch", 1), FORM_ERR_NO_RECORD);
    EXPECT_EQ(exeptionClass, EXC_ERROR);
    EXPECT_THAT(sentLines(), ElementsAre());
}

}  // namespace
