// The SQL statement builtins: host-variable lists, SELECT INTO, DATABASE,
// INSERT, UPDATE, DELETE, EXECUTE, transactions, the describe accessors,
// and the common road every SQL builtin takes from the back-end's result
// to `status` and an exception.
#pragma once

#include <string>

struct SqlVars;

// The USING and INTO lists last filled by sql_F_usevars,
// sql_F_usevarsexcept and sql_F_intovars.
extern SqlVars* useVars;
extern SqlVars* intoVars;
// The result of the last back-end call of a builtin.
extern int sqlStatus;

// The common road after a back-end call: a negative result raises class 4
// with it; otherwise a warning of the back-end raises class 1. Returns rc.
int sqlDone(int rc);
// The same for SELECT INTO and FETCH: 100 raises class 2 (not found), any
// other non-zero result below 100 class 4, above 100 nothing.
int sqlDoneFetch(int rc);
// The back-end's warning code; stored in status when not 0.
int rts_sqlWarning();

// Pops a statement text (or the name of a DATABASE statement) into text.
// False for a text that holds a NUL byte, which would end the statement
// there in the database's hands: such a text is refused whole.
bool sqlPopText(std::string& text);
// The refusal of such a text: SQLCA set, SQL_ERR_SYNTAX returned.
int sqlTextRefused();

int sql_F_usevars(int nargs);
int sql_F_usevarsexcept(int nargs);
int sql_F_intovars(int nargs);
int sql_F_select(int nargs);
int sql_F_database(int nargs);
int sql_F_insert(int nargs);
int sql_F_update(int nargs);
int sql_F_delete(int nargs);
int sql_F_executeuse(int nargs);
int sql_F_execute(int nargs);
int sql_F_beginwork(int nargs);
int sql_F_commitwork(int nargs);
int sql_F_rollbackwork(int nargs);
int sql_F_sqlexit(int nargs);
int tov_inetlogin(int nargs);

int sql_F_getsqlcount(int nargs);
int sql_F_getsqllength(int nargs);
int sql_F_getsqlname(int nargs);
int sql_F_getsqltype(int nargs);
int sql_F_getsqlvalue(int nargs);
