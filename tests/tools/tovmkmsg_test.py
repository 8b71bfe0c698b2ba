"""tovmkmsg against an independent decoder of compiled message files."""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import workdir  # noqa: E402
from needtools import unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
TOVMKMSG = os.path.join(STAGE, "bin", "tovmkmsg")


def decode(data):
    """(count, [(number, length, offset)], {offset: text}) from .cmg bytes."""
    reserved, count = struct.unpack_from(">HH", data, 0)
    index = [struct.unpack_from(">hHI", data, 4 + 8 * i) for i in range(count)]
    texts = {}
    for number, length, offset in index:
        texts[offset] = data[offset:offset + length]
        assert data[offset + length] == 0, "text not followed by a 0 byte"
    return count, index, texts


def run(args, cwd=None, **kw):
    return subprocess.run([TOVMKMSG] + args, cwd=cwd, capture_output=True, **kw)


class Workdir(workdir.Workdir):
    def read(self, name, mode="rb"):
        """The file's bytes: compiled message files are binary."""
        return super().read(name, mode)

    def compile(self, source, out="out.cmg"):
        self.write("src.msg", source)
        r = run(["src.msg", out], cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        return self.read(out)


class Format(Workdir):
    def test_example_bytes(self):
        data = self.compile(".1\nfirst line\nsecond line\n.-5\nminus five\n")
        count, index, texts = decode(data)
        self.assertEqual(count, 2)
        text1 = b"first line\nsecond line\n"
        self.assertEqual(index, [(-5, 11, 20 + len(text1) + 1), (1, len(text1), 20)])
        self.assertEqual(data[20:20 + len(text1) + 1], text1 + b"\0")
        self.assertEqual(data[20 + len(text1) + 1:], b"minus five\n\0")
        self.assertEqual(len(data), 20 + len(text1) + 1 + 12)

    def test_texts_in_source_order_index_sorted_signed(self):
        data = self.compile(".300\nc\n.-300\na\n.7\nb\n.-2\n")
        count, index, texts = decode(data)
        self.assertEqual([e[0] for e in index], [-300, -2, 7, 300])
        # texts without gaps in source order: 300, -300, 7, -2
        offsets = {e[0]: e[2] for e in index}
        self.assertEqual(offsets[300], 4 + 8 * 4)
        self.assertEqual(offsets[-300], offsets[300] + 3)
        self.assertEqual(offsets[7], offsets[-300] + 3)
        self.assertEqual(offsets[-2], offsets[7] + 3)
        self.assertEqual(texts[offsets[-2]], b"")

    def test_source_rules(self):
        cases = [
            ("lines before the first number are ignored", "junk\n.1\nx\n", {1: b"x\n"}),
            ("comment inside a text", ".1\na\n# not text\nb\n", {1: b"a\nb\n"}),
            ("0 ends the open message and opens none", ".1\na\n.0\nlost\n.2\nb\n", {1: b"a\n", 2: b"b\n"}),
            ("a directive without a number", ".1\na\n. x\nlost\n", {1: b"a\n"}),
            ("leading blanks before the number", ".  12\nx\n", {12: b"x\n"}),
            ("blank lines belong to the text", ".1\n\na\n\n.2\n", {1: b"\na\n\n", 2: b""}),
            ("last line without a newline", ".1\na\n.2\nlast", {1: b"a\n", 2: b"last\n"}),
            ("extremes of the 16-bit numbers", ".-32768\nlo\n.32767\nhi\n", {-32768: b"lo\n", 32767: b"hi\n"}),
        ]
        for what, source, expected in cases:
            with self.subTest(what):
                count, index, texts = decode(self.compile(source))
                self.assertEqual({e[0]: texts[e[2]] for e in index}, expected)

    def test_includes(self):
        self.write("inc.msg", ".2\nfrom include\n")
        self.write("open.msg", ".3\nopen at end\n")
        count, index, texts = decode(self.compile(
            ".1\none\n.include inc.msg\nignored after include\n.include open.msg\nalso ignored\n.4\nfour\n"))
        self.assertEqual({e[0]: texts[e[2]] for e in index},
                         {1: b"one\n", 2: b"from include\n", 3: b"open at end\n", 4: b"four\n"})

    def test_duplicates_warn_and_keep_both(self):
        self.write("src.msg", ".5\na\n.5\nb\n.6\nc\n")
        r = run(["src.msg", "out.cmg"], cwd=self.dir)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"Duplicate message number : 5\n")
        count, index, texts = decode(self.read("out.cmg"))
        self.assertEqual([texts[e[2]] for e in index], [b"a\n", b"b\n", b"c\n"])


class Characters(Workdir):
    SOURCE = ".1\nEndereço: São Paulo\n.2\n# comentário\nAção\n"

    def test_utf8_and_iso_8859_1_sources_compile_alike(self):
        # As an editor saves it today (UTF-8, with or without the byte-order
        # mark) and as it was saved before: the texts in ISO 8859-1, one
        # byte per letter.
        latin = self.compile(self.SOURCE.encode("latin-1"))
        self.assertEqual(self.compile(self.SOURCE.encode("utf-8")), latin)
        self.assertEqual(self.compile(b"\xef\xbb\xbf" + self.SOURCE.encode("utf-8")), latin)
        _, _, texts = decode(latin)
        self.assertEqual(list(texts.values()), [b"Endere\xe7o: S\xe3o Paulo\n", b"A\xe7\xe3o\n"])

    def test_each_file_is_read_as_it_was_saved(self):
        self.write("inc.msg", ".3\nJoão\n".encode("latin-1"))
        data = self.compile((self.SOURCE + ".include inc.msg\n.4\nPreço\n").encode("utf-8"))
        _, _, texts = decode(data)
        self.assertEqual(list(texts.values()), [b"Endere\xe7o: S\xe3o Paulo\n", b"A\xe7\xe3o\n",
                                                b"Jo\xe3o\n", b"Pre\xe7o\n"])


class RoundTrip(Workdir):
    SOURCES = [
        ".1\nfirst line\nsecond line\n.-5\nminus five\n",
        ".10\nten\n.-10\n.3\n\n\nthree after blanks\n",
        ".1\nno newline at the end",
        ".2\nb\n.1\na\n.-32768\nlow\n.32767\nhigh",
        "# only comments\n",
        ".7\n" + "x" * 65534 + "\n",
        ".4\nfirst four\n.4\nsecond four\n.3\nthree\n",
    ]

    def test_compile_decompile_compile(self):
        for source in self.SOURCES:
            with self.subTest(source=source[:40]):
                first = self.compile(source, "a.cmg")
                r = run(["-r", "a.cmg"], cwd=self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                second = self.compile(r.stdout, "b.cmg")
                self.assertEqual(first, second)

    def test_decompile_of_text_without_newline_keeps_directives_apart(self):
        # Written by hand: a text without a final newline, not last in order.
        texts = [b"no newline", b"next\n"]
        data = struct.pack(">HH", 0, 2)
        offset = 4 + 16
        for number, text in zip((1, 2), texts):
            data += struct.pack(">hHI", number, len(text), offset)
            offset += len(text) + 1
        data += b"".join(t + b"\0" for t in texts)
        self.write("hand.cmg", data)
        r = run(["-r", "hand.cmg"], cwd=self.dir)
        self.assertEqual(r.stdout, b".1\nno newline\n.2\nnext\n")

    def test_nul_in_a_text_round_trips(self):
        self.write("n.msg", b".1\nab\0cd\n.2\n\0\n")
        first = self.compile(self.read("n.msg"), "a.cmg")
        self.assertEqual(decode(first)[2][20], b"ab\0cd\n")
        r = run(["-r", "a.cmg"], cwd=self.dir)
        self.assertEqual((r.returncode, r.stdout), (0, b".1\nab\0cd\n.2\n\0\n"))
        self.write("b.msg", r.stdout)
        self.assertEqual(run(["b.msg", "b.cmg"], cwd=self.dir).returncode, 0)
        self.assertEqual(self.read("b.cmg"), first)

    def test_decompile_follows_the_texts(self):
        self.compile(".9\nnine\n.-1\nminus one\n.9\nnine again\n.2\ntwo\n", "a.cmg")
        r = run(["-r", "a.cmg"], cwd=self.dir)
        self.assertEqual(r.stdout, b".9\nnine\n.-1\nminus one\n.9\nnine again\n.2\ntwo\n")


class Failures(Workdir):
    def expect_failure(self, args, stderr_part, output=None):
        r = run(args, cwd=self.dir)
        self.assertEqual(r.returncode, 255, r.stderr)
        self.assertIn(stderr_part, r.stderr)
        if output:
            self.assertFalse(os.path.exists(self.path(output)), "partial output left behind")
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith("out.cmg.")], [])

    def test_bad_sources(self):
        cases = [
            ("number above the 16-bit range", ".40000\nx\n", b"src.msg:1: message number 40000 is outside"),
            ("number below the 16-bit range", ".1\na\n.-32769\nx\n", b"src.msg:3: message number -32769 is outside"),
            ("text beyond the length field", ".1\n" + "y" * 65536 + "\n", b"message 1 is longer than 65535 bytes"),
            ("more messages than an index holds",
             "".join(".%d\n" % (n % 60000 - 30000 or 1) for n in range(32769)), b"more than 32768 messages"),
            ("an include of itself", ".include src.msg\n", b"includes nested deeper than 16"),
            ("a missing include", ".include nothere.msg\n", b"Could not open input file 'nothere.msg'.\n"),
            ("a character beyond ISO 8859-1", ".1\nSão\n.2\npreço: 5 €\n".encode("utf-8"),
             b"src.msg:4: the character U+20AC is not an ISO 8859-1 character\n"),
        ]
        for what, source, message in cases:
            with self.subTest(what):
                self.write("src.msg", source)
                self.expect_failure(["src.msg", "out.cmg"], message, "out.cmg")

    def test_missing_input(self):
        self.expect_failure(["nothere.msg", "out.cmg"], b"Could not open input file 'nothere.msg'.\n", "out.cmg")

    def test_output_not_creatable(self):
        self.write("src.msg", ".1\na\n")
        self.expect_failure(["src.msg", "no/such/dir/out.cmg"], b"Output file could not be opened.\n")

    def test_full_disk_is_an_error_and_keeps_the_old_file(self):
        self.write("out.cmg", b"old contents")
        self.write("src.msg", ".1\n" + "z" * 60000 + "\n")
        # A file size limit of 8 KB stands in for a full disk.
        r = subprocess.run(["bash", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" src.msg out.cmg", TOVMKMSG],
                           cwd=self.dir, capture_output=True)
        self.assertEqual(r.returncode, 255, r.stderr)
        self.assertEqual(r.stderr, b"Output file could not be written.\n")
        self.assertEqual(self.read("out.cmg"), b"old contents")
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.cmg", "src.msg"])

    def test_file_size_limit_is_a_write_error(self):
        # Without "trap '' XFSZ": the signal of the limit must not end it.
        self.write("src.msg", ".1\nabc\n")
        r = subprocess.run(["bash", "-c", "ulimit -f 0; exec \"$0\" src.msg out.cmg", TOVMKMSG],
                           cwd=self.dir, capture_output=True)
        self.assertEqual(r.returncode, 255, r.stderr)
        self.assertEqual(r.stderr, b"Output file could not be written.\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["src.msg"])

    def test_inputs_that_are_no_regular_files(self):
        os.mkfifo(self.path("fifo"))
        os.mkdir(self.path("dir"))
        self.write("inc.msg", ".1\na\n.include fifo\n")
        cases = [
            ("/dev/zero", b"Input file '/dev/zero' is not a regular file.\n"),
            ("fifo", b"Input file 'fifo' is not a regular file.\n"),
            ("dir", b"Input file 'dir' is not a regular file.\n"),
            ("inc.msg", b"Input file 'fifo' is not a regular file.\n"),
        ]
        for source, message in cases:
            with self.subTest(source):
                r = run([source, "out.cmg"], cwd=self.dir, timeout=20)
                self.assertEqual((r.returncode, r.stderr), (255, message))
                self.assertFalse(os.path.exists(self.path("out.cmg")))
        # A FIFO where the product's message file belongs: the plain banner.
        os.mkdir(self.path("msg"))
        os.mkfifo(self.path("msg/product.cmg"))
        r = run(["-V"], env=dict(os.environ, TOVDIR=self.dir), timeout=20)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(b"4GL Message Compiler Version "))

    def test_standard_output_that_cannot_be_written(self):
        self.write("src.msg", ".1\nabc\n")
        self.assertEqual(run(["src.msg", "out.cmg"], cwd=self.dir).returncode, 0)
        for args in (["-V"], ["-h"], ["-r", "out.cmg"], []):
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    r = subprocess.run([TOVMKMSG] + args, cwd=self.dir, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(r.returncode, 255)
                self.assertTrue(r.stderr.endswith(b"Output could not be written.\n"), r.stderr)

    @unittest.skipUnless(os.geteuid() == 0, "needs another user to write as")
    def test_output_the_user_could_not_write_stays(self):
        # A read-only file of another user in a shared directory: renaming
        # over it needs only the directory's permission, which must not do.
        os.chmod(self.dir, 0o1777 & ~0o1000)
        self.write("src.msg", ".1\nmine\n")
        self.write("theirs.cmg", b"their contents")
        os.chmod(self.path("theirs.cmg"), 0o444)

        def nobody():
            os.setgid(65534)
            os.setuid(65534)
        r = subprocess.run([TOVMKMSG, "src.msg", "theirs.cmg"], cwd=self.dir, capture_output=True,
                           preexec_fn=nobody)
        self.assertEqual((r.returncode, r.stderr), (255, b"Output file could not be opened.\n"))
        self.assertEqual(self.read("theirs.cmg"), b"their contents")
        self.assertEqual(sorted(os.listdir(self.dir)), ["src.msg", "theirs.cmg"])

    def test_decompile_refuses_damaged_files(self):
        good = struct.pack(">HHhHI", 0, 1, 1, 2, 12) + b"a\n\0"
        damaged = b"Input file 'bad.cmg' is not a compiled message file.\n"
        cases = [
            ("missing", None, b"Input file could not be opened.\n"),
            ("empty", b"", damaged),
            ("short header", b"\0\0", damaged),
            ("short index", good[:8], damaged),
            ("text outside the file", struct.pack(">HHhHI", 0, 1, 1, 200, 12) + b"a\n\0", damaged),
        ]
        for what, data, message in cases:
            with self.subTest(what):
                if data is not None:
                    self.write("bad.cmg", data)
                r = run(["-r", "bad.cmg" if data is not None else "none.cmg"], cwd=self.dir)
                self.assertEqual(r.returncode, 255)
                self.assertEqual(r.stderr, message)
                self.assertEqual(r.stdout, b"")


class CommandLine(Workdir):
    def test_usage_version_and_options(self):
        usage = (b"4GL Message Compiler\nUsage : tovmkmsg [options] input_file output_file\n"
                 b"   -V : Display version information.\n   -h : Display this help.\n"
                 b"   -r : Decompilation of message files.\n")
        r = run(["-h"])
        self.assertEqual((r.returncode, r.stdout), (0, usage))
        for args in ([], ["one"], ["a", "b", "c"]):
            with self.subTest(args=args):
                r = run(args)
                self.assertEqual((r.returncode, r.stdout), (1, usage))
        for opt in ("-V", "-v"):
            r = run([opt])
            self.assertEqual(r.returncode, 0)
            lines = r.stdout.decode().split("\n")
            self.assertRegex(lines[0], r"^4GL Message Compiler Version \S+$")
            self.assertRegex(lines[1], r"^Built \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d$")
            self.assertEqual(lines[2:], ["", ""])
        # An unknown option is reported and otherwise ignored.
        self.write("src.msg", ".1\na\n")
        r = run(["-z", "src.msg", "out.cmg"], cwd=self.dir)
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"illegal option -- z", r.stderr)

    def test_product_banner(self):
        os.mkdir(self.path("msg"))
        self.write("p.msg", ".-6416\nAcme Messages\n.-6401\n(c) Acme\n")
        self.assertEqual(run(["p.msg", "msg/product.cmg"], cwd=self.dir).returncode, 0)
        r = run(["-V"], env=dict(os.environ, TOVDIR=self.dir))
        self.assertTrue(r.stdout.startswith(b"Acme Messages Version "))
        self.assertTrue(r.stdout.endswith(b"\n(c) Acme\n"))


if __name__ == "__main__":
    unittest_main()
