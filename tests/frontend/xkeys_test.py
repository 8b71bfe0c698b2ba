"""Dialogs on the real front end, driven by real X events: the staged
runner runs a p-code program (a MENU, an INPUT on a compiled form, a
DISPLAY ARRAY) with the project's Tk script in wish under Xvfb, through
the display daemon that the runner starts; xdotool types keys into the
runner's toplevel and clicks with the mouse on menu options, fields, list
rows and the scroll bar. The program's handlers write the events and the
final values to a channel file; the test checks their order, and what
the front end shows between the steps in the script's widget tree. A
screenshot of each dialog is kept under the build tree's test-artefacts/.

    xkeys_test.py GIDRIVER TOVASM [GROUP]    (GROUP: a test class or method)

The widget tree comes from a second runner (the test driver gidriver) on
the same daemon: it hides its own toplevel, has the script dump the tree
with the screen places of the widgets, and leaves. Skipped (the rule of
tests/lib/needtools.py) when xdotool, wish or Xvfb is missing."""
import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "dialogs"))
sys.path.insert(0, HERE)

TOOLS = ("xdotool", "wish", "Xvfb", "xwd")

import wish_test as wt  # noqa: E402
from needtools import need, unittest_main  # noqa: E402
import dialogprograms as dp  # noqa: E402
from dialogprograms import LASTKEY, call, exit_dialog, loc, log, loop  # noqa: E402

TOVASM = None
# The longest wait for the front end or the runner: it only bounds a
# failure (a runner under the sanitizers on a loaded machine, a daemon
# and wish that start with it, may take seconds for a step).
PATIENCE = 60.0
# Where the pointer waits between clicks: off the runner's toplevel, so
# that no window mapped over it (the tree's driver) sends it crossings.
PARK = ("1020", "764")


# --- the widget tree ---------------------------------------------------------------------


def tcl_word(text, i):
    """The Tcl word of text at i (braced, or up to a blank) and the index
    after it; braces nest, a backslash keeps the next character."""
    if text[i] == "{":
        depth, j = 0, i
        while j < len(text):
            if text[j] == "\\":
                j += 2
                continue
            depth += {"{": 1, "}": -1}.get(text[j], 0)
            j += 1
            if depth == 0:
                return text[i + 1:j - 1], j
        raise ValueError("unbalanced braces: %r" % text)
    out, j = "", i
    while j < len(text) and text[j] != " ":
        if text[j] == "\\" and j + 1 < len(text):
            j += 1
        out += text[j]
        j += 1
    return out, j


def tcl_list(text):
    words, i = [], 0
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        word, i = tcl_word(text, i)
        words.append(word)
    return words


class Widget:
    """A line of the tree: path, class and the key=value items."""

    def __init__(self, path, cls, items):
        self.path, self.cls, self.items = path, cls, items

    def get(self, key, default=None):
        return self.items.get(key, default)

    def box(self):
        assert "xy" in self.items, "%s is not shown" % self.path
        return tuple(int(v) for v in self.items["xy"].split(","))

    def __repr__(self):
        return "%s %s %s" % (self.path, self.cls, self.items)


def parse_tree(text):
    """{path: Widget} of a dump with screen places."""
    widgets, stack = {}, []
    for line in text.splitlines():
        depth = (len(line) - len(line.lstrip(" "))) // 2
        name, cls, rest = (line.strip().split(" ", 2) + [""])[:3]
        items, i = {}, 0
        while i < len(rest):
            if rest[i] == " ":
                i += 1
                continue
            eq = rest.index("=", i)
            items[rest[i:eq]], i = tcl_word(rest, eq + 1)
        del stack[depth:]
        stack.append(name)
        path = "." + ".".join(stack)
        widgets[path] = Widget(path, cls, items)
    return widgets


# --- the runner and the front end ---------------------------------------------------------


class XCase(wt.DaemonCase):
    """A program in the staged runner on the front end, and the X events."""
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.xenv = dict(os.environ, DISPLAY=self.x.name)
        self.runner = None
        self.trees = 0

    def run_program(self, listing, forms):
        """Assembles the listing and compiles the forms in the work
        directory, and starts the runner on them (it starts the daemon)."""
        with open(os.path.join(self.dir, "prog.lst"), "w") as f:
            f.write(listing)
        subprocess.run([TOVASM, os.path.join(self.dir, "prog.lst"),
                        os.path.join(self.dir, "prog.pzx")], check=True)
        for name, text in forms.items():
            with open(os.path.join(self.dir, name + ".per"), "w") as f:
                f.write(text)
            p = subprocess.run([os.path.join(wt.BIN, "tovform"), "-s", name + ".per"], cwd=self.dir,
                               env=self.env, capture_output=True)
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.err = open(os.path.join(self.dir, "err"), "wb")
        self.addCleanup(self.err.close)
        self.runner = subprocess.Popen([os.path.join(wt.BIN, "tovrun"), "prog.pzx"], cwd=self.dir,
                                       env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=self.err)
        self.addCleanup(self.end, self.runner)
        # The runner has started the daemon and is connected once its
        # program logs (the tree's driver, a second runner, must neither
        # start a daemon of its own nor be the daemon's last runner).
        self.wait_events(1)
        self.assertTrue(wt.daemon_listening(self.number))

    def read(self, name):
        try:
            with open(os.path.join(self.dir, name), encoding="latin-1") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def events(self):
        return [line.rstrip("|") for line in self.read("events").splitlines()]

    def context(self):
        return "events: %s\nrunner: %s" % (self.events(), self.read("err"))

    def wait_events(self, n):
        """The events once there are n of them (or the runner ended)."""
        end = time.time() + PATIENCE
        while len(self.events()) < n and self.runner.poll() is None and time.time() < end:
            time.sleep(0.02)
        events = self.events()
        self.assertGreaterEqual(len(events), n, self.context())
        return events

    def finish(self):
        """The runner's end: status 0."""
        try:
            self.runner.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.fail("the runner did not end\n" + self.context())
        self.assertEqual(self.runner.returncode, 0, self.context())

    # The widget tree.

    def tree(self):
        """The runner's widgets, by path below its toplevel (".s.w_w..."),
        as the script shows them now."""
        self.trees += 1
        path = os.path.join(self.dir, "tree%d" % self.trees)
        code, err = self.run_driver("dumper%d" % self.trees, [
            "connect", "raw wm withdraw [tovTop]", "raw tovDumpTree %s 1" % path,
            "retrieve tovScriptVersion", "exit 0"], timeout=PATIENCE)
        self.assertEqual(code, 0, err)
        widgets = parse_tree(self.tree_text(path))
        # The driver's toplevel is hidden before the dump (its driver is
        # gone now); the runner's is the one shown.
        tops = [w for w in widgets.values() if w.cls == "Toplevel" and w.get("xy")]
        self.assertLessEqual(len(tops), 1, tops)
        if not tops:
            return {}  # not shown yet
        top = tops[0].path
        self.title = tops[0].get("title")
        self.top = tops[0]
        return {p[len(top):]: w for p, w in widgets.items() if p.startswith(top + ".")}

    def tree_text(self, path):
        with open(path, encoding="latin-1") as f:
            return f.read()

    def wait_tree(self, check, what):
        """The tree once check(tree) holds."""
        end = time.time() + PATIENCE
        while True:
            tree = self.tree()
            try:
                if check(tree):
                    return tree
            except LookupError:
                pass  # not there yet
            if time.time() > end or self.runner.poll() is not None:
                self.fail("no %s:\n%s\n%s" % (what, "\n".join(map(repr, tree.values())),
                                                 self.context()))
            time.sleep(0.05)

    def screenshot(self, name):
        path = os.path.join(wt.ARTEFACTS, "frontend-xkeys-%s.png" % name)
        self.x.screenshot(path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    # X events.

    def xdo(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.xenv, capture_output=True, text=True,
                           timeout=PATIENCE)
        self.assertEqual(r.returncode, 0, "xdotool %s: %s" % (" ".join(args), r.stderr))
        return r.stdout

    def focus(self):
        """The keyboard's focus on the runner's toplevel (no window manager
        gives it): the X window that carries its title holds it."""
        if not getattr(self, "title", None):
            self.tree()
        end = time.time() + PATIENCE
        while True:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % self.title],
                               env=self.xenv, capture_output=True, text=True, timeout=PATIENCE)
            found = r.stdout.split()
            if len(found) == 1:
                break
            self.assertLess(time.time(), end, "the toplevel %r is not one window: %s"
                            % (self.title, found))
            time.sleep(0.05)
        self.xdo("windowfocus", "--sync", found[0])

    def keys(self, *names):
        self.focus()
        self.xdo("key", "--delay", "40", *names)

    def move(self, widget, dx=None, dy=None):
        x, y, w, h = widget.box()
        self.xdo("mousemove", "--sync", str(x + (w // 2 if dx is None else dx)),
                 str(y + (h // 2 if dy is None else dy)))

    def click(self, widget, dx=None, dy=None):
        """A click of the first button in widget (at dx, dy from its corner,
        else in its middle); then the pointer is parked. No toplevel of the
        tree's drivers may lie over the runner's then."""
        end = time.time() + PATIENCE
        while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^gidriver$"],
                             env=self.xenv, capture_output=True, timeout=PATIENCE).stdout.split():
            self.assertLess(time.time(), end, "a driver's toplevel stays shown")
            time.sleep(0.05)
        self.move(widget, dx, dy)
        self.xdo("click", "1")
        self.xdo("mousemove", "--sync", *PARK)


def field(tree, name):
    """The entry of a form field (one row) in the tree."""
    found = [w for p, w in tree.items() if w.cls == "Entry" and p.rsplit(".", 1)[1].startswith(
        "f_%s_" % name) and p.rsplit("_", 1)[1].isdigit()]
    return only(found, name)


def only(found, what):
    """The one widget found (LookupError for none or several)."""
    if len(found) != 1:
        raise LookupError("%s: %s" % (what, found))
    return found[0]


def listbox(tree, name):
    found = [w for p, w in tree.items() if w.cls == "Listbox" and p.rsplit(".", 1)[1].startswith(
        "f_%s_" % name)]
    return only(found, name)


def one(tree, cls, suffix):
    return only([w for p, w in tree.items() if w.cls == cls and p.endswith(suffix)], suffix)


def layout_faults(tree):
    """What a user could not read in the tree: shown texts, fields, lists
    and buttons whose boxes intersect, and texts of a field's line whose
    text does not share the field's baseline (Tk centres a text in its
    box: the same top and height)."""
    faults = ["%s over %s" % pair for pair in boxes_apart(tree)]
    for e in [w for w in tree.values() if w.cls == "Entry" and w.get("xy") and w.get("at")]:
        line = e.get("at").split(",")[0]
        parent = e.path.rsplit(".", 1)[0]
        for w in tree.values():
            if (w.cls == "Label" and w.get("xy") and w.path.rsplit(".", 1)[0] == parent and
                    (w.get("at") or ",").split(",")[0] == line):
                if (w.box()[1], w.box()[3]) != (e.box()[1], e.box()[3]):
                    faults.append("%s not on the baseline of %s" % (w.path, e.path))
    return faults


# --- MENU ------------------------------------------------------------------------------------

# The events: BEFORE MENU 1, the options 2 to 4, ON KEY F1 5.
MENU_OPTIONS = [("Add", "Add a row"), ("Browse", "Browse rows"), ("Exit", "Leave")]


class Menu(XCase):
    def test_keys_clicks_and_the_pointer_in_a_menu(self):
        handlers = {
            1: log("BM"),
            2: log("C", "Add"),
            3: log("C", "Browse"),
            4: log("C", "Exit") + exit_dialog("h", "M"),
            5: log("KEY", LASTKEY),
        }
        body = (call("rts_deferInterrupt") + dp.open_window("w", 2, 3, 10, 60) +
                dp.menu_statement("h", "Main", MENU_OPTIONS, ["F1"]) + loop("h", "M", handlers) +
                call("window_F_close", "w") + log("closed"))
        self.run_program(dp.program([("h", "ObjectP")], body), {})

        def option(tree, event):
            return one(tree, "Button", ".m_Main.o.o%d" % event)

        def waits(tree):
            return one(tree, "Frame", ".m_Main").get("waits") == "1"

        def highlighted(event, comment):
            return lambda t: (option(t, event).get("relief") == "sunken" and waits(t) and
                              one(t, "Label", ".m_Main.comment").get("text") == comment)

        # The options by their events, the first highlighted with its
        # comment below, and the menu waits for a choice.
        tree = self.wait_tree(highlighted(2, "Add a row"), "the menu")
        self.screenshot("menu-start")
        self.assertEqual(layout_faults(tree), [])
        self.assertEqual(self.wait_events(1), ["BM"])
        self.assertEqual(one(tree, "Label", ".m_Main.o.title").get("text"), "Main")
        self.assertEqual([option(tree, e).get("text") for e in (2, 3, 4)], ["Add", "Browse", "Exit"])
        # A key moves the highlight; a letter chooses the one option it
        # starts.
        self.keys("Right")
        self.wait_tree(highlighted(3, "Browse rows"), "Browse highlighted")
        self.screenshot("menu-browse")
        self.keys("b")
        self.wait_events(2)
        # The options are never drawn disabled (greyed out).
        tree = self.tree()
        self.assertEqual({option(tree, e).get("state") for e in (2, 3, 4)}, {"normal"})
        # A click on an option chooses it (once the menu is back).
        tree = self.wait_tree(waits, "the menu back")
        self.click(option(tree, 2))
        self.wait_events(3)
        self.keys("F1")
        self.wait_events(4)
        # The pointer on an option highlights it; Return chooses it.
        tree = self.wait_tree(waits, "the menu back")
        self.move(option(tree, 4))
        self.wait_tree(highlighted(4, "Leave"), "Exit highlighted by the pointer")
        self.screenshot("menu")
        self.xdo("mousemove", "--sync", *PARK)
        self.keys("Return")
        self.finish()
        self.assertEqual(self.events(), ["BM", "C|Browse", "C|Add", "KEY|3000", "C|Exit", "closed",
                                         "end"])


# --- INPUT -----------------------------------------------------------------------------------


class Input(XCase):
    def test_typing_and_clicking_in_a_form(self):
        names = ["a", "b", "c", "d"]
        locals_ = [("h", "ObjectP")] + [(n, "CHAR(5)") for n in names]
        handlers = dp.input_handlers("h", "L", e4=log("AI", *[loc(n) for n in names]) +
                                     exit_dialog("h", "L"))
        body = (call("rts_deferInterrupt") + dp.open_window("w", 2, 3, 10, 60) +
                dp.show_form("grid") + dp.input_statement("h", names, names, " ".join(names), ("F2",)) +
                loop("h", "L", handlers) + call("window_F_close", "w") + log("closed"))
        self.run_program(dp.program(locals_, body), {"grid": dp.GRID_FORM})

        def value(name, text):
            return lambda t: field(t, name).get("value") == text

        def current(name, cursor):
            return lambda t: (field(t, name).get("current") == "1" and
                              field(t, name).get("cursor") == str(cursor))

        self.assertEqual(self.wait_events(2), ["BI", "BF|a"])
        tree = self.wait_tree(current("a", 0), "a current")
        self.assertEqual(layout_faults(tree), [])
        self.screenshot("input-start")
        # Typed keys are edited by the runner, which shows the text and
        # moves the cursor; the current field is the one marked.
        self.keys("x", "y")
        tree = self.wait_tree(lambda t: value("a", "xy")(t) and current("a", 2)(t), "xy in a")
        self.keys("Left")
        self.wait_tree(current("a", 1), "the cursor moved left")
        self.keys("Tab", "h", "e", "l", "l", "o")
        tree = self.wait_tree(lambda t: value("b", "hello")(t) and current("b", 5)(t), "hello in b")
        self.assertEqual([field(tree, n).get("current") for n in "acde"], ["0"] * 4)
        self.screenshot("input-typed")
        # A click on the NOENTRY field does nothing; on d it moves there.
        self.click(field(tree, "e"))
        self.click(field(tree, "d"))
        self.keys("a", "b", "c", "d")
        tree = self.wait_tree(value("d", "abcd"), "abcd in d")
        self.assertEqual(self.events()[-2:], ["AF|b|hello", "BF|d"])
        # A click in the current field only puts the cursor there: after
        # the first character (a quarter into the second, the nearest gap).
        top = one(tree, "Frame", ".s")
        cw = top.box()[2] // 80
        inset = (field(tree, "d").box()[2] - 5 * cw) // 2
        self.click(field(tree, "d"), dx=inset + cw + cw // 4)
        self.keys("Z")
        tree = self.wait_tree(value("d", "aZcd"), "aZcd in d")
        # Control-X reaches the runner, whose editor deletes the character
        # under the cursor (the entry's own cut must not take the key).
        self.keys("ctrl+x")
        tree = self.wait_tree(lambda t: value("d", "aZd")(t) and current("d", 2)(t), "aZd in d")
        self.screenshot("input")
        # Back to a by a click; an ON KEY there; accept.
        self.click(field(tree, "a"))
        self.keys("F2")
        self.wait_events(9)
        self.keys("Escape")
        self.finish()
        self.assertEqual(self.events(), [
            "BI", "BF|a", "AF|a|xy", "BF|b", "AF|b|hello", "BF|d", "AF|d|aZd", "BF|a",
            "KEY|a|3001", "AF|a|xy", "AI|xy|hello||aZd", "closed", "end"])


    def test_a_form_shown_again_is_blank(self):
        names = ["a", "b", "c", "d"]
        locals_ = [("h", "ObjectP")] + [(n, "CHAR(5)") for n in names]
        handlers = dp.input_handlers("h", "L", e4=log("AI", *[loc(n) for n in names]) +
                                     exit_dialog("h", "L"))
        # Another form with a value, then this one with a value, DISPLAY
        # FORM of it again, INPUT WITHOUT DEFAULTS.
        body = (call("rts_deferInterrupt") + dp.open_window("w", 2, 3, 10, 60) +
                dp.show_form("wide") + call("rts_displayTo", ["BOB"], ["a"], []) +
                dp.show_form("grid") + call("rts_displayTo", ["ANN"], ["b"], []) +
                call("rts_formDisplay", "grid", []) +
                dp.input_statement("h", names, names, " ".join(names), ("F2",), without_defaults=1) +
                loop("h", "L", handlers) + call("window_F_close", "w") + log("closed"))
        self.run_program(dp.program(locals_, body), {"grid": dp.GRID_FORM, "wide": WIDE_FORM})
        self.assertEqual(self.wait_events(2), ["BI", "BF|a"])
        tree = self.wait_tree(lambda t: field(t, "a").get("current") == "1", "a current")
        self.screenshot("input-form-again")
        self.assertEqual([field(tree, n).get("value") for n in "abcde"], [""] * 5)
        # The texts of the window: the labels of this form alone.
        labels = sorted(w.get("text").strip() for p, w in tree.items() if w.cls == "Label" and
                        p.startswith(".s.w_w.") and w.get("text").strip())
        self.assertEqual(labels, ["A", "B", "C", "D", "E"])
        self.assertEqual(layout_faults(tree), [])
        self.keys("Escape")
        self.finish()
        self.assertEqual(self.events(), ["BI", "BF|a", "AF|a", "AI", "closed", "end"])


# The fields of GRID_FORM at other places, with other labels.
WIDE_FORM = r"""DATABASE formonly
SCREEN
{
 First  [a    ]  Second [b    ]  Third [c    ]
 Fourth [d    ]  Fifth  [e    ]
}
END
ATTRIBUTES
a = formonly.a TYPE CHAR;
b = formonly.b TYPE CHAR;
c = formonly.c TYPE CHAR;
d = formonly.d TYPE CHAR;
e = formonly.e TYPE CHAR;
END
"""


class InputLargeFont(Input):
    """The same dialogs with the user's own larger font (the X resource
    "*tovFont" in ~/.Xdefaults, which wish reads when the display has no
    resources of its own)."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.dir, ".Xdefaults"), "w") as f:
            f.write("*tovFont: Monospace 20\n")
        self.env["HOME"] = self.dir

    def screenshot(self, name):
        super().screenshot("large-" + name)


# --- DISPLAY ARRAY ---------------------------------------------------------------------------


class DisplayArray(XCase):
    def test_keys_rows_and_the_scroll_bar(self):
        self.run_program(*dp.display_array(20, 12))

        def rows(tree, name):
            return [r.strip() for r in tcl_list(listbox(tree, name).get("rows"))]

        def showing(first, selected):
            want_n = [str(10 * k) for k in range(first, first + 5)]
            want_nm = ["row%d" % k for k in range(first, first + 5)]
            return lambda t: (rows(t, "n") == want_n and rows(t, "nm") == want_nm and
                              listbox(t, "nm").get("selected") == str(selected))

        tree = self.wait_tree(showing(1, 0), "rows 1 to 5")
        self.assertEqual(self.wait_events(2), ["BR|1|1|12", "BD|12"])
        # The scroll bar right of the rows: 12 rows, 5 shown from the first.
        bar = one(tree, "Scrollbar", ".s_sa")
        n, nm = listbox(tree, "n"), listbox(tree, "nm")
        self.assertGreaterEqual(bar.box()[0], nm.box()[0] + nm.box()[2])
        self.assertEqual(bar.box()[1], n.box()[1])
        self.assertEqual(bar.get("shows"), "0.0,%s" % (5 / 12))
        # Keys move the current row; a click on a row makes it current.
        self.keys("Down", "Down")
        tree = self.wait_tree(showing(1, 2), "the third row current")
        nm = listbox(tree, "nm")
        self.click(nm, dy=nm.box()[3] * 7 // 10)  # the fourth of five lines
        tree = self.wait_tree(showing(1, 3), "the fourth row current")
        # The scroll bar's lower arrow: one row further (the current row
        # goes with the rows); a click below the slider (which covers the
        # upper half of the trough between the arrows): one page.
        bar = one(tree, "Scrollbar", ".s_sa")
        width, height = bar.box()[2:]
        self.click(bar, dy=height - width // 2)
        tree = self.wait_tree(showing(2, 3), "rows 2 to 6")
        self.click(bar, dy=width + (height - 2 * width) * 3 // 4)
        tree = self.wait_tree(showing(7, 3), "rows 7 to 11")
        self.assertEqual(one(tree, "Scrollbar", ".s_sa").get("shows"),
                         "%s,%s" % (6 / 12, 11 / 12))
        self.screenshot("array")
        self.keys("F5")
        self.assertEqual(self.wait_events(13)[-1], "KEY|10|0")
        self.click(one(tree, "Scrollbar", ".s_sa"), dy=width // 2)  # the upper arrow
        tree = self.wait_tree(showing(6, 3), "rows 6 to 10")
        # The slider (rows 6 to 10 of 12) dragged past the top: the first
        # rows.
        bar = one(tree, "Scrollbar", ".s_sa")
        self.move(bar, dy=width + (height - 2 * width) * 15 // 24)
        self.xdo("mousedown", "1")
        self.xdo("mousemove_relative", "--sync", "--", "0", str(-height))
        self.xdo("mouseup", "1")
        self.xdo("mousemove", "--sync", *PARK)
        self.wait_tree(showing(1, 3), "rows 1 to 5 again")
        self.keys("Escape")
        self.finish()
        self.assertEqual(self.events(), [
            "BR|1|1|12", "BD|12", "AR|1", "BR|2|2|12", "AR|2", "BR|3|3|12", "AR|3", "BR|4|4|12",
            "AR|4", "BR|5|4|12", "AR|5", "BR|10|4|12", "KEY|10|0", "AR|10", "BR|9|4|12", "AR|9",
            "BR|4|4|12", "AR|4", "AD|4|4", "after|4|12", "closed", "end"])


# --- the demo application ----------------------------------------------------------------------

DEMO = os.path.join(HERE, "..", "..", "scripts", "demo")


def boxes_apart(tree, kinds=("Entry", "Label", "Listbox", "Button")):
    """The pairs of shown widgets of these kinds whose screen boxes
    intersect (none when the layout is sound)."""
    shown = [w for w in tree.values() if w.cls in kinds and w.get("xy")]
    pairs = []
    for i, a in enumerate(shown):
        ax, ay, aw, ah = a.box()
        for b in shown[i + 1:]:
            bx, by, bw, bh = b.box()
            if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                pairs.append((a.path, b.path))
    return pairs


def runner_connected(number):
    """Whether a connection to the daemon's port is established."""
    port = ":%04X" % (6400 + number)
    with open("/proc/net/tcp") as f:
        return any(l.split()[2].endswith(port) and l.split()[3] == "01" for l in f.readlines()[1:])


def inside(inner, outer):
    ix, iy, iw, ih = inner.box()
    ox, oy, ow, oh = outer.box()
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


class Demo(XCase):
    """The demo application (scripts/demo) on the front end: its menu, the
    bordered Add window with its form, an SQL error shown with ERROR and
    cleared by the next key."""

    def test_the_demo_application(self):
        for name in ("customer.per",):
            shutil.copy(os.path.join(DEMO, name), self.dir)
        with open(os.path.join(DEMO, "demo.sql")) as f:
            subprocess.run(["sqlite3", os.path.join(self.dir, "demo.db")], stdin=f, check=True)
        env = dict(self.env, DBPATH=".", TOVDBPATH=".")
        for cmd in (["tovschema", "demo"], ["tovform", "-s", "customer.per"]):
            p = subprocess.run([os.path.join(wt.BIN, cmd[0])] + cmd[1:], cwd=self.dir, env=env,
                               capture_output=True)
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        subprocess.run([TOVASM, os.path.join(DEMO, "demo.lst"), os.path.join(self.dir, "demo.pzx")],
                       check=True)
        self.err = open(os.path.join(self.dir, "err"), "wb")
        self.addCleanup(self.err.close)
        self.runner = subprocess.Popen([os.path.join(wt.BIN, "tovrun-sqlite"), "demo.pzx"],
                                       cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=self.err)
        self.addCleanup(self.end, self.runner)
        # The runner has started the daemon and is connected to it (the
        # tree's driver must neither start a daemon of its own nor be the
        # daemon's last runner).
        self.assertTrue(wt.wait_for(lambda: runner_connected(self.number) or
                                    self.runner.poll() is not None, PATIENCE), self.context())
        self.assertTrue(runner_connected(self.number), self.context())

        def option(tree, event):
            return only([w for p, w in tree.items() if w.cls == "Button" and
                         p.endswith(".o.o%d" % event)], "option %d" % event)

        tree = self.wait_tree(lambda t: option(t, 2).get("text") == "Add", "the menu")
        self.screenshot("demo-menu")
        self.assertEqual(layout_faults(tree), [])
        self.keys("a")
        tree = self.wait_tree(lambda t: field(t, "f000").get("current") == "1", "the Add window")
        self.screenshot("demo-add")
        # The window's frame lies whole on the screen, and everything of
        # the window inside it.
        frame = one(tree, "Frame", ".w_w_add")
        self.assertTrue(inside(frame, tree[".s"]), frame)
        for w in tree.values():
            if w.path.startswith(".s.w_w_add.") and w.get("xy"):
                self.assertTrue(inside(w, frame), "%s outside %s" % (w, frame))
        self.assertEqual(layout_faults(tree), [])
        # A click on a field (its tag f003 is not its column's name) moves
        # there, and back to the number.
        self.click(field(tree, "f003"))
        tree = self.wait_tree(lambda t: field(t, "f003").get("current") == "1", "the phone field")
        self.screenshot("demo-clicked")
        self.click(field(tree, "f000"))
        self.wait_tree(lambda t: field(t, "f000").get("current") == "1", "the number again")
        self.keys("1", "0", "1", "Tab", "T", "w", "i", "c", "e", "Tab")
        tree = self.wait_tree(lambda t: field(t, "f001").get("value").strip() == "TWICE" and
                              field(t, "f002").get("current") == "1", "TWICE in the name")
        self.screenshot("demo-typed")
        size = self.top.box()
        self.keys("Escape")
        tree = self.wait_tree(lambda t: "not added" in one(t, "Label", ".err").get("text"),
                              "the SQL error")
        self.screenshot("demo-error")
        # The next key clears the error; the window keeps its size.
        self.keys("Right")
        tree = self.wait_tree(lambda t: one(t, "Label", ".err").get("text") == "",
                              "the error gone")
        self.screenshot("demo-error-gone")
        self.assertEqual(self.top.box(), size)
        self.keys("e")
        self.finish()


if __name__ == "__main__":
    need(*TOOLS)
    wt.DRIVER, TOVASM = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest_main(verbosity=2)
