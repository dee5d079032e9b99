#pragma once

#include <cstddef>

namespace tolm {

class TerminalOutput;

// "tolmwin watch": keeps the directory list fresh in the foreground until SIGTERM, SIGINT or
// SIGHUP (then 0). watchLimit 0 takes the default budget. A second watcher of the same
// directory of files says so and returns 75; no list yet is TerminalOutput::Trouble.
int runWatchCommand(std::size_t watchLimit, TerminalOutput& output);

} // namespace tolm
