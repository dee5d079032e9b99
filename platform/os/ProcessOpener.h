#pragma once

#include "CommandRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// Opens what a request names by starting a program, never through a shell and without Qt: the
// opener of TOLMWIN_OPENER as OPENER VERB HOSTPATH, else xdg-open on the folder (for a file to
// select, its folder; for a file to start, the file). The path is always one absolute argument.
class ProcessOpener {
public:
    // The host path of a list path, or nothing when its drive is not mapped.
    using HostPathOf = std::function<std::optional<std::string>(std::string_view listPath)>;

    // opener is TOLMWIN_OPENER's value (empty when unset); xdgOpen the program otherwise.
    ProcessOpener(HostPathOf hostPathOf, std::string opener, std::string xdgOpen = "xdg-open");

    // The argument vector that runs request; empty when its path cannot be translated.
    std::vector<std::string> arguments(const CommandRequest& request) const;

    // Runs the program for request and waits for it (WaitedProcess): a program that could not
    // open the path says why on standard error and ends with a status other than 0. Returns
    // what failed ("cannot start xdg-open: No such file or directory", "xdg-open ended with
    // status 3"), or nothing when it ended with 0.
    std::optional<std::string> run(const CommandRequest& request) const;
    // The same for a host path (absolute) rather than a list path.
    std::optional<std::string> runOn(CommandRequest::Verb verb, const std::string& hostPath) const;

private:
    std::vector<std::string> argumentsOn(CommandRequest::Verb verb, const std::string& host) const;

    HostPathOf m_hostPathOf;
    std::string m_opener;
    std::string m_xdgOpen;
};

} // namespace tolm
