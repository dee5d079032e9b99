#pragma once

#include "CommandLineService.h"
#include "DriveMap.h"
#include "ProcessOpener.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The real command-line service. Nothing goes through a shell: the request's list path is
// translated into a host path, and a program started with an argument vector in
// which the path is one absolute argument (or a file:// URI), never read as an option:
// TOLMWIN_OPENER VERB HOSTPATH when that variable is set, else the desktop's file manager over
// D-Bus (org.freedesktop.FileManager1), else xdg-open. The show mode has no counterpart here.
// The file manager is called without waiting: xdg-open takes over once it answers with an error
// or not at all within the timeout, and never after it has answered.
class SystemCommandLine : public CommandLineService {
public:
    // The host path of a list path, or nothing when its drive is not mapped.
    using HostPathOf = ProcessOpener::HostPathOf;

    struct Options {
        bool fileManagerOverDBus = true;
        std::string xdgOpen = "xdg-open";
        int fileManagerTimeoutMs = 5000;
    };

    explicit SystemCommandLine(HostPathOf hostPathOf);
    SystemCommandLine(HostPathOf hostPathOf, Options options);
    // List paths translated through a copy of drives.
    explicit SystemCommandLine(DriveMap drives);
    SystemCommandLine(DriveMap drives, Options options);

    void run(const CommandRequest& request, ShowMode show) override;

    // The argument vector that runs a request without the file manager over D-Bus;
    // empty when the path cannot be translated. opener is TOLMWIN_OPENER (empty when unset).
    std::vector<std::string> fallbackArguments(
        const CommandRequest& request, const std::string& opener) const;

    // The file:// URI of a host path, its bytes percent-encoded as they are.
    static std::string fileUri(const std::string& hostPath);

    // Starts argv[0] (searched in PATH) detached: no shell, no wait, no zombie left behind.
    // False when it could not be started.
    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    // Calls the file manager; its answer comes later, and xdg-open (argv) runs if it fails.
    // False when no call could be made.
    bool showInFileManager(const CommandRequest& request, const std::string& hostPath,
        std::vector<std::string> fallback) const;

    HostPathOf m_hostPathOf;
    Options m_options;
};

} // namespace tolm
