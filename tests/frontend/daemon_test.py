"""What the front end keeps for the user, and what the display daemon tells
runners it does not serve, for real: the staged runner and the project's
Tk script in wish under Xvfb, the daemon started by the runner itself.

- A report sent to the front end (DBPRINT "TOVSERVER") and an error stop's
  message stay on the screen after the program ended, and with them the
  daemon, until the user closes them (xdotool); then the daemon ends.
- With wish on the runner's standard streams, wish stays likewise.
- A runner of another user (setpriv, uid 65534) is told why the daemon
  refuses it and reports that reason; the refusal goes to the daemon's
  log, not to the terminal of the runner that started the daemon.
- Without an X server on the display, the runner says so in one message.

    daemon_test.py GIDRIVER TOVASM

Screenshots are kept under the build tree's test-artefacts/."""
import os
import pwd
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "report"))
sys.path.insert(0, HERE)

import tovtest  # noqa: E402
import wish_test as wt  # noqa: E402
from daemonnum import daemon_listening, reserve_number  # noqa: E402
from needtools import need, unittest_main  # noqa: E402
from repprog import EVERY_ROW, PAGE_HEADER, listing  # noqa: E402
from xvfb import ARTEFACTS  # noqa: E402

TOOLS = ("xdotool", "wish", "Xvfb", "xwd")
STAGE = wt.STAGE
TOVASM = None
PATIENCE = 60.0

# A report of 25 rows to the printer: with DBPRINT "TOVSERVER", to the
# front end.
REPORT = dict(params=[("w", "CHAR(6)"), ("n", "INTEGER")],
              rows=[("r%d" % i, i) for i in range(25)],
              config=[(7, 10), (5, 1), (6, 1), (3, 0)],
              sections={PAGE_HEADER: [("print", [("s", "Page"), ("pageno",)])],
                        EVERY_ROW: [("print", [("p", "w"), ("p", "n")])]},
              start=("printer",))

# DISPLAY "shown" AT 1, 1 (which opens the screen), then CLOSE WINDOW w,
# which is not open: an error stop at line 2 (or, without a front end to
# show it on, at line 1).
STOPPER = """version 5
module stopper
  function P_main 0 0
    line 1
    pushCon "shown"
    genList 1
    pushInt 1
    pushInt 1
    genList 0
    call0 rts_displayAt
    line 2
    pushCon "w"
    call0 window_F_close
    ret
  end
end
"""


class Kept(wt.DaemonCase):
    """A daemon number and display of the test's own (wish_test's set-up);
    the runners' HOME is the test's directory, where the daemon they start
    keeps its log."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = tovtest.start(TOVASM, STAGE, "tov-daemon-test-")
        os.chmod(cls.work, 0o755)  # another user's runner reads its program
        cls.report = tovtest.assemble_text("kept", listing(REPORT))
        cls.stopper = tovtest.assemble_text("stopper", STOPPER)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.env["HOME"] = self.dir
        self.log = os.path.join(self.dir, ".tovX11d-%d.log" % self.number)

    def runner(self, program, **env):
        """Runs the staged runner on program to its end: status, stderr."""
        p = subprocess.run([os.path.join(wt.BIN, "tovrun"), program], cwd=self.work,
                           env=dict(self.env, **env), capture_output=True, timeout=PATIENCE)
        return p.returncode, p.stderr.decode("latin-1")

    def daemon_log(self):
        try:
            with open(self.log, encoding="latin-1") as f:
                return f.read()
        except OSError:
            return ""

    def tree(self, name):
        """The front end's widget tree, asked for on a connection of the
        test's own to the daemon (which must still be there)."""
        path = os.path.join(self.dir, name)
        self.assertTrue(daemon_listening(self.number), "the daemon has ended: " + self.daemon_log())
        s = socket.create_connection(("127.0.0.1", 6400 + self.number), timeout=PATIENCE)
        try:
            s.sendall(("tovDumpTree %s.part; file rename -force %s.part %s\n"
                       % (path, path, path)).encode())
            self.assertTrue(wt.wait_for(lambda: os.path.exists(path), PATIENCE),
                            "no tree from the front end")
        finally:
            s.close()
        with open(path, encoding="latin-1") as f:
            return f.read()

    def xdo(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=dict(self.env, DISPLAY=self.x.name),
                              capture_output=True, text=True, timeout=PATIENCE).stdout

    def shown(self, title):
        """The X window of that title once it is shown."""
        found = wt.wait_for(lambda: self.xdo("search", "--onlyvisible", "--name",
                                             "^%s$" % title).split(), PATIENCE)
        self.assertTrue(found, "no window %r on the screen" % title)
        return found[0]

    def close_by_user(self, window):
        """The user gives the window the focus and presses Escape."""
        self.xdo("windowfocus", "--sync", window)
        self.xdo("key", "Escape")

    def wish_ended(self):
        """Whether the test's wish (found by its profile) has ended."""
        def running():
            for pid in wt.started_with("TOVPROFILE", self.env["TOVPROFILE"]):
                try:
                    with open("/proc/%d/comm" % pid) as f:
                        if f.read().startswith("wish"):
                            return True
                except OSError:
                    pass
            return False
        return wt.wait_for(lambda: not running(), PATIENCE)

    def test_a_report_stays_with_the_daemon_until_the_user_closes_it(self):
        code, err = self.runner(self.report, DBPRINT="TOVSERVER")
        self.assertEqual((code, err), (0, ""))
        # The program has ended; the daemon it started stays while the
        # report is shown.
        tree = self.tree("report-tree")
        self.assertIn("report1 Toplevel title=Report\n", tree)
        window = self.shown("Report")
        self.x.screenshot(os.path.join(ARTEFACTS, "daemon-report-kept.png"))
        self.assertTrue(daemon_listening(self.number))
        self.close_by_user(window)
        self.assertTrue(wt.wait_for(lambda: not daemon_listening(self.number), PATIENCE),
                        "the daemon stays after the report was closed")
        self.assertTrue(self.wish_ended())

    def test_an_error_stop_is_shown_until_the_user_closes_it(self):
        code, err = self.runner(self.stopper)
        want = tovtest.stop("stopper.4gl", 2, -1147, "w")
        self.assertEqual((code, err), (255, want))
        tree = self.tree("stop-tree")
        self.assertIn("stop1 Toplevel title={Program stopped}\n", tree)
        shown = re.search(r"\n +text Label text=(\{[^}]*\}) fg=red3\n", tree)
        self.assertTrue(shown, tree)
        self.assertEqual(shown.group(1)[1:-1], want.rstrip("\n"))
        window = self.shown("Program stopped")
        self.x.screenshot(os.path.join(ARTEFACTS, "daemon-error-stop.png"))
        self.close_by_user(window)
        self.assertTrue(wt.wait_for(lambda: not daemon_listening(self.number), PATIENCE),
                        "the daemon stays after the message was closed")
        self.assertTrue(self.wish_ended())

    def test_a_report_keeps_wish_on_the_runners_streams(self):
        env = dict(self.env, TOVGUI="2", DBPRINT="TOVSERVER")
        wish = subprocess.Popen(["wish", os.path.join(STAGE, "etc", "quant.tcl")],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env)
        self.addCleanup(lambda: wish.poll() is None and wish.kill())
        runner = subprocess.Popen([os.path.join(wt.BIN, "tovrun"), self.report], cwd=self.work,
                                  env=env, stdin=wish.stdout, stdout=wish.stdin,
                                  stderr=subprocess.PIPE)
        wish.stdin.close()
        wish.stdout.close()
        _, err = runner.communicate(timeout=PATIENCE)
        self.assertEqual((runner.returncode, err), (0, b""))
        # The runner's end closed wish's input; the report stays.
        window = self.shown("Report")
        self.x.screenshot(os.path.join(ARTEFACTS, "streams-report-kept.png"))
        self.assertIsNone(wish.poll())
        self.close_by_user(window)
        self.assertEqual(wish.wait(timeout=PATIENCE), 0)
        errors = wish.stderr.read().decode("latin-1")
        wish.stderr.close()
        self.assertEqual(errors, "")

    def test_the_readmes_front_end_on_the_streams(self):
        # The command the README gives for TOVGUI=2, as it stands there,
        # on the report program: the report is shown and stays after the
        # command ended, until the user closes it.
        with open(os.path.join(HERE, "..", "..", "README.md")) as f:
            readme = f.read()
        start = readme.index("With bash, for example")
        block = readme[readme.index("\n\n", start) + 2:readme.index("\n\n", readme.index("\n\n",
                                                                                     start) + 2)]
        command = textwrap.dedent(block).replace("program.pzx", self.report)
        env = dict(self.env, DBPRINT="TOVSERVER", TOVDIR=STAGE)
        # Its standard error is wish's too, which stays: a file, not a pipe
        # whose end the test would wait for.
        err = os.path.join(self.dir, "readme.err")
        with open(err, "wb") as f:
            p = subprocess.run(["sh", "-c", command], cwd=self.work, env=env, stderr=f,
                               stdout=subprocess.DEVNULL, timeout=PATIENCE)
        self.assertEqual(p.returncode, 0, command)
        window = self.shown("Report")
        self.close_by_user(window)
        self.assertTrue(self.wish_ended())
        with open(err, encoding="latin-1") as f:
            self.assertEqual(f.read(), "")

    def test_another_users_runner_learns_why_it_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run a runner as another user")
        nobody = pwd.getpwnam("nobody")
        # The owner's runner starts the daemon and stays connected.
        owner = self.start("owner", ["connect", "retrieve tovScriptVersion", "await", "exit 0"],
                           stdin=subprocess.PIPE)
        self.addCleanup(self.end, owner)
        early = self.log_until(owner, b"retrieve ")
        self.assertIn(b"retrieve 1.00", early)
        env = dict(self.env, TOVSERVER="localhost:%d" % self.number, HOME="/nonexistent")
        p = subprocess.run(["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                            "--clear-groups", os.path.join(wt.BIN, "tovrun"), self.stopper],
                           cwd=self.work, env=env, capture_output=True, timeout=PATIENCE)
        refused = tovtest.msg(-6507, nobody.pw_uid, os.geteuid())
        self.assertEqual((p.returncode, p.stderr.decode("latin-1")),
                         (255, tovtest.stop("stopper.4gl", 1, -1411, refused.rstrip("\n"))))
        # The refusal is in the daemon's log, not on the owner's terminal.
        out, err = owner.communicate(b"go\n", timeout=PATIENCE)
        self.assertEqual(owner.returncode, 0, err)
        self.assertNotIn(b"refused", early + err)
        with open(self.log, encoding="latin-1") as f:
            self.assertIn(refused, f.read())


class NoDisplay(unittest.TestCase):
    """A display without an X server: the daemon that the runner starts
    cannot start its front end, and the runner says so."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tov-nodisplay-")
        self.addCleanup(shutil.rmtree, self.dir, True)

        def no_server(n):
            return not any(os.path.exists(p % n) for p in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock"))
        self.number, held = reserve_number(usable=no_server)
        self.addCleanup(held.close)
        profile = os.path.join(self.dir, "profile")
        with open(profile, "w") as f:
            f.write('tovrun.server.number = %d\ntovrun.server.%d = ":%d"\n'
                    % (self.number + 1, self.number, self.number))
        self.env = tovtest.environment(TOVGUI="1", DISPLAY=":%d" % self.number,
                                       TOVPROFILE=profile, HOME=self.dir)
        self.work = tovtest.start(TOVASM, STAGE, "tov-nodisplay-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_the_runner_names_the_display_that_cannot_be_opened(self):
        prog = tovtest.assemble_text("nox", STOPPER)
        start = time.time()
        p = subprocess.run([os.path.join(wt.BIN, "tovrun"), prog], cwd=self.work, env=self.env,
                           capture_output=True, timeout=PATIENCE)
        err = p.stderr.decode("latin-1")
        self.assertEqual(p.returncode, 255, err)
        display = ":%d" % self.number
        head = tovtest.msg(-1314, "stopper.4gl", 1) + "FORMS statement error number -1411.\n"
        self.assertTrue(err.startswith(head), err)
        reason = err[len(head):]
        lead = tovtest.msg(-1411, tovtest.msg(-6509, display, "")).rstrip("\n")
        # One line: the daemon's reason, with wish's own words that name
        # the display.
        self.assertTrue(reason.startswith(lead) and reason.endswith("\n"), reason)
        self.assertEqual(reason.count("\n"), 1, reason)
        cause = reason[len(lead):-1]
        self.assertIn(display, cause)
        # The daemon has ended; its log holds what wish said.
        self.assertFalse(daemon_listening(self.number))
        with open(os.path.join(self.dir, ".tovX11d-%d.log" % self.number),
                  encoding="latin-1") as f:
            self.assertIn(cause, f.read())
        self.assertLess(time.time() - start, PATIENCE)


if __name__ == "__main__":
    need(*TOOLS)
    wt.DRIVER, TOVASM = sys.argv.pop(1), sys.argv.pop(1)
    unittest_main(verbosity=2)
