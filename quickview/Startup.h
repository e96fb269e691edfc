#pragma once
#include <functional>

namespace tarvo {

class Form1;

// Tarvo's start: the picture named on the command line is decoded on a
// worker from the first moment, while the application object and the window
// are made; then the window loads the command line and the program runs
// until it is unloaded. created, when set, sees the window before it loads.
// Returns the process's exit status.
int runProgram(int argc, char **argv, const std::function<void(Form1 &)> &created = {});

} // namespace tarvo
