"""The runner's command line: options, usage errors, version and exit statuses."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from needtools import unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
TOVRUN = os.path.join(STAGE, "bin", "tovrun")


def run(args, env=None):
    return subprocess.run([TOVRUN] + args, capture_output=True, env=env)


class RunnerEntry(unittest.TestCase):
    def test_version(self):
        r = run(["-V"])
        self.assertEqual(r.returncode, 0, r.stderr)
        out = r.stdout.decode()
        self.assertRegex(out, r"^4GL Runner Version \S+\nBuilt \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\n"
                              r"Database interface: <nodb>\n.+\n$")
        # -V ends the option scan: what follows is not looked at.
        self.assertEqual(run(["-V", "-z"]).returncode, 0)

    def test_no_program_is_error_5100(self):
        for args in ([], ["-M"], ["-s"], ["-o", "x"]):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual(r.returncode, 255)
                self.assertTrue(r.stderr.startswith(b"ERROR(-5100):No program was named.\n"), r.stderr)

    def test_bad_options_end_with_255(self):
        cases = [
            (["-x", "prog"], b""),
            (["-z", "prog"], b"illegal option -- z\n"),
            (["-o"], b"option requires an argument -- o\n"),
            (["-Mx"], b""),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual(r.returncode, 255)
                self.assertTrue(r.stderr.endswith(err), r.stderr)
                self.assertNotIn(b"ERROR(", r.stderr)

    def test_missing_message_file(self):
        with tempfile.TemporaryDirectory() as empty:
            for args in (["-V"], ["prog"], []):
                with self.subTest(args=args):
                    r = run(args, env=dict(os.environ, TOVDIR=empty))
                    self.assertEqual(r.returncode, 255)
                    self.assertEqual(r.stderr, ("Cannot read message file:%s/msg/tovrts.cmg\n" % empty).encode())
                    self.assertEqual(r.stdout, b"")

    def test_damaged_message_file(self):
        with tempfile.TemporaryDirectory() as top:
            os.mkdir(os.path.join(top, "msg"))
            with open(os.path.join(top, "msg", "tovrts.cmg"), "wb") as f:
                f.write(b"\0\0\0\5short")
            r = run(["-V"], env=dict(os.environ, TOVDIR=top))
            self.assertEqual(r.returncode, 255)
            self.assertEqual(r.stderr, ("Cannot read message file:%s/msg/tovrts.cmg\n" % top).encode())

    def test_install_directory_default(self):
        env = {k: v for k, v in os.environ.items() if k != "TOVDIR"}
        if os.path.exists("/usr/quant/msg/tovrts.cmg"):
            self.skipTest("an install tree exists under /usr/quant")
        r = run(["-V"], env=env)
        self.assertEqual(r.stderr, b"Cannot read message file:/usr/quant/msg/tovrts.cmg\n")
        r = run(["-V"], env=dict(env, TOVDIR=""))
        self.assertEqual(r.stderr, b"Cannot read message file:/usr/quant/msg/tovrts.cmg\n")


if __name__ == "__main__":
    unittest_main()
