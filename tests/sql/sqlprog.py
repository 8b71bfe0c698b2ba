"""Listings of 4GL programs with SQL statements, written the way the 4GL
compiler emits them: a statement is a builtin call after the pushes of its
text, flags and host variables (sql_F_usevars / sql_F_intovars before it).

    p = Program("demo")
    p.local("n", "INTEGER")
    p.database("shop")
    p.using(V("n")); p.insert("insert into t values (?)")
    p.out(G("status"))
    text = p.listing()

Values: V(name) a local, G(name) a global (sqlca.sqlcode ...), a str a text
constant, an int an integer, Dec("1.5") a decimal constant, NULL.
Each statement gets its own source line (1, 2, ...), so that an error stop
names it. The program writes with p.out() to channel "out" on the standard
output, "|" after each value.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from listing import quote  # noqa: E402


class V:
    def __init__(self, name):
        self.name = name


class G:
    def __init__(self, name):
        self.name = name


class Dec:
    def __init__(self, text):
        self.text = text


NULL = object()

SQLCA = ("RECORD(sqlcode INTEGER, sqlerrm VARCHAR(71), sqlerrp char(8), "
         "sqlerrd ARRAY[6] OF INTEGER, sqlwarn char(8))")

DIRECTIONS = {"next": 1, "prior": 2, "first": 3, "last": 4, "current": 5, "absolute": 6,
              "relative": 7}


def push(value):
    if isinstance(value, V):
        return ["pushLoc " + value.name]
    if isinstance(value, G):
        name, _, index = value.name.partition("[")
        code = ["pushGlb " + name]
        if index:
            code += ["pushInt " + index.rstrip("]"), "arrSub"]
        return code
    if isinstance(value, Dec):
        return ["pushCon dec " + value.text]
    if value is NULL:
        return ["pushNull"]
    if isinstance(value, bool):
        return ["pushInt %d" % int(value)]
    if isinstance(value, int):
        return ["pushInt %d" % value] if -32768 <= value <= 32767 else ["pushCon int %d" % value]
    return ["pushCon " + quote(value)]


class Program:
    def __init__(self, name):
        self.name = name
        self.locals = []
        self.code = []
        self.line = 0
        self.labels = 0
        self.functions = []
        self.reads_input = False

    # --- declarations and plain code -------------------------------------------
    def local(self, name, type_):
        self.locals.append((name, type_))
        return V(name)

    def statement(self, *code):
        self.line += 1
        self.code.append("line %d" % self.line)
        for c in code:
            if isinstance(c, list):
                self.code += c
            else:
                self.code.append(c)
        return self.line

    def label(self):
        self.labels += 1
        return "L%d" % self.labels

    def whenever(self, kind, action):
        self.code.append("whenever %s %s" % (kind, action))

    def let(self, var, value):
        return self.statement(push(var), push(value), "assF")

    def out(self, *values):
        code = ["pushCon \"out\""]
        for v in values:
            code += push(v)
        code += ["genList %d" % len(values), "call0 channel_F_write"]
        return self.statement(*code)

    def wait(self):
        """Waits for a line on the standard input (channel "in"): the test
        says when the program goes on."""
        if not self.reads_input:
            self.reads_input = True
            self.local("go_", "CHAR(10)")
        return self.statement('pushCon "in"', "pushLoc go_", "genList 1", "call1 channel_F_read",
                              "call0 rts_OpPop")

    def call(self, name, *args, results=0):
        code = []
        for a in args:
            code += push(a)
        code.append("%s %s %d %d" % ("call0" if results == 0 else "call1", name, len(args), results))
        return self.statement(*code)

    # --- host variables -------------------------------------------------------
    def _list(self, builtin, values):
        code = []
        for v in values:
            code += push(v)
        code += ["genList %d" % len(values), "call1 " + builtin, "call0 rts_OpPop"]
        return code

    def using(self, *values):
        self.code += self._list("sql_F_usevars", values)

    def using_except(self, n, *values):
        code = push(n)
        for v in values:
            code += push(v)
        self.code += code + ["genList %d" % len(values), "call1 sql_F_usevarsexcept", "call0 rts_OpPop"]

    def into(self, *values):
        self.code += self._list("sql_F_intovars", values)

    # --- statements -------------------------------------------------------------
    def database(self, name, exclusive=0, use=0):
        return self.statement(push(name), push(exclusive), push(use), "call0 sql_F_database")

    def execute(self, text):
        return self.statement(push(text), "call0 sql_F_execute")

    def insert(self, text, use=1):
        return self.statement(push(text), push(use), "call0 sql_F_insert")

    def update(self, text, use=1):
        return self.statement(push(text), push(use), "call0 sql_F_update")

    def delete(self, text, use=1):
        return self.statement(push(text), push(use), "call0 sql_F_delete")

    def execute_using(self, text, use=1):
        return self.statement(push(text), push(use), "call0 sql_F_executeuse")

    def select(self, text, use=0, into=1):
        return self.statement(push(text), push(use), push(into), "call0 sql_F_select")

    def begin(self):
        return self.statement("call0 sql_F_beginwork")

    def commit(self):
        return self.statement("call0 sql_F_commitwork")

    def rollback(self):
        return self.statement("call0 sql_F_rollbackwork")

    # --- cursors ----------------------------------------------------------------
    def declare(self, cursor, name, text, scroll=0, hold=0, use=0, into=0):
        return self.statement(push(V(cursor)), push(name), push(scroll), push(0), push(hold),
                              push(text), push(use), push(into), "call0 rts_cursorDeclare")

    def prepare(self, stmt, name, text):
        return self.statement(push(V(stmt)), push(name), push(text), "call0 rts_cursorPrepare")

    def execute_stmt(self, stmt, use=0):
        return self.statement(push(V(stmt)), push(use), "call0 sql_F_executestmt")

    def declare_stmt(self, cursor, name, stmt, scroll=0, hold=0):
        return self.statement(push(V(cursor)), push(name), push(scroll), push(hold), push(V(stmt)),
                              "call0 rts_cursorDeclareForStmt")

    def declare_dynamic(self, cursor, name, text):
        return self.statement(push(V(cursor)), push(name), push(text), "call0 rts_cursorDeclareDynamic")

    def open(self, cursor, use=0):
        return self.statement(push(V(cursor)), push(use), "call0 rts_cursorOpen")

    def fetch(self, cursor, direction="next", value=0, into=1):
        return self.statement(push(DIRECTIONS.get(direction, direction)), push(value),
                              push(V(cursor)), push(into), "call0 rts_cursorFetch")

    def put(self, cursor, use=1):
        return self.statement(push(V(cursor)), push(use), "call0 rts_cursorPut")

    def flush(self, cursor):
        return self.statement(push(V(cursor)), "call0 rts_cursorFlush")

    def close(self, cursor):
        return self.statement(push(V(cursor)), "call0 rts_cursorClose")

    def free(self, cursor):
        return self.statement(push(V(cursor)), "call0 rts_cursorFree")

    def foreach(self, cursor, into_values, body, use=0):
        """OPEN, then FETCH NEXT into the values until it pushes 0, running
        body(program) for each row, then CLOSE (what the compiler emits)."""
        self.open(cursor, use)
        top, done = self.label(), self.label()
        self.code.append(top + ":")
        self.into(*into_values)
        self.statement(push(V(cursor)), push(1), "call1 rts_cursorFetchForeach", "*jpz " + done)
        body(self)
        self.code.append("*goto " + top)
        self.code.append(done + ":")
        self.close(cursor)

    # --- LOAD and UNLOAD ------------------------------------------------------------
    def load(self, file, delimiter, text):
        return self.statement(push(file), push(delimiter), push(text), "call0 sql_F_load")

    def unload(self, file, delimiter, text, use=0):
        return self.statement(push(file), push(delimiter), push(text), push(use), "call0 sql_F_unload")

    # --- the listing -------------------------------------------------------------
    def listing(self):
        lines = ["version 5", "module " + self.name, "  global status INTEGER",
                 "  global sqlca " + SQLCA, "  function P_main 0 0"]
        for name, type_ in self.locals:
            lines.append("    local %s %s" % (name, type_))
        lines += ["    pushCon \"out\"", "    pushCon \"\"", "    pushCon \"w\"",
                  "    call0 channel_F_open_file"]
        if self.reads_input:
            lines += ["    pushCon \"in\"", "    pushCon \"\"", "    pushCon \"r\"",
                      "    call0 channel_F_open_file"]
        lines += ["    " + c for c in self.code]
        lines += ["    ret", "  end", "end", ""]
        return "\n".join(lines)
