"""Helpers of the tests that run a program on a real terminal: a tmux
server of its own (private socket, fixed size) with one detached pane, the
pane read back with capture-pane (text and attributes), keys sent with
send-keys, and the screen dumps of the terminal layer (DBSCREENOUT,
DBSCREENDUMP) read back to compare with what the pane shows.

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import shutil
import struct
import subprocess
import tempfile
import time

from procwait import syscall_of, wait_syscall

# Line-graphics pieces of a cell (the character byte of a graphics cell)
# as the DEC graphics characters the shipped entries send for them.
PIECE_CHARS = dict(zip("GDEF-I12345", "lkjmqxwvtun"))
# Colour numbers of the layer as ANSI foreground colours (the ZA string).
ANSI_FG = {1: 33, 2: 35, 3: 31, 4: 36, 5: 32, 6: 34, 7: 30}
BLANK_LOOK = (" ", (0, False, False, False, False))

class TmuxPane:
    """A tmux server of its own with one detached pane of lines x cols in a
    fresh work directory, running command (a shell command line); the
    server and the directory go when the test ends. The pane's text is
    read as encoding (tmux gives UTF-8; "latin-1" keeps every byte one
    character)."""

    encoding = "latin-1"

    def __init__(self, test, command, lines, cols, prefix="tov-tmux-"):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.sock = "tov-%d-%s" % (os.getpid(), os.path.basename(self.dir))
        self.lines, self.cols = lines, cols
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(cols), "-y", str(lines),
                  command(self.dir) if callable(command) else command)
        test.addCleanup(self.close)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock] + list(args), check=True,
                              capture_output=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.sock, "kill-server"], capture_output=True)
        # The server is gone; its socket file may stay behind.
        base = os.environ.get("TMUX_TMPDIR", "/tmp")
        try:
            os.unlink(os.path.join(base, "tmux-%d" % os.getuid(), self.sock))
        except OSError:
            pass

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def waitFile(self, name, timeout=10, context=""):
        """The text of a file of the work directory that the pane's shell
        writes (a status, the terminal's settings), once it is whole: there
        and ending with its newline."""
        end = time.time() + timeout
        while time.time() < end:
            text = self.read(name)
            if text.endswith("\n"):
                return text
            time.sleep(0.02)
        raise AssertionError("no %s %s" % (name, context))

    def waitSize(self, name, size, timeout=10, context=""):
        """Waits until a file of the work directory holds at least size
        bytes."""
        path = self.path(name)
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path) and os.path.getsize(path) >= size:
                return
            time.sleep(0.02)
        raise AssertionError("%s never reached %d bytes %s" % (name, size, context))

    def waitShown(self, text, timeout=10):
        """The whole screen once it shows text anywhere."""
        end = time.time() + timeout
        while time.time() < end:
            shown = "\n".join(self.text())
            if text in shown:
                return shown
            time.sleep(0.05)
        raise AssertionError("no %r on the screen:\n%s" % (text, "\n".join(self.text())))

    def text(self):
        rows = self.tmux("capture-pane", "-p", "-N").decode(self.encoding).split("\n")[:self.lines]
        return [r.ljust(self.cols) for r in rows]

    def cells(self):
        """Each cell of the pane as (character, attributes) from capture-pane -e."""
        raw = self.tmux("capture-pane", "-e", "-p", "-N").decode("latin-1")
        return parse_screen(raw, self.lines, self.cols)

    def cursor(self):
        out = self.tmux("display", "-p", "#{cursor_y} #{cursor_x}").decode().split()
        return int(out[0]), int(out[1])

    def running(self, name):
        """The process id of the program name (its file name) that the
        pane's shell runs now, or None."""
        shell = int(self.tmux("display", "-p", "#{pane_pid}").decode().strip())
        # A process that ends while it is looked at is gone: its files in
        # /proc are missing (ENOENT) or cannot be read any more (ESRCH).
        try:
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        for child in children:
            try:
                with open("/proc/%d/comm" % child) as f:
                    if f.read().strip() == name[:15]:
                        return child
            except OSError:
                pass
        return None

    def program(self, name, timeout=10):
        """The process id of the program name that the pane's shell runs,
        once it runs."""
        end = time.time() + timeout
        while time.time() < end:
            pid = self.running(name)
            if pid:
                return pid
            time.sleep(0.01)
        raise AssertionError("the pane does not run %s" % name)

    def settled(self, name, timeout=10):
        """The rows once the program name has drawn all it will before the
        next key: it waits for a key (or has ended), and the pane shows all
        it wrote (two captures alike, tmux having taken its output)."""
        pid = self.running(name)
        if pid and syscall_of(pid) != "read" and not wait_syscall(pid, ("read",), timeout):
            if self.running(name) == pid:
                raise AssertionError("%s does not wait for a key" % name)
        rows = self.text()
        end = time.time() + timeout
        while time.time() < end:
            again = self.text()
            if again == rows:
                return rows
            rows = again
        raise AssertionError("the pane does not settle")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "0", *keys)

    def hexkeys(self, data):
        self.tmux("send-keys", "-t", "0", "-H", *["%02x" % b for b in data])


def parse_screen(raw, lines, cols=80):
    """Rows of (char, (fg, reverse, underline, blink, acs)) from the escape
    sequences of capture-pane -e."""
    fg, rev, ul, blink, acs = 0, False, False, False, False
    rows, row = [], []
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == "\x1b" and i + 1 < len(raw) and raw[i + 1] == "[":
            j = i + 2
            while j < len(raw) and not raw[j].isalpha():
                j += 1
            if raw[j] == "m":
                params = [int(p) if p else 0 for p in raw[i + 2:j].split(";")] or [0]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg, rev, ul, blink = 0, False, False, False
                    elif p == 4:
                        ul = True
                    elif p == 5:
                        blink = True
                    elif p == 7:
                        rev = True
                    elif p == 24:
                        ul = False
                    elif p == 25:
                        blink = False
                    elif p == 27:
                        rev = False
                    elif 30 <= p <= 37:
                        fg = p
                    elif p == 39:
                        fg = 0
                    elif p in (38, 48):  # extended colours: skip their arguments
                        k += 2 if params[k + 1:k + 2] == [5] else 4
                    k += 1
            i = j + 1
            continue
        if c == "\x0e":
            acs = True
        elif c == "\x0f":
            acs = False
        elif c == "\n":
            rows.append(row)
            row = []
        else:
            row.append((c, (fg, rev, ul, blink, acs)))
        i += 1
    rows.append(row)
    rows = rows[:lines]
    return [r + [BLANK_LOOK] * (cols - len(r)) for r in rows]


def expected_look(cell):
    """What a cell should look like: its character and attributes as the
    shipped colour entries show them (bold as red, the second highlight as
    blue: the ZA rule)."""
    ch = cell & 0xFF
    graphic = bool(cell & 0x800)
    colour = (cell >> 8) & 7
    if colour == 0:
        colour = 6 if cell & 0x10000 else 3 if cell & 0x4000 else 0
    char = PIECE_CHARS.get(chr(ch), chr(ch)) if graphic else chr(ch)
    if char == " ":  # a blank shows no line graphics
        graphic = False
    return char, (ANSI_FG.get(colour, 0), bool(cell & 0x1000), bool(cell & 0x2000),
                  bool(cell & 0x8000), graphic)


def dumps(text_path, cells_path, lines, cols=80):
    """Every screen of DBSCREENOUT (text rows) and DBSCREENDUMP (cells), in
    order: a list of (rows, grid)."""
    with open(text_path, "rb") as f:
        text = f.read()
    with open(cells_path, "rb") as f:
        cells = f.read()
    rowText, rowCells = cols + 1, cols * 4 + 1
    assert len(text) % (lines * rowText) == 0 and len(cells) % (lines * rowCells) == 0
    screens = []
    for s in range(len(text) // (lines * rowText)):
        t = text[s * lines * rowText:(s + 1) * lines * rowText]
        c = cells[s * lines * rowCells:(s + 1) * lines * rowCells]
        rows = [t[y * rowText:(y + 1) * rowText] for y in range(lines)]
        assert all(r.endswith(b"\n") for r in rows)
        grid = []
        for y in range(lines):
            row = c[y * rowCells:(y + 1) * rowCells]
            assert row.endswith(b"\n")
            grid.append(list(struct.unpack("<%dI" % cols, row[:-1])))
        screens.append(([r[:-1].decode("latin-1") for r in rows], grid))
    return screens


def last_dump(text_path, cells_path, lines, cols=80):
    """The last screen of DBSCREENOUT and DBSCREENDUMP."""
    return dumps(text_path, cells_path, lines, cols)[-1]


def screen_mismatch(pane, grid, text):
    """None when the pane shows the dumped screen (text and attributes),
    else a description of the first difference."""
    for y in range(pane.lines):
        if [c & 0xFF for c in grid[y]] != [ord(ch) for ch in text[y]]:
            return "row %d: the two dumps differ" % y
    shown = pane.cells()
    for y in range(pane.lines):
        want = [expected_look(c) for c in grid[y]]
        got = shown[y]
        if want != got:
            x = next(i for i in range(pane.cols) if want[i] != got[i])
            return "row %d column %d: wanted %r, the pane shows %r\n%s" % (
                y, x, want[x], got[x], "\n".join(pane.text()))
    return None


def termcap_file(stage, directory, lines, cols):
    """A termcap file in directory of the staged entries and "tmux-sized",
    the tmux entry at another size; its path."""
    path = os.path.join(directory, "termcap")
    with open(os.path.join(stage, "etc", "termcap")) as f:
        staged = f.read()
    with open(path, "w") as f:
        f.write("tmux-sized|tmux at another size:co#%d:li#%d:tc=tmux:\n" % (cols, lines))
        f.write(staged)
    return path
