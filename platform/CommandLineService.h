#pragma once

#include "CommandRequest.h"

namespace tolm {

// The show mode that goes with a command line: SW_HIDE (0) or SW_SHOWNORMAL (1).
enum class ShowMode { Hide = 0, Normal = 1 };

// Runs the program's requests of the shell: open or explore a folder, show a file in its
// folder, start a file. Like the command lines it stands for, it neither waits for the program
// nor reports whether it could start.
class CommandLineService {
public:
    virtual ~CommandLineService() = default;

    virtual void run(const CommandRequest& request, ShowMode show) = 0;
};

} // namespace tolm
