#!/usr/bin/env python3
"""scripts/demo.sh STAGE, the way setup.sh runs it: the report it prints
and the report screen of its tmux session against totals computed from
scripts/demo/demo.sql by Python's sqlite3 and decimal; the customers the
Query screen lists; the SQL error of a duplicate number; the row the
session added, as the sqlite3 shell printed it; nothing left behind (temp
files, tmux sockets). Then "demo.sh STAGE --interactive" in a tmux pane:
the menu comes up at the terminal and Exit ends it with status 0.

usage: demo_test.py SOURCE_DIR STAGE
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmuxpane import TmuxPane  # noqa: E402
from needtools import require, unittest_main  # noqa: E402
from daemonnum import reserve_number  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

SOURCE = STAGE = None
RULE = "-" * 20 + "  " + "-" * 6 + "  " + "-" * 12


def oracle():
    """The customers (id, name, city, phone) and the report's lines, from
    the demo's SQL script."""
    con = sqlite3.connect(":memory:")
    with open(os.path.join(SOURCE, "scripts", "demo", "demo.sql")) as f:
        con.executescript(f.read())
    customers = con.execute("select id, name, city, phone from customer order by id").fetchall()
    groups = {}
    for name, amount in con.execute(
            "select c.name, o.amount from customer c, orders o where o.customer_id = c.id"):
        count, total = groups.get(name, (0, Decimal(0)))
        groups[name] = (count + 1, total + Decimal(amount))
    con.close()
    lines = ["Order totals per customer", "", "Customer              Orders        Amount", RULE]
    for name in sorted(groups):
        count, total = groups[name]
        lines.append("%-20s  %6d  %12s" % (name, count, "{:,.2f}".format(total)))
    lines.append(RULE)
    lines.append("%-20s  %6d  %12s" % ("All customers", sum(c for c, _ in groups.values()),
                                       "{:,.2f}".format(sum(t for _, t in groups.values()))))
    return customers, lines


def section(out, title):
    """The lines of the output from the one starting with title to the
    next "== " or "-- " heading."""
    lines = out.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(title))
    end = start + 1
    while end < len(lines) and not lines[end].startswith(("== ", "-- ")):
        end += 1
    return lines[start + 1:end]


def screen_rows(lines):
    """The rows of a printed screen, without the "  | " in front."""
    return [line[4:] for line in lines if line.startswith("  | ")]


class Demo(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        # Temp files and tmux sockets of the script go into a directory of
        # the test's own, which must be empty at the end.
        # The script makes its database with the sqlite3 shell, and its
        # session in a terminal is most of what it shows.
        require(self, "sqlite3", "tmux")
        self.tmp = tempfile.mkdtemp(prefix="tov-demo-test-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def env(self):
        env = dict(os.environ, TMPDIR=self.tmp, TMUX_TMPDIR=self.tmp)
        env.pop("TMUX", None)
        return env

    def leftovers(self):
        """Files under the directory (tmux keeps its empty socket
        directory)."""
        found = []
        for d, _, files in os.walk(self.tmp):
            found += [os.path.join(d, f) for f in files]
        return found

    def test_the_demo_script(self):
        start = time.time()
        p = subprocess.run([os.path.join(SOURCE, "scripts", "demo.sh"), STAGE], capture_output=True,
                           text=True, env=self.env(), timeout=50)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertLess(time.time() - start, 20, "the demo should take a few seconds")
        out = p.stdout
        customers, report = oracle()
        # The parts that were there before the application.
        self.assertIn("4GL Runner Version", out)
        self.assertEqual(section(out, "== tovrun: the hello program")[:2], ["hi", "exit status: 3"])
        # The report printed without a terminal, its blank page end cut.
        printed = section(out, "== the report")
        while printed and not printed[-1]:
            printed.pop()
        self.assertEqual(printed, report)
        # The Query screen: the header, then every customer in number order.
        rows = screen_rows(section(out, "-- Query"))
        self.assertEqual(rows[0].split(), ["Customers:", "Query", "Add", "Report", "Exit"])
        self.assertEqual(rows[3].rstrip(), "Number  Name                  City             Phone")
        want = ["%6d  %-20s  %-15s  %s" % c for c in customers]
        self.assertEqual([r.rstrip() for r in rows[4:4 + len(want)]], [w.rstrip() for w in want])
        self.assertEqual(rows[-1], "%d customers." % len(customers))
        # The duplicate number: the SQL error on the error line.
        rows = screen_rows(section(out, "-- Add with the number"))
        self.assertEqual(rows[-1], "SQL error -239 on customer.id: the customer was not added.")
        # The form in its window, filled in (UPSHIFT, PICTURE).
        rows = screen_rows(section(out, "-- Add: the form"))
        self.assertIn("| Name   [FIR BAKERY          ]|", "\n".join(rows))
        self.assertIn("| Phone  [01 42 00 11]         |", "\n".join(rows))
        # The Report screen: the same report under the menu.
        rows = screen_rows(section(out, "-- Report"))
        self.assertEqual([r.rstrip() for r in rows[3:3 + len(report)]], report)
        self.assertEqual(rows[-1], "The report is in orders.txt.")
        self.assertIn("-- Exit: exit status 0", out)
        # The new row as the sqlite3 shell read it from the database file.
        self.assertEqual(section(out, "== the new row"), ["106|FIR BAKERY|Paris|01 42 00 11", ""])
        self.assertEqual(self.leftovers(), [])

    def test_the_interactive_variant(self):
        require(self, "tmux")
        script = os.path.join(SOURCE, "scripts", "demo.sh")

        def command(d):
            return "env TMPDIR=%s %s %s --interactive; echo EXIT=$? >%s/rc; exec sleep 60" % (
                self.tmp, script, STAGE, d)
        pane = TmuxPane(self, command, 24, 80, prefix="tov-demo-pane-")

        wait = pane.waitShown
        wait("Press Return to start.")
        pane.keys("Enter")
        wait("Customers:")
        pane.keys("e")
        self.assertEqual(pane.waitFile("rc").strip(), "EXIT=0")
        shown = wait("exit status: 0")
        self.assertIn("105  Elm Garage", shown)
        self.assertEqual(self.leftovers(), [])


class Graphical(unittest.TestCase):
    """demo.sh STAGE --gui: the application on the front end of an X
    display (Xvfb), the daemon started by the runner; Exit chosen with the
    key "e" typed in its window (xdotool)."""

    def test_the_graphical_variant(self):
        require(self, "Xvfb", "wish", "xdotool")
        tmp = tempfile.mkdtemp(prefix="tov-demo-gui-")
        self.addCleanup(shutil.rmtree, tmp, True)
        started = {}

        def xvfb_on(n):
            started[n], _ = start_xvfb(number=n)
            return bool(started[n])
        # A display from 1 to 99 (the shipped profile maps them to their
        # daemons) whose daemon's port is free.
        number, held = reserve_number(range(1, 100), xvfb_on)
        self.addCleanup(held.close)
        self.addCleanup(stop_xvfb, started[number])
        env = dict(os.environ, TMPDIR=tmp, HOME=tmp, DISPLAY=":%d" % number)
        for name in ("TOVPROFILE", "TOVSERVER", "TOVGUI", "TMUX"):
            env.pop(name, None)
        p = subprocess.Popen([os.path.join(SOURCE, "scripts", "demo.sh"), STAGE, "--gui"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env)
        self.addCleanup(lambda: p.poll() is None and p.kill())
        p.stdin.write(b"\n")
        p.stdin.flush()

        def xdo(*args):
            return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True,
                                  text=True, timeout=30).stdout
        end = time.time() + 30
        window = []
        while not window and time.time() < end and p.poll() is None:
            window = xdo("search", "--onlyvisible", "--name", "^demo$").split()
            time.sleep(0.05)
        self.assertTrue(window, "the demo's window did not come")
        # The menu is there once its options are drawn: then "e" chooses Exit.
        xdo("windowfocus", "--sync", window[0])
        xdo("key", "e")
        out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 0, out.decode() + err.decode())
        self.assertIn("exit status: 0", out.decode())
        self.assertIn("105  Elm Garage", out.decode())
        self.assertTrue(os.path.exists(os.path.join(tmp, ".tovX11d-%d.log" % number)))


class Outside(unittest.TestCase):
    """demo.sh of a source tree without a build: it says how to get the
    assembler, or finds it where it is named or built."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tov-demo-outside-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        # The scripts of a source tree that has no build tree.
        self.src = os.path.join(self.tmp, "src")
        shutil.copytree(os.path.join(SOURCE, "scripts"), os.path.join(self.src, "scripts"))
        # An install tree outside any build tree (its parts linked).
        self.stage = os.path.join(self.tmp, "quant")
        os.mkdir(self.stage)
        for part in os.listdir(STAGE):
            os.symlink(os.path.join(STAGE, part), os.path.join(self.stage, part))
        self.tovasm = os.path.join(os.path.dirname(STAGE), "tools", "asm", "tovasm")

    def demo(self, *args, **env):
        e = dict(os.environ, TMPDIR=self.tmp, TMUX_TMPDIR=self.tmp,
                 PATH="/usr/local/bin:/usr/bin:/bin")
        e.pop("TOVASM", None)
        e.pop("TMUX", None)
        e.update(env)
        return subprocess.run([os.path.join(self.src, "scripts", "demo.sh"), self.stage] +
                              list(args), capture_output=True, text=True, env=e, timeout=50)

    def test_without_an_assembler_it_says_how_to_get_one(self):
        for args in ((), ("--interactive",)):
            with self.subTest(args=args):
                p = self.demo(*args)
                self.assertEqual(p.returncode, 1, p.stdout + p.stderr)
                self.assertIn("--target tovasm", p.stderr)
                self.assertIn("TOVASM", p.stderr)
        p = self.demo(TOVASM=os.path.join(self.tmp, "nothing"))
        self.assertEqual(p.returncode, 1)
        self.assertIn("TOVASM names %s" % os.path.join(self.tmp, "nothing"), p.stderr)

    def test_it_finds_the_assembler_named_or_built(self):
        require(self, "sqlite3")
        built = os.path.join(self.src, "build", "tools", "asm")
        os.makedirs(built)
        os.symlink(self.tovasm, os.path.join(built, "tovasm"))
        for name, env in (("built in the source tree", {}), ("named", {"TOVASM": self.tovasm})):
            with self.subTest(name):
                p = self.demo(**env)
                self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
                self.assertEqual(section(p.stdout, "== tovrun: the hello program")[:2],
                                 ["hi", "exit status: 3"])
                self.assertIn("-- Exit: exit status 0", p.stdout)
            shutil.rmtree(os.path.join(self.src, "build"), True)  # the next one is named


class MissingForm(unittest.TestCase):
    """The demo application whose form is missing: Add says that its window
    cannot be opened, instead of going on to an INSERT without values."""

    def test_add_without_the_form(self):
        require(self, "tmux", "sqlite3")
        tovasm = os.path.join(os.path.dirname(STAGE), "tools", "asm", "tovasm")
        demo = os.path.join(SOURCE, "scripts", "demo")

        def command(d):
            with open(os.path.join(demo, "demo.sql")) as f:
                subprocess.run(["sqlite3", os.path.join(d, "demo.db")], stdin=f, check=True)
            subprocess.run([tovasm, os.path.join(demo, "demo.lst"), os.path.join(d, "demo.pzx")],
                           check=True)
            return ("cd %s && env TERM=tmux TOVDIR=%s DBPATH=. %s demo.pzx 2>err; echo $? >rc; "
                    "exec sleep 60" % (d, STAGE, os.path.join(STAGE, "bin", "tovrun-sqlite")))
        pane = TmuxPane(self, command, 24, 80, prefix="tov-demo-form-")

        wait = pane.waitShown
        wait("Customers:")
        pane.keys("a")
        shown = wait("The Add window cannot be opened: error -1110.")
        self.assertNotIn("-391", shown)
        pane.keys("e")
        self.assertEqual(pane.waitFile("rc").strip(), "0", pane.read("err"))
        customers, _ = oracle()
        con = sqlite3.connect(pane.path("demo.db"))
        self.assertEqual(con.execute("select count(*) from customer").fetchone()[0],
                         len(customers))
        con.close()


if __name__ == "__main__":
    SOURCE, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest_main(verbosity=2)
