// The field editor on the fields of a shown form: typing in both modes,
// the cursor and editing keys, pictures, word wrap, shifts, defaults,
// storing with VERIFY and INCLUDE, validation, display of values, colour
// conditions, and the bounds of the shared buffer.
#include <gmock/gmock.h>

#include <string>

#include "dialogkit.h"
#include "dialogs/colorcond.h"
#include "frontend/ui.h"
#include "terminal/keycodes.h"
#include "values/date.h"

namespace {

const char* const EDIT_FORM = R"(DATABASE formonly
SCREEN
{
 Text  [t         ]
 Num   [n    ]
 Pic   [p    ]
 Wrap  [w         ]
       [w         ]
 Comp  [c         ]
       [c         ]
 Ver   [v    ]
 Inc   [i    ]
 Req   [r    ]
 Day   [d         ]
 Low   [l    ]
 Up    [u    ]
}
END
ATTRIBUTES
t = formonly.t TYPE CHAR;
n = formonly.n TYPE INTEGER, AUTONEXT;
p = formonly.p TYPE CHAR, PICTURE = "##-##";
w = formonly.w TYPE CHAR, WORDWRAP;
c = formonly.c TYPE CHAR, WORDWRAP COMPRESS;
v = formonly.v TYPE INTEGER, VERIFY;
i = formonly.i TYPE INTEGER, INCLUDE = (1 TO 5, 9);
r = formonly.r TYPE CHAR, REQUIRED;
d = formonly.d TYPE DATE, DEFAULT = TODAY;
l = formonly.l TYPE CHAR, DOWNSHIFT, DEFAULT = "Abc";
u = formonly.u TYPE CHAR, UPSHIFT;
END
)";

class Editor : public DialogTest {
protected:
    DialogF dialog;

    void SetUp() override {
        DialogTest::SetUp();
        showForm("ed", EDIT_FORM);
    }

    // An editor of a field bound to v, showing v, with the cursor in it.
    EditF* edit(Var& v, const char* field) {
        EditF* e = bind(dialog, v, field);
        sent([&] {
            e->lfDisplay();
            dialog.setCurrFF(e);
        });
        return e;
    }
    // The keys one after the other; the last result.
    static int keys(Edit* e, std::initializer_list<int> codes) {
        int rc = 0;
        sent([&] {
            for (int k : codes)
                rc = e->lfEdit(k);
        });
        return rc;
    }
    static int text(Edit* e, const std::string& s) {
        int rc = 0;
        sent([&] {
            for (unsigned char c : s)
                rc = e->lfEdit(c);
        });
        return rc;
    }
    // Row y of the screen from column x, after a refresh.
    static std::string screen(int y, int x, int n) {
        sent([] { windowRefresh(); });
        return at(y, x, n);
    }
    static std::string shown(Edit* e, int row = -1) {
        return sfBufferGet(*e->screenField(), row < 0 ? e->row : row);
    }
    static std::string value(Var& v) { return v.f()->isNull() ? "NULL" : v.f()->tmpChar(0); }
};

TEST_F(Editor, TypingAndTheEditingKeys) {
    Var v(Ch(10, nullptr));
    EditF* e = edit(v, "t");
    EXPECT_EQ(text(e, "abcd"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "abcd");
    EXPECT_EQ(eCol, 4);
    EXPECT_EQ(screen(2, 8, 10), "abcd      ");  // the row shows the buffer
    EXPECT_EQ(keys(e, {KC_LEFT, KC_LEFT}), ED_USED);
    EXPECT_EQ(text(e, "X"), ED_CHANGED);  // overwrite at the start
    EXPECT_EQ(std::string(eBuff), "abXd");
    EXPECT_EQ(keys(e, {1}), ED_USED);  // Control-A: insert mode
    EXPECT_EQ(text(e, "Y"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "abXYd");
    EXPECT_EQ(keys(e, {KC_BACKSPACE}), ED_CHANGED);  // deletes the Y before the cursor
    EXPECT_EQ(std::string(eBuff), "abXd");
    EXPECT_EQ(eCol, 3);
    EXPECT_EQ(keys(e, {KC_FRONTDELETE}), ED_CHANGED);  // the character under the cursor
    EXPECT_EQ(std::string(eBuff), "abX");
    EXPECT_EQ(keys(e, {KC_LEFT, KC_LEFT, 4}), ED_CHANGED);  // Control-D cuts at the cursor
    EXPECT_EQ(std::string(eBuff), "a");
    EXPECT_EQ(keys(e, {KC_RIGHT}), ED_USED);  // at the end a blank is entered
    EXPECT_EQ(std::string(eBuff), "a ");
    EXPECT_EQ(keys(e, {KC_LEFT, KC_LEFT}), ED_USED);
    EXPECT_EQ(keys(e, {KC_LEFT}), ED_NOT_MINE);  // at the start: the dialog moves
    EXPECT_EQ(keys(e, {24}), ED_CHANGED);        // Control-X deletes like Delete
    EXPECT_EQ(std::string(eBuff), " ");
    EXPECT_EQ(keys(e, {KC_UP}), ED_NOT_MINE);
    EXPECT_EQ(keys(e, {KC_TAB}), ED_NOT_MINE);
    EXPECT_EQ(e->lfIsTouched(), 1);
    EXPECT_EQ(DialogF::glbBufferTouched, 1);
    // Key 256 and above are no characters: nothing is stored.
    EXPECT_EQ(keys(e, {256, 300, 3000}), ED_NOT_MINE);
    EXPECT_EQ(std::string(eBuff), " ");
}

TEST_F(Editor, AFullFieldAndInsertAtTheCapacity) {
    Var v(Ch(10, "0123456789"));
    EditF* e = edit(v, "t");
    EXPECT_EQ(keys(e, {1}), ED_USED);  // insert mode
    EXPECT_EQ(text(e, "ab"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "ab01234567");  // what passes the capacity is lost
    EXPECT_EQ(keys(e, {1}), ED_USED);
    sent([] { eCol = 10; });
    EXPECT_EQ(text(e, "z"), ED_FULL);
}

TEST_F(Editor, NumbersAreReplacedWhenTypedAtTheStart) {
    Var n(In("123"));
    EditF* e = edit(n, "n");
    EXPECT_EQ(shown(e), "  123");  // right-aligned
    sent([] { eCol = 0; });
    EXPECT_EQ(text(e, "5"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "5");
    EXPECT_EQ(e->lfStore(), 0);
    EXPECT_EQ(value(n), "5");
    Var t(Ch(10, "abc"));
    EditF* f = edit(t, "t");
    EXPECT_EQ(text(f, "x"), ED_CHANGED);  // a text is overwritten only where typed
    EXPECT_EQ(std::string(eBuff), "xbc");
}

TEST_F(Editor, APicture) {
    Var v(Ch(5, nullptr));
    EditF* e = edit(v, "p");
    EXPECT_EQ(text(e, "123"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "12-3");  // the editor enters the "-"
    EXPECT_EQ(text(e, "a"), ED_REFUSED);    // "#" takes digits only
    EXPECT_EQ(eCol, 4);
    EXPECT_EQ(keys(e, {KC_BACKSPACE}), ED_USED);  // acts as Left
    EXPECT_EQ(eCol, 3);
    EXPECT_EQ(std::string(eBuff), "12-3");
    for (int k : {1, 4, 24, KC_FRONTDELETE})
        EXPECT_EQ(keys(e, {k}), EDIT_ERR_PICTURE) << k;
    EXPECT_EQ(text(e, "45"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "12-45");
    EXPECT_EQ(text(e, "6"), ED_FULL);
}

TEST_F(Editor, WordWrap) {
    Var v(Ch(20, nullptr));
    EditF* e = edit(v, "w");
    ASSERT_TRUE(e->flags & EF_WORDWRAP);
    EXPECT_EQ(eBuffSize, 20);  // width x rows
    EXPECT_EQ(text(e, "aaaa bbbb cccc"), ED_CHANGED);
    EXPECT_EQ(shown(e, 0), "aaaa bbbb ");
    EXPECT_EQ(shown(e, 1), "cccc");
    EXPECT_EQ(eCol, 14);
    EXPECT_EQ(keys(e, {KC_UP}), ED_USED);  // one line up, same column
    EXPECT_EQ(eCol, 4);
    EXPECT_EQ(keys(e, {KC_UP}), ED_NOT_MINE);
    EXPECT_EQ(keys(e, {KC_DOWN}), ED_USED);
    EXPECT_EQ(eCol, 14);
    EXPECT_EQ(keys(e, {KC_DOWN}), ED_NOT_MINE);
    EXPECT_EQ(e->lfStore(), 0);
    EXPECT_EQ(value(v), "aaaa bbbb cccc");

    // A word longer than the rest of the line moves to the next line, the
    // line padded with fillers; BackSpace at the start of the next line
    // joins them again when they fit.
    Var u(Ch(20, nullptr));
    EditF* f = edit(u, "w");
    EXPECT_EQ(text(f, "abc defghij"), ED_CHANGED);
    EXPECT_EQ(shown(f, 0), std::string("abc ") + std::string(6, EDIT_FILLER));
    EXPECT_EQ(shown(f, 1), "defghij");
    EXPECT_EQ(screen(5, 8, 10), "abc       ");  // fillers show blank
    EXPECT_EQ(f->lfStore(), 0);
    EXPECT_EQ(value(u), "abc       defghij");  // padded with blanks (no COMPRESS)
    sent([] { wwSetYX(1, 0); });
    EXPECT_EQ(eCol, 10);
    EXPECT_EQ(keys(f, {KC_BACKSPACE}), ED_CHANGED);
    EXPECT_EQ(shown(f, 0), "abcdefghij");
}

TEST_F(Editor, WordWrapCompressAndNewlines) {
    Var v(Ch(20, nullptr));
    EditF* e = edit(v, "c");
    ASSERT_TRUE(e->flags & EF_COMPRESS);
    EXPECT_EQ(text(e, "ab"), ED_CHANGED);
    EXPECT_EQ(keys(e, {14}), ED_CHANGED);  // Control-N: a newline
    EXPECT_EQ(text(e, "cd"), ED_CHANGED);
    EXPECT_EQ(shown(e, 0), std::string("ab\n") + std::string(7, EDIT_FILLER));
    EXPECT_EQ(shown(e, 1), "cd");
    EXPECT_EQ(e->lfStore(), 0);
    EXPECT_EQ(value(v), "ab\ncd");
    // The field shows the stored value again laid out the same way.
    sent([&] { e->lfDisplay(); });
    EXPECT_EQ(shown(e, 1), "cd");
}

TEST_F(Editor, ShiftsAndDefaults) {
    Var u(Ch(5, nullptr)), l(Ch(5, nullptr)), d(Dat(nullptr)), t(Ch(10, "x"));
    EditF* eu = edit(u, "u");
    EXPECT_EQ(text(eu, "ab1"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "AB1");
    EditF* el = edit(l, "l");
    EXPECT_EQ(text(el, "XY"), ED_CHANGED);
    EXPECT_EQ(std::string(eBuff), "xy");
    sent([&] { el->lfSetDefault(); });
    EXPECT_EQ(value(l), "Abc");  // the default is assigned as it stands
    EditF* ed = edit(d, "d");
    sent([&] { ed->lfSetDefault(); });
    EXPECT_EQ(d.f()->the_Date(), dateSysDate());
    EditF* et = edit(t, "t");
    sent([&] { et->lfSetDefault(); });
    EXPECT_EQ(value(t), "NULL");  // no DEFAULT: NULL
}

TEST_F(Editor, VerifyNeedsTheSameValueTwice) {
    Var v(In(nullptr));
    EditF* e = edit(v, "v");
    EXPECT_EQ(text(e, "42"), ED_CHANGED);
    EXPECT_EQ(e->lfStore(), EDIT_ERR_AGAIN);  // stored, then asked again
    EXPECT_EQ(value(v), "42");
    EXPECT_EQ(std::string(eBuff), "");
    EXPECT_EQ(text(e, "43"), ED_CHANGED);
    EXPECT_EQ(e->lfStore(), EDIT_ERR_VERIFY);  // the second entry differs
    sent([] { eCol = 0; });
    EXPECT_EQ(text(e, "7"), ED_CHANGED);
    EXPECT_EQ(e->lfStore(), EDIT_ERR_AGAIN);  // a new first entry
    sent([] { eBuff[0] = '\0'; });
    EXPECT_EQ(text(e, "7"), ED_CHANGED);
    EXPECT_EQ(e->lfStore(), 0);
    EXPECT_EQ(value(v), "7");
}

TEST_F(Editor, AVerifyEditorThatIsGoneIsForgotten) {
    Var v(In(nullptr));
    {
        DialogF first;
        EditF* e = bind(first, v, "v");
        sent([&] { first.setCurrFF(e); });
        EXPECT_EQ(text(e, "1"), ED_CHANGED);
        EXPECT_EQ(e->lfStore(), EDIT_ERR_AGAIN);
    }
    // The pools hand the same block to the next editor: it must start with
    // a first entry, not be taken for the second one.
    DialogF second;
    EditF* e = bind(second, v, "v");
    sent([&] { second.setCurrFF(e); });
    EXPECT_EQ(text(e, "2"), ED_CHANGED);
    EXPECT_EQ(e->lfStore(), EDIT_ERR_AGAIN);
}

TEST_F(Editor, IncludeRequiredAndNotNull) {
    Var i(In(nullptr)), r(Ch(10, nullptr));
    EditF* ei = edit(i, "i");
    EXPECT_EQ(text(ei, "7"), ED_CHANGED);
    EXPECT_EQ(ei->lfStore(), EDIT_ERR_INCLUDE);
    EXPECT_EQ(ei->lfStatusInput(1), EDIT_ERR_INCLUDE);
    sent([] { eBuff[0] = '\0'; });
    EXPECT_EQ(text(ei, "9"), ED_CHANGED);
    EXPECT_EQ(ei->lfStore(), 0);
    EXPECT_EQ(ei->lfStatusInput(1), 0);
    EditF* er = edit(r, "r");
    sent([&] { er->lfSetTouched(0); });
    EXPECT_EQ(er->lfStatusInput(0), 0);                  // only on accepting
    EXPECT_EQ(er->lfStatusInput(1), EDIT_ERR_REQUIRED);  // NULL and never touched
    sent([&] { er->lfSetTouched(1); });
    EXPECT_EQ(er->lfStatusInput(1), 0);
}

TEST_F(Editor, DisplayOfValues) {
    Var big(In("1234567")), neg(In("-12")), t(Ch(10, "abc       "));
    EXPECT_EQ((sent([&] { edit(big, "n"); }), shown(dialog.currField)), "*****");
    EXPECT_EQ((sent([&] { edit(neg, "n"); }), shown(dialog.currField)), "  -12");
    EXPECT_EQ((sent([&] { edit(t, "t"); }), shown(dialog.currField)), "abc");
}

TEST_F(Editor, StatusIndicators) {
    Var n(In(nullptr)), u(Ch(5, nullptr)), p(Ch(5, nullptr)), w(Ch(20, nullptr));
    EditF* en = bind(dialog, n, "n");
    EditF* eu = bind(dialog, u, "u");
    EditF* ep = bind(dialog, p, "p");
    EditF* ew = bind(dialog, w, "w");
    sent([&] {
        for (Edit* e : {static_cast<Edit*>(en), static_cast<Edit*>(eu), static_cast<Edit*>(ep),
                        static_cast<Edit*>(ew)})
            e->lfSetStatus(1);
    });
    EXPECT_STREQ(en->screenField()->status.get(), "IA  ");
    EXPECT_STREQ(eu->screenField()->status.get(), "C U ");
    EXPECT_STREQ(ep->screenField()->status.get(), "C   ##-##");
    EXPECT_EQ(ep->screenField()->capacity, 5);
    EXPECT_TRUE(ew->screenField()->status.isNull());  // word wrap: no local editing
    sent([&] { en->lfSetStatus(0); });
    EXPECT_TRUE(en->screenField()->status.isNull());
    EXPECT_EQ(en->screenField()->capacity, 0);
}

TEST_F(Editor, ColourConditions) {
    Var eleven(In("11")), five(In("5")), null(In(nullptr)), text(Ch(5, "ab"));
    const char* greater = "%V%d10%>%C11";
    EXPECT_EQ(colorCondition(greater, *eleven.f()), 11);
    EXPECT_EQ(colorCondition(greater, *five.f()), 0);
    EXPECT_EQ(colorCondition(greater, *null.f()), 0);
    EXPECT_EQ(colorCondition("%V%n%C7", *null.f()), 7);
    EXPECT_EQ(colorCondition("%V%N%C7", *null.f()), 0);
    EXPECT_EQ(colorCondition("%V%sab%=%C4", *text.f()), 4);
    EXPECT_EQ(colorCondition("%V%sa*%m%C4", *text.f()), 4);
    EXPECT_EQ(colorCondition("%V%d1%>%V%d6%<%&%C2", *five.f()), 2);
    EXPECT_EQ(colorCondition("%V%d1%<%V%d6%<%|%C2", *five.f()), 2);
    // The first true condition decides.
    EXPECT_EQ(colorCondition("%V%d20%g%C1%V%d10%g%C3", *eleven.f()), 3);
    EXPECT_THROW(colorCondition("%V%x", *five.f()), InternalError);
    // The form compiler doubles a '%' inside a text: "50%", "%" and "a%b".
    Var percent(Ch(5, "50%")), lone(Ch(3, "%")), inner(Ch(5, "a%b"));
    EXPECT_EQ(colorCondition("%V%s50%%%=%C4", *percent.f()), 4);
    EXPECT_EQ(colorCondition("%V%s%%%=%C4", *lone.f()), 4);
    EXPECT_EQ(colorCondition("%V%sa%%b%=%C4", *inner.f()), 4);
    EXPECT_EQ(colorCondition("%V%sa%%b%=%C4", *percent.f()), 0);
}

TEST_F(Editor, TheBufferHoldsEveryField) {
    // A word-wrap field of 77 columns and 30 rows takes 2310 characters,
    // more than the classic 2048-byte buffer.
    std::string screen, attributes = "w = formonly.w TYPE CHAR, WORDWRAP;\n";
    for (int k = 0; k < 30; k++)
        screen += "[w" + std::string(76, ' ') + "]\n";
    terminal(40, 100);
    ASSERT_EQ(connect(), 0);
    showForm("big", "DATABASE formonly\nSCREEN\n{\n" + screen + "}\nEND\nATTRIBUTES\n" +
                        attributes + "END\n");
    Var v(Ch(3000, nullptr));
    DialogF d;
    EditF* e = bind(d, v, "w");
    sent([&] {
        e->lfDisplay();
        d.setCurrFF(e);
    });
    EXPECT_EQ(eBuffSize, 77 * 30);
    std::string words;
    while (words.size() < 3000)
        words += "word ";
    EXPECT_EQ(text(e, words), ED_FULL);
    EXPECT_LE(eLen(), eBuffSize);
    EXPECT_EQ(e->lfStore(), 0);
    EXPECT_GT(v.f()->length(), 2200);
}

// The front end's copy of a field is taken only as far as the field holds
// it, its cursor clamped.
TEST_F(Editor, TheFrontEndsBufferIsBounded) {
    Var v(Ch(10, nullptr));
    EditF* e = edit(v, "t");
    std::string huge(5000, 'x');
    Ui::uiAnswerValue = huge.c_str();
    Ui::nextICur = 99999;
    EXPECT_EQ(keys(e, {KC_BUFFER}), ED_CHANGED);
    EXPECT_EQ(eLen(), 10);
    EXPECT_EQ(eCol, 10);
    Ui::nextICur = -5;
    EXPECT_EQ(keys(e, {KC_BUFFER}), ED_CHANGED);
    EXPECT_EQ(eCol, 0);
    Ui::uiAnswerValue = nullptr;
}

TEST_F(Editor, AWordWrapFieldOfNoWidthDividesNothing) {
    Var v(Ch(10, nullptr));
    EditF* e = edit(v, "w");
    ScreenField* sf = e->screenField();
    uint16_t width = sf->width;
    sf->width = 0;  // as a damaged form could give it
    EXPECT_EQ(keys(e, {KC_DOWN}), ED_NOT_MINE);
    EXPECT_EQ(keys(e, {KC_UP}), ED_NOT_MINE);
    sent([&] {
        e->lfDisplayCursor();
        wwLayout(e);
    });
    sf->width = width;
}

}  // namespace
