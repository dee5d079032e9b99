#include "CommandLineScan.h"
#include "ScanCommand.h"
#include "TerminalCommand.h"
#include "TerminalWords.h"
#include "WindowedStart.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = tolm::commandLineArguments(argc, argv);
    if (std::optional<tolm::TerminalCommand> command = tolm::TerminalCommand::parse(arguments))
        return tolm::TerminalWords::run(*command);
    tolm::StartRequest request = tolm::CommandLineScan::parse(arguments);
    if (request.isScan())
        return tolm::runScanCommand(request);
    return tolm::runWindowedStart(argc, argv);
}
