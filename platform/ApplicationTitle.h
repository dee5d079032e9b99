#pragma once

#include <string>

namespace tolm {

// The application title, which a taskbar shows: the main window's title, or during a
// command-line scan the terminal's title and a progress line.
class ApplicationTitle {
public:
    virtual ~ApplicationTitle() = default;

    virtual void setTitle(const std::string& title) = 0;

    // A passing detail under the title (the folder being scanned); backends may drop some.
    virtual void showProgress(const std::string& detail) = 0;
};

} // namespace tolm
