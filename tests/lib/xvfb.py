"""An Xvfb server for the tests that show the Tk front end, on a display
number that it picks itself (-displayfd), so that tests running side by
side never share one.

Xvfb writes the number and its newline in two writes and ends with a fatal
error when the second finds the pipe closed: the number is read up to the
newline (or the end of the pipe), never closed after a first short read.
It runs with -noreset: by default the server resets when its last client
leaves (a front end that ended), and a client that connects during the
reset (the next wish, xwd) is dropped: "unable to open display".

Scripts find this module relative to their own path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
"""
import os
import select
import struct
import subprocess
import tempfile
import time
import zlib

# Where screenshots of the front-end tests are kept (under the build tree).
ARTEFACTS = os.path.join(os.environ.get("TOV_BINARY_DIR", tempfile.gettempdir()), "test-artefacts")

# How often a screenshot is taken again when xwd met a window that was
# being destroyed (each attempt is a fresh walk of the tree).
XWD_ATTEMPTS = 20


def start_xvfb(screen="1024x768x24", timeout=20.0, number=None):
    """Starts Xvfb (on display number when given); returns (process,
    display name such as ":3"), or (None, None) when it did not tell its
    number in time (it is killed), or when that number is taken."""
    r, w = os.pipe()
    args = [":%d" % number] if number is not None else []
    try:
        proc = subprocess.Popen(["Xvfb"] + args + ["-displayfd", str(w), "-nolisten", "tcp",
                                 "-noreset", "-screen", "0", screen], pass_fds=(w,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(w)
    told = b""
    end = time.time() + timeout
    try:
        while not told.endswith(b"\n"):
            left = end - time.time()
            if left <= 0 or not select.select([r], [], [], left)[0]:
                break
            chunk = os.read(r, 32)
            if not chunk:
                break
            told += chunk
    finally:
        os.close(r)
    if not told.endswith(b"\n") or not told.strip().isdigit():
        proc.kill()
        proc.wait()
        return None, None
    return proc, ":%d" % int(told)


def stop_xvfb(proc):
    proc.terminate()
    proc.wait(timeout=10)


class Display:
    """An Xvfb server on a display number it chooses itself."""

    def __init__(self):
        self.proc, self.name = start_xvfb()
        assert self.proc, "Xvfb did not start"

    def dump(self):
        """The whole screen as xwd's dump.

        xwd walks the window tree to find the visuals in use and stops with
        BadWindow when a window it just listed is destroyed before it asks
        about it: a client closing a dialog at that moment, which is no
        fault of the screen. Only that failure is taken again; any other is
        reported with xwd's own words."""
        for _ in range(XWD_ATTEMPTS):
            got = subprocess.run(["xwd", "-root", "-display", self.name, "-silent"],
                                 capture_output=True)
            if got.returncode == 0:
                return got.stdout
            said = got.stderr.decode(errors="replace")
            if "BadWindow" not in said:
                break
        raise AssertionError("xwd on %s failed (exit %d): %s" % (self.name, got.returncode, said))

    def screenshot(self, path):
        """The whole screen as a PNG file (xwd's dump, decoded here). The
        file is written under a name of its own and then renamed: a reader
        (or a test run beside this one) never sees it half written."""
        part = "%s.%d.part" % (path, os.getpid())
        write_png(part, *decode_xwd(self.dump()))
        os.replace(part, path)

    def stop(self):
        stop_xvfb(self.proc)


def decode_xwd(data):
    """Width, height and RGB rows of an xwd dump (32 bits per pixel)."""
    h = struct.unpack_from(">25I", data, 0)
    header_size, width, height, byte_order = h[0], h[4], h[5], h[7]
    bpp, bpl, ncolors = h[11], h[12], h[19]
    masks = h[14:17]
    assert bpp == 32, bpp
    start = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"
    rows = []
    for y in range(height):
        pixels = struct.unpack_from(order + "%dI" % width, data, start + y * bpl)
        row = bytearray()
        for p in pixels:
            for m in masks:
                shift = (m & -m).bit_length() - 1
                row.append((p & m) >> shift)
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
