#include "CommandLineScan.h"
#include "ScanCommand.h"
#include "WindowedStart.h"

int main(int argc, char** argv)
{
    tolm::StartRequest request
        = tolm::CommandLineScan::parse(tolm::commandLineArguments(argc, argv));
    if (request.isScan())
        return tolm::runScanCommand(request);
    return tolm::runWindowedStart(argc, argv);
}
