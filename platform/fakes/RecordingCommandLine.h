#pragma once

#include "CommandLineService.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tolm {

// Test fake: records every request with its show mode and runs nothing. Safe to call from any
// thread.
class RecordingCommandLine : public CommandLineService {
public:
    // A request as the command line it stands for.
    struct Call {
        std::string commandLine;
        ShowMode show;
        bool operator==(const Call&) const = default;
    };

    void run(const CommandRequest& request, ShowMode show) override;

    std::vector<Call> calls() const;
    std::vector<std::string> commandLines() const;
    std::vector<CommandRequest> requests() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<CommandRequest, ShowMode>> m_calls;
};

} // namespace tolm
