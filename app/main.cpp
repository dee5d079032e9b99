#include "CommandLineScan.h"
#include "ScanCommand.h"
#include "SearchProviderProcess.h"
#include "WindowedStart.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = tolm::commandLineArguments(argc, argv);
    if (!arguments.empty() && arguments[0] == "search-provider")
        return tolm::runSearchProvider(
            argc, argv, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    tolm::StartRequest request = tolm::CommandLineScan::parse(arguments);
    if (request.isScan())
        return tolm::runScanCommand(request);
    return tolm::runWindowedStart(argc, argv);
}
