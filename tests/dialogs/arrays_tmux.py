#!/usr/bin/env python3
"""Array dialogs, CONSTRUCT and PROMPT as p-code programs in the staged
runner in a tmux pane (the harness of dialogs_tmux.py): keys from
send-keys, the screen read where the program waits, the events and the
final values the handlers wrote to a channel file. CONSTRUCT's texts run
as WHERE clauses in the database runner against a SQLite table, the rows
compared with the same criteria applied by Python.

    arrays_tmux.py TOVASM STAGE GROUP       (GROUP: a test class or method)
"""
import datetime
import decimal
import fnmatch
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialogs_tmux as dt  # noqa: E402
from needtools import need, unittest_main  # noqa: E402
from dialogprograms import *  # noqa: E402,F401,F403 (the listing language and programs)
from dialogs_tmux import (COUNTED, FIELD, INT_FLAG, LASTKEY, Raw, Run, call, exit_dialog,  # noqa: E402
                          loc, log, loop, open_window, program, result, show_form)

def screen_rows(rows, first=3):
    """The five lines of the screen array as (number, name) texts."""
    out = []
    for r in rows[first:first + 5]:
        out.append((r[3:10].strip(), r[13:21].strip()))
    return out


def shown(first, count=5, last=None):
    """What the lines show for the rows first.. (1-based), blank past last."""
    out = []
    for k in range(first, first + count):
        out.append(("", "") if last is not None and k > last else (str(k * 10), "row%d" % k))
    return out


class Arrays(unittest.TestCase):
    maxDiff = None

    def display_array(self, size, rows):
        return Run(self, *display_array(size, rows))

    def test_display_array_scrolls_by_row_and_page(self):
        run = self.display_array(50, 50)
        # The window's form starts on its line 3: the screen array's lines
        # are rows 4 to 8 of the terminal (the window's first line is 2).
        rows = run.waitRow(4, "row1")
        self.assertEqual(screen_rows(rows, 4), shown(1))
        self.assertEqual(run.cursor(), (4, 3))
        self.assertEqual(run.waitEvents(2), ["BR|1|1|50", "BD|50"])
        run.type("Down", "Down", "Down", "Down", "Down")  # the sixth row scrolls in
        rows = run.waitRow(8, "row6")
        self.assertEqual(screen_rows(rows, 4), shown(2))
        self.assertEqual(run.cursor(), (8, 3))
        run.type("NPage")  # a page down: rows 7 to 11, the current row 11
        rows = run.waitRow(4, "row7")
        self.assertEqual(screen_rows(rows, 4), shown(7))
        run.type("Up", "PPage", "F5")
        rows = run.waitRow(4, "row2 ")
        self.assertEqual(screen_rows(rows, 4), shown(2))
        for _ in range(9):  # page by page to the last rows
            run.type("NPage")
        rows = run.waitRow(7, "row50")
        self.assertEqual(screen_rows(rows, 4), shown(47, last=50))
        self.assertEqual(run.cursor(), (7, 3))
        run.type("NPage", "Down")  # nothing further
        run.waitRow(23, "There are no more rows in that direction.")
        run.type("Escape")
        events = run.waitEvents(44)
        run.finish()
        self.assertEqual(events[:16], DA_SCROLL_EVENTS[0])
        # F5 is an ON KEY: DISPLAY ARRAY keeps its keys to itself.
        self.assertEqual(events[16:22], DA_SCROLL_EVENTS[1])
        # The refused moves leave the row where it was.
        self.assertEqual(events[-8:], DA_SCROLL_EVENTS[2])
        run.balanced(*COUNTED)


class InputArray(unittest.TestCase):
    maxDiff = None

    def run_input_array(self, size, rows, without_defaults, handlers=None, dumped=("n", 1)):
        return Run(self, *input_array(size, rows, without_defaults, handlers, dumped))

    def test_pages_of_fifty_rows_and_a_delete(self):
        run = self.run_input_array(50, 50, 1, dumped=(7, 4))
        run.waitRow(4, "row1")
        run.type("NPage", "NPage")  # rows 11 to 15, the current row 11
        rows = run.waitRow(4, "row11")
        self.assertEqual(screen_rows(rows, 4), shown(11))
        run.type("Up")  # the page follows the row up
        rows = run.waitRow(4, "row10")
        self.assertEqual(screen_rows(rows, 4), shown(10))
        run.type("PPage")  # rows 5 to 9, the current row 5
        rows = run.waitRow(4, "row5 ")
        self.assertEqual(run.cursor(), (4, 3))
        run.type("F2")  # row 5 goes, the rows after it move up
        rows = run.waitRow(4, "row6")
        self.assertEqual(screen_rows(rows, 4), shown(6))
        run.type("Escape")
        events = run.waitEvents(23)
        run.finish()
        self.assertEqual(events, [
            "BR|1|1|50", "BI|50", "AR|1|50", "BR|6|1|50", "AR|6|50", "BR|11|1|50",
            "AR|11|50", "BR|10|1|50", "AR|10|50", "BR|5|1|50",
            "BDEL|5|50", "ADEL|5|49", "AR|5|49", "BR|5|1|49", "AR|5|49", "AI|5|49",
            "after|5|49", "row|40|row4", "row|60|row6", "row|70|row7", "row|80|row8", "closed",
            "end"])
        run.balanced(*COUNTED)

    def test_rows_typed_into_an_empty_array(self):
        run = self.run_input_array(50, 0, 0)
        self.assertEqual(run.waitEvents(3), ["BR|1|1|0", "BINS|1|1", "BI|1"])
        run.type("5", "Tab", *"abc")
        run.type("Tab")  # from the last field: the next row, appended
        run.waitEvents(7)
        run.type("7", "Down")
        run.waitEvents(11)
        run.type("Up")  # the untouched new last row is dropped
        run.waitEvents(13)
        run.type("F1", "6", "Tab", *"ins")  # a row inserted before the second
        run.waitRow(5, "ins")
        run.type("Escape")
        events = run.waitEvents(23)
        run.finish()
        self.assertEqual(events, ROWS_TYPED_EVENTS)
        run.balanced(*COUNTED)

# A screen array of a number, a TEXT and a BYTE.
TEXT_FORM = r"""DATABASE formonly
SCREEN
{
[n      ] [t         ] [b         ]
[n      ] [t         ] [b         ]
[n      ] [t         ] [b         ]
}
END
ATTRIBUTES
n = formonly.n TYPE INTEGER;
t = formonly.t TYPE TEXT;
b = formonly.b TYPE BYTE;
END
INSTRUCTIONS
SCREEN RECORD st[3] (formonly.n, formonly.t, formonly.b)
END
"""


class LargeObjects(unittest.TestCase):
    maxDiff = None

    def test_text_members_move_with_their_rows(self):
        # Six rows of a number, a TEXT and a BYTE in memory, four in use:
        # the second is deleted and a row inserted before the first; each
        # TEXT and BYTE stays with its row (the rows after ACCEPT are
        # written to a table and read with the sqlite3 module), and every
        # locator is freed once when the program ends.
        locals_ = [("h", "ObjectP"), ("arr", "ARRAY[6] OF RECORD(n INTEGER, t TEXT, b BYTE)"),
                   ("i", "INTEGER"), ("n", "INTEGER")]
        # SELECT "text" || i, x'00ff' || i INTO arr[i].t, arr[i].b
        make = (call("rts_locateInMemory", element("arr", "i", 1)) +
                call("rts_locateInMemory", element("arr", "i", 2)) +
                let(element("arr", "i", 0), loc("i")) +
                dt.push([element("arr", "i", 1), element("arr", "i", 2)]) +
                ["call1 sql_F_intovars", "call0 rts_OpPop"] +
                dt.push([loc("i"), loc("i")]) + ["call1 sql_F_usevars", "call0 rts_OpPop"] +
                call("sql_F_select", "select 'text' || ?, x'00ff' || ? from one", 1, 1))
        # INSERT INTO kept VALUES (i, arr[i].n, arr[i].t, arr[i].b)
        keep = (dt.push([loc("i"), element("arr", "i", 0), element("arr", "i", 1),
                         element("arr", "i", 2)]) +
                ["call1 sql_F_usevars", "call0 rts_OpPop"] +
                call("sql_F_insert", "insert into kept values (?, ?, ?, ?)", 1))
        handlers = input_array_handlers("h", "L")
        handlers[IBR] = handlers[IAR] = []
        body = (call("rts_deferInterrupt") + call("sql_F_database", "lo", 0, 0) +
                for_rows("i", 6, make, "M") + call("set_count", 4) +
                open_window("w", 2, 3, 10, 40) + show_form("texts") +
                call("rts_inputArray", loc("h"), loc("arr"), 1, "st.*", IA_ACTIONS, []) +
                loop("h", "L", handlers) + let(loc("n"), ARR_COUNT) +
                log("after", ARR_CURR, loc("n")) + dump("arr", 6) + for_rows("i", 6, keep, "K") +
                call("window_F_close", "w") + log("closed"))
        def database(d):
            with sqlite3.connect(os.path.join(d, "lo.db")) as db:
                db.execute("create table one (x integer)")
                db.execute("insert into one values (1)")
                db.execute("create table kept (i integer, n integer, t text, b blob)")
        run = Run(self, program(locals_, body), {"texts": TEXT_FORM}, runner="tovrun-sqlite",
                  setup=database)
        rows = run.waitRow(3, "text1")
        self.assertEqual(rows[4][2:24], "[      2] [text2     ]")
        run.type("Down", "F2")
        run.waitRow(4, "text3")
        run.type("Up", "F1", "9")
        rows = run.waitRow(3, "9")
        self.assertEqual([r[2:24] for r in rows[3:6]], [
            "[9      ] [          ]", "[      1] [text1     ]", "[      3] [text3     ]"])
        run.type("Down", "Down", "Down")
        rows = run.waitRow(5, "text4")
        self.assertEqual([r[2:24] for r in rows[3:6]], [
            "[      1] [text1     ]", "[      3] [text3     ]", "[      4] [text4     ]"])
        run.type("Escape")
        events = run.waitEvents(15)
        run.finish()
        # The deleted row's element is the one the insert took in.
        self.assertEqual(events, [
            "BI|4", "BDEL|2|4", "ADEL|2|3", "BINS|1|4", "AINS|1|4", "AI|4|4", "after|4|4",
            "row|9", "row|1", "row|3", "row|4", "row|5", "row|6", "closed", "end"])
        # The inserted row's locators are the deleted row's element,
        # cleared; the others hold their own values.
        with sqlite3.connect(os.path.join(run.dir, "lo.db")) as db:
            kept = db.execute("select i, n, t, b from kept order by i").fetchall()
        self.assertEqual([(i, n) for i, n, _, _ in kept], [(1, 9), (2, 1), (3, 3), (4, 4), (5, 5),
                                                           (6, 6)])
        for i, n, t, b in kept[1:]:
            self.assertEqual((t, bytes(b)), ("text%d" % n, b"\x00\xff" + str(n).encode()))
        self.assertEqual(kept[0][2:], (None, None))
        run.balanced(*(COUNTED + ("Locator",)))

class BigArrays(unittest.TestCase):
    """40,000 rows: more than a 16-bit counter holds."""
    maxDiff = None

    ROWS = 40000

    def program(self, statement, handlers, dump_first):
        locals_ = [("h", "ObjectP"), ("arr", "ARRAY[%d] OF %s" % (self.ROWS, ROW)),
                   ("i", "INTEGER"), ("s", "CHAR(8)"), ("n", "INTEGER")]
        body = (call("rts_deferInterrupt") + fill("arr", self.ROWS) + call("set_count", big(self.ROWS)) +
                open_window("w", 2, 3, 12, 40) + show_form("arr") + statement +
                loop("h", "L", handlers) + let(loc("n"), ARR_COUNT) +
                log("after", ARR_CURR, loc("n")) + dump("arr", "n", first=dump_first) +
                call("window_F_close", "w") + log("closed"))
        return Run(self, program(locals_, body), {"arr": ARRAY_FORM})

    def test_display_array_near_the_end(self):
        handlers = {
            # BEFORE DISPLAY puts row 39998 on the second line.
            BD: log("BD", ARR_COUNT) + call("dialog_X_setcurrline", loc("h"), 2, big(39998)) +
            log("set", ARR_CURR, SCR_LINE, ARR_COUNT),
            BR: log("BR", ARR_CURR, SCR_LINE, ARR_COUNT),
            AR: [],
            AD: log("AD", ARR_CURR, SCR_LINE) + exit_dialog("h", "L"),
            DKEY: [],
        }
        statement = call("rts_displayArray", loc("h"), loc("arr"), "sa.*", DA_ACTIONS, [])
        run = self.program(statement, handlers, 40001)
        rows = run.waitRow(5, "row39998")
        self.assertEqual(screen_rows(rows, 4), shown(39997, last=40000))
        self.assertEqual(run.cursor(), (5, 3))
        run.type("Down", "Down")
        run.wait(lambda r: run.cursor() == (7, 3), "the last row current")
        run.type("Down")  # past the last row: refused
        run.waitRow(23, "There are no more rows in that direction.")
        run.type("PPage")
        rows = run.waitRow(4, "row39992")
        self.assertEqual(screen_rows(rows, 4), shown(39992))
        run.type("Up", "Escape")
        events = run.waitEvents(10)
        run.finish()
        self.assertEqual(events, ["BR|1|1|40000", "BD|40000", "set|39998|2|40000",
                                  "BR|39999|3|40000", "BR|40000|4|40000", "BR|40000|4|40000",
                                  "BR|39995|4|40000", "BR|39994|3|40000", "AD|39994|3",
                                  "after|39994|40000", "closed", "end"])
        run.balanced(*COUNTED)

    def test_input_array_deletes_and_inserts_near_the_end(self):
        handlers = input_array_handlers("h", "L")
        handlers[IBI] = (log("BI", ARR_COUNT) + call("dialog_X_setcurrline", loc("h"), 2, big(39998)) +
                        log("set", ARR_CURR, SCR_LINE, ARR_COUNT))
        handlers[IBR] = handlers[IAR] = []
        statement = call("rts_inputArray", loc("h"), loc("arr"), 1, "sa.*", IA_ACTIONS, [])
        run = self.program(statement, handlers, 39996)
        rows = run.waitRow(5, "row39998")
        self.assertEqual(run.cursor(), (5, 3))
        run.type("F2")  # the row goes; the rows after it move up
        rows = run.waitRow(5, "row39999")
        self.assertEqual(screen_rows(rows, 4), [("399970", "row39997"), ("399990", "row39999"),
                                                ("400000", "row40000"), ("", ""), ("", "")])
        run.type("F1", "1", "Tab", *"new")
        run.waitRow(5, "new")
        run.type("Escape")
        events = run.waitEvents(12)
        run.finish()
        self.assertEqual(events, [
            "BI|40000", "set|39998|2|40000", "BDEL|39998|40000", "ADEL|39998|39999",
            "BINS|39998|40000", "AINS|39998|40000", "AI|39998|40000", "after|39998|40000",
            "row|399960|row39996", "row|399970|row39997", "row|1|new", "row|399990|row39999",
            "row|400000|row40000", "closed", "end"])
        run.balanced(*COUNTED)

D = decimal.Decimal
DAY = datetime.date.fromisoformat
# id, name, qty, price, born, amt, f
TABLE = [
    (1, "Anna", 5, D("2.50"), DAY("2024-01-15"), D("10.00"), 1.5),
    (2, "Bob", 12, D("13.99"), DAY("2023-12-31"), D("0.50"), -2.25),
    (3, "Carla", None, D("7.00"), None, D("100.00"), 0.0),
    (4, None, 5, D("0.99"), DAY("2024-02-29"), None, 3.75),
    (5, 'O"Neil', 40, D("120.00"), DAY("2024-03-01"), D("2.50"), 1000.0),
    (6, "Ann*", 0, D("2.50"), DAY("2024-01-15"), None, None),
    (7, "anna", 7, None, DAY("2022-06-30"), D("5.25"), -0.5),
    (8, "Zed", 12, D("99.99"), DAY("2024-01-31"), D("10.00"), 2.5),
]


def sql_value(v):
    if v is None:
        return "null"
    if isinstance(v, str):
        return "'%s'" % v
    if isinstance(v, datetime.date):
        return "'%s'" % v.isoformat()
    return str(v)


def between(lo, hi):
    return lambda v: v is not None and lo <= v <= hi


# Each case: the criteria typed per column, the query text, and the same
# filter in Python over TABLE's rows (as a dict of the columns).
QUERY_CASES = [
    ({}, " 1=1", lambda r: True),
    ({"name": "A*"}, 'name matches "A*"',
     lambda r: r["name"] is not None and fnmatch.fnmatchcase(r["name"], "A*")),
    ({"name": "="}, "name is null", lambda r: r["name"] is None),
    ({"name": "<>"}, 'name<>" "', lambda r: r["name"] not in (None, " ")),
    ({"name": 'O"Neil'}, 'name="O""Neil"', lambda r: r["name"] == 'O"Neil'),
    ({"name": "anna|Bob"}, 'name in ("anna","Bob")', lambda r: r["name"] in ("anna", "Bob")),
    ({"name": "B..C"}, 'name between "B" and "C"', lambda r: r["name"] is not None and
     "B" <= r["name"] <= "C"),
    ({"name": "Ann*|Bob"}, 'name matches "Ann*|Bob"', lambda r: False),
    ({"qty": "5|12|040"}, 'qty in ("5","12","40")', lambda r: r["qty"] in (5, 12, 40)),
    ({"qty": "3:12"}, 'qty between "3" and "12"', lambda r: between(3, 12)(r["qty"])),
    ({"qty": ">=7", "price": "<100"}, 'qty>="7" and price<"100.0"',
     lambda r: r["qty"] is not None and r["qty"] >= 7 and r["price"] is not None and
     r["price"] < 100),
    ({"price": "2.5"}, 'price="2.5"', lambda r: r["price"] == D("2.5")),
    ({"price": "1..20"}, 'price between "1.0" and "20.0"', lambda r: between(1, 20)(r["price"])),
    ({"born": "2024-01-01:2024-02-29"}, 'born between "2024-01-01" and "2024-02-29"',
     lambda r: between(DAY("2024-01-01"), DAY("2024-02-29"))(r["born"])),
    ({"born": ">2024-1-31"}, 'born>"2024-01-31"',
     lambda r: r["born"] is not None and r["born"] > DAY("2024-01-31")),
    ({"amt": "10"}, 'amt="10.00"', lambda r: r["amt"] == D("10")),
    ({"amt": "<=2.5", "f": "<0"}, 'amt<="2.50" and f<"0.0"',
     lambda r: r["amt"] is not None and r["amt"] <= D("2.5") and r["f"] is not None and
     r["f"] < 0),
    ({"f": "1e3"}, 'f="1000.0"', lambda r: r["f"] == 1000.0),
]


class Construct(unittest.TestCase):
    maxDiff = None

    def test_query_texts_select_the_rows_the_criteria_name(self):
        names = ["id", "name", "qty", "price", "born", "amt", "f"]
        body = (call("sql_F_execute", "create database shop") +
                call("sql_F_execute", "create table t (id integer, name char(10), qty smallint,"
                     " price decimal(8,2), born date, amt money(8,2), f float)"))
        for row in TABLE:
            body += call("sql_F_execute",
                         "insert into t values (%s)" % ", ".join(sql_value(v) for v in row))
        body += open_window("w", 2, 3, 10, 60) + show_form("query")
        for k in range(len(QUERY_CASES)):
            label = "Q%d" % k
            body += (call("rts_construct", loc("h"), loc("q"), QUERY_COLUMNS, QUERY_COLUMNS, [],
                          []) + loop("h", label, {}) + log("Q", loc("q")) +
                     cat(loc("sel"), ["select id from t where ", loc("q"), " order by id"]) +
                     call("rts_cursorPrepare", loc("st"), "st", loc("sel")) +
                     call("rts_cursorDeclareForStmt", loc("c"), "c", 0, 0, loc("st")) +
                     call("rts_cursorOpen", loc("c"), 0) +
                     ["%s_top:" % label] + dt.push([loc("id")]) +
                     ["call1 sql_F_intovars", "call0 rts_OpPop"] +
                     dt.push(loc("c")) + ["pushInt 1", "call1 rts_cursorFetchForeach",
                                          "*jpz %s_done" % label] +
                     log("ID", loc("id")) + ["*goto %s_top" % label, "%s_done:" % label] +
                     call("rts_cursorClose", loc("c")) + log("END", Raw(["pushGlb status"])))
        body += call("window_F_close", "w") + log("closed")
        locals_ = [("h", "ObjectP"), ("q", "CHAR(300)"), ("sel", "CHAR(400)"), ("c", "ObjectP"),
                   ("st", "ObjectP"), ("id", "INTEGER")]
        listing = program(locals_, body).replace("  global int_flag INTEGER",
                                                 "  global int_flag INTEGER\n  global status INTEGER")
        run = Run(self, listing, {"query": QUERY_FORM}, runner="tovrun-sqlite",
                  env={"DBDATE": "Y4MD-"})
        for k, (criteria, _, _) in enumerate(QUERY_CASES):
            run.waitRow(3, "Name")
            for n, column in enumerate(QUERY_COLUMNS):
                if n:
                    run.keys("Tab")
                if column in criteria:
                    run.hexkeys(criteria[column].encode("latin-1"))
            run.type("Escape")
            run.wait(lambda r: run.read("events").count("END") > k, "the rows of case %d" % k)
        run.finish()
        events = run.events()
        got = []
        for line in events:
            if line.startswith("Q|"):
                got.append([line[2:].replace("\\|", "|"), []])  # the channel's escape
            elif line.startswith("ID|"):
                got[-1][1].append(int(line[3:]))
            elif line.startswith("END"):
                self.assertEqual(line, "END|0")
        rows = [dict(zip(names, r)) for r in TABLE]
        want = [[text, [r["id"] for r in rows if where(r)]] for _, text, where in QUERY_CASES]
        self.assertEqual(got, want)
        run.balanced(*COUNTED)

    def test_a_long_criterion_and_a_text_longer_than_its_variable(self):
        # A criterion longer than its field is edited on the comment line of
        # the window; a query text longer than the variable stops the
        # program (no WHENEVER) instead of cutting the condition.
        run = Run(self, *construct_long_criterion())
        run.waitRow(3, "Name")
        run.hexkeys(b"aaaa|bbbb|cccc")
        # The comment line: OPTIONS COMMENT LINE of the window.
        rows = run.wait(lambda r: any("[aaaa|bbbb|cccc" in x for x in r[4:]), "the editor")
        line = next(n for n in range(4, 24) if "[aaaa|bbbb|cccc" in rows[n])
        self.assertEqual(rows[line][2:62], "[aaaa|bbbb|cccc" + " " * 44 + "]")
        self.assertEqual(rows[3][9:21], "[aaaa|bbbb|]")  # the field shows its width
        self.assertEqual(run.cursor(), (line, 17))
        run.keys("Tab")
        run.wait(lambda r: "aaaa|" not in r[line], "the comment line again")
        run.hexkeys(b"1:5")
        run.type("Escape")
        err = run.finish(255)
        self.assertIn("-1150", err)
        self.assertIn("(58 > 30 characters)", err)
        self.assertEqual(run.events(), [])

class Prompt(unittest.TestCase):
    maxDiff = None

    def test_prompt_on_a_plain_line_then_in_a_window(self):
        run = Run(self, *prompt_questions())
        run.waitRow(0, "Name? ")
        run.type("a", "b", "x", "BSpace", "c")
        run.waitRow(0, "Name? abc")
        run.type("Enter")
        run.waitRow(1, "Sure? ")
        run.type("y")
        # In the window: the question on its first line, the answer after it.
        rows = run.waitRow(2, "Quantity:")
        self.assertEqual(rows[2][:16], "    Quantity:   ")
        self.assertEqual(run.cursor(), (2, 14))
        run.type("1", "x", "Enter")  # no number: said, and asked again
        run.waitRow(23, "The text is not a number.")
        run.type("4", "2")
        rows = run.waitRow(2, "Quantity: 42")
        run.type("Enter")
        run.waitRow(2, "Say:")
        run.type("h", "i", "F6")
        events = run.waitEvents(6)
        run.finish()
        self.assertEqual(events, PROMPT_EVENTS)
        run.balanced(*COUNTED)

if __name__ == "__main__":
    dt.TOVASM, dt.STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    need("tmux")
    unittest_main(verbosity=2)
