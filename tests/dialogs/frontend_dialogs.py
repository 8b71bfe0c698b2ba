#!/usr/bin/env python3
"""The dialog programs of the terminal tests (dialogprograms.py) run by the
staged runner on a graphical front end played by Python (scriptedpeer.py):
over the runner's standard streams (TOVGUI=2) and through the display
daemon tovX11d, where the peer stands in the interpreter's place. The
front end answers each TaskWait with the next key, field, option, row,
field text or value block, and interrupts as a front end does (mode 2: the
runner's SIGUSR1; the daemon: its out-of-band byte). The events and final
values are those the terminal tests see for the same keys; hostile
numbers from the front end change nothing but the answer they come with.

    frontend_dialogs.py TOVASM STAGE GROUP     (GROUP: Streams or Daemon)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "frontend"))
from dialogprograms import *  # noqa: E402,F401,F403 (the programs and their events)
from frontpeer import serve_front_end  # noqa: E402
from frontprograms import (TAG_ARRAY_FORM, construct_by_tags, input_by_tags,  # noqa: E402
                           input_values, pull_down_items)
from scriptedpeer import INTERRUPT, FrontEnd  # noqa: E402
from needtools import unittest_main  # noqa: E402

TOVASM = STAGE = None
PEER = os.path.join(HERE, "scriptedpeer.py")
LIMIT = 60  # seconds a program may take (sanitizers on a loaded machine)


def keys(*names):
    return ["key " + n for n in names]


class Runs:
    """The cases; a subclass says how the runner meets its front end
    (launch(listing, forms, answers) -> (rc, events, err, lines))."""
    maxDiff = None

    def prepare(self, listing, forms):
        d = tempfile.mkdtemp(prefix="tov-frontdlg-")
        self.addCleanup(shutil.rmtree, d, True)
        write_program(d, listing, forms, TOVASM, STAGE)
        profile = os.path.join(d, "profile")
        with open(profile, "w") as f:
            f.write("gui.local.edit = 1\n")
        env = dict(os.environ, TOVDIR=STAGE, DBPATH=d, TOVPROFILE=profile, USERNAME="tester")
        for name in ("TOVSERVER", "TOVWINDOWID", "TOVRESDIR", "DISPLAY"):
            env.pop(name, None)
        return d, env

    @staticmethod
    def events(d):
        path = os.path.join(d, "events")
        if not os.path.exists(path):
            return []
        with open(path, encoding="latin-1") as f:
            return [line.rstrip("\n").rstrip("|") for line in f]

    def check(self, program, answers, want, rc=0):
        code, events, err, lines = self.launch(*program, answers)
        self.assertEqual(code, rc, err)
        self.assertEqual(events, want, err)
        return events, err, lines

    # --- the cases ---------------------------------------------------------------------

    def test_menu_by_keys(self):
        answers = keys("b", "a", "F1", "a", "l", "Control-c", "Right", "X", "Right", "Right",
                       "Right", "Left", "Left", "Left", "Return", "Right", "Right", "Right",
                       "Return")
        self.check(menu_choosing_options(), answers, MENU_EVENTS)

    def test_menu_by_clicks_and_hostile_numbers(self):
        # Options by their event: Browse (hides Alter), the hidden Alter and
        # options that do not exist do nothing.
        answers = (["nextoption 4", "nextoption 3", "nextoption 99999999999",
                    "menuenter -99999999999", "nextoption -1", "arraygoto 7",
                    "nextfield x_1_2 99999999999"] + keys("F1") +
                   ["nextoption 3"] + keys("Control-c") + ["nextoption 5",
                                                           "menuenter 3", "key Return",
                                                           "nextoption 5"])
        self.check(menu_choosing_options(), answers,
                   ["BM", "C|Browse", "KEY|3000", "C|Alter", "C|Exit|1", "BM", "C|Beta",
                    "C|Delta", "closed", "end"])

    def test_input_moving_between_fields(self):
        answers = keys("Down", "Up", "Return", "Tab", "Tab", "Tab", "Down", "Right", "Right",
                       "Right", "Right", "Right", "Right", "Up", "Left", "Tab", "Tab", "F2",
                       "F3", "Escape")
        self.check(input_moving_between_fields(), answers, MOVING_EVENTS)

    def test_input_with_field_texts_from_the_front_end(self):
        # The texts the front end edited itself: the same values as typed.
        self.check(input_required_fields(), ["buffer 1 X", "key Escape", "buffer 1 4",
                                             "key Escape"], REQUIRED_EVENTS)

    def test_input_with_client_edit_and_hostile_positions(self):
        answers = ["clientEdit ref_7 4", "buffer 99999999999 X", "buffer -5 X",
                   "nextfield name_1_-99999999999 -99999999999",
                   "nextfield name_1_99999999999 99999999999", "nextfield nothing_1_0 0",
                   "key Escape"]
        self.check(input_required_fields(), answers,
                   ["BI", "BF|name", "AF|name|X", "AI|X||4", "closed", "end"])

    def test_input_with_a_multipart_block(self):
        answers = [["mime", [["fname_1", "x"], ["fref_7", "4"], ["bEscape", ""]]]]
        self.check(input_required_fields(), answers,
                   ["BI", "BF|name", "AF|name|X", "AI|X||4", "closed", "end"])

    def test_input_interrupted_by_the_front_end(self):
        self.check(input_interrupt(), ["buffer 1 x", "key Tab", "buffer 1 y", INTERRUPT],
                   INTERRUPT_EVENTS)

    def test_input_interrupt_key(self):
        self.check(input_interrupt(), keys("x", "Tab", "y", "Control-c"), INTERRUPT_EVENTS)

    def test_display_array_scrolls_by_row_and_page(self):
        answers = keys("Down", "Down", "Down", "Down", "Down", "Next", "Up", "Prior", "F5",
                       *["Next"] * 9, "Next", "Down", "Escape")
        code, events, err, _ = self.launch(*display_array(50, 50), answers)
        self.assertEqual(code, 0, err)
        self.assertEqual(events[:16], DA_SCROLL_EVENTS[0])
        self.assertEqual(events[16:22], DA_SCROLL_EVENTS[1])
        self.assertEqual(events[-8:], DA_SCROLL_EVENTS[2])

    def test_display_array_with_hostile_rows(self):
        answers = ["arraygoto 99999999999", "arraygoto -99999999999", "arraygoto 2147483647",
                   "nextfield n_4_2147483647 -5", "nextfield nm_4_-99999999999 99999999999",
                   "nextfield n_4_3 0", "key Escape"]
        code, events, err, _ = self.launch(*display_array(50, 8), answers)
        self.assertEqual(code, 0, err)
        self.assertEqual(events[-3:-2][0].split("|")[0], "after", events)
        self.assertEqual(events[-2:], ["closed", "end"])

    def test_input_array_rows_typed(self):
        answers = keys("5", "Tab", "a", "b", "c", "Tab", "7", "Down", "Up", "F1", "6", "Tab",
                       "i", "n", "s", "Escape")
        self.check(input_array(50, 0, 0), answers, ROWS_TYPED_EVENTS)

    def test_input_array_with_hostile_rows_and_positions(self):
        answers = ["arraygoto -99999999999", "arraygoto 99999999999",
                   "nextfield nm_4_99999999999 99999999999", "nextfield nm_4_-3 -3",
                   "buffer 2147483647 zz", "nextfield nm_4_1 2147483647", "key Escape"]
        code, events, err, _ = self.launch(*input_array(10, 3, 1), answers)
        self.assertEqual(code, 0, err)
        self.assertEqual(events[-2:], ["closed", "end"])

    def test_prompt_in_a_window(self):
        # A number asked again after a text that is none, then ON KEY.
        answers = keys("1", "x", "Return", "4", "2", "Return", "h", "i", "F6")
        self.check(prompt_in_a_window(), answers, PROMPT_WINDOW_EVENTS)

    def test_pull_down_list(self):
        # The row the front end chose, one that is not there, an interrupt.
        for answers, chosen in ((["nextoption 1"], "2"), (["nextoption 7"], "0"),
                                (keys("Control-c"), "0")):
            with self.subTest(answers=answers):
                _, _, lines = self.check(pull_down(), answers, ["chosen|" + chosen, "end"])
                self.assertIn('PdmCreate "one"  "two"  "three" ', lines)

    def test_pull_down_list_with_empty_rows(self):
        # The list shows the rows with a text: its places after the empty
        # row 2 are the rows after it.
        for answers, chosen in ((["nextoption 0"], "1"), (["nextoption 1"], "3"),
                                (["nextoption 4"], "6"), (["nextoption 5"], "0")):
            with self.subTest(answers=answers):
                _, _, lines = self.check(pull_down_items(6, empty=[2]), answers,
                                         ["chosen|" + chosen, "end"])
                self.assertIn('PdmCreate "item 1"  "item 3"  "item 4"  "item 5"  "item 6" ',
                              lines)

    # --- fields named by their tags ----------------------------------------------------

    def test_input_fields_clicked_by_their_tags(self):
        # The front end names a field by its tag (f002), not by its column
        # (c, which names nothing there): a click jumps there (the default
        # field order of jumps: straight to the field).
        answers = ["nextfield c_4_0 0", "nextfield f002_4_0 0"] + keys("x", "Escape")
        self.check(input_by_tags(), answers, ["BI", "BF|a", "AF|a", "BF|c", "AF|c|x", "AI|||x",
                                              "closed", "end"])

    def test_construct_fields_clicked_by_their_tags(self):
        answers = ["nextfield c_4_0 0", "nextfield f003_4_0 0"] + keys("7", "Escape")
        self.check(construct_by_tags(), answers, ["BF|a", "BF|d", 'Q|d="7"', "closed", "end"])

    def test_construct_criteria_edited_on_the_front_end(self):
        # The criteria of the field being edited, with the key, in a block.
        answers = [["mime", [["ff000_2", "1:5"], ["bTab", ""]]],
                   ["mime", [["ff001_2", "a*"], ["bEscape", ""]]]]
        self.check(construct_by_tags(), answers, ["BF|a", "BF|b",
                                                  'Q|a between "1" and "5" and b matches "a*"',
                                                  "closed", "end"])

    def test_array_rows_clicked_by_their_tags(self):
        listing, _ = display_array(20, 12)
        # A click on a field that is not the array's (zz, or the column's
        # name nm) chooses no row; one on the array's field t1 on its third
        # line does. Over the standard streams the click also ends the
        # statement.
        answers = ["nextfield zz_7_0 0", "nextfield nm_4_2 0", "nextfield t1_4_2 0", "key Escape"]
        code, events, err, _ = self.launch(listing, {"arr": TAG_ARRAY_FORM}, answers)
        self.assertEqual(code, 0, err)
        want = ["BR|1|1|12", "BD|12", "AR|1", "BR|3|3|12"]
        want += ["AD|3|3"] if self.streams else ["AR|3", "AD|3|3"]
        self.assertEqual(events, want + ["after|3|12", "closed", "end"])

    def test_input_array_fields_clicked_by_their_tags(self):
        listing, _ = input_array(10, 5, 1)
        # The click puts the cursor on the name's first place, where x
        # replaces a character.
        answers = ["nextfield nm_4_2 0", "nextfield t1_4_2 0", "key x", "key Escape"]
        code, events, err, _ = self.launch(listing, {"arr": TAG_ARRAY_FORM}, answers)
        self.assertEqual(code, 0, err)
        self.assertEqual(events, ["BR|1|1|5", "BI|5", "AR|1|5", "BR|3|3|5", "AR|3|5", "AI|3|5",
                                  "after|3|5", "row|10|row1", "row|20|row2", "row|30|xow3",
                                  "row|40|row4", "row|50|row5", "closed", "end"])

    # --- values the front end edited itself ---------------------------------------------

    def test_values_edited_on_the_front_end(self):
        # Each value comes in a multipart block, named by its field's tag,
        # with or without a key: special bytes, a text longer than its
        # field with a newline in it, a number that does not convert
        # (shown as an error, the cursor stays), then one that does.
        name = 'x{$"\\[;\xe9'
        note = "L" * 150 + "\n" + "M" * 149
        answers = [["mime", [["ff0_2", name], ["bTab", ""]]],
                   ["mime", [["ff1_3", note]]], "key Tab",
                   ["mime", [["ff2_4", "abc"], ["bTab", ""]]],
                   ["mime", [["ff2_4", "42"], ["bEscape", ""]]]]
        # (The event file escapes a backslash and a newline with a
        # backslash.)
        logged_name, logged_note = 'X{$"\\\\[;\xe9', ["L" * 150 + "\\", "M" * 149]
        _, _, lines = self.check(input_values(), answers, [
            "BI", "BF|name", "AF|name|" + logged_name, "BF|note", "AF|note|" + logged_note[0],
            logged_note[1], "BF|ref", "AF|ref|   42",
            "AI|%s|%s" % (logged_name, logged_note[0]), logged_note[1] + "|42", "closed", "end"])
        # The block without a key is no key: nothing rang the bell.
        self.assertEqual([l for l in lines if l.startswith("TaskBell")], [])
        errors = [l for l in lines if l.startswith("DisplayError")]
        self.assertEqual(len(errors), 1, lines)

    def test_construct_text_longer_than_its_variable(self):
        answers = keys(*"aaaa|bbbb|cccc") + keys("Tab", "1", ":", "5", "Escape")
        code, events, err, _ = self.launch(*construct_long_criterion(), answers)
        self.assertEqual(code, 255, err)
        self.assertIn("-1150", err)
        self.assertIn("(58 > 30 characters)", err)
        self.assertEqual(events, [])


class Streams(Runs, unittest.TestCase):
    """The runner's standard streams are the front end's (TOVGUI=2)."""
    streams = True

    def launch(self, listing, forms, answers):
        d, env = self.prepare(listing, forms)
        front, code, err = serve_front_end([os.path.join(STAGE, "bin", "tovrun"), "prog.pzx"], env, d,
                                           lambda send, interrupt: FrontEnd(answers, send, interrupt), LIMIT)
        return code, self.events(d), err, front.lines


class Daemon(Runs, unittest.TestCase):
    """Through the display daemon, the peer in the interpreter's place."""
    streams = False

    def launch(self, listing, forms, answers):
        from daemonnum import daemon_listening, reserve_number
        d, env = self.prepare(listing, forms)
        number, held = reserve_number()
        self.addCleanup(held.close)
        with open(os.path.join(d, "answers.json"), "w") as f:
            json.dump(answers, f)
        denv = dict(env, TOV_PEER_ANSWERS=os.path.join(d, "answers.json"),
                    TOV_PEER_LOG=os.path.join(d, "peer.log"))
        daemon = subprocess.Popen([os.path.join(STAGE, "bin", "tovX11d"), "-n", str(number),
                                   "-w", PEER, "-f", os.devnull], env=denv,
                                  stderr=subprocess.PIPE)
        try:
            end = time.time() + LIMIT
            while not daemon_listening(number) and time.time() < end:
                time.sleep(0.02)
            env.update(TOVGUI="1", TOVSERVER="localhost:%d" % number)
            p = subprocess.run([os.path.join(STAGE, "bin", "tovrun"), "prog.pzx"], cwd=d,
                               env=env, capture_output=True, timeout=LIMIT)
        finally:
            subprocess.run([os.path.join(STAGE, "bin", "tovX11d"), "-e", str(number)], env=env,
                           capture_output=True, timeout=30)
            try:
                daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                daemon.kill()  # its interpreter ends with its input
                daemon.wait()
            daemon.stderr.close()
        with open(os.path.join(d, "peer.log"), encoding="latin-1") as f:
            lines = f.read().splitlines()
        return p.returncode, self.events(d), p.stderr.decode("latin-1"), lines


if __name__ == "__main__":
    TOVASM, STAGE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest_main(verbosity=2)
