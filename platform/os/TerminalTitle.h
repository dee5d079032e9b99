#pragma once

#include "ApplicationTitle.h"

#include <chrono>

namespace tolm {

// The title of a command-line run: when standard error is a terminal, its title (an escape
// sequence) and one progress line that is rewritten in place, at most ten times a second.
// Writes nothing when standard error is no terminal (a scheduler, a pipe).
class TerminalTitle : public ApplicationTitle {
public:
    // fd is the terminal to write to; not owned.
    explicit TerminalTitle(int fd = 2);
    ~TerminalTitle() override; // clears the progress line

    void setTitle(const std::string& title) override;
    void showProgress(const std::string& detail) override;

private:
    void drawLine(const std::string& detail);

    int m_fd;
    bool m_enabled;
    std::string m_title;
    std::chrono::steady_clock::time_point m_lastDraw {};
};

} // namespace tolm
