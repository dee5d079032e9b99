#pragma once

#include "CommandLineService.h"

namespace tolm {

// The command line for jobs: hands each request to the main thread, where the desktop's file
// manager is called, and waits until it has been handed on.
class MainThreadCommandLine : public CommandLineService {
public:
    // commands must be a main-thread backend that outlives every job.
    explicit MainThreadCommandLine(CommandLineService& commands);

    void run(const CommandRequest& request, ShowMode show) override;

private:
    CommandLineService& m_commands;
};

} // namespace tolm
