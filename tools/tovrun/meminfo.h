// Option -M of the runner: the object counts after the run, those of the
// database back-end among them.
#pragma once

void memInfo();
