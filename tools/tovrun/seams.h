// The seams of the run-time: the slots through which a floor calls code of
// a floor above it, which it may not name. The runner's start-up fills
// every slot that must be filled (rtsInstallSeams, from rtsInit), and
// rtsEmptySeam names one left empty; the README's layout section lists
// the seams, who fills each and why it is a seam.
#pragma once

// Fills every table of every seam, each with the routines of the floor
// that answers it (the floors' own start-up routines fill none): called
// at the end of rtsInit, so also by a custom runner of the link kit and by
// a translated program's entry (wen0), which then puts its own program
// routines in rtsProgram.
void rtsInstallSeams();

// The name of the first required slot that is empty; null when every one
// is filled. Optional slots are listed with the reason they may stay
// empty. Checked at the end of rtsInit in debug builds, and by the tests.
const char* rtsEmptySeam();
