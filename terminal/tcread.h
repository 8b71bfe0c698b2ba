// The termcap database reader: loads the entry of one terminal into a
// process-wide buffer and answers capability queries on it.
//
// Entry text: names separated by "|", then capabilities, each introduced
// by ":" and named by two characters; behind the name "#" starts a decimal
// number, "=" (or "~") a string, ":" or the end marks a flag, and any other
// character (such as "@") makes the capability absent. The first
// occurrence of a name wins, so an entry's own capabilities come before
// those of the entries it chains to with "tc".
//
// Where the entry comes from: TERMCAP holding an entry (not beginning with
// "/", no "tc") is the entry itself and must have "cm"; TERMCAP naming a
// file (beginning with "/") is searched; otherwise the install tree's
// "etc/termcap" (through its index "etc/termcap.idx"), or "/etc/termcap"
// when the install tree has none, and for a type that file does not hold
// the entry made from the system's terminfo database (tcconvert.h).
#pragma once

constexpr int TC_BUFSIZE = 4096;  // the entry and its "tc" chain share it
constexpr int TC_MAXCHAIN = 16;   // "tc" links followed at most (cycles end there)
// A termcap file must be a regular file of at most this size (the shipped
// file of every type of the system's database is about 1.5 MB); a device,
// a FIFO or anything larger is no termcap file.
constexpr long TC_FILE_MAX = 16L * 1024 * 1024;

// Loads the entry of name: non-zero when one was loaded, 0 otherwise (no
// name, no file, no entry, a broken or too deep "tc" chain, a TERMCAP
// entry without "cm" or too long for the buffer, a TERMCAP file that is no
// termcap file).
int tcGetent(const char* name);
// The number behind "#", or -1 when absent.
int tcGetnum(const char* id);
// 1 when the capability is a flag, else 0.
int tcGetflag(const char* id);
// A new copy (new[]; the caller owns it) of the decoded string behind "="
// or "~", or null when absent.
char* tcGetstr(const char* id);

// The loaded entry's text (empty before a successful tcGetent).
const char* tcEntry();
