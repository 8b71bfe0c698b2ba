// tovform: compiles a form source into a compiled form file.
#include "tools/formc/formc.h"

int main(int argc, char** argv) { return formcMain(argc, argv); }
