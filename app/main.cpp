#include "CommandLineScan.h"
#include "DesktopHelper.h"
#include "FileSizeSignal.h"
#include "ScanCommand.h"
#include "TerminalCommand.h"
#include "TerminalWords.h"

#include <string>
#include <vector>

// tolmwin itself holds the words that need no display, and loads no Qt library for them; every
// other first word goes to the desktop helper, which keeps the same arguments.
int main(int argc, char** argv)
{
    tolm::ignoreFileSizeSignal();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (std::optional<tolm::TerminalCommand> command = tolm::TerminalCommand::parse(arguments))
        return tolm::TerminalWords::run(*command);
    tolm::StartRequest request = tolm::CommandLineScan::parse(arguments);
    if (request.isScan())
        return tolm::runScanCommand(request);
    return tolm::DesktopHelper::exec(argv);
}
