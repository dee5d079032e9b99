#pragma once

#include "CommandLineService.h"

#include <mutex>
#include <vector>

namespace tolm {

// Test fake: records every command line with its show mode and runs nothing. Safe to call from
// any thread.
class RecordingCommandLine : public CommandLineService {
public:
    struct Call {
        std::string commandLine;
        ShowMode show;
        bool operator==(const Call&) const = default;
    };

    void run(const std::string& commandLine, ShowMode show) override;

    std::vector<Call> calls() const;
    std::vector<std::string> commandLines() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

} // namespace tolm
