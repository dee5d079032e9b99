#include "CommandLineScan.h"
#include "DriveMap.h"
#include "DriveScanner.h"
#include "SearchProviderProcess.h"
#include "SettingsFile.h"
#include "StderrMessageBox.h"
#include "TerminalTitle.h"
#include "WindowedStart.h"
#include "WindowsDirectory.h"

namespace {

// No window and no display: the scan words must work from a scheduler.
int runCommandLineScan(const tolm::StartRequest& request)
{
    tolm::StderrMessageBox boxes;
    try {
        tolm::DriveScanner scanner(
            tolm::DriveMap::fromEnvironment(), tolm::windowsDirectory(), boxes);
        tolm::TerminalTitle title;
        tolm::CommandLineScan scan(scanner, title);
        scan.setSaveLastScan([](const std::string& letters) {
            tolm::SettingsFile::inWindowsDirectory().SaveLastScan(letters);
        });
        scan.run(request);
        return 0;
    } catch (const std::exception& e) {
        boxes.show(tolm::BoxKind::Error, e.what(), tolm::BoxButtons::Ok);
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = tolm::commandLineArguments(argc, argv);
    if (!arguments.empty() && arguments[0] == "search-provider")
        return tolm::runSearchProvider(
            argc, argv, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    tolm::StartRequest request = tolm::CommandLineScan::parse(arguments);
    if (request.isScan())
        return runCommandLineScan(request);
    return tolm::runWindowedStart(argc, argv);
}
