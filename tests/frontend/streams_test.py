"""A runner (the test driver gidriver) on a front end over its standard
streams (TOVGUI=2), with this script as the front end: what the runner
announces, answers queued while it retrieves a variable, multipart blocks
built and parsed by Python's email package, and the end of the front end.

    streams_test.py GIDRIVER"""
import email
import email.policy
import os
import sys
import tempfile
import unittest
from email.encoders import encode_noop
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from frontpeer import FrontEndPeer  # noqa: E402
from needtools import unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
DRIVER = None


def form_data(fields):
    """A multipart/form-data block of (name, bytes) pairs as email writes
    it, without its top headers: it begins with the boundary line."""
    msg = MIMEMultipart("form-data")
    for name, data in fields:
        part = MIMEApplication(data, _encoder=encode_noop)
        part.add_header("Content-Disposition", "form-data", name=name)
        msg.attach(part)
    raw = msg.as_bytes(policy=email.policy.HTTP.clone(cte_type="8bit"))
    parsed = email.message_from_bytes(raw, policy=email.policy.HTTP)
    want = [(p.get_param("name", header="content-disposition"), p.get_payload(decode=True))
            for p in parsed.iter_parts()]
    return raw[raw.index(b"\r\n\r\n") + 4:], want


class Streams(unittest.TestCase):
    def start(self, lines):
        self.dir = tempfile.mkdtemp(prefix="tov-streams-")
        path = os.path.join(self.dir, "script")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ, TOVDIR=STAGE, TOVWINDOWID="77", USERNAME="tester")
        for name in ("TOVPROFILE", "TOVSERVER", "TOVRESDIR"):
            env.pop(name, None)
        peer = FrontEndPeer([DRIVER, path], env)
        self.addCleanup(peer.kill)
        return peer.proc

    def test_announcements_queue_multipart_and_end(self):
        p = self.start(["connect", "retrieve tovScriptVersion"] + ["answer"] * 5)
        pid = p.pid
        lines = [p.stdout.readline().decode() for _ in range(4)]
        self.assertEqual(lines, [
            "GuiConfig %d %s %s/etc\n" % (pid, STAGE, STAGE),
            "ScreenSize 25 80\n",
            "TaskOpen %d 77 gidriver\n" % pid,
            "Retrieve %d tovScriptVersion\n" % pid,
        ])
        block, want = form_data([("fcity", b"Basel\nline 2"), ("bF1", b""),
                                 ("fblob", bytes(range(256)) * 3), ("fempty", b"")])
        p.stdin.write(b"key F1\ninterrupt\nretrieve 1.00\nmime %d\n" % len(block) + block)
        p.stdin.write(b"redraw\n")
        p.stdin.close()  # then the front end is gone
        err = p.stderr.read().decode("latin-1")
        self.assertEqual(p.wait(timeout=10), 255, err)
        log = err.splitlines()
        self.assertEqual(log[:4], ["connect 0", "retrieve 1.00", "answer 0 F1", "answer 8 %d" % len(block)])
        fields = []
        for line in log:
            if line.startswith("field "):
                _, name, length, *data = line.split(" ")
                fields.append(("f" + name, bytes.fromhex(data[0] if data else "")))
            elif line.startswith("button "):
                fields.append(("b" + line.split(" ")[1], b""))
        self.assertEqual(fields, want)
        # The stand-in key code of the button is its name's length.
        self.assertIn("mime 2", log)
        self.assertIn("answer 6 -", log)
        # The end of input: first the error, then the program stops.
        self.assertIn("answer -1402 -", log)
        self.assertIn("FORMS statement error number -1402.", err)


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    unittest_main()
