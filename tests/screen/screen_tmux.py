#!/usr/bin/env python3
"""4GL programs (p-code listings assembled by the test assembler) that open
windows, show forms and texts, run by the staged tovrun in a tmux pane.
At each checkpoint the program waits for keys: the test sends Control-P,
which makes the runner dump what it shows (DBSCREENOUT, DBSCREENDUMP),
compares the pane (text and attributes) with the dump and with the
expected screen, and lets the program go on with another key.

    screen_tmux.py TOVASM STAGE GROUP       (GROUP: a test class or method)
"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmuxpane import TmuxPane, dumps, screen_mismatch, termcap_file  # noqa: E402
from listing import call, result  # noqa: E402
from needtools import need, unittest_main  # noqa: E402

TOVASM = STAGE = None

# --- listings -------------------------------------------------------------------------------


def open_window(name, line, col, h, w, attrs=()):
    return call("window_F_open", name, line, col, h, w, list(attrs))


def display_at(text, line, col, attrs=()):
    return call("rts_displayAt", [text] if not isinstance(text, list) else text, line, col,
                list(attrs))


def options(*pairs):
    return call("rts_optionsSet", list(pairs))


# A checkpoint: a Control-P (dump) and any other key to go on.
CHECKPOINT = ["call1 tov_getkey", "call0 rts_OpPop"] * 2

BORDER = (8, 0)
REVERSE, UNDERLINE, BLINK = 0x10, 0x20, 0x08


def program(steps):
    body = ["version 5", "module prog", "  function P_main 0 0"]
    for n, step in enumerate(steps):
        body.append("    line %d" % (n + 1))
        body += ["    " + s for s in step]
    return "\n".join(body + ["    ret", "  end", "end", ""])


# --- running ---------------------------------------------------------------------------------


def form_files(directory, sources):
    """Compiles form sources ({name: text}) in directory with the staged
    form compiler."""
    for name, text in sources.items():
        with open(os.path.join(directory, name + ".per"), "w") as f:
            f.write(text)
        p = subprocess.run([os.path.join(STAGE, "bin", "tovform"), "-s", name + ".per"],
                           cwd=directory, env=dict(os.environ, TOVDIR=STAGE),
                           capture_output=True)
        assert p.returncode == 0, p.stdout + p.stderr


class Run(TmuxPane):
    """The staged runner on a program in a pane of lines x cols."""

    def __init__(self, test, steps, lines=24, cols=80, env=None, forms=None, setup=None):
        def command(d):
            listing = os.path.join(d, "prog.lst")
            with open(listing, "w") as f:
                f.write(program(steps))
            subprocess.run([TOVASM, listing, os.path.join(d, "prog.pzx")], check=True)
            forms_dir = os.path.join(d, "forms")
            os.mkdir(forms_dir)
            form_files(forms_dir, forms or {})
            full = {"TERM": "tmux-sized", "TERMCAP": termcap_file(STAGE, d, lines, cols),
                    "TOVDIR": STAGE, "DBPATH": forms_dir,
                    "DBSCREENOUT": os.path.join(d, "out"),
                    "DBSCREENDUMP": os.path.join(d, "cells")}
            full.update(env or {})
            if setup:
                setup(d, full)
            exports = " ".join("%s='%s'" % kv for kv in full.items())
            return ("stty -g >{d}/before; cd {d}; env {e} {run} prog.pzx 2>{d}/err; "
                    "echo $? >{d}/rc; stty -g >{d}/after; exec sleep 600").format(
                        d=d, e=exports, run=os.path.join(STAGE, "bin", "tovrun"))
        self.checkpoints = 0
        TmuxPane.__init__(self, test, command, lines, cols, prefix="tov-screen-")
        self.test = test

    def waitText(self, row, text, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if text in self.text()[row]:
                return
            if self.read("rc"):
                break
            time.sleep(0.02)
        self.test.fail("no %r on row %d:\n%s\nerr: %s" % (text, row, "\n".join(self.text()),
                                                           self.read("err")))

    def checkpoint(self, marker_row, marker):
        """Waits for the marker, dumps the screen, checks the pane against
        the dump; returns the dumped text rows (the program waits)."""
        self.waitText(marker_row, marker)
        self.keys("C-p")
        self.checkpoints += 1
        row = self.cols + 1
        self.waitSize("out", self.checkpoints * self.lines * row, context=self.read("err"))
        self.settled("tovrun")  # the dump is whole once the program waits for the next key
        text, grid = dumps(self.path("out"), self.path("cells"), self.lines, self.cols)[-1]
        problem = screen_mismatch(self, grid, text)
        if problem:
            self.test.fail("checkpoint %d: %s" % (self.checkpoints, problem))
        self.grid = grid
        return text

    def go(self):
        self.keys("x")

    def finish(self, rc=0):
        status = self.waitFile("rc", context=self.read("err")).strip()
        self.test.assertEqual(status, str(rc), self.read("err"))
        self.test.assertEqual(self.waitFile("after"), self.waitFile("before"))
        return self.read("err")


def cell(grid, y, x):
    return grid[y][x]


GRAPHIC, CELL_REVERSE, CELL_UNDERLINE, CELL_BLINK = 0x800, 0x1000, 0x2000, 0x8000

CUSTOMER = r"""DATABASE formonly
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
"""


class Windows(unittest.TestCase):
    maxDiff = None

    def test_stack_borders_attributes_and_closing(self):
        steps = [
            display_at("screen text " + "=" * 60, 1, 1),
            display_at("bottom line", 24, 70),  # clipped at the right edge
            open_window("plain", 3, 5, 4, 20),
            display_at("plain window", 1, 1),
            display_at("a text longer than the plain window", 2, 3),
            open_window("framed", 6, 20, 5, 30, [8, 0, 7, REVERSE]),
            display_at("framed and reverse", 1, 1),
            display_at("underlined", 2, 2, [3, UNDERLINE]),
            display_at("blue", 3, 2, [3, 6]),
            display_at("blinking", 4, 2, [3, BLINK]),
            CHECKPOINT,
            call("window_F_current", "plain"),
            call("tov_refresh"),
            CHECKPOINT,
            call("window_F_close", "plain"),
            call("tov_refresh"),
            CHECKPOINT,
            call("window_F_clear", "framed"),
            display_at("cleared", 1, 1),
            call("tov_system", "true"),  # the terminal goes to the child and comes back
            call("tov_refresh"),
            CHECKPOINT,
            call("rts_wndClearScreen"),
            display_at("after CLEAR SCREEN", 10, 10),
            CHECKPOINT,
        ]
        run = Run(self, steps)
        t = run.checkpoint(0, "screen text")
        self.assertEqual(t[0], ("screen text " + "=" * 60).ljust(80))
        self.assertEqual(t[23][69:80], "bottom lin ")  # the last cell is never written
        self.assertEqual(t[2][4:24], "plain window        ")
        self.assertEqual(t[3][4:25], "  a text longer than ")  # cut at the window's edge
        # The framed window on top: its frame at (4, 18), the inside from (5, 19).
        self.assertEqual(t[4][18:50], "G" + "-" * 30 + "D")
        self.assertEqual(t[5][18:50], "Iframed and reverse" + " " * 12 + "I")
        self.assertEqual(cell(run.grid, 5, 19), CELL_REVERSE | ord("f"))
        self.assertEqual(cell(run.grid, 4, 18), GRAPHIC | CELL_REVERSE | ord("G"))
        self.assertEqual(cell(run.grid, 6, 20), CELL_UNDERLINE | ord("u"))
        self.assertEqual(cell(run.grid, 7, 20), 0x600 | ord("b"))
        self.assertEqual(cell(run.grid, 8, 20), CELL_BLINK | ord("b"))
        run.go()
        t = run.checkpoint(2, "plain window")  # plain is current and on top now
        self.assertEqual(t[4][18:30], " " * 6 + "-" * 6)  # plain lies over the frame
        self.assertEqual(t[5][18:28], " " * 6 + "d an")
        run.go()
        t = run.checkpoint(4, "lqqq")
        self.assertEqual(t[2][4:24], " " * 20)  # what was below it shows again
        self.assertEqual(t[0][:11], "screen text")
        run.go()
        t = run.checkpoint(5, "cleared")
        self.assertEqual(t[6][19:49], " " * 30)
        run.go()
        t = run.checkpoint(9, "after CLEAR SCREEN")
        self.assertEqual([r for r in t if r.strip()], [" " * 9 + "after CLEAR SCREEN".ljust(71)])
        run.go()
        run.finish()

    def test_lines_moved_by_options(self):
        steps = [
            open_window("w", 2, 2, 12, 60, BORDER),
            options(0, 4, 4, 3, 2, 6, 3, 10),  # message, error, menu, comment lines
            call("rts_message", ["the message"], []),
            call("rts_error", ["the error line"], []),
        ] + [display_at([key + "=", result("window_F_getoption", key)], row, 30)
             for row, key in ((6, "menuline"), (7, "commentline"), (8, "messageline"),
                              (9, "errorline"), (10, "formline"))] + [
            CHECKPOINT,
            open_window("small", 18, 40, 3, 30, BORDER + (6, 9)),  # message line below it
            call("rts_message", ["clamped"], []),
            CHECKPOINT,
        ]
        run = Run(self, steps)
        t = run.checkpoint(2, "the error line")
        self.assertEqual(t[4][1:12], "the message")  # window line 4
        self.assertEqual(t[2][:14], "the error line")  # screen line 3
        self.assertEqual(cell(run.grid, 2, 0), CELL_REVERSE | ord("t"))
        self.assertEqual([t[r][30:45].rstrip() for r in range(6, 11)],
                         ["menuline=6", "commentline=10", "messageline=4", "errorline=3",
                          "formline=3"])
        run.go()
        t = run.checkpoint(19, "clamped")  # the window's last line
        run.go()
        run.finish()

    def test_an_unknown_window_stops_the_program(self):
        run = Run(self, [display_at("before", 1, 1), call("window_F_current", "nosuch")])
        err = run.finish(255)
        self.assertIn("FORMS statement error number -1147.", err)
        self.assertIn("The window nosuch is not open.", err)


class Forms(unittest.TestCase):
    maxDiff = None

    def test_forms_from_the_form_path(self):
        forms_from_the_form_path(self)

    def test_delimiters_drawn_around_fields(self):
        # The first two characters of the text, left and right of each
        # field; none with fewer than two.
        cases = [(None, "[", "]"), ("<>", "<", ">"), ("<<>>", "<", "<"), (" ", " ", " "),
                 ("|", " ", " "), ("", " ", " ")]
        for delimiters, left, right in cases:
            with self.subTest(delimiters=delimiters):
                source = ("DATABASE formonly\nSCREEN\n{\n Name [f1    ] City [f2  ]\n}\n"
                          "ATTRIBUTES\nf1 = formonly.name TYPE CHAR;\n"
                          "f2 = formonly.city TYPE CHAR;\n")
                if delimiters is not None:
                    source += "INSTRUCTIONS\nDELIMITERS \"%s\"\n" % delimiters
                steps = [call("rts_formOpen", "d", "d"), call("rts_formDisplay", "d", []),
                         display_at("above the form", 1, 1), CHECKPOINT]
                run = Run(self, steps, forms={"d": source})
                t = run.checkpoint(0, "above the form")
                self.assertEqual(t[2][:27], " Name %s      %s City %s    %s " % (left, right, left, right))
                run.go()
                run.finish()

    def test_a_form_not_on_the_path(self):
        run = Run(self, [call("rts_formOpen", "f", "nosuch")])
        err = run.finish(255)
        self.assertIn("The form file nosuch.pzf cannot be found or loaded.", err)


class TerminalTypes(unittest.TestCase):
    """The same form screens on terminal types that users have, each entry
    taken from the shipped termcap file (TERMCAP unset)."""
    maxDiff = None

    def test_form_screens_on_other_types(self):
        # (Not "ansi": its line pieces are bytes of the PC code page, which
        # tmux does not draw.)
        for term in ("vt220", "rxvt-unicode-256color", "st-256color", "alacritty"):
            with self.subTest(term=term):
                forms_from_the_form_path(self, {"TERM": term, "TERMCAP": ""})

    def test_types_nobody_knows_and_termcap_files_that_are_none(self):
        def fifo(d, env):
            os.mkfifo(os.path.join(d, "fifo"))
            env["TERMCAP"] = os.path.join(d, "fifo")  # no writer ever opens it
        cases = [("an unknown type", {"TERM": "tov-no-such-type", "TERMCAP": ""}, None),
                 ("a device without end", {"TERMCAP": "/dev/zero"}, None),
                 ("a device of random bytes", {"TERMCAP": "/dev/urandom"}, None),
                 ("a FIFO without a writer", {}, fifo),
                 ("a directory", {"TERMCAP": "/"}, None)]
        for name, env, setup in cases:
            with self.subTest(name):
                run = Run(self, [display_at("never shown", 1, 1)], env=env, setup=setup)
                err = run.finish(255)
                self.assertIn("-1170", err)


def forms_from_the_form_path(test, env=None):
    """The form screens: a form displayed, in a framed window, clipped by a
    small window, and cleared."""
    steps = [
        call("rts_formOpen", "cust", "cust"),
        call("rts_formDisplay", "cust", []),
        display_at("above the form", 1, 1),
        CHECKPOINT,
        call("window_F_openwithform", "cust", 4, 40, "cust", [8, 0]),
        CHECKPOINT,
        open_window("tiny", 15, 2, 4, 12, BORDER),
        call("rts_formDisplay", "cust", [3, REVERSE]),  # too big: clipped
        CHECKPOINT,
        call("window_F_close", "tiny"),
        call("window_F_close", "cust"),
        call("rts_formClear"),
        call("tov_refresh"),
        CHECKPOINT,
    ]
    run = Run(test, steps, forms={"cust": CUSTOMER}, env=env)
    t = run.checkpoint(0, "above the form")
    test.assertEqual(t[2][:27], "G" + "-" * 24 + "D ")
    test.assertEqual(t[3][:27], "I Name   [            ]  I ")
    test.assertEqual(t[5][:26], "F" + "-" * 24 + "E")
    test.assertEqual(t[6][:20], " Rows [    ] [    ] ")
    test.assertEqual(t[8][:20], "      [    ] [    ] ")
    run.go()
    t = run.checkpoint(5, "xlqqq")
    # The window as large as the form at its form line, framed.
    test.assertEqual(t[2][38:66], "G" + "-" * 26 + "D")
    test.assertEqual(t[13][38:66], "F" + "-" * 26 + "E")
    test.assertEqual(t[5][39:65], "G" + "-" * 24 + "D")
    run.go()
    t = run.checkpoint(16, "xlqqq")
    test.assertEqual(t[13][0:15], "G" + "-" * 12 + "D ")
    test.assertEqual(t[16][0:14], "IG" + "-" * 11 + "I")
    test.assertEqual(t[17][1:14], "I Name   [  I")  # cut at the window's edge
    test.assertEqual(cell(run.grid, 17, 3), CELL_REVERSE | ord("N"))
    test.assertEqual(t[18][0:14], "F" + "-" * 12 + "E")
    run.go()
    t = run.checkpoint(3, "Name")
    test.assertEqual(t[3][:27], "I Name   [            ]  I ")
    test.assertEqual(t[2][38:66].strip(), "")
    run.go()
    run.finish()


class BigTerminals(unittest.TestCase):
    maxDiff = None

    def test_error_line_on_a_tall_terminal(self):
        def profile(d, env):
            path = os.path.join(d, "profile")
            with open(path, "w") as f:
                f.write("tovrun.error.line.number = 2\n")
            env["TOVPROFILE"] = path
        steps = [
            display_at("top", 1, 1),
            display_at("last line", 30, 1),
            call("rts_error", ["first row\nsecond row"], []),
            CHECKPOINT,
            call("rts_error", ["again\n"], [3, UNDERLINE]),
            CHECKPOINT,
        ]
        run = Run(self, steps, lines=30, setup=profile)
        t = run.checkpoint(29, "second row")
        self.assertEqual(t[28][:10], "first row ")
        self.assertEqual(t[29][:11], "second row ")
        self.assertEqual(t[0][:3], "top")
        run.go()
        t = run.checkpoint(28, "again")
        self.assertEqual(t[29].strip(), "")
        self.assertEqual(cell(run.grid, 28, 0), CELL_UNDERLINE | ord("a"))
        run.go()
        run.finish()

    def test_a_terminal_of_200_by_60(self):
        steps = [
            display_at("corner", 59, 195),
            open_window("far", 50, 150, 8, 45, BORDER),
            display_at("far away window", 1, 1),
            call("rts_formOpen", "cust", "cust"),
            call("rts_formDisplay", "cust", []),
            call("rts_error", ["an error on line 60"], []),
            CHECKPOINT,
        ]
        run = Run(self, steps, lines=60, cols=200, forms={"cust": CUSTOMER})
        t = run.checkpoint(59, "an error on line 60")
        self.assertEqual(t[58][194:200], "corner")
        self.assertEqual(t[48][148:195], "G" + "-" * 45 + "D")
        self.assertEqual(t[49][149:164], "far away window")
        self.assertEqual(t[52][149:175], "I Name   [            ]  I")
        run.go()
        run.finish()


class Keys(unittest.TestCase):
    def test_getkey_codes(self):
        steps = [display_at("ready", 1, 1)]
        for n in range(4):
            steps.append(display_at([result("tov_getkey")], 2 + n, 1))
        steps.append(CHECKPOINT)
        run = Run(self, steps)
        run.waitText(0, "ready")
        for key in ("F1", "Up", "a", "C-a"):
            run.keys(key)
        t = run.checkpoint(4, "1")
        self.assertEqual([t[r].strip() for r in range(1, 5)], ["3000", "2000", "97", "1"])
        run.go()
        run.finish()

    def test_getkey_with_default_key_labels(self):
        # The labels of Getkey.defKeys are buttons of the front end: the
        # terminal shows nothing of them; Control-J is not mapped to a
        # cursor key as in the dialogs.
        def profile(d, env):
            path = os.path.join(d, "profile")
            with open(path, "w") as f:
                f.write('Getkey.defKeys = "F1, nosuch, F2"\nkey.f1.text = "Help"\n')
            env["TOVPROFILE"] = path
        steps = [display_at("ready", 1, 1)]
        for n in range(3):
            steps.append(display_at([result("tov_getkey")], 2 + n, 1))
        steps.append(CHECKPOINT)
        run = Run(self, steps, setup=profile)
        run.waitText(0, "ready")
        for key in ("F2", "C-j", "z"):
            run.keys(key)
        t = run.checkpoint(3, "122")
        self.assertEqual([t[r].strip() for r in range(1, 4)], ["3001", "10", "122"])
        self.assertEqual([r.strip() for r in t[4:]], [""] * 20)
        run.go()
        run.finish()


def main():
    global TOVASM, STAGE
    TOVASM, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    need("tmux")
    unittest_main(verbosity=2)


if __name__ == "__main__":
    main()
