#!/usr/bin/env python3
"""The terminal layer on a real terminal: the test driver runs in a tmux pane
(private server, fixed size); keys go in with send-keys, screens come back
with capture-pane (text and attributes) and are compared with the expected
image and with the layer's own dumps (DBSCREENOUT, DBSCREENDUMP).

    tmux_test.py DRIVER        (TOVDIR: the staged tree)
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmuxpane import TmuxPane, last_dump as read_last_dump, screen_mismatch  # noqa: E402
from procwait import WAIT_CALLS, wait_syscall  # noqa: E402
from needtools import need, unittest_main  # noqa: E402

DRIVER = None
STAGE = os.environ.get("TOVDIR", "")
LINES, COLS = 24, 80


def lines_of(term):
    """The size of the shipped entry: the Linux console has no li, so 25."""
    return 25 if term == "linux" else 24


class Pane(TmuxPane):
    """The driver on a script (text, or a function of the work directory
    that gives it) in a pane; the driver's exit status and the tty modes
    before and after it are written to files of the work directory."""

    def __init__(self, test, env, script, stdin=None, term="tmux", lines=None):
        def command(d):
            self.log = os.path.join(d, "log")
            with open(os.path.join(d, "script"), "w") as f:
                f.write(script(d) if callable(script) else script)
            full = dict(env)
            full.update({"TERM": term, "TERMCAP": os.path.join(STAGE, "etc", "termcap"),
                         "TOVDIR": STAGE, "DBSCREENOUT": os.path.join(d, "out"),
                         "DBSCREENDUMP": os.path.join(d, "cells")})
            exports = " ".join("%s='%s'" % kv for kv in full.items())
            redirect = " <%s" % stdin if stdin else ""
            return ("stty -g >{d}/before; env {e} {drv} {d}/script {d}/log{r} 2>{d}/err; "
                    "echo $? >{d}/rc; stty -g >{d}/after; exec sleep 600").format(
                        d=d, e=exports, drv=DRIVER, r=redirect)
        TmuxPane.__init__(self, test, command, lines or lines_of(term), COLS)

    def logLines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def waitLog(self, line, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if line in self.logLines():
                return
            time.sleep(0.02)
        raise AssertionError("no %r in the log: %r; err: %r" % (line, self.logLines(), self.err()))

    def waitFile(self, name, timeout=10):
        return TmuxPane.waitFile(self, name, timeout,
                                 "; log %r; err %r" % (self.logLines(), self.err()))

    def err(self):
        return self.read("err")

    def go(self):
        open(os.path.join(self.dir, "go"), "w").close()

    def pid(self):
        for line in self.logLines():
            if line.startswith("pid "):
                return int(line.split()[1])
        raise AssertionError("no pid")


def last_dump(pane):
    """The last screen of DBSCREENOUT (text rows) and DBSCREENDUMP (cells)."""
    return read_last_dump(os.path.join(pane.dir, "out"), os.path.join(pane.dir, "cells"),
                          pane.lines, COLS)


class TestCase(unittest.TestCase):
    maxDiff = None

    def assertScreenMatchesDump(self, pane, context=""):
        """capture-pane (text and attributes) against the layer's own dumps."""
        text, grid = last_dump(pane)
        problem = screen_mismatch(pane, grid, text)
        if problem:
            self.fail("%s %s" % (context, problem))


DRAW = """init
open back 24 80 0 0 0 0
text back 0 0 80 0 Hello screen
text back 1 0 80 0x1000 reverse row
text back 2 5 20 0x2000 underlined
text back 3 5 20 0x4000 bold
text back 4 5 20 0x300 red
text back 5 5 20 0x10000 dim
open box 10 30 7 20 1 0x600
text box 0 0 28 0 inside the box
line box 2 0 28 4 0
line box 3 0 5 6 0x200
text box 4 2 10 0x1100 yellow rev
text box 5 1 8 0 \\x01\\x05\\x05\\x02
text box 6 1 8 0 \\x06 fill \\x06
open top 3 12 15 40 1 0
text top 0 0 10 0 on top
queue top
queue box
queue back
refresh
cursor box 0 3
dump
mark drawn
wait {dir}/go
term
"""


class Drawing(TestCase):
    def draw(self, term):
        pane = Pane(self, {}, lambda d: DRAW.format(dir=d), term=term)
        pane.waitLog("mark drawn")
        return pane

    def test_windows_with_borders_attributes_and_lines(self):
        for term in ["tmux", "screen", "xterm", "xterm-256color", "linux",
                     "rxvt-unicode-256color", "st-256color", "alacritty"]:
            with self.subTest(term=term):
                pane = self.draw(term)
                screen = pane.text()
                self.assertEqual(screen[0], "Hello screen".ljust(COLS))
                self.assertEqual(screen[7][20:50], "l" + "q" * 28 + "k")
                self.assertEqual(screen[8][20:50], "xinside the box" + " " * 14 + "x")
                self.assertEqual(screen[10][20:50], "x" + "q" * 28 + "x")
                self.assertEqual(screen[11][20:27], "xwwwww ")
                self.assertEqual(screen[13][20:32], "x lqqk      ")  # pieces from bytes 1, 5, 2
                self.assertEqual(screen[14][20:32], "x x fill x  ")
                # The window queued first lies on top, over the box's corner.
                self.assertEqual(screen[15][38:54], "  lqqqqqqqqqqk  ")
                self.assertEqual(screen[16][20:54], "m" + "q" * 19 + "xon top    x  ")
                self.assertEqual(screen[17][38:54], "  mqqqqqqqqqqj  ")
                self.assertEqual(pane.cursor(), (8, 24))
                self.assertScreenMatchesDump(pane, term)
                look = pane.cells()
                self.assertEqual(look[1][0][1][1], True)  # reverse
                self.assertEqual(look[2][5][1][2], True)  # underline
                self.assertEqual(look[3][5][1][0], 31)  # bold shows red (ZA)
                self.assertEqual(look[5][5][1][0], 34)  # the second highlight blue
                self.assertEqual(look[7][20][1][4], True)  # line graphics
                self.assertEqual(look[7][20][1][0], 34)  # in the window's colour
                self.assertEqual(look[12][23][1][:2], (33, True))  # yellow, reverse
                pane.go()
                self.assertEqual(pane.waitFile("rc").strip(), "0")
                self.assertEqual(pane.waitFile("after"), pane.waitFile("before"))

    def test_vt100_without_colours(self):
        pane = self.draw("vt100")
        look = pane.cells()
        self.assertEqual(look[3][5][1][0], 0)  # no colours: bold is not red
        self.assertEqual(look[1][0][1][1], True)
        text, grid = last_dump(pane)
        self.assertEqual(pane.text()[7][20:50], "l" + "q" * 28 + "k")
        pane.go()
        self.assertEqual(pane.waitFile("rc").strip(), "0")


class RandomRefresh(TestCase):
    """Random windows, texts, attributes and lines, refreshed step by step:
    after every step the pane shows what the layer believes it shows."""

    def run_steps(self, term, seed, steps):
        pane = Pane(self, {}, lambda d: "init\nrandom %d %d %s\nterm\n" % (seed, steps, d),
                    term=term)
        for step in range(1, steps + 1):
            pane.waitLog("mark step %d" % step)
            self.assertScreenMatchesDump(pane, "%s seed %d step %d" % (term, seed, step))
            pane.go()
        self.assertEqual(pane.waitFile("rc").strip(), "0")

    def test_tmux_entry(self):
        self.run_steps("tmux", 1, 25)

    def test_xterm_entry(self):
        self.run_steps("xterm", 2, 25)

    def test_linux_entry(self):
        self.run_steps("linux", 3, 15)


def list_row(n):
    words = ["Smith", "Jones", "Hamburg", "Rotterdam", "paid", "open", "12.50", "#4711"]
    return "%5d %s" % (n * 7919 % 10007, " ".join(words[(n * 3 + i * 5) % 8] for i in range(7)))


class ScrolledList(TestCase):
    """A list as wide as the screen moved up and down: the terminal scrolls
    a region, and the pane still shows what the layer believes."""

    def test_moves(self):
        for term in ["tmux", "xterm"]:
            with self.subTest(term=term):
                firsts = [0, 1, 3, 6, 5, 2, 2]

                def script(d):
                    lines = ["init", "open list 24 80 0 0 0 0", "text list 0 0 80 0x1000 Head",
                             "wait %s/go" % d]
                    for step, first in enumerate(firsts):
                        for r in range(20):
                            lines.append("text list %d 0 80 0 %s" % (2 + r, list_row(first + r)))
                        lines += ["queue list", "refresh", "dump", "mark step %d" % step,
                                  "wait %s/go" % d]
                    return "\n".join(lines + ["term"]) + "\n"
                pane = Pane(self, {}, script, term=term)
                # The pipe is in place when the command returns.
                pane.tmux("pipe-pane", "-O", "cat >%s/bytes" % pane.dir)
                pane.go()
                for step, first in enumerate(firsts):
                    pane.waitLog("mark step %d" % step)
                    self.assertScreenMatchesDump(pane, "%s step %d" % (term, step))
                    screen = pane.text()
                    for r in range(20):
                        self.assertEqual(screen[2 + r], list_row(first + r).ljust(COLS))
                    pane.go()
                self.assertEqual(pane.waitFile("rc").strip(), "0")
                with open(os.path.join(pane.dir, "bytes"), "rb") as f:
                    sent = f.read()
                self.assertIn(b"\x1b[3;22r", sent)  # a region was scrolled
                self.assertIn(b"\x1b[1T", sent)  # also down


# tmux key names, the terminal code and key name twInkey gives, and the
# 4GL code of ttyInkey. Home has the 4GL code 1 and End 0: the codes of
# their rows in the key-name table.
TMUX_KEYS = [
    ("Up", 0x2300, "KEYUP", 2000), ("Down", 0x2400, "KEYDOWN", 2001),
    ("Left", 0x2100, "KEYLEFT", 2002), ("Right", 0x2200, "KEYRIGHT", 2003),
    ("Home", 0x2500, "KEYHOME", 1), ("End", 0x3000, "KEYEND", 0),
    ("PPage", 0x2C00, "KEYPREV", 2006), ("NPage", 0x2B00, "KEYNEXT", 2005),
    ("DC", 0x2900, "KEYDELCHR", 4003), ("IC", 0x2800, "KEYINS", 2014),
    ("BSpace", 0x5A00, "KEYBACKSPACE", 2017), ("C-h", 0x5A00, "KEYBACKSPACE", 2017),
    ("Tab", 9, "", 9), ("Enter", 13, "", 13),
    ("C-a", 1, "", 1), ("C-x", 0x18, "", 0x18), ("C-s", 0x13, "", 0x13),
    ("C-q", 0x11, "", 0x11), ("C-v", 0x16, "", 0x16), ("C-o", 0x0F, "", 0x0F),
] + [("F%d" % n, n * 0x100, "KEY%d" % n, 2999 + n) for n in range(1, 13)]

# The same keys as an xterm sends them (application cursor keys).
XTERM_BYTES = [
    (b"\x1bOA", 0x2300, "KEYUP"), (b"\x1bOD", 0x2100, "KEYLEFT"), (b"\x1bOH", 0x2500, "KEYHOME"),
    (b"\x1bOF", 0x3000, "KEYEND"), (b"\x1b[3~", 0x2900, "KEYDELCHR"), (b"\x1b[5~", 0x2C00, "KEYPREV"),
    (b"\x1b[6~", 0x2B00, "KEYNEXT"), (b"\x1bOP", 0x100, "KEY1"), (b"\x1b[21~", 0xA00, "KEY10"),
    (b"\x1b[23~", 0xB00, "KEY11"), (b"\x1b[24~", 0xC00, "KEY12"), (b"\x7f", 0x5A00, "KEYBACKSPACE"),
]


class Keys(TestCase):
    def count(self, pane, prefix):
        return len([l for l in pane.logLines() if l.startswith(prefix)])

    def expect(self, pane, prefix, n):
        end = time.time() + 20
        while self.count(pane, prefix) < n and time.time() < end:
            time.sleep(0.01)
        self.assertGreaterEqual(self.count(pane, prefix), n, pane.logLines())

    def keys_of(self, pane, prefix):
        return [l[len(prefix):] for l in pane.logLines() if l.startswith(prefix)]

    def test_keys_decode_to_codes_and_names(self):
        for term in ["tmux", "screen"]:
            with self.subTest(term=term):
                n = len(TMUX_KEYS) + 10
                pane = Pane(self, {}, "raw\nmark ready\nkeys %d\ntkeys %d\n" % (n, n), term=term)
                pane.waitLog("mark ready")
                pid = pane.pid()
                for which in ("key ", "tkey "):
                    got = 0
                    for name, _, _, _ in TMUX_KEYS:
                        pane.keys(name)
                        got += 1
                        self.expect(pane, which, got)
                    # A lone ESC waits for the rest of a sequence, then counts.
                    pane.keys("Escape")
                    self.assertTrue(wait_syscall(pid, WAIT_CALLS), "no wait after ESC")
                    self.assertEqual(self.count(pane, which), got)
                    got += 1
                    self.expect(pane, which, got)
                    # A sequence split across reads within the wait is one key
                    # (the rest is sent while the decoder waits for it); after
                    # the wait its bytes are keys of their own.
                    pane.hexkeys(b"\x1bO")
                    self.assertTrue(wait_syscall(pid, WAIT_CALLS), "no wait after ESC O")
                    pane.hexkeys(b"A")
                    got += 1
                    self.expect(pane, which, got)
                    pane.hexkeys(b"\x1bO")
                    self.expect(pane, which, got + 2)
                    pane.hexkeys(b"A")
                    got += 3
                    self.expect(pane, which, got)
                    # A burst of typed text, one key per character, in order.
                    pane.keys("-l", "hello")
                    got += 5
                    self.expect(pane, which, got)
                raw = self.keys_of(pane, "key ")
                tov = self.keys_of(pane, "tkey ")
                self.assertEqual([r.rstrip() for r in raw[:len(TMUX_KEYS)]],
                                 [("%#x %s" % (c, k)).rstrip() for _, c, k, _ in TMUX_KEYS])
                self.assertEqual([r.strip() for r in raw[len(TMUX_KEYS):]],
                                 ["0x1b", "0x2300 KEYUP", "0x1b", "0x4f", "0x41",
                                  "0x68", "0x65", "0x6c", "0x6c", "0x6f"])
                self.assertEqual(tov, [str(t) for _, _, _, t in TMUX_KEYS] +
                                 ["27", "2000", "27", "79", "65", "104", "101", "108", "108", "111"])
                pane.waitLog("end")
                self.assertEqual(pane.waitFile("after"), pane.waitFile("before"))

    def test_xterm_sequences(self):
        pane = Pane(self, {}, "raw\nmark ready\nkeys %d\n" % len(XTERM_BYTES), term="xterm")
        pane.waitLog("mark ready")
        for i, (data, _, _) in enumerate(XTERM_BYTES):
            pane.hexkeys(data)
            self.expect(pane, "key ", i + 1)
        self.assertEqual([k.strip() for k in self.keys_of(pane, "key ")],
                         ["%#x %s" % (c, n) for _, c, n in XTERM_BYTES])


SCREEN = """init
open back 24 80 0 0 0 0
text back 3 3 40 0x1000 Hello screen mode
queue back
refresh
raw
"""


class Restore(TestCase):
    """The terminal comes back as it was on every way out: the tty modes
    (stty -g before and after) and the normal screen (the drawn text was on
    the alternate screen)."""

    def check(self, pane, rc):
        self.assertEqual(pane.waitFile("rc").strip(), str(rc), pane.err())
        self.assertEqual(pane.waitFile("after"), pane.waitFile("before"))
        # The pane shows the normal screen again once tmux has taken the
        # program's last output.
        end = time.time() + 10
        while "Hello screen mode" in "\n".join(pane.text()) and time.time() < end:
            time.sleep(0.02)
        self.assertNotIn("Hello screen mode", "\n".join(pane.text()))

    def test_normal_exit_and_error_stop(self):
        pane = Pane(self, {}, SCREEN + "mark drawn\nexit 0\n")
        self.check(pane, 0)
        pane = Pane(self, {}, SCREEN + "mark drawn\nerrstop\n")
        self.check(pane, 255)
        self.assertIn("-1170", pane.err())
        self.assertIn('"tmux" (the TERM variable)', pane.err())

    def test_signals_while_reading_keys_and_while_running(self):
        for sig in ["INT", "QUIT", "TERM", "HUP"]:
            for where in ["keys 1", "spin"]:
                with self.subTest(sig=sig, where=where):
                    pane = Pane(self, {}, SCREEN + "mark drawn\n%s\n" % where)
                    pane.waitLog("mark drawn")
                    # Waiting for a key, or in its loop.
                    busy = ("read",) if where.startswith("keys") else ("running", "sleep")
                    self.assertTrue(wait_syscall(pane.pid(), busy), where)
                    os.kill(pane.pid(), getattr(__import__("signal"), "SIG" + sig))
                    self.check(pane, 1)

    def test_interrupt_and_quit_keys(self):
        for key in ["C-c", "C-\\"]:
            with self.subTest(key=key):
                pane = Pane(self, {}, SCREEN + "mark drawn\nkeys 1\n")
                pane.waitLog("mark drawn")
                self.assertTrue(wait_syscall(pane.pid(), ("read",)), "no read of a key")
                pane.keys(key)
                self.check(pane, 1)

    def test_deferred_interrupt_is_the_interrupt_key(self):
        pane = Pane(self, {}, SCREEN + "defer\nmark drawn\ntkeys 2\nexit 0\n")
        pane.waitLog("mark drawn")
        self.assertTrue(wait_syscall(pane.pid(), ("read",)), "no read of a key")
        pane.keys("C-c")
        pane.waitLog("tkey 2011")
        pane.keys("x")
        pane.waitLog("tkey 120")
        self.check(pane, 0)

    def test_lost_terminal_ends_the_program_once(self):
        pane = Pane(self, {}, SCREEN + "mark drawn\nkeys 5\n", stdin="/dev/null")
        self.check(pane, 255)
        self.assertEqual([l for l in pane.logLines() if l.startswith("key")], ["key 0xffffffff "])
        self.assertIn("SYS ERROR(-1171):Input/output error", pane.err())
        self.assertIn("The terminal is lost", pane.err())
        self.assertNotIn("Unknown error message", pane.err())


def main():
    global DRIVER
    DRIVER = sys.argv.pop(1)
    need("tmux")
    unittest_main(verbosity=2)


if __name__ == "__main__":
    main()
