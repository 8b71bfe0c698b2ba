"""The graphical front end for real: the project's Tk script in Debian's
wish under Xvfb, reached by runners (the test driver gidriver, which starts
the run-time as the runner does) through the display daemon, which the
first runner starts itself, or over the runner's standard streams.

    wish_test.py GIDRIVER

The widget tree that the script dumps shows what the runners sent; a
screenshot of the display (xwd, turned into PNG here) is kept under the
build tree's test-artefacts/."""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from xvfb import ARTEFACTS, Display, start_xvfb, stop_xvfb  # noqa: E402,F401
from daemonnum import NUMBERS, daemon_listening, reserve_number  # noqa: E402,F401
from needtools import need, unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
DRIVER = None
BIN = os.path.join(STAGE, "bin")


def wait_for(cond, timeout=30.0):
    """cond's first true value, polled until the time is up. The limit only
    bounds a failure: with sanitizers on a loaded machine a daemon or wish
    may take seconds to start or end."""
    end = time.time() + timeout
    while time.time() < end:
        v = cond()
        if v:
            return v
        time.sleep(0.02)
    return cond()


def started_with(env_name, value):
    """The processes whose environment holds env_name=value."""
    want = ("%s=%s" % (env_name, value)).encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if want in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


class DaemonCase(unittest.TestCase):
    """A display of the test class's own and, per test, a daemon number of
    the test's own in a profile of its own (the runners find the daemon
    through it), with what the test started ended afterwards."""

    @classmethod
    def setUpClass(cls):
        cls.x = Display()
        os.makedirs(ARTEFACTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tov-wish-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        # The runner's DISPLAY names a daemon number of its own.
        self.number, held = reserve_number()
        self.addCleanup(held.close)
        self.addCleanup(self.end_strays)
        profile = os.path.join(self.dir, "profile")
        with open(profile, "w") as f:
            # The runner looks through the numbers below tovrun.server.number;
            # the display's own number in the shipped profile (which comes
            # first) is emptied.
            f.write('tovrun.server.number = %d\ntovrun.server.%s = ""\ntovrun.server.%d = "%s"\n'
                    % (NUMBERS[-1] + 1, self.x.name.lstrip(":"), self.number, self.x.name))
        self.env = dict(os.environ, TOVDIR=STAGE, TOVGUI="1", DISPLAY=self.x.name, TOVPROFILE=profile,
                        PATH=BIN + ":" + os.environ["PATH"], USERNAME="tester")
        for name in ("TOVSERVER", "TOVWINDOWID", "TOVRESDIR"):
            self.env.pop(name, None)
        self.addCleanup(self.stop_daemon)

    def stop_daemon(self):
        if daemon_listening(self.number):
            subprocess.run([os.path.join(BIN, "tovX11d"), "-e", str(self.number)], env=self.env,
                           capture_output=True, timeout=30)

    def end_strays(self):
        """Ends what this test started and left behind before the number is
        given back: a daemon that a runner started but gave up waiting
        for comes up later and, with no runner ever, stays; the next test
        on the number would find it. Found by the test's own profile in
        their environment."""
        for pid in started_with("TOVPROFILE", self.env["TOVPROFILE"]):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.assertTrue(wait_for(lambda: not started_with("TOVPROFILE", self.env["TOVPROFILE"])))

    def script(self, name, lines):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def start(self, name, lines, env=None, **kw):
        return subprocess.Popen([DRIVER, self.script(name, lines)], env=env or self.env,
                                stdout=kw.pop("stdout", subprocess.PIPE),
                                stderr=subprocess.PIPE, **kw)

    def log_until(self, p, text, timeout=30):
        """What driver p logged up to the first line that begins with text
        (or all of it when p ends or the time is up); the rest stays for
        communicate()."""
        got = b""
        end = time.time() + timeout
        fd = p.stderr.fileno()
        while not any(l.startswith(text) for l in got.split(b"\n")[:-1]):
            left = end - time.time()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                break
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            got += chunk
        return got

    def run_driver(self, name, lines, env=None, timeout=30):
        p = self.start(name, lines, env)
        out, err = p.communicate(timeout=timeout)
        return p.returncode, err.decode("latin-1")

    def dump(self, name):
        """Driver lines that dump the script's widget tree into a file, and
        the file (written once the retrieve after it is answered)."""
        path = os.path.join(self.dir, name)
        return ["raw tovDumpTree %s" % path, "retrieve tovScriptVersion"], path

    def tree(self, path):
        with open(path, encoding="latin-1") as f:
            return f.read()

    def assertNoTclErrors(self, err):
        for text in ("invalid command name", "wrong # args", "can't read", "bad window", "error"):
            self.assertNotIn(text, err)

    def end(self, p):
        """Ends a runner that still awaits the test, and reaps it."""
        if p.poll() is None:
            p.kill()
        p.communicate()


class FrontEnd(DaemonCase):
    def test_windows_and_texts_from_a_runner_that_starts_the_daemon(self):
        dump, path = self.dump("tree")
        code, err = self.run_driver("show", [
            "connect",
            "send WindowOpen n:Str:screen y:Int:0 x:Int:0 Y:Int:25 X:Int:80 b:Int:0",
            "send WindowOpen n:Str:w1 y:Int:2 x:Int:5 Y:Int:12 X:Int:50 b:Int:1 c:Color:4",
            "display DisplayAt 1 2 0x31 He%20said%20\"hi\"%20$x%20[y]%20{z}%20\\n",
            "display DisplayAt 2 2 0x8000 plain text",
            "display DisplayComment 10 0 0x8000 a comment",
            "display DisplayMessage 9 0 0x3 a message",
            "send FormDisplay n:Str:f1 S:Int:1 y:Int:3 X:Int:40 Y:Int:5",
            "display DisplayLabel 4 1 0x8000 Name:",
            "send DisplayLine y:Int:6 x:Int:1 l:Int:30",
            "send DisplayBox y:Int:3 x:Int:0 Y:Int:5 X:Int:48",
            "send EntryCreate n:Str:name_0 y:Int:4 x:Int:8 l:Int:20",
            "send EntrySet n:Str:name_0 v:Str:Basel",
            # A menu as the runner sends it: the title, the style, the
            # line and the current option's event; options by event.
            "send MenuCreate n:Str:Choose S:Str:H y:Int:0 i:Int:1",
            "send MenuFieldCreate n:Str:Add S:Str:H i:Int:1 h:Int:0 c:Str:Add%20a%20row",
            "send MenuFieldCreate n:Str:Quit S:Str:H i:Int:2 h:Int:0 c:Str:Leave",
            "send MenuFieldSelect n:Str:Quit i:Int:2",
            "send ButtonCreate n:Str:F1 l:Str:Help",
            "display DisplayError 24 0 0x8000 an error",
            "raw PromptCreate 0 1 {Name?} {} 0 10 C",
            "simple TaskModeText Insert",
        ] + dump + ["exit 0"])
        self.assertEqual(code, 0, err)
        self.assertIn("connect 0", err)
        self.assertIn("retrieve 1.00", err)
        self.assertNoTclErrors(err)
        tree = self.tree(path)
        for line in [
            "c1 Toplevel title=gidriver",
            "    w_screen Frame at=0,0,25,80",
            "    w_w1 Frame at=2,5,12,50",
            '      t1_2 Label at=1,2,, text={He said "hi" $x [y] {z} \\n} fg=white',
            "      t2_2 Label at=2,2,, text={plain text} fg=black",
            "      comment Label at=10,0,, text={a comment} fg=black",
            "      message Label at=9,0,, text={a message} fg=red3",
            "      form Frame at=3,0,5,40",
            "      t4_1 Label at=4,1,, text=Name: fg=black",
            "      line6_1 Frame at=6,1,0,30",
            "      box3_0 Frame at=3,0,5,48",
            "      f_name_0 Entry at=4,8,, value=Basel current=0 cursor=5",
            "      m_Choose Frame at=0,0,, waits=0",
            "        o Frame",
            "          title Label text=Choose fg=#000000",
            "          o1 Button text=Add fg=black",
            "          o2 Button text=Quit fg=white",
            "        comment Label text=Leave fg=#000000",
            "  prompt Frame",
            "    q Label text=Name? fg=#000000",
            "  err Label text={an error} fg=red3",
            "    k_F1 Button text=Help fg=#000000",
            "    mode Label text=Insert fg=#000000",
        ]:
            self.assertIn(line + "\n", tree)
        # The daemon was started with -A: it ends with its last runner.
        self.assertTrue(wait_for(lambda: not daemon_listening(self.number)))

    def test_screenshot_of_the_display(self):
        p = self.start("shot", [
            "connect",
            "send WindowOpen n:Str:screen y:Int:0 x:Int:0 Y:Int:25 X:Int:80 b:Int:0",
            "send WindowOpen n:Str:w1 y:Int:3 x:Int:10 Y:Int:8 X:Int:40 b:Int:1",
            "display DisplayAt 1 2 0x8000 Hello from the 4GL runner",
            "display DisplayAt 3 2 0x13 Red and reverse",
            "retrieve tovScriptVersion",
            "await",
            "exit 0",
        ], stdin=subprocess.PIPE)
        # Shown once the retrieve is answered; the runner stays (and with it
        # its windows) until the screenshot is taken.
        early = self.log_until(p, b"retrieve ")
        png = os.path.join(ARTEFACTS, "frontend-wish.png")
        self.x.screenshot(png)
        out, err = p.communicate(b"go\n", timeout=30)
        err = early + err
        self.assertEqual(p.returncode, 0, err)
        self.assertIn(b"retrieve 1.00", err)
        with open(png, "rb") as f:
            data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        # The PNG's own header: the whole screen.
        self.assertEqual(struct.unpack_from(">II", data, 16), (1024, 768))

    def test_two_runners_share_the_daemon_and_stop_by_number(self):
        dump, path = self.dump("tree2")
        # The first runner starts the daemon (-A) and stays connected until
        # the end: the second one finds the daemon running, and the stop by
        # number finds a daemon with a runner (a daemon whose last runner
        # left would end on its own, before or while it is asked to stop).
        first = self.start("first", ["connect", "send WindowOpen n:Str:one y:Int:1 x:Int:1 Y:Int:5 X:Int:20",
                                     "display DisplayAt 0 0 0x8000 first runner",
                                     "retrieve tovScriptVersion", "await", "exit 0"],
                           stdin=subprocess.PIPE)
        self.addCleanup(self.end, first)
        # Its windows are shown once its retrieve is answered.
        early = self.log_until(first, b"retrieve ")
        self.assertIn(b"connect 0", early)
        self.assertIn(b"retrieve 1.00", early)
        self.assertTrue(daemon_listening(self.number))
        code, err = self.run_driver("second", [
            "connect", "send WindowOpen n:Str:two y:Int:1 x:Int:1 Y:Int:5 X:Int:20",
            "display DisplayAt 0 0 0x8000 second runner"] + dump + ["exit 0"])
        self.assertEqual(code, 0, err)
        self.assertIn("connect 0", err)
        tree = self.tree(path)
        self.assertIn("c1 Toplevel", tree)
        self.assertIn("c2 Toplevel", tree)
        self.assertIn("text={first runner}", tree)
        self.assertIn("text={second runner}", tree)
        self.assertLess(tree.index("w_one"), tree.index("c2 Toplevel"))
        # Stopped by number: the script answers the daemon's exit line.
        r = subprocess.run([os.path.join(BIN, "tovX11d"), "-e", str(self.number)], env=self.env,
                           capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 0)
        self.assertIn("has stopped", r.stderr)
        self.assertTrue(wait_for(lambda: not daemon_listening(self.number)))

    def test_a_broken_line_is_answered_to_its_runner_and_the_others_go_on(self):
        # The first runner sends lines that are no whole command, or fail,
        # and leaves their answers unread for now.
        bad = ["{", 'set a "b', "nosuchproc 1"]
        first = self.start("broken", ["connect", "retrieve tovScriptVersion"] +
                           ["raw %s" % line for line in bad] +
                           ["flush", "await"] + ["answer"] * len(bad) +
                           ["retrieve tovScriptVersion", "exit 0"], stdin=subprocess.PIPE)
        self.addCleanup(self.end, first)
        early = self.log_until(first, b"flush ")
        self.assertIn(b"retrieve 1.00", early)
        self.assertIn(b"flush 0", early)
        # A second runner on the same daemon is served meanwhile.
        dump, path = self.dump("tree5")
        code, err = self.run_driver("other", [
            "connect", "send WindowOpen n:Str:w y:Int:0 x:Int:0 Y:Int:5 X:Int:30",
            "display DisplayAt 1 1 0x8000 still served"] + dump + ["exit 0"])
        self.assertEqual(code, 0, err)
        self.assertIn("retrieve 1.00", err)
        self.assertNoTclErrors(err)
        self.assertIn("text={still served}", self.tree(path))
        # The first runner gets one error answer per line, then goes on.
        out, err = first.communicate(b"go\n", timeout=30)
        self.assertEqual(first.returncode, 0, err)
        answers = [line for line in err.decode("latin-1").splitlines() if line.startswith("answer")]
        self.assertEqual(answers, ["answer 15 incomplete command", "answer 15 incomplete command",
                                   'answer 15 invalid command name "nosuchproc"'])
        self.assertTrue(err.decode("latin-1").endswith("retrieve 1.00\n"), err)

    def test_interrupt_from_the_front_end_reaches_the_runner(self):
        p = self.start("intr", ["connect", "retrieve tovScriptVersion",
                                "raw tovAnswerFor $::tov(client) interrupt",
                                "answer", "exit 0"])
        out, err = p.communicate(timeout=30)
        # SIGURG ends a runner that did not defer interrupts, with status 1.
        self.assertEqual(p.returncode, 1, err)
        self.assertNotIn(b"answer", err)

    def test_multipart_values_pass_the_daemon_whole(self):
        value = "Basel\nline 2 with \"quotes\" and \\ and interrupt"
        tcl_value = value.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n")
        code, err = self.run_driver("mime", [
            "connect", "retrieve tovScriptVersion",
            "raw tovMimeAnswer $::tov(client) [list fcity \"%s\" bF1 {} fbig [string repeat x 5000]]" % tcl_value,
            "answer", "exit 0"])
        self.assertEqual(code, 0, err)
        fields = {}
        for line in err.splitlines():
            if line.startswith("field "):
                _, name, length, hexdata = (line.split(" ") + [""])[:4]
                fields[name] = bytes.fromhex(hexdata).decode("latin-1")
        self.assertEqual(fields, {"city": value, "big": "x" * 5000})
        self.assertIn("button F1", err)
        self.assertIn("mime 2", err)  # the stand-in key code: the name's length

    def test_front_end_on_the_standard_streams(self):
        wish = subprocess.Popen(["wish", os.path.join(STAGE, "etc", "quant.tcl")],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(self.env))
        dump, path = self.dump("tree3")
        env = dict(self.env, TOVGUI="2")
        p = self.start("streams", ["connect",
                                   "send WindowOpen n:Str:w y:Int:0 x:Int:0 Y:Int:10 X:Int:40",
                                   "display DisplayAt 2 3 0x8000 over the streams"] + dump +
                       ["exit 0"], env=env, stdin=wish.stdout, stdout=wish.stdin)
        wish.stdin.close()
        wish.stdout.close()
        out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 0, err.decode())
        self.assertIn(b"retrieve 1.00", err)
        tree = self.tree(path)
        self.assertIn("c0 Toplevel title=gidriver", tree)
        self.assertIn("t2_3 Label at=2,3,, text={over the streams}", tree)
        # The runner's end closes the script's input: wish ends.
        self.assertEqual(wish.wait(timeout=10), 0)
        self.assertNoTclErrors(wish.stderr.read().decode())
        wish.stderr.close()

    def test_script_sent_by_the_runner_on_init(self):
        # A daemon whose script only asks for the real one.
        boot = os.path.join(self.dir, "boot.tcl")
        with open(boot, "w") as f:
            f.write("fconfigure stdout -buffering line\n"
                    "proc sockOpen {id} {set ::tov(daemon) 1; set ::tov(client) $id}\n"
                    "proc sockSelect {id} {set ::tov(client) $id}\n"
                    "proc sockClose {id} {}\n"
                    "proc GuiConnect {args} {puts \"$::tov(client) init\"}\n")
        daemon = subprocess.Popen([os.path.join(BIN, "tovX11d"), "-n", str(self.number), "-f", boot],
                                  env=self.env, stderr=subprocess.PIPE)
        self.assertTrue(wait_for(lambda: daemon_listening(self.number)))
        dump, path = self.dump("tree4")
        env = dict(self.env, TOVSERVER="localhost:%d" % self.number)
        code, err = self.run_driver("init", ["connect",
                                             "send WindowOpen n:Str:w y:Int:0 x:Int:0 Y:Int:10 X:Int:40",
                                             "display DisplayAt 1 1 0x8000 sent script works"]
                                    + dump + ["exit 0"], env=env)
        self.assertEqual(code, 0, err)
        self.assertIn("connect 0", err)
        self.assertIn("text={sent script works}", self.tree(path))
        self.stop_daemon()
        daemon.wait(timeout=10)
        self.assertNoTclErrors(daemon.stderr.read().decode())
        daemon.stderr.close()


class NewUser(unittest.TestCase):
    """The front end for a user who has set up nothing: the environment
    holds only what a login gives (no TOVPROFILE, the install tree's bin
    not on PATH), TOVDIR, TOVGUI=1 and DISPLAY of an X server on a number
    other than 0. The shipped profile maps the display to its daemon
    number and the runner starts the install tree's daemon."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tov-newuser-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.addCleanup(self.end_strays)
        self.xvfb, self.number = self.display_of_its_own()
        self.addCleanup(stop_xvfb, self.xvfb)

    def display_of_its_own(self):
        """An Xvfb server on a number from 1 to 99 whose daemon port is
        free, held as reserve_number holds its numbers while the test
        runs."""
        started = {}

        def xvfb_on(n):
            started[n], _ = start_xvfb(number=n)
            return bool(started[n])
        try:
            n, held = reserve_number(range(1, 100), xvfb_on)
        except AssertionError:
            self.skipTest("no display number from 1 to 99 is free")
        self.addCleanup(held.close)
        return started[n], n

    def end_strays(self):
        # A daemon (and its wish) left behind, found by the test's HOME.
        for pid in started_with("HOME", self.dir):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def test_the_front_end_starts_on_a_second_display(self):
        path = "/usr/local/bin:/usr/bin:/bin"
        self.assertIsNone(shutil.which("tovX11d", path=path))
        user = os.environ.get("USER") or os.environ.get("LOGNAME") or "user"
        for display in (":%d" % self.number, ":%d.0" % self.number):
            with self.subTest(display=display):
                env = {"HOME": self.dir, "PATH": path, "USER": user, "LOGNAME": user,
                       "SHELL": "/bin/sh", "LANG": "C.UTF-8", "TOVDIR": STAGE, "TOVGUI": "1",
                       "DISPLAY": display}
                tree = os.path.join(self.dir, "tree")
                script = os.path.join(self.dir, "run")
                with open(script, "w") as f:
                    f.write("\n".join(["connect",
                                       "send WindowOpen n:Str:w y:Int:0 x:Int:0 Y:Int:5 X:Int:30",
                                       "display DisplayAt 1 1 0x8000 hello new user",
                                       "raw tovDumpTree %s" % tree, "retrieve tovScriptVersion",
                                       "exit 0"]) + "\n")
                p = subprocess.run(["/usr/bin/env", "-i"] + ["%s=%s" % kv for kv in env.items()] +
                                   [DRIVER, script], capture_output=True, timeout=60)
                err = p.stderr.decode("latin-1")
                self.assertEqual(p.returncode, 0, err)
                self.assertIn("connect 0", err)
                self.assertIn("retrieve 1.00", err)
                with open(tree, encoding="latin-1") as f:
                    self.assertIn("text={hello new user}", f.read())
                # The daemon was started with -A: it ends with its runner.
                self.assertTrue(wait_for(lambda: not daemon_listening(self.number)))


if __name__ == "__main__":
    DRIVER = sys.argv.pop(1)
    need("Xvfb", "wish", "xwd")
    unittest_main()
