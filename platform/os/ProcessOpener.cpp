/*
 * Translates a request's list path to a host path, builds an argument vector from it and runs that
 * program to its end. run() and runOn() differ only in where the host path comes from: both go
 * through argumentsOn() and ran(). An empty vector means that nothing can be started, and each
 * turns it into a message of its own.
 */
#include "ProcessOpener.h"

#include "WaitedProcess.h"

namespace tolm {

namespace {
std::string parentOf(const std::string& hostPath)
{
    // "/mnt/c/a.txt" gives "/mnt/c", and "/a.txt" gives "/", since cutting at slash 0 would leave
    // an empty string.
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}
} // namespace

ProcessOpener::ProcessOpener(HostPathOf hostPathOf, std::string opener, std::string xdgOpen)
    : m_hostPathOf(std::move(hostPathOf))
    , m_opener(std::move(opener))
    , m_xdgOpen(std::move(xdgOpen))
{ }

std::vector<std::string> ProcessOpener::arguments(const CommandRequest& request) const
{
    std::optional<std::string> host = m_hostPathOf(request.path);
    return host ? argumentsOn(request.verb, *host) : std::vector<std::string>();
}

std::vector<std::string> ProcessOpener::argumentsOn(
    CommandRequest::Verb verb, const std::string& host) const
{
    // Only absolute host paths are passed on, so none can be taken for an option.
    if (host.empty() || host.front() != '/')
        return {};
    if (!m_opener.empty())
        return { m_opener, CommandRequest::verbName(verb), host };
    // xdg-open is given no verb, so a file to select is shown by opening its folder; the
    // configured opener above gets the verb and the file's own path.
    if (CommandRequest { verb, {} }.selectsFile())
        return { m_xdgOpen, parentOf(host) };
    return { m_xdgOpen, host };
}

namespace {
std::optional<std::string> ran(const std::vector<std::string>& argv)
{
    // argv[0] must exist: both callers return early on an empty vector.
    std::string failure = WaitedProcess::failure(argv[0], WaitedProcess::run(argv));
    if (!failure.empty())
        return failure;
    return std::nullopt;
}
} // namespace

std::optional<std::string> ProcessOpener::run(const CommandRequest& request) const
{
    std::vector<std::string> argv = arguments(request);
    if (argv.empty())
        return "no drive behind " + request.path;
    return ran(argv);
}

std::optional<std::string> ProcessOpener::runOn(
    CommandRequest::Verb verb, const std::string& hostPath) const
{
    std::vector<std::string> argv = argumentsOn(verb, hostPath);
    if (argv.empty())
        return "not an absolute path: " + hostPath;
    return ran(argv);
}

} // namespace tolm
