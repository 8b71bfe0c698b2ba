// Start-up of the SQL run-time in the runner: the 4GL global SQLCA over
// the back-end's sqlca and the teardown at exit (connection closed, cursor
// objects destroyed); the back-end's routines for the run-time's seam.
#pragma once

#include "runtime/dbenv.h"

// The back-end's error texts, trace switch and parameter text, for the
// start-up to install (dbBackOps); interrupt empty (the back-end sets it
// while SQL interrupts are on).
extern const DbBackOps sqlBackOps;

// Once per process, from rtsInit.
void sqlInit();

// The back-end's object counts for option -M (the cursors released first).
void sqlMemInfo();
