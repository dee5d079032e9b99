#pragma once

#include <string>

namespace tolm {

// The show mode that goes with a command line: SW_HIDE (0) or SW_SHOWNORMAL (1).
enum class ShowMode { Hide = 0, Normal = 1 };

// Runs the program's command lines ("explorer " + folder, "explorer /e," + folder,
// "explorer /select," + file, the same + ", /e, " + file, "start " + file). Like the call it
// stands for, it neither waits for the program nor reports whether it could start.
class CommandLineService {
public:
    virtual ~CommandLineService() = default;

    virtual void run(const std::string& commandLine, ShowMode show) = 0;
};

} // namespace tolm
