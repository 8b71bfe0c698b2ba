// The seams of the run-time: the slots through which a floor calls code of
// a floor above it, which it may not name. The runner's start-up fills
// every slot that must be filled (rtsInstallSeams, from rtsInit), and
// rtsEmptySeam names one left empty; the README's layout section lists
// the seams, who fills each and why it is a seam.
#pragma once

// Fills the slots of the start-up: the source position of the p-code
// machine and the screen's release for RUN. The floors' own start-up
// routines (sqlInit, reportInit, dialogsInit, sigDefault) fill theirs, and
// rtsInit the error stops of the values (fieldRunError).
void rtsInstallSeams();

// The name of the first slot that the start-up must have filled and did
// not; null when every one is filled. Checked at the end of rtsInit in
// debug builds, and by the tests.
const char* rtsEmptySeam();
