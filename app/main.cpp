#include "CommandLineScan.h"
#include "ScanCommand.h"
#include "SearchProviderProcess.h"
#include "TerminalCommand.h"
#include "TerminalWords.h"
#include "WindowedStart.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = tolm::commandLineArguments(argc, argv);
    if (std::optional<tolm::TerminalCommand> command = tolm::TerminalCommand::parse(arguments))
        return tolm::TerminalWords::run(*command);
    if (!arguments.empty() && arguments[0] == "search-provider")
        return tolm::runSearchProvider(
            argc, argv, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    tolm::StartRequest request = tolm::CommandLineScan::parse(arguments);
    if (request.isScan())
        return tolm::runScanCommand(request);
    return tolm::runWindowedStart(argc, argv);
}
