"""A front end played by the test: a runner started with its front end on
its standard streams (TOVGUI=2), the command lines it writes read one by
one, answer lines written back.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import select
import signal
import subprocess
import time


class FrontEndPeer:
    """The runner argv in env (TOVGUI=2 added) with pipes on its three
    streams; this object is its front end."""

    def __init__(self, argv, env, cwd=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=dict(env, TOVGUI="2"), cwd=cwd)
        self.pid = self.proc.pid
        self._buffer = b""

    def line(self, timeout=10):
        """The next command line without its newline (Latin-1), or None
        when the runner has closed its output."""
        end = time.time() + timeout
        while b"\n" not in self._buffer:
            left = end - time.time()
            if left <= 0:
                raise AssertionError("no command line within %s s (have %r)" % (timeout,
                                                                               self._buffer))
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                if self._buffer:
                    rest, self._buffer = self._buffer, b""
                    return rest.decode("latin-1")
                return None
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\n", 1)
        return text.decode("latin-1")

    def pending(self):
        """The whole command lines that have arrived and not been read,
        without waiting for more (call it once the runner waits)."""
        while select.select([self.proc.stdout], [], [], 0)[0]:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                break
            self._buffer += chunk
        *lines, self._buffer = self._buffer.split(b"\n")
        return [line.decode("latin-1") for line in lines]

    def answer(self, data):
        """Writes answer bytes (a text is encoded as Latin-1)."""
        if isinstance(data, str):
            data = data.encode("latin-1")
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def close_input(self):
        """The front end goes away: the runner's input ends."""
        self.proc.stdin.close()

    def serve(self, reply, timeout=30):
        """Reads command lines until the runner ends; reply(line) gives the
        answer text to write for a line, or None. Returns the lines, the
        exit status and the standard error."""
        lines = []
        end = time.time() + timeout
        while True:
            line = self.line(max(end - time.time(), 0.1))
            if line is None:
                break
            lines.append(line)
            answer = reply(line)
            if answer is not None:
                try:
                    self.answer(answer)
                except BrokenPipeError:
                    pass
        err = self.proc.stderr.read().decode("latin-1")
        return lines, self.proc.wait(timeout=max(end - time.time(), 1)), err

    def kill(self):
        """Ends a runner that is still there (cleanup of a failed test)."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                f.close()
            except OSError:
                pass


def serve_front_end(argv, env, cwd, make_front, timeout):
    """Runs the runner argv on a peer that a front-end object answers:
    make_front(send, interrupt) makes it, given how to write answer bytes
    (quietly when the runner has gone) and how to interrupt the runner
    (SIGUSR1, as the front end's interrupt key does); its line(line) gives
    the answer to each command line. Returns the object, the exit status
    and the standard error."""
    peer = FrontEndPeer(argv, env, cwd=cwd)
    try:
        def send(data):
            try:
                peer.answer(data)
            except BrokenPipeError:
                pass

        front = make_front(send, lambda: os.kill(peer.pid, signal.SIGUSR1))
        _, code, err = peer.serve(front.line, timeout)
    finally:
        peer.kill()
    return front, code, err
