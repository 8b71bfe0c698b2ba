// Start-up of the SQL run-time in the runner: the 4GL global SQLCA over
// the back-end's sqlca, the value layer's locator hooks, the back-end's
// error texts and trace switch, its object counts for option -M and the
// teardown at exit (connection closed, cursor objects destroyed).
#pragma once

// Once per process; rtsInit calls it before it reads TOVSQLDEBUG.
void sqlInit();
