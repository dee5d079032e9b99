#pragma once

#include "ApplicationTitle.h"

#include <mutex>
#include <string>

namespace tolm {

// The application title of the windowed program: the caption of plain message boxes. Each
// window keeps its own caption, and the main window's is what a taskbar shows, so there is no
// progress to show here. Safe to call from any thread.
class QtApplicationTitle : public ApplicationTitle {
public:
    void setTitle(const std::string& title) override;
    void showProgress(const std::string& detail) override;

    std::string title() const;

private:
    mutable std::mutex m_mutex;
    std::string m_title;
};

} // namespace tolm
