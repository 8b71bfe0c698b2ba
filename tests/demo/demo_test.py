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

        def wait(text):
            end = time.time() + 10
            while time.time() < end:
                shown = "\n".join(pane.text())
                if text in shown:
                    return shown
                time.sleep(0.05)
            self.fail("no %r on the screen:\n%s" % (text, "\n".join(pane.text())))
        wait("Press Return to start.")
        pane.keys("Enter")
        wait("Customers:")
        pane.keys("e")
        self.assertEqual(pane.waitFile("rc").strip(), "EXIT=0")
        shown = wait("exit status: 0")
        self.assertIn("105  Elm Garage", shown)
        self.assertEqual(self.leftovers(), [])


if __name__ == "__main__":
    SOURCE, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest_main(verbosity=2)
