#include "pcode/usrtab.h"

// No C functions of the site: the table holds only its end row.
const UsrFunction usrFunctions[] = {{nullptr, nullptr, 0, 0}};
