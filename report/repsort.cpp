#include "report/repsort.h"

#include "report/report.h"

int repSortOpen(Report&) { return REP_ERR_SORT_TABLE; }

int repSortPut(Report&) { return REP_ERR_SORT_PUT; }

int repSortRows(Report&) { return REP_ERR_SORT_READ; }

void repSortDrop(Report&) {}
