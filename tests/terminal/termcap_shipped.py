#!/usr/bin/env python3
"""The shipped termcap file and its index are what the runner's own
converter makes of the installed terminfo database: etc/gen-termcap.py,
which runs the converter through the driver, remakes both, and every entry
and every index record must be the shipped one byte for byte. A type the
file lacks is converted by the same code at run time, so the two roads to
an entry cannot drift apart.

The file names the ncurses release it was made from; under another release
the entries may differ for good reasons, and the test is skipped (the rule
of tests/lib/needtools.py: a failure under CI, whose machine must match).

    termcap_shipped.py DRIVER     (TOVDIR: the staged tree, TOV_SOURCE_DIR: the sources)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from needtools import need, unittest_main  # noqa: E402

DRIVER = None
SHIPPED = os.path.join(os.environ.get("TOVDIR", ""), "etc", "termcap")
GENERATOR = os.path.join(os.environ.get("TOV_SOURCE_DIR", ""), "etc", "gen-termcap.py")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def entries(data):
    """{first name: entry text} of a termcap file, comments left out."""
    found = {}
    for block in data.split(b"\n\n"):
        block = b"\n".join(line for line in block.split(b"\n") if not line.startswith(b"#"))
        if block.strip():
            found[block.split(b"|", 1)[0].split(b":", 1)[0]] = block
    return found


def made_from(data):
    """The ncurses release named in the file's head."""
    m = re.search(rb"^# Made by etc/gen-termcap\.py from the terminfo database of (.*):$", data,
                  re.M)
    return m.group(1).decode() if m else None


class Shipped(unittest.TestCase):
    def test_every_entry_is_the_converters(self):
        shipped = read(SHIPPED)
        installed = subprocess.run(["infocmp", "-V"], capture_output=True, text=True).stdout.strip()
        if made_from(shipped) != installed:
            self.skipTest("the shipped file is made from %s, the installed database is %s"
                          % (made_from(shipped), installed))
        made = tempfile.mkdtemp(prefix="tov-termcap-")
        self.addCleanup(shutil.rmtree, made, True)
        target = os.path.join(made, "termcap")
        r = subprocess.run([sys.executable, GENERATOR, DRIVER, target], capture_output=True,
                           text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        remade = read(target)
        old, new = entries(shipped), entries(remade)
        self.assertGreater(len(new), 1000)
        self.assertEqual(sorted(old.keys() - new.keys()), [], "shipped, but not in the database")
        self.assertEqual(sorted(new.keys() - old.keys()), [], "in the database, not shipped")
        differ = sorted(name for name in new if new[name] != old[name])
        self.assertEqual(differ, [], "entries that differ; the first:\n%s\n%s" % (
            old[differ[0]].decode("latin-1"), new[differ[0]].decode("latin-1")) if differ else "")
        self.assertEqual(remade, shipped)  # the head and the order too
        self.assertEqual(read(target + ".idx"), read(SHIPPED + ".idx"))


def main():
    global DRIVER
    DRIVER = sys.argv.pop(1)
    need("infocmp", "toe")
    unittest_main(verbosity=2)


if __name__ == "__main__":
    main()
