#pragma once

#include <string>

namespace tolm {

// What the running window is asked from outside, by a second start or a desktop search's "more
// results". Called on the main thread. startupId: the caller's proof of a user's action (an
// xdg-activation token, or a startup id with its _TIME), or empty.
class WindowRequests {
public:
    virtual ~WindowRequests() = default;

    // Shows the main window (from the tray too) and brings it forward.
    virtual void present(const std::string& startupId) = 0;
    // present, and then the Open Folder mode with text in the field.
    virtual void openFolderMode(const std::string& text, const std::string& startupId) = 0;
};

} // namespace tolm
