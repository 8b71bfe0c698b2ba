#!/usr/bin/env python3
"""The library program's help session, run by the staged runner: a help
text with empty lines and more lines than a page, shown by SHOWHELP and by
the help key of an INPUT over a form. The text comes whole in a bordered
window over the screen, a page at a time; Space or Return shows the next
page, Escape or Control-C (interrupts deferred) leaves, and the screen
under it comes back as it was. In tmux, on a front end played by Python
over the runner's standard streams (also the report viewer, which pages
the same way), and in the Tk front end under Xvfb.

    help_pager.py TOVASM STAGE
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
import dialogs_tmux  # noqa: E402
from dialogprograms import (GRID_FORM, INT_FLAG, call, exit_dialog, log, loc, loop,  # noqa: E402
                            program, result, show_form, write_program)
from frontpeer import serve_front_end  # noqa: E402
from needtools import require, unittest_main  # noqa: E402
from scriptedpeer import INTERRUPT, FrontEnd  # noqa: E402
from wishrun import WishRunner  # noqa: E402

TOVASM = STAGE = None
LIMIT = 60

# Message 1: 40 lines, every seventh empty (the first at line 7); more
# than the 21 text rows of a page on a 24-line screen.
TEXT = ["" if i % 7 == 0 else "help line %d" % i for i in range(1, 41)]
PAGE = 21


def messages():
    """The runtime's own texts of the pager prompts (from the sources)."""
    texts, number = {}, None
    with open(os.path.join(HERE, "..", "..", "msg", "rts", "pcode.msg"), encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("."):
                number = int(line[1:])
            elif number is not None:
                texts.setdefault(number, line)
    return texts[-6420], texts[-6421]


MORE, END = messages()


def help_file(d):
    with open(os.path.join(d, "app.msg"), "w") as f:
        f.write(".1\n" + "\n".join(TEXT) + "\n.2\nshort\n")
    subprocess.run([os.path.join(STAGE, "bin", "tovmkmsg"), os.path.join(d, "app.msg"),
                    os.path.join(d, "app.cmg")], check=True)


def at(text, line, col):
    return call("rts_displayAt", [text], line, col, [])


def showhelp_program():
    """SHOWHELP 1 over a text on the screen; then int_flag and a key."""
    body = (call("rts_deferInterrupt") + call("rts_optionsSet", [21, "app.cmg"])
            + at("under the help", 5, 3) + call("showhelp", 1)
            + log("after", INT_FLAG) + at("after help", 6, 3)
            + log("key", result("tov_getkey")))
    return program([], body), {}


def showhelp_then_getkey_program():
    """SHOWHELP 1 over a text on the screen, then at once tov_getkey: no
    statement draws between them."""
    body = (call("rts_deferInterrupt") + call("rts_optionsSet", [21, "app.cmg"])
            + at("under the help", 5, 3) + call("showhelp", 1) + log("after")
            + log("key", result("tov_getkey")))
    return program([], body), {}


def input_program():
    """INPUT of two fields with HELP 1 (help key Control-W); AFTER INPUT
    logs the values."""
    locals_ = [("h", "ObjectP"), ("a", "CHAR(5)"), ("b", "CHAR(5)")]
    body = (call("rts_deferInterrupt") + call("rts_optionsSet", [21, "app.cmg"])
            + show_form("grid")
            + call("rts_input", loc("h"), [loc("a"), loc("b")], 0, ["a", "b"], [8], [5, 1])
            + loop("h", "L", {1: log("AI", loc("a"), loc("b"), INT_FLAG) + exit_dialog("h", "L")}))
    return program(locals_, body), {"grid": GRID_FORM}


class Terminal(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        require(self, "tmux")

    def run_in_tmux(self, made):
        listing, forms = made
        return dialogs_tmux.Run(self, listing, forms, setup=help_file)

    @staticmethod
    def inside(rows):
        """The window's text rows (inside its border), right blanks cut."""
        return [r[1:79].rstrip() for r in rows[1:23]]

    def check_page(self, rows, lines, prompt):
        self.assertTrue(rows[0].startswith("l") and rows[23].startswith("m"), "\n".join(rows))
        want = lines + [""] * (PAGE - len(lines)) + [prompt]
        self.assertEqual(self.inside(rows), want, "\n".join(rows))

    def test_showhelp_pages_and_the_screen_back(self):
        run = self.run_in_tmux(showhelp_program())
        rows = run.waitRow(22, MORE)
        self.check_page(rows, TEXT[:PAGE], MORE)
        run.type("x")  # not a key of the pager
        run.type("Enter")
        rows = run.waitRow(22, END)
        self.check_page(rows, TEXT[PAGE:], END)
        run.type("Space")
        rows = run.waitRow(5, "after help")
        self.assertEqual(rows[4].rstrip(), "  under the help")
        self.assertNotIn("help line", "".join(rows))
        run.type("q")
        self.assertEqual(run.waitEvents(3), ["after|0", "key|113", "end"])
        run.finish()

    def test_escape_and_control_c_leave_at_once(self):
        for key in ("Escape", "C-c"):
            with self.subTest(key=key):
                run = self.run_in_tmux(showhelp_program())
                run.waitRow(22, MORE)
                run.type(key)
                rows = run.waitRow(5, "after help")
                self.assertEqual(rows[4].rstrip(), "  under the help")
                run.type("q")
                # The interrupt that left the help is not the program's.
                self.assertEqual(run.waitEvents(3), ["after|0", "key|113", "end"])
                run.finish()

    def test_the_screen_under_the_help_is_back_before_the_next_key(self):
        for key in ("Escape", "Space"):
            with self.subTest(key=key):
                run = self.run_in_tmux(showhelp_then_getkey_program())
                run.waitRow(22, MORE)
                if key == "Space":
                    run.type("Space")
                    run.waitRow(22, END)
                run.type(key)
                run.waitEvents(1)
                # The program now waits in tov_getkey: the box is gone.
                rows = run.wait(lambda rows: "help line" not in "".join(rows), "the screen back")
                self.assertEqual(rows[4].rstrip(), "  under the help")
                self.assertEqual("".join(rows).strip(), "under the help")
                run.type("q")
                self.assertEqual(run.waitEvents(3), ["after", "key|113", "end"])
                run.finish()

    def test_help_key_in_input_over_a_form(self):
        run = self.run_in_tmux(input_program())
        run.waitRow(2, "A [")
        run.type("x", "y")
        before = run.wait(lambda rows: "xy" in rows[2], "the typed text")
        run.type("C-w")
        rows = run.waitRow(22, MORE)
        self.check_page(rows, TEXT[:PAGE], MORE)
        run.type("Space")
        run.waitRow(22, END)
        run.type("Enter")
        after = run.wait(lambda rows: "help line" not in "".join(rows), "the form again")
        self.assertEqual(after, before)
        # The INPUT goes on where it was.
        run.type("z", "Escape")
        self.assertEqual(run.waitEvents(2), ["AI|xyz||0", "end"])
        run.finish()


class FrontEndPeerRun(unittest.TestCase):
    """SHOWHELP on a front end over the runner's standard streams: the
    window opens, the pages come as texts at their rows, keys from the
    front end turn them, and the window closes."""
    maxDiff = None

    def serve(self, listing, forms, answers):
        """Runs the listing on the peer with answers to its TaskWaits; the
        command lines, the events logged and the number of waits."""
        import shutil
        import tempfile
        d = tempfile.mkdtemp(prefix="tov-helppeer-")
        self.addCleanup(shutil.rmtree, d, True)
        write_program(d, listing, forms, TOVASM, STAGE)
        help_file(d)
        profile = os.path.join(d, "profile")
        with open(profile, "w") as f:
            f.write("gui.local.edit = 1\n")  # the runner asks for each key
        env = dict(os.environ, TOVDIR=STAGE, DBPATH=d, USERNAME="tester", TOVPROFILE=profile)
        for name in ("TOVSERVER", "TOVWINDOWID", "TOVRESDIR", "DISPLAY"):
            env.pop(name, None)
        front, code, err = serve_front_end([os.path.join(STAGE, "bin", "tovrun"), "prog.pzx"], env, d,
                                           lambda send, interrupt: FrontEnd(answers, send, interrupt), LIMIT)
        self.assertEqual(code, 0, err)
        events = []
        if os.path.exists(os.path.join(d, "events")):
            with open(os.path.join(d, "events"), encoding="latin-1") as f:
                events = [line.rstrip("\n|") for line in f]
        return front.lines, events, front.waits

    @staticmethod
    def pages(lines):
        """The screens of the pager window: (row, text) pairs shown between
        its clears, from its opening to its closing."""
        opened = [l for l in lines if l.startswith("WindowOpen tovpager")]
        pages, page = [], None
        for l in lines[lines.index(opened[-1]):] if opened else []:
            word = l.split(" ")[0]
            if word == "WindowClose" and "tovpager" in l:
                break
            if word == "WindowClear" and "tovpager" in l:
                page = None
            elif word == "DisplayAt":
                if page is None:
                    page = []
                    pages.append(page)
                row, text = l.split(" ", 3)[1], l.split('"')[1].replace("\\", "")
                page.append((int(row), text.rstrip()))
        return opened, pages

    def test_pages_on_the_front_end(self):
        lines, events, waits = self.serve(*showhelp_program(),
                                          ["key Return", "key space", "key q"])
        self.assertEqual(events, ["after|0", "key|113", "end"])
        opened, pages = self.pages(lines)
        # The pager window: bordered, over the 25 x 80 screen the runner
        # announced (23 x 78 inside); those before it found the screen's
        # size and were closed again.
        self.assertEqual(opened[-1].split(" ")[1:6], ["tovpager", "1", "1", "23", "78"])
        # Each page after a clear: the text's lines at their rows (an empty
        # line is a blank), the prompt on the last row.
        page = 22  # of the 23 rows, the last holds the prompt
        want_first = [(i, t) for i, t in enumerate(TEXT[:page])] + [(page, MORE)]
        want_last = [(i, t) for i, t in enumerate(TEXT[page:])] + [(page, END)]
        self.assertEqual(pages, [want_first, want_last])
        self.assertTrue(any(l.startswith("WindowClose tovpager") for l in lines), "\n".join(lines))
        self.assertEqual(waits, 3)

    def test_report_viewer_pages(self):
        # A report without an OUTPUT section while the front end is on: its
        # pages in the same pager, each on a screen of its own.
        sys.path.insert(0, os.path.join(HERE, "..", "report"))
        import repmodel
        from repprog import EVERY_ROW, PAGE_HEADER, listing
        desc = dict(params=[("w", "CHAR(6)"), ("n", "INTEGER")],
                    rows=[("r%d" % i, i) for i in range(25)],
                    config=[(7, 10), (5, 1), (6, 1), (3, 0)], start=("configured",),
                    sections={PAGE_HEADER: [("print", [("s", "Page"), ("pageno",)])],
                              EVERY_ROW: [("print", [("p", "w"), ("p", "n")])]})
        lines, _, waits = self.serve(listing(desc), {}, ["key space"] * 10)
        _, pages = self.pages(lines)
        model = repmodel.Model(dict(desc, start=("file", "x"))).output().decode("latin-1")
        report = [line.rstrip() for line in model.split("\n")[:-1]]
        want = [[(i, t) for i, t in enumerate(report[p:p + 10])] for p in range(0, len(report), 10)]
        for screen in want[:-1]:
            screen.append((22, MORE))
        want[-1].append((22, END))
        self.assertEqual(pages, want)
        self.assertEqual(waits, len(want))


class Wish(unittest.TestCase):
    """SHOWHELP with the project's Tk front end under Xvfb: the runner on
    its standard streams, wish on the other end, keys typed by xdotool into
    the runner's toplevel; the pager's window and texts read from the
    script's widget tree. A screenshot of the first page is kept under the
    build tree's test-artefacts/."""

    def test_pages_in_wish(self):
        import shutil
        import tempfile
        import threading
        import time
        require(self, "Xvfb", "wish", "xdotool", "xwd")
        from xvfb import ARTEFACTS, Display
        d = tempfile.mkdtemp(prefix="tov-helpwish-")
        self.addCleanup(shutil.rmtree, d, True)
        listing, forms = showhelp_program()
        write_program(d, listing, forms, TOVASM, STAGE)
        help_file(d)
        profile = os.path.join(d, "profile")
        with open(profile, "w") as f:
            f.write("gui.local.edit = 1\n")
        x = Display()
        self.addCleanup(x.stop)
        env = dict(os.environ, TOVDIR=STAGE, DBPATH=d, USERNAME="tester", TOVPROFILE=profile,
                   DISPLAY=x.name, TOVGUI="2")
        for name in ("TOVSERVER", "TOVWINDOWID", "TOVRESDIR"):
            env.pop(name, None)
        pair = WishRunner(STAGE, ["prog.pzx"], env, d)
        self.addCleanup(pair.stop)
        sent = []

        def relay():
            for raw in pair.runner.stdout:
                pair.send(raw)
                with pair.lock:
                    sent.append(raw.decode("latin-1"))
        threading.Thread(target=relay, daemon=True).start()

        def until(cond, what):
            end = time.time() + LIMIT
            while time.time() < end:
                with pair.lock:
                    if cond("".join(sent)):
                        return
                time.sleep(0.05)
            self.fail("no %s; the runner sent:\n%s" % (what, "".join(sent)))

        count = [0]

        def tree():
            count[0] += 1
            text = pair.dump_tree(os.path.join(d, "tree%d" % count[0]), LIMIT)
            self.assertIsNotNone(text, "no widget tree")
            return text

        def keys(*names):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^prog"],
                                   env=env, capture_output=True, text=True).stdout.split()
            self.assertEqual(len(found), 1, found)
            subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, check=True)
            subprocess.run(["xdotool", "key", "--delay", "40"] + list(names), env=env, check=True)

        def shown(text):
            """The texts of the pager window's labels, top to bottom."""
            lines = text.split("\n")
            start = next(i for i, l in enumerate(lines) if "w_tovpager " in l)
            depth = len(lines[start]) - len(lines[start].lstrip())
            labels = []
            for l in lines[start + 1:]:
                if len(l) - len(l.lstrip()) <= depth:
                    break
                if " Label " in l and "text=" in l:
                    t = l.split("text=", 1)[1].rsplit(" fg=", 1)[0]
                    labels.append(t[1:-1] if t.startswith("{") else t)
            return [t.rstrip() for t in labels if t.strip()]

        until(lambda text: "tovpager" in text and MORE in text.replace("\\", ""), "first page")
        first = tree()
        os.makedirs(ARTEFACTS, exist_ok=True)
        x.screenshot(os.path.join(ARTEFACTS, "dialogs-help-pager.png"))
        self.assertEqual(shown(first), [t for t in TEXT[:22] if t] + [MORE])
        keys("space")
        until(lambda text: END in text.replace("\\", ""), "last page")
        self.assertEqual(shown(tree()), [t for t in TEXT[22:] if t] + [END])
        keys("Return")
        until(lambda text: "after help" in text, "the end of the help")
        self.assertNotIn("w_tovpager ", tree())
        keys("q")
        code, err = pair.runner_ended(LIMIT)
        self.assertEqual(code, 0, err)
        with open(os.path.join(d, "events"), encoding="latin-1") as f:
            self.assertEqual([l.rstrip("\n|") for l in f], ["after|0", "key|113", "end"])


if __name__ == "__main__":
    TOVASM, STAGE = sys.argv[1], sys.argv[2]
    dialogs_tmux.TOVASM, dialogs_tmux.STAGE = TOVASM, STAGE
    del sys.argv[1:3]
    unittest_main(verbosity=2)
