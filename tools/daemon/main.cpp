// tovX11d: the display daemon's process entry.
#include "tools/daemon/daemon.h"

int main(int argc, char** argv) { return daemonMain(argc, argv); }
