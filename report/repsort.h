// The sort table of a report with ORDER BY: its rows are stored in a
// temporary table of the database back-end at OUTPUT and read back in
// order at FINISH. The table of report n is "t_r<n>", with the index
// "i_r<n>" on the sort keys and the cursors "s_r<n>" (insert) and "c_r<n>"
// (select). These four calls are the whole interface the report object
// needs of it.
#pragma once

#include <string>

class Report;

// At START: builds the table, its index and both cursors. 0, or -1327,
// -1328, -1329 or -1331 (nothing is left behind on failure).
int repSortOpen(Report& r);
// At OUTPUT: stores the row held in the parameter variables. 0 or -1330.
int repSortPut(Report& r);
// At FINISH: reads the rows back in order into the parameter rows, running
// the every-row processing for each, until the last row or the first error
// of that processing; then drops the table. 0, -1330 (the stored rows could
// not be flushed) or -1331 (the rows could not be read: a read that fails
// half-way is an error, not a shorter report).
int repSortRows(Report& r);
// Drops the table without reading it (FINISH without rows, START again,
// exit); nothing when there is none, or while FINISH reads it.
void repSortDrop(Report& r);

// The statement texts of report r's table (also for the tests).
std::string repSortCreateText(const Report& r);
std::string repSortIndexText(const Report& r);  // empty without sort keys
std::string repSortInsertText(const Report& r);
std::string repSortSelectText(const Report& r);
