#include "FileSizeSignal.h"
#include "SearchProviderProcess.h"
#include "TerminationSignals.h"
#include "WindowedStart.h"

// tolmwin-desktop: what tolmwin hands over to, with its own arguments, for the window, the tray
// and the desktop search.
int main(int argc, char** argv)
{
    tolm::ignoreFileSizeSignal();
    const std::vector<std::string> arguments = tolm::commandLineArguments(argc, argv);
    if (!arguments.empty() && arguments[0] == "search-provider")
        return tolm::runSearchProvider(
            argc, argv, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    // A scan of the window or the tray ends with the process, its temporary list removed.
    const tolm::TerminationSignals signals(tolm::TerminationSignals::Ending::Exit);
    return tolm::runWindowedStart(argc, argv);
}
