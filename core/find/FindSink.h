#pragma once

#include "MessageBoxService.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tolm {

// Where the find job puts what it shows: the results window and the main window. Called on the
// job's thread, in the order the job makes its changes; an implementation hands them to the
// windows in that same order.
class FindSink {
public:
    virtual ~FindSink() = default;

    // Enables Stop, takes the icon out of the tray, sets the busy state and disables the main
    // window.
    virtual void jobStarted() = 0;
    // Shows the results window and brings it to the front.
    virtual void showResultsWindow() = 0;
    // Label1: "Matches Found: " followed by count (see FindJob::matchesText).
    virtual void setMatchCount(std::uint64_t count) = 0;
    // Panel2: "", "Working" or "Done".
    virtual void setStatus(std::string_view status) = 0;
    virtual void stepProgress() = 0;
    virtual void resetProgress() = 0;
    // One result entry for the list; the view is valid only during the call.
    virtual void addResult(std::string_view entry) = 0;
    virtual void focusResults() = 0;
    // A modal box with an OK button; returns once it has been answered.
    virtual void showMessage(BoxKind kind, const std::string& text) = 0;
};

} // namespace tolm
