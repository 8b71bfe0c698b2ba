#!/usr/bin/env python3
"""A minimal graphical front end played by Python: it reads the runner's
command lines and answers as a front end does. GuiConnect is answered
"ok", Retrieve with the variable's value; each TaskWait (the runner waits
for a key: the resource gui.local.edit is on) with the next answer of a
script: a key, a field, option or row chosen, a field's text, a field
value edited on the front end, a multipart block of values, or the
interrupt. After a "buffer" answer the runner reads on without a TaskWait,
so the next answer follows at once.

Two ways to run it:
- as a module: FrontEnd on the runner's standard streams (TOVGUI=2);
- as the interpreter of the display daemon tovX11d (-w this file): the
  script of answers is the JSON file of TOV_PEER_ANSWERS, what the runner
  sent goes to the file TOV_PEER_LOG; the daemon's lines sockOpen,
  sockSelect and sockClose name the runner, every answer starts with its
  id, and the daemon turns "interrupt" into the out-of-band byte."""
import json
import os
import sys

# The answer that stands for the front end's interrupt.
INTERRUPT = "<interrupt>"

# Front-end variables that Retrieve asks for.
VARIABLES = {"tovScriptVersion": "1.00"}


def mime_block(pairs):
    """A multipart block of (name, value) pairs as the front-end script
    builds it."""
    boundary = "tovBoundaryPeer"
    block = boundary + "\r\n"
    for name, value in pairs:
        block += 'Content-Disposition: form-data; name="%s"\r\n\r\n%s\r\n%s\r\n' % (
            name, value, boundary)
    return (block + "--\r\n").encode("latin-1")


class FrontEnd:
    """The front end's side for one runner. send(bytes) writes to the
    runner (whole answer lines, or a block's lines); interrupt() delivers
    the front end's interrupt. answers: texts of answer lines, INTERRUPT,
    or ["mime", [[name, value], ...]]."""

    def __init__(self, answers, send, interrupt):
        self.answers = list(answers)
        self.send = send
        self.interrupt = interrupt
        self.lines = []  # what the runner sent
        self.waits = 0

    def line(self, text):
        self.lines.append(text)
        word = text.split(" ", 1)[0]
        if word == "GuiConnect":
            self.send(b"ok\n")
        elif word == "Retrieve":
            name = (text.split(" ") + ["", ""])[2]
            self.send(("retrieve %s\n" % VARIABLES.get(name, "")).encode("latin-1"))
        elif word == "TaskWait":
            self.waits += 1
            self.next()

    def next(self):
        while self.answers:
            a = self.answers.pop(0)
            if a == INTERRUPT:
                self.interrupt()
                return
            if isinstance(a, list):
                block = mime_block(a[1])
                self.send(b"mime %d\n" % len(block) + block)
                return
            self.send(a.encode("latin-1") + b"\n")
            if not a.startswith("buffer "):
                return
        # Nothing left: the runner waits in vain, which the test notices.


def interpreter():
    """The peer as the daemon's interpreter (its standard streams)."""
    with open(os.environ["TOV_PEER_ANSWERS"]) as f:
        answers = json.load(f)
    log = open(os.environ["TOV_PEER_LOG"], "w", encoding="latin-1")
    client = ["0"]
    out = sys.stdout.buffer

    def send(data):
        # Every line carries the runner's id; a block's lines too (the
        # daemon puts each line's newline back).
        lines = data.split(b"\n")
        if lines[-1] == b"":
            lines.pop()
        for piece in lines:
            out.write(client[0].encode() + b" " + piece + b"\n")
        out.flush()

    front = FrontEnd(answers, send, lambda: send(b"interrupt\n"))
    for raw in sys.stdin.buffer:
        text = raw.decode("latin-1").rstrip("\n")
        word, _, rest = text.partition(" ")
        if word in ("sockOpen", "sockSelect"):
            client[0] = rest
            continue
        if word == "tovX11dExit":  # the daemon is asked to stop
            out.write(b"DAEMON_EXIT " + rest.encode() + b"\n")
            out.flush()
            continue
        if word == "sockClose" or word == "source":
            continue
        log.write(text + "\n")
        log.flush()
        front.line(text)


if __name__ == "__main__":
    interpreter()
