// The sort table of a report with ORDER BY: its rows are stored in a
// temporary database table at OUTPUT and read back in order at FINISH.
// The SQL run-time is not in this build yet, so the table cannot be made:
// START of a sorted report fails with -1328, as with a back-end that
// refuses every statement. These four calls are the whole interface the
// report object needs of it.
#pragma once

class Report;

// At START: builds the table, its index and both cursors. 0, or -1327,
// -1328, -1329 or -1331.
int repSortOpen(Report& r);
// At OUTPUT: stores the row held in the parameter variables. 0 or -1330.
int repSortPut(Report& r);
// At FINISH: reads the rows back in order into the parameter rows, running
// the every-row processing for each; then drops the table. 0 or -1331.
int repSortRows(Report& r);
// Drops the table without reading it (FINISH without rows, START again,
// exit); nothing when there is none.
void repSortDrop(Report& r);
