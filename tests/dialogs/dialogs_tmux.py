#!/usr/bin/env python3
"""Dialog programs (p-code listings assembled by the test assembler) driven
the way compiled 4GL drives them: a setup builtin builds the dialog into a
handle, the program loops on rts_dialogDoit and branches on the event with
jpe, each handler jumping back. They run in the staged tovrun in a tmux
pane; the test types with send-keys, looks at the pane where the program
waits for keys, and reads the events the handlers wrote to a channel file
(the order is what is under test). Every program ends with CLOSE WINDOW of
the dialog's window and the object counts of option -M.

    dialogs_tmux.py TOVASM STAGE GROUP       (GROUP: a test class or method)
"""
import os
import re
import sqlite3
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmuxpane import TmuxPane, termcap_file  # noqa: E402
from procwait import wait_escape_taken  # noqa: E402
from needtools import need, require, unittest_main  # noqa: E402
import tovtest  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialogprograms import *  # noqa: E402,F401,F403 (the listing language and programs)

TOVASM = STAGE = None

# --- listings ---------------------------------------------------------------------------


# --- running ---------------------------------------------------------------------------------


class Run(TmuxPane):
    """The staged runner (-M) on a listing in a pane of lines x cols, its
    forms compiled in the work directory; runner names another staged
    runner (tovrun-sqlite), env adds variables, setup(directory) prepares
    the work directory (a database) before the runner starts. With raw,
    every byte the pane is sent from the start goes to the file "raw" too
    (the runner starts once that capture is on)."""

    def __init__(self, test, listing, forms, lines=24, cols=80, runner="tovrun", env=None,
                 setup=None, raw=False):
        extra = env or {}

        def command(d):
            if setup:
                setup(d)
            write_program(d, listing, forms, TOVASM, STAGE)
            env = {"TERM": "tmux-sized", "TERMCAP": termcap_file(STAGE, d, lines, cols), "TOVDIR": STAGE,
                   "DBPATH": d}
            env.update(extra)
            exports = " ".join("%s='%s'" % kv for kv in env.items())
            return ("{go}stty -g >{d}/before; cd {d}; env {e} {run} -M prog.pzx 2>{d}/err; "
                    "echo $? >{d}/rc; stty -g >{d}/after; exec sleep 600").format(
                        d=d, e=exports, run=os.path.join(STAGE, "bin", runner),
                        go="read go; " if raw else "")
        TmuxPane.__init__(self, test, command, lines, cols, prefix="tov-dialogs-")
        if raw:
            # The shell waits in its read (the Enter waits in the terminal
            # until then) while the capture is put on.
            self.tmux("pipe-pane", "-o", "-t", "0", "cat >>%s" % self.path("raw"))
            self.keys("Enter")
        self.test = test
        self.runner = runner

    def events(self):
        return [line.rstrip("|") for line in self.read("events").splitlines()]

    def wait(self, check, what, timeout=10):
        """Waits until check(screen rows) holds; the rows."""
        end = time.time() + timeout
        rows = self.text()
        while time.time() < end:
            rows = self.text()
            if check(rows):
                return self.settled(self.runner)
            if self.read("rc"):
                break
            time.sleep(0.02)
        self.test.fail("no %s:\n%s\nevents: %s\nerr: %s" % (what, "\n".join(rows), self.events(),
                                                             self.read("err")))

    def waitRow(self, row, text, timeout=10):
        return self.wait(lambda rows: text in rows[row], "%r on row %d" % (text, row), timeout)

    def waitEvents(self, n, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if len(self.events()) >= n or self.read("rc"):
                break
            time.sleep(0.02)
        events = self.events()
        self.test.assertGreaterEqual(len(events), n, "events: %s\nerr: %s" % (events, self.read("err")))
        self.settled(self.runner)
        return self.events()

    def type(self, *keys):
        for k in keys:
            self.keys(k)
            if k == "Escape":
                # ESC alone: the decoder waits for more; the next key must
                # come once it has given up.
                wait_escape_taken(self.program(self.runner))

    def finish(self, rc=0):
        status = self.waitFile("rc", context=self.read("err")).strip()
        self.test.assertEqual(status, str(rc), self.read("err"))
        self.test.assertEqual(self.waitFile("after"), self.waitFile("before"))
        return self.read("err")

    def counts(self):
        """The object counts that -M printed after the run: {name: (made, gone)}."""
        raw = self.tmux("capture-pane", "-p", "-S", "-200").decode("latin-1")
        counts = {}
        for m in re.finditer(r"^(\w+(?:\[\])?):?\s+(\d{4}) (\d{4})\s*$", raw, re.M):
            counts.setdefault(m.group(1), (int(m.group(2)), int(m.group(3))))
        return counts

    def balanced(self, *names):
        counts = self.counts()
        for name in names:
            self.test.assertIn(name, counts, "no count of %s: %s" % (name, counts))
            made, gone = counts[name]
            self.test.assertEqual(made, gone, "%s: %d made, %d destroyed" % (name, made, gone))
        return counts


COUNTED = ("Edit", "Obj", "Onkey", "MenuField", "TovWindow", "Form")

class Input(unittest.TestCase):
    maxDiff = None

    def test_editing_a_form(self):
        targets = ["name", "code", "qty", "price", "notes", "city", "sec", "kind"]
        locals_ = [("h", "ObjectP"), ("name", "CHAR(10)"), ("code", "CHAR(5)"),
                   ("qty", "INTEGER"), ("price", "DECIMAL(8,2)"), ("notes", "CHAR(20)"),
                   ("city", "CHAR(10)"), ("sec", "INTEGER"), ("kind", "CHAR(5)")]
        body = (call("rts_deferInterrupt") + open_window("w", 2, 3, 14, 70) + show_form("ed") +
                input_statement("h", targets, targets, " ".join(targets)) +
                loop("h", "L", input_handlers(
                    "h", "L", e4=log("AI", *[loc(t) for t in targets]) + exit_dialog("h", "L"))) +
                call("window_F_close", "w") + log("closed"))
        run = Run(self, program(locals_, body), {"ed": EDIT_FORM})
        # The form in the window from its line 3; defaults shown; the
        # comment of the first field on the window's last line.
        rows = run.waitRow(14, "Name in capitals")
        self.assertEqual(rows[3][2:40], " Name   [          ]  Code   [     ]  ")
        self.assertEqual(rows[4][2:41], " Qty    [     ]       Price  [    2.50]")
        self.assertEqual(rows[7][2:40], " City   [Paris     ]  Secret [     ]  ")
        self.assertEqual(rows[8][2:38], " Kind   [fixed]       Ref    [     ]")
        self.assertEqual(run.cursor(), (3, 11))
        # Typing with overtype and insert (Home is Control-A), BackSpace
        # and Delete.
        run.type("a", "b", "c", "d", "Left", "Left", "Home", "z", "Home", "q", "BSpace", "DC")
        run.waitRow(3, "[ABZ  ")
        run.wait(lambda r: run.cursor() == (3, 14), "the cursor after ABZ")
        # End is no editing key: the field is stored, the cursor goes home.
        run.type("End")
        run.wait(lambda r: run.cursor() == (3, 11), "the cursor at the field's start")
        run.type("Tab", "1", "2", "3", "4")  # a full PICTURE field with AUTONEXT moves on
        run.waitEvents(6)
        rows = run.wait(lambda r: run.cursor() == (4, 11), "the cursor in Qty")
        self.assertIn("Code   [12-34]", rows[3])
        # A value outside the INCLUDE list is refused with a message.
        run.type("1", "5", "0", "Tab")
        run.waitRow(23, "The value is not among the values this field accepts.")
        run.type("5", "Tab", "Tab")  # at column 0 the 5 replaces the text
        run.waitEvents(10)
        run.type(*"hello wide world")
        rows = run.waitRow(6, "wide world")
        self.assertEqual(rows[5][2:21], " Notes  [hello     ")
        run.type("Tab", "X", "Tab")  # overtype with DOWNSHIFT
        run.waitEvents(14)
        # VERIFY: the value is typed twice.
        run.type("7", "Tab")
        rows = run.waitRow(23, "Enter the value again to verify it.")
        self.assertIn("Secret [     ]", rows[7])
        run.type("8", "Tab")
        run.waitRow(23, "The two entries differ: enter the value again.")
        run.type("7", "Tab")
        run.waitRow(23, "Enter the value again to verify it.")
        run.type("7", "Tab")  # NOENTRY Kind is passed over: the statement ends
        events = run.waitEvents(18)
        run.finish()
        self.assertEqual(events, [
            "BI", "BF|name", "AF|name|ABZ", "BF|code", "AF|code|12-34", "BF|qty",
            "AF|qty|    5", "BF|price", "AF|price|    2.50", "BF|notes",
            "AF|notes|hello     wide world", "BF|city", "AF|city|xaris", "BF|sec", "AF|sec|    7",
            "AI|ABZ|12-34|5|2.50|hello     wide world|xaris|7|fixed", "closed", "end"])
        run.balanced(*COUNTED)

    def test_required_fields_on_accept(self):
        run = Run(self, *input_required_fields())
        run.waitRow(13, "Name in capitals")
        run.type("x", "Escape")  # accept: Ref is REQUIRED and empty
        run.waitRow(23, "A value must be entered in this field.")
        run.wait(lambda r: run.cursor() == (7, 30), "the cursor in Ref")
        run.type("4", "Escape")
        events = run.waitEvents(7)
        run.finish()
        self.assertEqual(events, REQUIRED_EVENTS)
        run.balanced(*COUNTED)

    def test_moving_between_fields(self):
        run = Run(self, *input_moving_between_fields())
        run.waitEvents(2)
        # Default options: down and up are next and previous; Return and
        # Tab move on; the NOENTRY field is passed; after the last field
        # the statement ends.
        run.type("Down", "Up", "Enter", "Tab", "Tab")
        run.waitEvents(12)
        run.type("Tab")
        run.waitEvents(16)
        # FIELD ORDER 0: the nearest field below and above; the right arrow
        # at the end of a full field; left at the start; INPUT WRAP; ON KEY
        # with NEXT FIELD.
        run.type("Down", "Right", "Right", "Right", "Right", "Right", "Right", "Up", "Left")
        run.waitEvents(24)
        run.type("Tab", "Tab", "F2", "F3", "Escape")
        events = run.waitEvents(36)
        run.finish()
        self.assertEqual(events, MOVING_EVENTS)
        run.balanced(*COUNTED)


def reverse_span(run, row):
    """The text of the reverse cells of a row."""
    return "".join(ch for ch, look in run.cells()[row] if look[1]).strip()


class Menu(unittest.TestCase):
    maxDiff = None

    def test_choosing_options(self):
        run = Run(self, *menu_choosing_options())
        rows = run.waitRow(1, "Main:")
        self.assertEqual(rows[1][2:40].rstrip(), "Main:   Add  Alter  Browse  Exit")
        self.assertEqual(rows[2][2:40].rstrip(), "Add a row")
        self.assertEqual(reverse_span(run, 1), "Add")
        self.assertEqual(run.cursor(), (1, 7))  # after the title's colon
        run.type("b")  # one option starts with b: chosen; its command hides Alter
        rows = run.wait(lambda r: "Alter" not in r[1], "Alter hidden")
        self.assertEqual(rows[1][2:40].rstrip(), "Main:   Add  Browse  Exit")
        run.type("a")  # Alter is hidden: Add is the only one
        run.waitEvents(3)
        run.type("F1")  # shows Alter again and makes it the next option
        run.wait(lambda r: reverse_span(run, 1) == "Alter", "Alter highlighted")
        self.assertEqual(run.text()[2][2:40].rstrip(), "Alter a row")
        run.type("a")  # Add and Alter: the first is highlighted, nothing chosen
        run.wait(lambda r: reverse_span(run, 1) == "Add", "Add highlighted")
        run.type("l")
        run.waitEvents(5)
        run.type("C-c", "Right")  # the interrupt does nothing in a menu
        run.wait(lambda r: reverse_span(run, 1) == "Browse", "Browse highlighted")
        run.type("X")  # COMMAND KEY (x) in either case
        # The second menu in a window of 30 columns shows pages.
        rows = run.waitRow(13, "Pages:")
        self.assertEqual(rows[13][2:32], "Pages:   Alpha  Beta   ...    ")
        run.type("Right", "Right")
        rows = run.waitRow(13, "Gamma")
        self.assertEqual(rows[13][2:32], "Pages:   ...  Gamma   ...     ")
        self.assertEqual(rows[14][2:32].rstrip(), "third")
        run.type("Right")
        rows = run.waitRow(13, "Delta")
        self.assertEqual(rows[13][2:32], "Pages:   ...  Delta  Epsilon  ")
        run.type("Left", "Left", "Left", "Enter")
        rows = run.waitRow(13, "Alpha")
        run.type("Right", "Right", "Right", "Enter")
        events = run.waitEvents(11)
        run.finish()
        self.assertEqual(events, MENU_EVENTS)
        run.balanced(*COUNTED)

    def test_interrupt_without_defer_ends_the_program(self):
        body = (open_window("w", 2, 3, 10, 60) +
                menu_statement("h", "Main", [("Add", "Add a row")]) +
                loop("h", "M", {1: log("BM"), 2: log("C", "Add")}) + log("after"))
        run = Run(self, program([("h", "ObjectP")], body), {})
        run.waitRow(1, "Main:")
        run.type("C-c")
        run.finish(1)
        self.assertEqual(run.events(), ["BM"])


class Handles(unittest.TestCase):
    maxDiff = None

    def test_a_dialog_left_in_a_returning_function(self):
        # The function returns from inside its BEFORE FIELD block: the
        # dialog in its local handle goes, and the window can be closed.
        ask = "\n".join([
            "  function ask 0 0",
            "    local h ObjectP",
            "    local a CHAR(5)",
        ] + ["    " + line for line in (
            call("rts_input", loc("h"), [loc("a")], 0, ["a"], [1, "a"], []) +
            ["L:", "pushLoc h", "call0 rts_dialogDoit", "jpe 1 B", "goto E", "B:"] +
            log("BF", FIELD) + ["ret", "E:"])] + ["    ret", "  end"])
        body = (open_window("w", 2, 3, 10, 60) + show_form("grid") + ["call0 ask"] +
                call("window_F_close", "w") + log("closed"))
        run = Run(self, program([], body, ask), {"grid": GRID_FORM})
        events = run.waitEvents(3)
        run.finish()
        self.assertEqual(events, ["BF|a", "closed", "end"])
        run.balanced(*COUNTED)

    def test_interrupt_in_input(self):
        run = Run(self, *input_interrupt())
        run.waitEvents(1)
        run.type("x", "Tab", "y", "C-c")  # no AFTER INPUT handler: the interrupt ends it
        events = run.waitEvents(6)
        run.finish()
        self.assertEqual(events, INTERRUPT_EVENTS)
        run.balanced(*COUNTED)


# A form as applications have them: labels with letters of ISO 8859-1
# before their fields, a comment with them too; its source is written as
# UTF-8, as editors save it today.
CHARS_FORM = """DATABASE formonly
SCREEN
{
 Código    [cod  ]   Situação [s]
 Endereço  [ender               ]
 Descrição [descr               ]
}
END
ATTRIBUTES
cod = formonly.cod TYPE CHAR;
s = formonly.s TYPE CHAR;
ender = formonly.ender TYPE CHAR, COMMENTS = "Endereço do cliente";
descr = formonly.descr TYPE CHAR;
END
"""
CHARS_TARGETS = ["cod", "s", "ender", "descr"]
# The screen lines of the form as the terminal shows them: the fields
# empty between the brackets of the source.
CHARS_LINES = [re.sub(r"\[[^]]*\]", lambda m: "[" + " " * (len(m.group()) - 2) + "]", line)
               for line in CHARS_FORM.split("{\n")[1].split("\n}")[0].split("\n")]


def characters_program():
    """DISPLAY AT of an accented text, then INPUT on the form; AFTER INPUT
    logs the values and INSERTs two of them into the database."""
    locals_ = [("h", "ObjectP"), ("cod", "CHAR(5)"), ("s", "CHAR(1)"), ("ender", "CHAR(20)"),
               ("descr", "CHAR(20)")]
    insert = (push([loc("cod"), loc("ender")]) + ["call1 sql_F_usevars", "call0 rts_OpPop"] +
              call("sql_F_insert", "insert into client values (?, ?)", 1))
    body = (call("rts_deferInterrupt") + call("sql_F_database", "chars", 0, 0) +
            show_form("chars") +
            call("rts_displayAt", ["Endereço São Paulo"], 12, 3, []) +
            call("rts_input", loc("h"), [loc(t) for t in CHARS_TARGETS], 0, CHARS_TARGETS, [8],
                 []) +
            loop("h", "L", {1: log("AI", *[loc(t) for t in CHARS_TARGETS]) + insert +
                            exit_dialog("h", "L")}) + log("closed"))
    return program(locals_, body), {"chars": CHARS_FORM}


def chars_database(d):
    with sqlite3.connect(os.path.join(d, "chars.db")) as db:
        db.execute("create table client (cod char(5), ender char(20))")


def line_mode_program():
    """Before any screen statement: DISPLAY, PROMPT on a plain line, DISPLAY
    of the answer, then an error stop that names a file."""
    body = (call("rts_display", ["Endereço São Paulo"]) + prompt("Nome? ", "nome") +
            call("rts_display", ["Olá, ", loc("nome")]) +
            call("rts_optionsSet", [21, "ajuda_não.cmg"]))
    return program([("nome", "CHAR(10)")], body)


class Characters(unittest.TestCase):
    """The system's ISO 8859-1 letters on a terminal of a UTF-8 locale
    (sent and typed as UTF-8) and of the C locale (bytes as they are)."""
    maxDiff = None

    def setUp(self):
        require(self, "sqlite3")

    def stored(self, run):
        """The row INSERTed, each column's bytes in hex, read by the sqlite3 shell."""
        p = subprocess.run(["sqlite3", os.path.join(run.dir, "chars.db"),
                            "select hex(cod) || '|' || hex(ender) from client"],
                           capture_output=True, check=True)
        return p.stdout.decode().strip()

    def test_utf8_terminal(self):
        run = Run(self, *characters_program(), runner="tovrun-sqlite", setup=chars_database,
                  env={"LC_ALL": "C.UTF-8"})
        run.encoding = "utf-8"
        rows = run.waitRow(11, "Endereço São Paulo")
        # Every letter in its column, and the fields after the labels
        # where the form puts them.
        first = next(i for i, r in enumerate(rows) if "Código" in r)
        self.assertEqual([r.rstrip() for r in rows[first:first + 3]], CHARS_LINES)
        self.assertEqual(rows[11][:22], "  Endereço São Paulo  ")
        run.keys("Çé1", "Tab", "ã", "Tab")
        # The comment of the field shows in the field.
        run.wait(lambda r: any(x.strip() == "Endereço do cliente" for x in r), "the comment")
        run.keys("Rua São João", "Tab")
        # A character beyond ISO 8859-1 rings the bell and is not taken.
        run.keys("€", "ok")
        rows = run.wait(lambda r: "[ok" in r[first + 2], "the last field typed")
        self.assertEqual([r.rstrip() for r in rows[first:first + 3]], [
            " Código    [Çé1  ]   Situação [ã]",
            " Endereço  [Rua São João        ]",
            " Descrição [ok                  ]"])
        run.type("Escape")
        events = run.waitEvents(3)
        run.finish()
        self.assertEqual(events, ["AI|Çé1|ã|Rua São João|ok", "closed", "end"])
        # One byte per letter, the ISO 8859-1 code.
        self.assertEqual(self.stored(run), "C7E931|5275612053E36F204A6FE36F")

    def test_c_locale_terminal(self):
        run = Run(self, *characters_program(), runner="tovrun-sqlite", setup=chars_database,
                  env={"LC_ALL": "C"}, raw=True)
        run.wait(lambda r: any("Situa" in row for row in r), "the form")
        # The bytes go to the terminal as they are (tmux itself shows no
        # ISO 8859-1).
        raw = run.read("raw")
        for text in ("Código", "Situação", "Endereço", "Descrição"):
            self.assertIn(text, raw)
        self.assertNotIn("Ã", raw)
        run.hexkeys("Çé1".encode("latin-1"))
        run.type("Tab")
        run.hexkeys("ã".encode("latin-1"))
        run.type("Tab")
        run.hexkeys("Rua São João".encode("latin-1"))
        run.type("Tab", "o", "k", "Escape")
        events = run.waitEvents(3)
        run.finish()
        self.assertEqual(events, ["AI|Çé1|ã|Rua São João|ok", "closed", "end"])
        self.assertEqual(self.stored(run), "C7E931|5275612053E36F204A6FE36F")

    def test_line_mode_to_a_terminal_and_to_files(self):
        listing = line_mode_program()
        # On the terminal of a UTF-8 locale, the standard error too.
        runner = os.path.join(STAGE, "bin", "tovrun")

        def command(d):
            write_program(d, listing, {}, TOVASM, STAGE)
            return ("cd {d}; env LC_ALL=C.UTF-8 TERM=tmux TOVDIR={s} {r} prog.pzx; echo rc=$?; "
                    "exec sleep 600").format(d=d, s=STAGE, r=runner)
        pane = TmuxPane(self, command, 24, 80, prefix="tov-dialogs-")
        pane.encoding = "utf-8"

        def shown(text):
            end = time.time() + 10
            while time.time() < end:
                rows = pane.text()
                if any(text in r for r in rows):
                    return rows
                time.sleep(0.02)
            self.fail("no %r:\n%s" % (text, "\n".join(pane.text())))

        shown("Nome? ")
        pane.keys("João", "Enter")
        rows = [r.rstrip() for r in shown("rc=")]
        stop = tovtest.messages(os.path.join(STAGE, "msg", "tovrts.cmg"))[-1143] % "ajuda_não.cmg"
        self.assertEqual(rows[:3], ["Endereço São Paulo", "Nome? João", "Olá, João"])
        self.assertIn(stop.rstrip("\n"), rows)
        # To files: the bytes as they are, also the key typed in UTF-8.
        with open(os.path.join(pane.dir, "in"), "wb") as f:
            f.write("João\r".encode("utf-8"))
        p = subprocess.run("%s prog.pzx <in >out 2>err" % runner,
                           shell=True, cwd=pane.dir, timeout=30,
                           env=tovtest.environment(STAGE, LC_ALL="C.UTF-8", TERM="dumb"))
        self.assertEqual(p.returncode, 255)
        self.assertEqual(pane.read("out"), "Endereço São Paulo\nNome? João\n\rOlá, João      \n")
        self.assertTrue(pane.read("err").endswith(stop), pane.read("err"))

    def test_menu_letters_and_getkey(self):
        options = [("Édition", "Édition du texte"), ("Sair", "Fim")]
        handlers = {1: log("BM"), 2: log("C", "Édition") + exit_dialog("h", "M"),
                    3: log("C", "Sair") + exit_dialog("h", "M")}
        body = (menu_statement("h", "Menu", options) + loop("h", "M", handlers) +
                log("key", result("tov_getkey")))
        run = Run(self, program([("h", "ObjectP")], body), {}, env={"LC_ALL": "C.UTF-8"})
        run.encoding = "utf-8"
        rows = run.waitRow(1, "Édition du texte")
        self.assertEqual(rows[0].rstrip(), "Menu:   Édition  Sair")
        run.keys("É")  # the option's first letter, typed as UTF-8
        run.waitEvents(2)
        run.keys("é")
        events = run.waitEvents(4)
        run.finish()
        self.assertEqual(events, ["BM", "C|Édition", "key|233", "end"])

    def test_keys_the_entry_does_not_list(self):
        # Shift-Tab, Control-arrows, a shifted arrow and Alt with an arrow,
        # which the entry lacks: each a whole control sequence, dropped;
        # nothing is accepted and the half-typed text stays.
        run = Run(self, *input_interrupt())
        run.waitEvents(1)
        run.type("a", "b")
        row = next(i for i, r in enumerate(run.wait(lambda r: any("[ab" in x for x in r), "ab"))
                   if "[ab" in r)
        run.type("BTab", "C-Right", "C-Left", "S-Up", "M-Down", "c")
        run.wait(lambda r: "[abc" in r[row], "the text typed on")
        self.assertEqual(run.events(), ["BF|a"])
        run.type("Tab", "y", "C-c")
        events = run.waitEvents(6)
        run.finish()
        self.assertEqual(events, ["BF|a", "AF|a", "BF|b", "over|1|abc", "closed", "end"])


if __name__ == "__main__":
    TOVASM, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    need("tmux")
    unittest_main(verbosity=2)
