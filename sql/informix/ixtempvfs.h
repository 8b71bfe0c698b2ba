// Where a connection keeps its temporary data. Temporary tables (a
// report's sort table among them) live and die with the connection; in a
// file, SQLite writes their pages out as rows are committed one at a time
// (tens of thousands of writes for a report of 10^5 rows): they are kept
// in memory. The sorts of ORDER BY, GROUP BY and DISTINCT and the indexes
// SQLite makes for a query spill to temporary files as SQLite does by
// default, so that a large sort takes bounded memory (a program that wants
// them in memory too says PRAGMA temp_store = MEMORY).
#pragma once

// The name of a VFS that is SQLite's default one, except that the
// temporary database of a connection is in memory; registered at the first
// call. Null when it cannot be registered (then the default VFS serves).
const char* ixTempVfs();
