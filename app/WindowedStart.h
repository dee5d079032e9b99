#pragma once

#include <string>
#include <vector>

namespace tolm {

// The start of the program with its windows: the application with its title, the seven forms
// in their order (the main window's FormCreate acting on arguments), then the message loop.
// Returns the exit code once the main window has closed. Wires the real platform backends.
int runWindowedStart(int& argc, char** argv);

// The arguments after the program's name, as the bytes that were given.
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace tolm
