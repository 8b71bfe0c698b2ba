#include "pcode/usrtab.h"

const UsrFunction usrFunctions[] = {{nullptr, nullptr, 0, 0}};
UsrData usrData[] = {{nullptr, nullptr}};
