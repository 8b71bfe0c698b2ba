// Runtime start-up: rtsInit prepares the run-time before the program is
// loaded (arguments, messages, resource files, environment, date and
// number formats, interface, value stack, signals, exit handler). It sits
// above every floor because it starts each of them.
#pragma once

// argc counts the program name and its arguments; argv[0] is the program.
void rtsInit(int argc, char** argv);
