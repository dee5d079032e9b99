#pragma once

namespace tolm {

struct TerminalCommand;

// Runs the words a terminal user types, before anything graphical starts: no display, no Qt
// application object.
class TerminalWords {
public:
    // Returns the exit status (TerminalOutput's). Every error ends up as a message on standard
    // error.
    static int run(const TerminalCommand& command);
};

} // namespace tolm
