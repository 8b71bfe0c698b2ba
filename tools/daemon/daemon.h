// tovX11d: the display daemon. It starts the front-end interpreter (a Tcl/Tk
// "wish" running the front-end script) as a child on two pipes, listens on
// the loopback interface at the base port plus its display number, and
// relays lines between the runners that connect and the interpreter
// (see relay.h). Also: the stop client (-e) and the free-number probe (-a).
#pragma once

// The whole program; returns only through exit.
int daemonMain(int argc, char** argv);
