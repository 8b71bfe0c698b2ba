"""tovform end to end: compiled forms decoded by an independent reader,
error listings byte for byte, messages, exit statuses and output files."""
import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
import pzf  # noqa: E402
import workdir  # noqa: E402
import tovtest  # noqa: E402
from needtools import unittest_main  # noqa: E402

STAGE = os.environ["TOVDIR"]
TOVFORM = os.path.join(STAGE, "bin", "tovform")
FIXTURES = os.path.join(HERE, "formc")
SCHEMA = os.path.join(FIXTURES, "schema")
MSG = tovtest.messages(os.path.join(STAGE, "msg", "tovform.cmg"))


def text(number, *args):
    return MSG[number] % args if args else MSG[number]


def listing(source, errors):
    """The error file expected for a source and its errors [(line, number,
    args)]: each error's message and number after its line."""
    lines = source.splitlines(keepends=True)
    out, copied = [], 0
    for line, number, args in errors:
        while copied < min(line, len(lines)):
            out.append(lines[copied])
            copied += 1
        out.append("| %s\n" % text(number, *args).rstrip("\n"))
        out.append("| See error number %d.\n" % number)
    out += lines[copied:]
    return "".join(out)


class Workdir(workdir.Workdir):
    def run_tovform(self, *args, dbpath=SCHEMA, tovdir=STAGE):
        env = dict(os.environ, TOVDIR=tovdir)
        env.pop("TOVDBPATH", None)
        if dbpath is not None:
            env["TOVDBPATH"] = dbpath
        p = subprocess.run([TOVFORM] + list(args), cwd=self.dir, env=env, capture_output=True)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


class CompiledForms(Workdir):
    """Forms covering every section and attribute, decoded and compared
    with their expected dumps."""

    def compile_fixture(self, name):
        shutil.copy(os.path.join(FIXTURES, "forms", name + ".per"), self.dir)
        status, out, err = self.run_tovform("-s", name)
        self.assertEqual((status, out, err), (0, "", ""))
        self.assertFalse(os.path.exists(self.path(name + ".err")))
        return self.read(name + ".pzf", "rb")

    def test_fixtures_against_their_dumps(self):
        for name in ("full", "multi"):
            with self.subTest(form=name):
                data = self.compile_fixture(name)
                with open(os.path.join(FIXTURES, "expected", name + ".dump")) as f:
                    self.assertEqual(pzf.dump(pzf.decode(data)), f.read())

    def test_screen_line_examples(self):
        source = ("DATABASE FORMONLY\nSCREEN\n{\n"
                  "  [f1  ]  [f2|f3 ]\n"
                  "abc\t[t]\n"
                  "  [g  ]\n  [g  ]\n  [g  ]\n  [g  ]\n  [g  ]\n}\n"
                  "ATTRIBUTES\nf1 = formonly.a; f2 = formonly.b; f3 = formonly.c;\n"
                  "t = formonly.d; g = formonly.e;\n"
                  "INSTRUCTIONS SCREEN RECORD s[5] (formonly.e)\n")
        self.write("ex.per", source)
        self.assertEqual(self.run_tovform("-s", "ex.per")[0], 0)
        form = pzf.decode(self.read("ex.pzf", "rb"))
        fields = {f["name"]: f for f in form["fields"]}
        self.assertEqual([(fields[n]["column"], fields[n]["width"]) for n in ("f1", "f2", "f3")],
                         [(3, 4), (11, 2), (14, 3)])
        self.assertEqual(form["screens"][0]["lines"][0], " " * 18)
        self.assertEqual(fields["t"]["column"], 9)  # the tab after 3 characters goes to 8
        g = fields["g"]
        self.assertEqual((g["entries"], g["lineStep"], g["columnStep"], g["line"]), (5, 1, 0, 2))
        array = [r for r in form["records"] if r["name"] == "s"][0]
        self.assertEqual((array["rows"], array["vertical"]), (5, 1))

    def test_forms_of_real_applications(self):
        for name, source, delimiters, fields, lines in ACCEPTED:
            with self.subTest(name):
                self.write("r.per", source)
                self.assertEqual(self.run_tovform("-s", "r"), (0, "", ""))
                self.assertFalse(os.path.exists(self.path("r.err")))
                form = pzf.decode(self.read("r.pzf", "rb"))
                self.assertEqual(form["delimiters"], delimiters)
                got = {f["name"]: f["entryList"] for f in form["fields"]}
                self.assertEqual(got, fields)
                self.assertEqual(form["screens"][0]["lines"], lines)
                self.assertEqual(form["columns"], max(len(line) for line in lines))

    def test_string_constant_time_is_linear(self):
        # Ten megabytes in a comment: far too long for the file, found in
        # well under the seconds a scan of the square of its length takes.
        source = (HEAD + "ATTRIBUTES\na = formonly.a, COMMENTS = \"" + "c" * 10000000 +
                  "\";\nb = formonly.b; c = formonly.c;\n")
        self.write("big.per", source)
        started = time.monotonic()
        status, _, _ = self.run_tovform("-s", "big")
        self.assertEqual(status, 2)
        self.assertLess(time.monotonic() - started, 10)
        self.assertIn("| See error number -2977.", self.read("big.err"))

    def test_source_named_with_or_without_extension(self):
        shutil.copy(os.path.join(FIXTURES, "forms", "multi.per"), self.dir)
        self.assertEqual(self.run_tovform("-s", "multi")[0], 0)
        first = self.read("multi.pzf", "rb")
        os.remove(self.path("multi.pzf"))
        self.assertEqual(self.run_tovform("-s", "multi.per")[0], 0)
        self.assertEqual(self.read("multi.pzf", "rb"), first)


# Forms of real applications that compile: (name, source, the delimiters
# text stored, {field: [(column, line, width) of each entry]}, the stored
# screen lines).
FO = "DATABASE FORMONLY\nSCREEN\n{\n"
ACCEPTED = [
    ("one blank as delimiters",
     FO + " [a  ] [b ]\n}\nATTRIBUTES\na = formonly.a; b = formonly.b;\n"
     "INSTRUCTIONS\nDELIMITERS \" \"\n", " ", {"a": [(2, 0, 3)], "b": [(8, 0, 2)]}, [" " * 11]),
    ("empty delimiters", FO + "[a ]\n}\nATTRIBUTES\na = formonly.a;\nINSTRUCTIONS\n"
     "DELIMITERS \"\"\n", "", {"a": [(1, 0, 2)]}, [" " * 4]),
    ("one character", FO + "[a ]\n}\nATTRIBUTES\na = formonly.a;\nINSTRUCTIONS\n"
     "DELIMITERS \"|\"\n", "|", {"a": [(1, 0, 2)]}, [" " * 4]),
    ("more than two characters, with the file's escapes",
     FO + "[a ]\n}\nATTRIBUTES\na = formonly.a;\nINSTRUCTIONS\nDELIMITERS \"<^\\\\>\"\n",
     "<^\\>", {"a": [(1, 0, 2)]}, [" " * 4]),
    ("tags that do not start after their bracket",
     FO + "x[   f034] [  a1 ]\n  [ b c]\n}\nATTRIBUTES\nf034 = formonly.f; a1 = formonly.a;\n"
     "b = formonly.b;\n", "[]", {"f034": [(2, 0, 7)], "a1": [(12, 0, 5)], "b": [(3, 1, 4)]},
     ["x" + " " * 17, " " * 8]),
    ("the same tag written with and without blanks",
     FO + " [g  ]\n [ g ]\n}\nATTRIBUTES\ng = formonly.g;\n", "[]",
     {"g": [(2, 0, 3), (2, 1, 3)]}, [" " * 6, " " * 6]),
    ("a line longer than the file's limit only by its trailing blanks",
     FO + "ab" + " " * 1977 + "\n [a ]   \n}\nATTRIBUTES\na = formonly.a;\n", "[]",
     {"a": [(2, 1, 2)]}, ["ab", " " * 8]),
    ("a line of the limit with trailing blanks keeps them",
     FO + "ab" + " " * 1020 + "\n}\n", "[]", {}, ["ab" + " " * 1020]),
]


# Error sources: (name, source, exit status, [(line, number, args)],
# whether the compiled form is written).
HEAD = "DATABASE FORMONLY\nSCREEN\n{\n [a  ] [b  ]\n [c  ]\n}\n"
STORES = "DATABASE stores\nSCREEN\n{\n [a  ] [b  ]\n}\nTABLES customer o = orders\n"
ERRORS = [
    ("syntax in TABLES ends the parse",
     "DATABASE FORMONLY\nTABLES a = = b\nATTRIBUTES\nx = y z;\n", 1,
     [(2, -2018, ("=", "CHAR_CONST IDENT"))], False),
    ("two syntax errors in ATTRIBUTES",
     HEAD + "ATTRIBUTES\na = formonly.a;\nb = formonly.b, COLOR = ;\n"
     "c = formonly.c, AUTONEXT AUTONEXT;\n", 1,
     [(9, -2018, (";", "INT_CONST REVERSE WHITE YELLOW MAGENTA RED ..")),
      (10, -2018, ("AUTONEXT", "';' ','"))], False),
    ("syntax in INSTRUCTIONS ends the parse",
     HEAD + "ATTRIBUTES\na = formonly.a;\nINSTRUCTIONS\nSCREEN RECORD s (a b)\n"
     "SCREEN RECORD t (a,)\n", 1, [(10, -2018, ("b", "')' ','"))], False),
    ("a string that does not end on its line",
     HEAD + "ATTRIBUTES\na = formonly.a, COMMENTS = \"open;\n", 1,
     [(8, -2018, ("\"", "CHAR_CONST"))], False),
    ("a comment that is not closed",
     HEAD + "ATTRIBUTES\na = formonly.a; { open\nb = formonly.b;\n", 1,
     [(8, -2019, ())], False),
    ("a screen body that is not closed",
     "DATABASE FORMONLY\nSCREEN\n{\n [a  ]\n", 1, [(5, -2018, ("", "SCR_TEXT '}'"))], False),
    ("a character outside the language",
     HEAD + "ATTRIBUTES\na = formonly.a; # x\n", 1,
     [(8, -2018, ("#", "EOF IDENT ATTRIBUTES KEYS DATABASE END .."))], False),
    ("tag without a screen field and duplicate records",
     HEAD + "ATTRIBUTES\na = formonly.a; b = formonly.b; c = formonly.c;\nzz = formonly.z;\n"
     "INSTRUCTIONS\nSCREEN RECORD s (formonly.a)\nSCREEN RECORD s (formonly.b)\n"
     "SCREEN RECORD formonly (formonly.c)\n", 2,
     [(9, -2840, ("zz",)), (12, -2024, ("s",)), (13, -2024, ("formonly",))], False),
    ("record members that are not fields",
     HEAD + "ATTRIBUTES\na = formonly.a; b = formonly.b; c = formonly.c;\n"
     "INSTRUCTIONS\nSCREEN RECORD s (zz, formonly.nope, formonly.a THRU formonly.x)\n", 2,
     [(10, -2843, ("zz",)), (10, -2843, ("nope",)), (10, -2843, ("x",))], False),
    ("array rows",
     "DATABASE FORMONLY\nSCREEN\n{\n[a ]\n[a ]\n[a ]\n}\nATTRIBUTES\na = formonly.a;\n"
     "INSTRUCTIONS\nSCREEN RECORD s[4] (formonly.a)\n", 2, [(11, -2029, ("s",))], False),
    ("screen fields without attributes",
     HEAD + "ATTRIBUTES\nb = formonly.b;\n", 3,
     [(10000, -2975, ("a",)), (10000, -2975, ("c",))], True),
    # In a longer source they follow its last line.
    ("screen fields without attributes in a long source",
     HEAD + "ATTRIBUTES\nb = formonly.b;\n" + "-- a comment\n" * 10000, 3,
     [(10009, -2975, ("a",)), (10009, -2975, ("c",))], True),
    ("a tag on two screens, an occurrence left of the first, delimiters too long",
     "DATABASE FORMONLY\nSCREEN\n{\n    [a ]\n [a ]\n}\nSCREEN\n{\n[a ]\n}\nATTRIBUTES\n"
     "a = formonly.a;\nINSTRUCTIONS\nDELIMITERS \"" + "<" * 4080 + "\"\n", 2,
     [(5, -2979, ("a",)), (9, -2978, ("a",)), (14, -2977, ("the DELIMITERS text",))], False),
    ("screen fields without a tag inside",
     "DATABASE FORMONLY\nSCREEN\n{\n [   ] [b ]\n [c|] [-x]\n}\nATTRIBUTES\n"
     "b = formonly.b; c = formonly.c;\n", 2,
     [(4, -2981, (2,)), (5, -2981, (4,)), (5, -2981, (7,))], False),
    ("a screen line too long without its trailing blanks",
     "DATABASE FORMONLY\nSCREEN\n{\n" + "x" * 1023 + " " * 900 + "\n}\n", 2,
     [(4, -2976, (1022,))], False),
    # Other dialects' constructs stay errors.
    ("an entry whose end is on a line of another front end's attributes",
     HEAD + "ATTRIBUTES\na = formonly.a --#, widget = \"x\";\nb = formonly.b;\n"
     "c = formonly.c;\n", 1, [(9, -2018, ("b", "';' ','"))], False),
    ("a comment line of another dialect",
     HEAD + "ATTRIBUTES\na = formonly.a;\n# a comment\nb = formonly.b;\nc = formonly.c;\n", 1,
     [(9, -2018, ("#", "EOF IDENT ATTRIBUTES KEYS DATABASE END .."))], False),
    ("an attribute value of another dialect",
     HEAD + "ATTRIBUTES\na = formonly.a;\nb = formonly.b, class = myclass;\n"
     "c = formonly.c;\n", 1, [(9, -2018, ("myclass", "CHAR_CONST"))], False),
    ("a screen line too long",
     "DATABASE FORMONLY\nSCREEN\n{\n" + "x" * 1023 + "\n}\n", 2, [(4, -2976, (1022,))],
     False),
    ("a field too long for the compiled form",
     HEAD + "ATTRIBUTES\na = formonly.a, COMMENTS = \"" + "c" * 4200 + "\";\n"
     "b = formonly.b; c = formonly.c;\n", 2, [(10000, -2977, ("field a",))], False),
    ("unreadable include values of a column",
     "DATABASE bad\nSCREEN\n{\n[a ]\n}\nTABLES t\nATTRIBUTES\na = t.c;\n", 2,
     [(8, -4416, ("c",))], False),
    # Schema and column errors end the compilation at once with 1.
    ("database not found", "DATABASE nowhere\nSCREEN\n{\n[a]\n}\n", 1,
     [(1, -7000, ("nowhere",))], False),
    ("database without tables", "DATABASE empty\n", 1, [(1, -2810, ("empty", "empty"))], False),
    ("table not in the database",
     "DATABASE stores\nSCREEN\n{\n[a ]\n}\nTABLES nosuch\nATTRIBUTES\na = nosuch.x;\n", 1,
     [(8, -2862, ("nosuch",))], False),
    ("alias of a table that is not in the database",
     STORES.replace("o = orders", "o = nosuch") + "ATTRIBUTES\na = o.x;\n", 1,
     [(8, -2862, ("nosuch",))], False),
    ("table not in TABLES", STORES + "ATTRIBUTES\na = items.price;\n", 1,
     [(8, -2864, ("items",))], False),
    ("column not in the table", STORES + "ATTRIBUTES\na = o.nosuch;\n", 1,
     [(8, -2865, ("nosuch", "orders"))], False),
    ("column in two tables", STORES + "ATTRIBUTES\na = customer_num;\n", 1,
     [(8, -2829, ("customer_num",))], False),
    ("column in no table", STORES + "ATTRIBUTES\na = nosuch;\n", 1,
     [(8, -2863, ("nosuch",))], False),
    ("a column without any database",
     "SCREEN\n{\n[a ]\n}\nATTRIBUTES\na = price;\n", 1, [(6, -2863, ("price",))], False),
    ("a table alias without any database",
     "SCREEN\n{\n[a ]\n}\nATTRIBUTES\na = t.price;\n", 1, [(6, -2864, ("t",))], False),
]


# A form with ISO 8859-1 letters in its labels, a comment, an INCLUDE list
# and a comment line, and fields after the labels.
ACCENTED = ("DATABASE FORMONLY\nSCREEN\n{\n Código    [cod  ]   Situação [s]\n"
            " Endereço  [ender    ]\n}\nATTRIBUTES\n"
            "cod = formonly.cod, COMMENTS = \"Código do cliente\";\n"
            "s = formonly.s, INCLUDE = (\"á\", \"é\");\n-- comentário\nender = formonly.ender;\n")


class Characters(Workdir):
    def compiled(self, data):
        self.write("f.per", data)
        self.assertEqual(self.run_tovform("-s", "f"), (0, "", ""))
        self.assertFalse(os.path.exists(self.path("f.err")))
        return self.read("f.pzf", "rb")

    def test_utf8_and_iso_8859_1_sources_compile_alike(self):
        latin = self.compiled(ACCENTED.encode("latin-1"))
        self.assertEqual(self.compiled(ACCENTED.encode("utf-8")), latin)
        self.assertEqual(self.compiled(b"\xef\xbb\xbf" + ACCENTED.encode("utf-8")), latin)
        # Columns count characters: the fields right after their labels.
        form = pzf.decode(latin)
        fields = {f["name"]: f["entryList"] for f in form["fields"]}
        self.assertEqual(fields, {"cod": [(12, 0, 5)], "s": [(31, 0, 1)], "ender": [(12, 1, 9)]})
        self.assertEqual(form["screens"][0]["lines"],
                         [" Código" + " " * 14 + "Situação" + " " * 4, " Endereço" + " " * 13])

    def test_a_character_beyond_iso_8859_1(self):
        source = ACCENTED.replace("-- comentário", "-- preço em €")
        self.write("e.per", source.encode("utf-8"))
        status, out, err = self.run_tovform("e")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(self.read("e.err"), listing(source, [(10, -2982, ("U+20AC",))]))
        self.assertIn("Errors found: 1.", err)

    def test_errors_of_a_utf8_source_are_listed_in_utf8(self):
        # The error file is the source with the messages between its lines:
        # one encoding throughout, the token of the message too.
        source = ACCENTED.replace("ender = formonly.ender;", "ender = formonly.ender ç;")
        self.write("e.per", source.encode("utf-8"))
        self.assertEqual(self.run_tovform("e")[0], 1)
        listed = self.read("e.err", "rb").decode("utf-8")
        self.assertTrue(listed.startswith(source), listed)
        self.assertIn('A syntax error has been found at "ç".', listed)


class Errors(Workdir):
    def setUp(self):
        super().setUp()
        # Schemas of the error cases beside the shared ones.
        for name in ("stores.sch", "stores.val", "stores.att"):
            shutil.copy(os.path.join(SCHEMA, name), self.dir)
        self.write("empty.sch", "")
        self.write("bad.sch", "t^c^0^5\n")
        self.write("bad.val", "t^c^INCLUDE^1 TO TO 2\n")

    def test_error_listings(self):
        for name, source, status, errors, written in ERRORS:
            with self.subTest(name):
                for leftover in ("e.err", "e.pzf"):
                    if os.path.exists(self.path(leftover)):
                        os.remove(self.path(leftover))
                self.write("e.per", source)
                got, out, err = self.run_tovform("e", dbpath=self.dir)
                self.assertEqual(got, status, err)
                self.assertEqual(out, "")
                self.assertEqual(self.read("e.err"), listing(source, errors))
                self.assertEqual(err, "The compilation was not successful. Errors found: %d.\n"
                                      "The file \"e.err\" has been written.\n" % len(errors))
                self.assertEqual(os.path.exists(self.path("e.pzf")), written)

    def test_schema_with_a_bad_column_type(self):
        # A damaged schema file names itself and the column, not an
        # internal position of the compiler.
        self.write("worse.sch", "t^c^0^5\nt^d^17^1\n")
        self.write("e.per", "DATABASE worse\nSCREEN\n{\n[a ]\n}\n")
        status, out, err = self.run_tovform("e", dbpath=self.dir)
        self.assertEqual((status, out), (255, ""))
        self.assertEqual(err, "ERROR(-7001):" + text(-7001, "worse.sch", "t.d", 17))

    def test_alias_without_its_record(self):
        source = HEAD + "ATTRIBUTES\na = formonly.a;\nINSTRUCTIONS\nSCREEN RECORD s (x.*)\n"
        self.write("e.per", source)
        status, out, err = self.run_tovform("e")
        self.assertEqual(status, 255)
        self.assertEqual(self.read("e.err"), listing(source, [(10, -2028, ("x",))]))
        self.assertTrue(err.endswith("ERROR(-2028):" + text(-2028, "x")), err)

    def test_more_than_one_hundred_errors_are_cut(self):
        tags = ["t%d" % i for i in range(120)]
        source = ("DATABASE FORMONLY\nSCREEN\n{\n" + "".join("[%s]\n" % t for t in tags) +
                  "}\nATTRIBUTES\nt0 = formonly.x;\n")
        self.write("e.per", source)
        status, _, err = self.run_tovform("e")
        self.assertEqual(status, 3)
        self.assertIn("Errors found: 100.", err)
        self.assertEqual(self.read("e.err").count("| See error number -2975."), 100)


class CommandLine(Workdir):
    def test_version_and_usage(self):
        status, out, err = self.run_tovform("-V")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^4GL Form Compiler Version \S+\nBuilt \w{3} [ \d]\d \d{4} "
                              r"\d\d:\d\d:\d\d\n" + text(-6401) + "$")
        usage = text(-6414) + text(-201)
        self.assertEqual(self.run_tovform("-h"), (0, usage, ""))
        self.assertEqual(self.run_tovform(), (1, usage, ""))
        self.assertEqual(self.run_tovform("-s", "-q"), (1, usage, ""))  # -q is skipped

    def test_success_message_and_silence(self):
        self.write("x.per", HEAD + "ATTRIBUTES\na = formonly.a; b = formonly.b; c = formonly.c;\n")
        self.assertEqual(self.run_tovform("x"), (0, "", text(-2000, "x.per")))
        self.assertEqual(self.run_tovform("-s", "x.per"), (0, "", ""))
        # Only the first operand is compiled.
        self.assertEqual(self.run_tovform("-s", "x", "nosuch"), (0, "", ""))

    def test_missing_source_and_message_file(self):
        status, out, err = self.run_tovform("nosuch")
        self.assertEqual(status, 255)
        self.assertEqual(err, "SYS ERROR(-2041):%s\n" % os.strerror(2) + text(-2041, "nosuch.per"))
        self.assertEqual(self.run_tovform("x", tovdir=self.dir),
                         (255, "", "Cannot read message file.\n"))

    def test_failed_compile_keeps_the_good_file(self):
        good = HEAD + "ATTRIBUTES\na = formonly.a; b = formonly.b; c = formonly.c;\n"
        self.write("x.per", good)
        self.assertEqual(self.run_tovform("-s", "x")[0], 0)
        before = self.read("x.pzf", "rb")
        for broken, status in ((good + "KEYS =\n", 1), (good + "zz = formonly.z;\n", 2)):
            self.write("x.per", broken)
            self.assertEqual(self.run_tovform("-s", "x")[0], status)
            self.assertEqual(self.read("x.pzf", "rb"), before)
            self.assertEqual(sorted(os.listdir(self.dir)), ["x.err", "x.per", "x.pzf"])
        # A good compile removes the old listing.
        self.write("x.per", good)
        self.assertEqual(self.run_tovform("-s", "x")[0], 0)
        self.assertEqual(sorted(os.listdir(self.dir)), ["x.per", "x.pzf"])

    def test_output_that_cannot_be_written(self):
        self.write("x.per", HEAD + "ATTRIBUTES\na = formonly.a; b = formonly.b; c = formonly.c;\n")
        os.mkdir(self.path("x.pzf"))
        status, out, err = self.run_tovform("-s", "x")
        self.assertEqual(status, 255)
        self.assertTrue(err.startswith("SYS ERROR(-2042):"), err)
        self.assertTrue(err.endswith(text(-2042, "x.pzf")), err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["x.per", "x.pzf"])


if __name__ == "__main__":
    unittest_main()
