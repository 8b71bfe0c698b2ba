"""The staged runner on the project's Tk front end for real: wish with the
staged front-end script, the runner on a front end over its standard
streams (TOVGUI=2 in the environment given) with its standard input on
wish's output. The test relays the runner's lines to wish itself (send()),
so that it can act between them.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import contextlib
import os
import subprocess
import threading
import time

from tovtest import environment
from xvfb import start_xvfb, stop_xvfb


class WishRunner:
    def __init__(self, stage, args, env, cwd):
        """Starts wish, then the staged runner with args in cwd."""
        self.wish = subprocess.Popen(["wish", os.path.join(stage, "etc", "quant.tcl")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.runner = subprocess.Popen([os.path.join(stage, "bin", "tovrun")] + list(args), cwd=cwd,
                                       stdin=self.wish.stdout, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, env=env)
        self.wish.stdout.close()
        # Lines to wish come whole, also from a relaying thread.
        self.lock = threading.Lock()

    def send(self, raw):
        """Writes the bytes raw (whole lines) to wish."""
        with self.lock:
            self.wish.stdin.write(raw)
            self.wish.stdin.flush()

    def dump_tree(self, path, timeout=30.0):
        """The front end's widget tree, written into path; None when it did
        not come in time or wish ended. The tree is written under another
        name and then renamed: the file that appears is whole (the dump
        creates its file first and fills it later)."""
        self.send(("tovDumpTree {%s.part}; file rename -force {%s.part} {%s}\n"
                   % (path, path, path)).encode())
        end = time.time() + timeout
        while time.time() < end and not os.path.exists(path) and self.wish.poll() is None:
            time.sleep(0.05)
        if not os.path.exists(path):
            return None
        with open(path, encoding="latin-1") as f:
            return f.read()

    def runner_ended(self, timeout=30.0):
        """The runner's exit status and standard error, once it ended."""
        err = self.runner.stderr.read().decode("latin-1")
        return self.runner.wait(timeout=timeout), err

    def wish_ended(self, timeout=10.0):
        """Closes wish's input; its exit status and standard error (the Tcl
        errors)."""
        self.wish.stdin.close()
        code = self.wish.wait(timeout=timeout)
        return code, self.wish.stderr.read().decode("latin-1")

    def stop(self):
        """Kills what still runs and closes the pipes."""
        for p in (self.runner, self.wish):
            if p.poll() is None:
                p.kill()
                p.wait()
        for f in (self.runner.stdout, self.runner.stderr, self.wish.stdin, self.wish.stderr):
            try:
                f.close()
            except OSError:
                pass


@contextlib.contextmanager
def wish_on_xvfb(stage, args, cwd, **env):
    """A WishRunner on an Xvfb server of its own, the staged program's
    environment with env and the server's DISPLAY; both stop at the end."""
    server, display = start_xvfb()
    if not server:
        raise AssertionError("Xvfb did not start")
    pair = None
    try:
        pair = WishRunner(stage, args, environment(DISPLAY=display, **env), cwd)
        yield pair
    finally:
        if pair:
            pair.stop()
        stop_xvfb(server)
