// tovasm: the test p-code assembler. Turns a text listing into a p-code
// file (module or program file) for the tests, the examples and the
// runtime library program; there is no 4GL compiler in this project.
//
//   tovasm LISTING OUTPUT
//
// Listing syntax. One directive or instruction per line; "#" or ";" starts
// a comment; words are separated by blanks; texts are written in double
// quotes with the escapes \n \t \r \0 \xHH \\ \". Numbers are decimal or
// 0x hexadecimal, optionally signed.
//
// File level (the file always starts with the magic "Q&V"):
//   version N                 a version record (N should be 5)
//   image                     another magic: a second image follows
//   builtin NAME NARGS NRETS  counts of a builtin that is not in the
//                             runtime table (a test's own table)
//   raw BYTE|"TEXT" ...       bytes written as they stand
//   module NAME ... end       a module record (below)
//   directory                 a function directory (program files):
//     FUNCTION MODULE NARGS NRETS      one row per line (-1: any)
//   end
//
// Module level:
//   type NAME = TYPE          a name for a type
//   global NAME TYPE          a global variable (shared by name)
//   data NAME TYPE            a module variable
//   call NAME NARGS NRETS     a call-table row, in this order before the
//                             rows the instructions add
//   raw BYTE ...              bytes after the tables, before the functions
//   function NAME [NARGS [NRETS]] ... end
//                             counts omitted: their sections are omitted
// The tables (constants, types, globals, module data, call table) are
// written only when not empty; constants, types and call rows are pooled.
//
// Types:
//   SMALLINT INTEGER DATE SMALLFLOAT FLOAT BYTE TEXT ObjectP ScrFld Column
//   CHAR(n) VARCHAR(n) char(n) cChar(n)
//   DECIMAL  DECIMAL(p)  DECIMAL(p,s)  MONEY ...   (bare: qualifier 0)
//   DATETIME(q) INTERVAL(q)                        (the qualifier word)
//   RECORD(name TYPE, name TYPE ...)   ARRAY[n] OF TYPE   raw(code, word)
//   or a name given with "type".
//
// Function level:
//   local NAME TYPE | arg NAME TYPE   locals, arguments first
//   line N                    a line-table entry at the next instruction
//   whenever KIND ACTION [TARGET]
//                             a WHENEVER row in force from the next
//                             instruction: KIND WARNING NOTFOUND ERROR
//                             ANYERROR; ACTION CONTINUE STOP CALL f GOTO l
//   LABEL:                    a label (alone or before an instruction)
//   byte N ...                code bytes as they stand
//   raw BYTE ...              bytes before the function's end section
//   instructions, by the listing's mnemonics:
//     noOp pushNull assF assR ret extend arrSub strSub strSub2 strSubL
//     strSubL2 repSetOp breakpoint
//     pushLoc/popArg NAME|N   a local cell; record members as a.b
//     pushMod NAME|N  pushGlb NAME|N
//     pushCon "text" | N | int N | dec 1.25 | 1.25   (pooled constants)
//     pushInt N  genList N  load N  retAll N  member N  thru A B
//     call0|call1|callN NAME [NARGS [NRETS]]   counts default to those of
//                             a function of the listing or a builtin
//     callRep NAME N
//     oper NAME|N             an operator by its table name or row
//     *goto|*jnz|*jpz|*jnc|*jpc LABEL   ("*" may be left out)
//     *jpe V LABEL
//   A suffix .8 or .16 forces the short or long form; otherwise operands
//   take the byte form when they fit and jumps the shortest that reaches.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/asm/assembler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: tovasm LISTING OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "tovasm: %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string err = assembleToFile(text.str(), argv[1], argv[2]);
    if (!err.empty()) {
        fprintf(stderr, "tovasm: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
