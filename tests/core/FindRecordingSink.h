#pragma once

#include "FindSink.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tolm {

// Test fake of the windows a find job writes: records every call, in order, as a short text
// ("started", "shown", "count 3", "status Working", "step", "reset", "focus", "entry C:\a",
// "box error Too Many Files"). An optional hook runs after each call, on the job's thread.
class FindRecordingSink : public FindSink {
public:
    void jobStarted() override { record("started"); }
    void showResultsWindow() override { record("shown"); }
    void setMatchCount(std::uint64_t count) override { record("count " + std::to_string(count)); }
    void setStatus(std::string_view status) override { record("status " + std::string(status)); }
    void stepProgress() override { record("step"); }
    void resetProgress() override { record("reset"); }
    void addResult(std::string_view entry) override { record("entry " + std::string(entry)); }
    void focusResults() override { record("focus"); }
    void showMessage(BoxKind kind, const std::string& text) override;

    std::vector<std::string> events() const;
    void clear();
    // The entries in the order they were added, without the "entry " prefix.
    std::vector<std::string> entries() const;
    // The events that are not entries, counts or the per-line status and steps.
    std::vector<std::string> milestones() const;

    std::function<void(const std::string& event)> hook;

private:
    void record(std::string event);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace tolm
