#include "pcode/usrtab.h"

// No C globals of the site: the table holds only its end row.
UsrData usrData[] = {{nullptr, nullptr}};
