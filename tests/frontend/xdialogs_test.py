"""What a user sees and does in the dialogs of the real front end: a
runner's program on the project's Tk script in wish under Xvfb, through
the display daemon, driven by X keys and clicks (xdotool) as in
xkeys_test.py: clicks on fields of a form whose tags are not its columns'
names, a menu wider than its window, a vertical menu longer than its
window, the cursor of a PROMPT, fields and texts in reverse video,
pull-down lists, fields the front end edits itself (the resource
gui.local.edit), and a window that keeps its size. Screenshots of the
steps are kept under the build tree's test-artefacts/; where the item is
what is seen, the screenshot's pixels are checked.

    xdialogs_test.py GIDRIVER TOVASM [GROUP]    (GROUP: a test class or method)

Skipped (the rule of tests/lib/needtools.py) when xdotool, wish, Xvfb or
xwd is missing."""
import os
import signal
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "dialogs"))
sys.path.insert(0, HERE)

import wish_test as wt  # noqa: E402
import xkeys_test as xk  # noqa: E402
from xkeys_test import PARK, XCase, field, one, tcl_list  # noqa: E402
from needtools import need, unittest_main  # noqa: E402
from procwait import wait_syscall  # noqa: E402
from xvfb import decode_xwd, write_png  # noqa: E402
from dialogprograms import PROMPT_WINDOW_EVENTS  # noqa: E402
import frontprograms as fp  # noqa: E402


# --- what the screen shows ----------------------------------------------------------------


def luminance(rgb):
    """The relative luminance of a colour (0 black, 1 white)."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Picture:
    """A screenshot's pixels."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def colours(self, box, inset=0):
        """{colour: count} inside a widget's box, inset pixels in."""
        x, y, w, h = box
        counts = {}
        for yy in range(y + inset, y + h - inset):
            for xx in range(x + inset, x + w - inset):
                p = self.pixel(xx, yy)
                counts[p] = counts.get(p, 0) + 1
        return counts

    def height_at(self, x):
        """How far down the screen is painted at column x: below the last
        row that is not black (the bare screen of Xvfb)."""
        y = self.height
        while y > 0 and self.pixel(x, y - 1) == (0, 0, 0):
            y -= 1
        return y

    def ink(self, box, inset):
        """The background of a box (its commonest colour) and the colour
        of its text (the one that stands out most from it)."""
        counts = self.colours(box, inset)
        background = max(counts, key=counts.get)
        text = max(counts, key=lambda c: contrast(c, background))
        return background, text


class Case(XCase):
    def shot(self, name):
        """A screenshot kept as an artefact, and its pixels."""
        picture = Picture(*decode_xwd(self.x.dump()))
        path = os.path.join(wt.ARTEFACTS, "frontend-xdialogs-%s.png" % name)
        write_png(path + ".part", picture.width, picture.height, picture.rows)
        os.replace(path + ".part", path)
        return picture

    def park(self):
        self.xdo("mousemove", "--sync", *PARK)


def inside(inner, outer):
    ix, iy, iw, ih = inner.box()
    ox, oy, ow, oh = outer.box()
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


# --- clicks on fields ---------------------------------------------------------------------------


class Clicks(Case):
    def test_a_click_moves_to_a_field_named_by_its_tag(self):
        # The form's tags (f000 ...) are not its columns' names (a ...).
        self.run_program(*fp.input_by_tags())
        tree = self.wait_tree(lambda t: field(t, "f000").get("current") == "1", "a current")
        self.screenshot("clicks-start")
        self.keys("x")
        self.click(field(tree, "f003"))
        tree = self.wait_tree(lambda t: field(t, "f003").get("current") == "1", "d current")
        self.assertEqual(self.events()[-2:], ["AF|a|x", "BF|d"])
        self.keys("y")
        self.click(field(tree, "f001"))
        tree = self.wait_tree(lambda t: field(t, "f001").get("current") == "1", "b current")
        self.screenshot("clicks-b")
        self.keys("z", "Escape")
        self.finish()
        self.assertEqual(self.events(), ["BI", "BF|a", "AF|a|x", "BF|d", "AF|d|y", "BF|b",
                                         "AF|b|z", "AI|x|z||y", "closed", "end"])


# --- a menu wider than its window --------------------------------------------------------------


def menu_button(tree, suffix):
    """An option ("o<event>") or a "..." ("less", "more") of the menu."""
    return one(tree, "Button", ".m_Main.o." + suffix)


def menu_highlighted(event, comment=None):
    """A check that the menu waits with option event highlighted and shown
    (and, when given, its comment under the menu)."""
    def check(tree):
        menu = one(tree, "Frame", ".m_Main")
        b = menu_button(tree, "o%d" % event)
        return (menu.get("waits") == "1" and b.get("relief") == "sunken" and
                b.get("xy") is not None and
                (comment is None or one(tree, "Label", ".m_Main.comment").get("text") == comment))
    return check


class WideMenu(Case):
    def test_every_option_is_shown_and_can_be_chosen(self):
        self.run_program(*fp.wide_menu())
        options = {e: name for e, name in enumerate(fp.WIDE_MENU, 2)}

        button, highlighted = menu_button, menu_highlighted

        def shown(tree):
            """The options shown, each whole within the window."""
            window = one(tree, "Frame", ".s.w_screen")
            names = []
            for suffix in ["less", "more"] + ["o%d" % e for e in options]:
                b = button(tree, suffix)
                if b.get("xy"):
                    self.assertTrue(inside(b, window), "%s outside %s" % (b, window))
                    names.append(b.get("text"))
            return names

        tree = self.wait_tree(highlighted(2), "the first page")
        self.shot("menu-wide-start")
        first = shown(tree)
        self.assertEqual(first[0], "...")  # more options after these
        self.assertLess(len(first), len(options))
        # The highlight in view on every step to the right; each option is
        # shown on some page.
        seen = set()
        for event in list(options)[1:] + [2]:
            self.keys("Right")
            tree = self.wait_tree(highlighted(event), "option %d highlighted" % event)
            seen.update(shown(tree))
            if event == 2 + len(first) - 1:
                self.shot("menu-wide-second-page")
        self.assertEqual(seen - {"..."}, set(options.values()))
        # "..." shows the next page, its first option highlighted; a click
        # chooses an option there.
        self.click(button(tree, "more"))
        tree = self.wait_tree(highlighted(2 + len(first) - 1), "the second page by its dots")
        self.shot("menu-wide-dots")
        second = [e for e in options if button(tree, "o%d" % e).get("xy")]
        self.click(button(tree, "o%d" % second[1]))
        self.assertEqual(self.wait_events(2), ["BM", "C|" + options[second[1]]])
        # Left from the first option goes round to the last, on the last
        # page; Return chooses it.
        tree = self.wait_tree(highlighted(second[1]), "the menu back")
        for _ in range(second[1] - 2):
            self.keys("Left")
        tree = self.wait_tree(highlighted(2), "the first option")
        self.keys("Left")
        self.wait_tree(highlighted(max(options)), "the last option")
        self.shot("menu-wide-last-page")
        self.keys("Return")
        self.finish()
        self.assertEqual(self.events(), ["BM", "C|" + options[second[1]], "C|Quit", "end"])


# --- a vertical menu longer than its window --------------------------------------------------


class TallMenu(Case):
    """The options one under the other (the resource Menu.style 1), more of
    them than the window has lines below the menu line."""

    def setUp(self):
        super().setUp()
        with open(self.env["TOVPROFILE"], "a") as f:
            f.write("Menu.style = 1\n")

    def test_every_option_is_shown_and_can_be_chosen(self):
        self.run_program(*fp.wide_menu((3, 5, 8, 40)))
        options = {e: name for e, name in enumerate(fp.WIDE_MENU, 2)}

        button = menu_button

        def highlighted(event):
            return menu_highlighted(event, "The %s option" % options[event])

        def shown(tree):
            """The options shown by event ("less" and "more" for the
            dots), each whole within the window, one under the other, the
            comment below them."""
            window = one(tree, "Frame", ".s.w_w")
            found = {}
            for suffix in ["title", "less", "more"] + ["o%d" % e for e in options]:
                w = one(tree, "Label" if suffix == "title" else "Button", ".m_Main.o." + suffix)
                if w.get("xy"):
                    self.assertTrue(inside(w, window), "%s outside %s" % (w, window))
                    found[w.box()[1]] = suffix
            comment = one(tree, "Label", ".m_Main.comment")
            self.assertTrue(inside(comment, window), "%s outside %s" % (comment, window))
            rows = [found[y] for y in sorted(found)]
            tops = sorted(found) + [comment.box()[1]]
            self.assertEqual(rows[0], "title", rows)
            self.assertEqual(len(set(b - a for a, b in zip(tops, tops[1:]))), 1, tops)
            return [int(r[1:]) if r.startswith("o") else r for r in rows[1:]]

        tree = self.wait_tree(highlighted(2), "the first page")
        self.shot("menu-tall-start")
        first = shown(tree)
        self.assertEqual(first[-1], "more")
        self.assertNotIn("less", first)
        # Down to every option and round to the first: the highlighted
        # option is always in view, each on some page.
        seen = set()
        for event in list(options)[1:] + [2]:
            self.keys("Down")
            tree = self.wait_tree(highlighted(event), "option %d highlighted" % event)
            rows = shown(tree)
            self.assertIn(event, rows)
            seen.update(r for r in rows if r in options)
            if event == first[-2] + 1:
                self.shot("menu-tall-second-page")
        self.assertEqual(seen, set(options))
        # Up from the first goes round to the last, on the last page.
        self.keys("Up")
        tree = self.wait_tree(highlighted(max(options)), "the last option")
        self.shot("menu-tall-last-page")
        last = shown(tree)
        self.assertEqual((last[0], last[-1]), ("less", max(options)))
        # "..." above shows the page before, its last option highlighted;
        # a click chooses an option there.
        self.click(button(tree, "less"))
        tree = self.wait_tree(highlighted(last[1] - 1), "the page before by its dots")
        self.shot("menu-tall-dots")
        before = [r for r in shown(tree) if r in options]
        self.assertEqual(before[-1], last[1] - 1)
        self.click(button(tree, "o%d" % before[0]))
        self.assertEqual(self.wait_events(2), ["BM", "C|" + options[before[0]]])
        # "..." below goes on to the next page; Return chooses its first
        # option.
        tree = self.wait_tree(highlighted(before[0]), "the menu back")
        self.click(button(tree, "more"))
        self.wait_tree(highlighted(before[-1] + 1), "the next page by its dots")
        self.keys("Return")
        self.assertEqual(self.wait_events(3)[2], "C|" + options[before[-1] + 1])
        self.keys("q")
        self.finish()
        self.assertEqual(self.events(), ["BM", "C|" + options[before[0]],
                                         "C|" + options[before[-1] + 1], "C|Quit", "end"])


# --- the cursor of a PROMPT ------------------------------------------------------------------


def cursor_column(picture, entry):
    """The x of the insertion cursor drawn in an entry: the column whose
    dark run is as high as a text line (a glyph's stem is shorter), the
    rightmost one; None when none is drawn."""
    x, y, w, h = entry.box()
    found = None
    for xx in range(x + 1, x + w - 1):
        run = best = 0
        for yy in range(y + 1, y + h - 1):
            run = run + 1 if luminance(picture.pixel(xx, yy)) < 0.2 else 0
            best = max(best, run)
        if best >= 0.75 * (h - 2):
            found = xx
    return found


class PromptCursor(Case):
    def test_the_answer_shows_its_cursor_and_takes_the_keys(self):
        # A PROMPT for a number in a window, then one ended by ON KEY F6.
        self.run_program(*fp.prompts_in_a_window())

        def asking(question, value):
            def check(tree):
                q, a = one(tree, "Label", ".prompt.q"), one(tree, "Entry", ".prompt.a")
                return (q.get("text") == question and a.get("value") == value and
                        a.get("cursor") == str(len(value)) and a.get("focus") == "1")
            return check

        for question, typed, end in [("Quantity: ", "42", "Return"), ("Say: ", "hi", "F6")]:
            # While the runner waits for the answer, the answer has the
            # focus (once its toplevel has it, as a user's click gives it)
            # and its cursor stands at its start.
            self.wait_tree(lambda t: one(t, "Label", ".prompt.q").get("text") == question,
                           question)
            self.assertTrue(wait_syscall(self.runner.pid, ("read", "poll", "ppoll")))
            self.focus()
            tree = self.wait_tree(asking(question, ""), "%s waiting" % question)
            entry = one(tree, "Entry", ".prompt.a")
            start = cursor_column(self.shot("prompt-%s-empty" % typed), entry)
            self.assertIsNotNone(start, "no cursor in %s" % entry)
            self.assertLess(start - entry.box()[0], 6)
            # The keys typed reach the runner, which sends the answer back;
            # the cursor stands after the text (a cell is as wide as the
            # question's characters).
            self.keys(*typed)
            tree = self.wait_tree(asking(question, typed), "%s typed" % typed)
            entry = one(tree, "Entry", ".prompt.a")
            after = cursor_column(self.shot("prompt-%s-typed" % typed), entry)
            self.assertIsNotNone(after, "no cursor in %s" % entry)
            cell = one(tree, "Label", ".prompt.q").box()[2] / len(question)
            self.assertAlmostEqual(after - start, len(typed) * cell, delta=1)
            self.keys(end)
        self.finish()
        self.assertEqual(self.events(), ["open"] + PROMPT_WINDOW_EVENTS)


# --- reverse video ---------------------------------------------------------------------------


class Reverse(Case):
    def test_reverse_video_is_dark_with_light_text_in_every_colour(self):
        self.run_program(*fp.reverse_fields())
        fields = ["c%d" % i for i in range(len(fp.COLOURS))]

        def readable(picture, tree, what):
            """Each field and text: a dark background and text that stands out
            from it (the contrast a reader needs)."""
            boxes = [field(tree, f) for f in fields]
            boxes += [one(tree, "Label", ".w_w.t%d_%d" % (7 + i // 4, 1 + 12 * (i % 4)))
                      for i in range(len(fp.COLOURS))]
            for w in boxes:
                background, text = picture.ink(w.box(), 3 if w.cls == "Entry" else 0)
                self.assertLess(luminance(background), 0.2, "%s %s: background %s" % (what, w,
                                                                                      background))
                self.assertGreaterEqual(contrast(background, text), 4.5,
                                        "%s %s: %s on %s" % (what, w, text, background))

        tree = self.wait_tree(lambda t: field(t, "c0").get("current") == "1", "the INPUT")
        self.assertEqual([field(tree, f).get("value") for f in fields],
                         ["Wg8%d" % i for i in range(len(fields))])
        readable(self.shot("reverse-input"), tree, "during INPUT")
        # The current field moves: the one left and the one entered stay
        # in reverse video.
        self.keys("Tab", "Tab", "Tab")
        tree = self.wait_tree(lambda t: field(t, "c3").get("current") == "1", "d current")
        readable(self.shot("reverse-input-d"), tree, "in the fourth field")
        self.keys("Escape")
        self.finish()


# --- pull-down lists ---------------------------------------------------------------------------


class PullDown(Case):
    def pdm(self, tree):
        return one(tree, "Listbox", ".pdm.l")

    def row_point(self, tree, index):
        """Where row index of the list lies (it must be shown)."""
        listbox = self.pdm(tree)
        top = int(listbox.get("top"))
        x, y, w, h = (int(v) for v in listbox.get("row").split(","))
        self.assertGreaterEqual(index, top)
        left, upper = listbox.box()[:2]
        return left + x + w // 2, upper + y + (index - top) * h + h // 2

    def wait_list(self, selected, what):
        return self.wait_tree(lambda t: self.pdm(t).get("selected") == str(selected) and
                              self.pdm(t).get("xy") is not None, what)

    def test_the_row_chosen_is_the_row_shown(self):
        # Rows 1 to 12, row 5 empty (not listed): the list has 11 places.
        self.run_program(*fp.pull_down_items(12, empty=[5], times=4, title="Rows"))
        # At first the first row is highlighted; Return chooses it.
        tree = self.wait_list(0, "the list, its first row highlighted")
        self.shot("pdm-start")
        rows = [r for r in tcl_list(self.pdm(tree).get("rows"))]
        self.assertEqual(rows, ["item %d" % i for i in range(1, 13) if i != 5])
        # More rows than the list shows: a scroll bar beside them.
        self.assertTrue(one(tree, "Scrollbar", ".pdm.sb").get("xy"))
        self.keys("Return")
        self.assertEqual(self.wait_events(2), ["shown", "chosen|1"])
        # Four rows down is "item 6" (after the empty row).
        tree = self.wait_list(0, "the second list")
        self.keys("Down", "Down", "Down", "Down")
        tree = self.wait_list(4, "item 6 highlighted")
        self.shot("pdm-item6")
        self.assertEqual(tcl_list(self.pdm(tree).get("rows"))[4], "item 6")
        self.keys("Return")
        self.assertEqual(self.wait_events(3)[2], "chosen|6")
        # A double click on "item 8".
        tree = self.wait_list(0, "the third list")
        x, y = self.row_point(tree, 6)
        self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("click", "--repeat", "2", "--delay", "80", "1")
        self.park()
        self.assertEqual(self.wait_events(4)[3], "chosen|8")
        # Escape leaves a list: no row chosen.
        self.wait_list(0, "the fourth list")
        self.keys("Escape")
        self.finish()
        self.assertEqual(self.events(), ["shown", "chosen|1", "chosen|6", "chosen|8", "chosen|0",
                                         "end"])

    def test_a_long_list_scrolls_and_return_takes_the_row_in_view(self):
        self.run_program(*fp.pull_down_items(200, title="Rows"))
        tree = self.wait_list(0, "the list")
        self.assertTrue(one(tree, "Scrollbar", ".pdm.sb").get("xy"))
        # A key the list does not use leaves it open.
        self.keys("x", "Next")
        tree = self.wait_tree(lambda t: self.pdm(t).get("selected") not in ("0", None) and
                              self.pdm(t).get("top") == self.pdm(t).get("selected"),
                              "the next page, its first row highlighted")
        self.shot("pdm-next-page")
        chosen = int(self.pdm(tree).get("selected"))
        self.keys("Return")
        self.finish()
        self.assertEqual(self.events(), ["shown", "chosen|%d" % (chosen + 1), "end"])


# --- fields edited on the front end -----------------------------------------------------------


class LocalEdit(Case):
    def setUp(self):
        super().setUp()
        with open(self.env["TOVPROFILE"], "a") as f:
            f.write("gui.local.edit = 1\n")

    def edits(self, field_tag):
        """The tree once the front end edits the field of that tag (the
        runner waits for a key)."""
        return self.wait_tree(lambda t: field(t, field_tag).get("current") == "1" and
                              self.top.get("edits", "").startswith("f_%s_" % field_tag),
                              "%s edited on the front end" % field_tag)

    def test_the_front_end_edits_the_field_and_sends_its_text(self):
        self.run_program(*fp.input_values())
        self.addCleanup(self.cont)
        self.edits("f0")
        # The runner stopped: what is typed shows all the same (in capitals:
        # the field has UPSHIFT), BackSpace rubs out, the cursor moves in
        # the field, a character replaces the one at the cursor, or is
        # inserted after Control-A.
        self.assertTrue(wait_syscall(self.runner.pid, ("read", "poll", "ppoll")))
        os.kill(self.runner.pid, signal.SIGSTOP)
        self.keys("a", "b", "braceleft", "dollar", "quotedbl", "eacute", "x", "BackSpace")
        tree = self.wait_tree(lambda t: field(t, "f0").get("value") == 'AB{$"\xc9', "typed")
        self.keys("Left", "Left", "bracketleft")
        tree = self.wait_tree(lambda t: field(t, "f0").get("value") == 'AB{$[\xc9' and
                              field(t, "f0").get("cursor") == "5", "one replaced")
        self.keys("Left", "ctrl+a", "Right", "quotedbl")
        tree = self.wait_tree(lambda t: field(t, "f0").get("value") == 'AB{$["\xc9' and
                              field(t, "f0").get("cursor") == "6", "one inserted")
        self.shot("local-stopped")
        self.cont()
        # Tab: the text, then the key.
        self.keys("Tab")
        self.assertEqual(self.wait_events(4)[2:], ['AF|name|AB{$["\xc9', "BF|note"])
        # A text longer than its field (a SCROLL field of CHAR(300)).
        self.edits("f1")
        note = "The quick brown fox jumps over the lazy dog 0123456789"
        self.keys(*[{" ": "space"}.get(c, c) for c in note])
        self.wait_tree(lambda t: field(t, "f1").get("value") == note, "the long note")
        self.shot("local-long")
        self.keys("Return")
        self.assertEqual(self.wait_events(6)[4:], ["AF|note|" + note, "BF|ref"])
        # A number that is no number: the error, the cursor stays; then one.
        self.edits("f2")
        self.keys("x")
        tree = self.wait_tree(lambda t: field(t, "f2").get("value") == "x    ", "x")
        self.keys("Tab")
        tree = self.wait_tree(lambda t: one(t, "Label", ".err").get("text") != "", "the error")
        self.shot("local-error")
        self.edits("f2")
        self.keys("ctrl+d", "4", "2", "Escape")
        self.finish()
        self.assertEqual(self.events(), [
            "BI", "BF|name", 'AF|name|AB{$["\xc9', "BF|note", "AF|note|" + note, "BF|ref",
            "AF|ref|   42", 'AI|AB{$["\xc9|%s|42' % note, "closed", "end"])

    def test_keys_typed_ahead_go_to_the_field_they_were_meant_for(self):
        self.run_program(*fp.input_values())
        self.addCleanup(self.cont)
        self.edits("f0")
        # While the runner is stopped: "ab" is edited here; after Tab the
        # runner is busy (it has not read the text and the key), so "cd"
        # goes to it as keys, for the next field.
        self.assertTrue(wait_syscall(self.runner.pid, ("read", "poll", "ppoll")))
        os.kill(self.runner.pid, signal.SIGSTOP)
        self.keys("a", "b", "Tab", "c", "d")
        tree = self.wait_tree(lambda t: field(t, "f0").get("value") == "AB", "ab typed")
        self.assertEqual(field(tree, "f1").get("value"), "")
        self.cont()
        self.wait_tree(lambda t: field(t, "f1").get("value") == "cd" and
                       field(t, "f1").get("current") == "1", "cd in the note")
        self.keys("Escape")
        self.finish()
        self.assertEqual(self.events(), ["BI", "BF|name", "AF|name|AB", "BF|note", "AF|note|cd",
                                         "AI|AB|cd", "closed", "end"])

    def cont(self):
        if self.runner and self.runner.poll() is None:
            os.kill(self.runner.pid, signal.SIGCONT)


# --- a window that keeps its size ---------------------------------------------------------------


class Steady(Case):
    def setUp(self):
        super().setUp()
        with open(self.env["TOVPROFILE"], "a") as f:
            f.write('key.f1.text = "Help"\n')

    def test_the_window_keeps_its_size_and_a_menu_after_input_has_no_field_to_edit(self):
        self.run_program(*fp.steady_window())

        def menu_waits(tree):
            return one(tree, "Frame", ".m_Steps").get("waits") == "1"

        self.wait_tree(menu_waits, "the menu")
        size = self.top.box()
        # The toplevel lies at the screen's corner: its height as shown is
        # where the painted screen ends below it.
        height = self.shot("steady-menu").height_at(320)
        self.assertEqual(height, size[1] + size[3])

        def same_size(name):
            self.assertEqual(self.top.box(), size)
            self.assertEqual(self.shot(name).height_at(320), height, name)

        # An error, its line cleared by the next key.
        self.keys("e")
        self.wait_tree(lambda t: one(t, "Label", ".err").get("text") == "Something went wrong",
                       "the error")
        same_size("steady-error")
        self.keys("Right")
        self.wait_tree(lambda t: one(t, "Label", ".err").get("text") == "" and menu_waits(t),
                       "the error gone")
        same_size("steady-error-gone")
        # An INPUT whose key F1 has a button.
        self.keys("i")
        self.wait_tree(lambda t: field(t, "a").get("current") == "1" and
                       one(t, "Button", ".keys.k_F1").get("xy"), "the INPUT and its key")
        same_size("steady-input")
        self.keys("x", "Tab", "y", "Escape")
        # Back in the menu: no field is current, has the focus (its ring
        # and cursor) or the current field's colour.
        tree = self.wait_tree(lambda t: menu_waits(t) and "AI" in self.events(), "the menu again")
        picture = self.shot("steady-menu-after-input")
        for name in "abcde":
            f = field(tree, name)
            self.assertEqual((f.get("current"), f.get("focus")), ("0", "0"), f)
            self.assertNotEqual(f.get("bg"), "lightyellow", f)
        x, y, w, h = field(tree, "b").box()
        self.assertNotIn((0, 0, 205), picture.colours((x - 2, y - 2, w + 4, h + 4)))
        self.assertEqual(picture.height_at(320), height)
        # A prompt stands on its line in the window.
        self.keys("p")
        tree = self.wait_tree(lambda t: one(t, "Label", ".prompt.q").get("text") == "Name: " and
                              one(t, "Label", ".prompt.q").get("xy"), "the prompt")
        self.assertTrue(inside(one(tree, "Frame", ".prompt"), one(tree, "Frame", ".s")))
        same_size("steady-prompt")
        self.keys("o", "k", "Return")
        self.wait_tree(lambda t: menu_waits(t) and "P|ok|done" in self.events(), "the answer")
        same_size("steady-end")
        self.keys("q")
        self.finish()
        self.assertEqual(self.events(), ["BM", "C|Error", "C|Input", "BI", "BF|a", "AF|a|x",
                                         "BF|b", "AF|b|y", "AI", "C|Prompt", "P|ok|done",
                                         "C|Quit", "end"])


if __name__ == "__main__":
    need(*xk.TOOLS)
    wt.DRIVER, xk.TOVASM = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest_main(verbosity=2)
