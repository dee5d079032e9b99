#pragma once

#include "ApplicationTitle.h"

#include <chrono>

namespace tolm {

// The title of a command-line run: when standard error is a terminal that understands escape
// sequences, its title and one progress line that is rewritten in place, at most ten times a
// second. Writes nothing when standard error is no terminal (a scheduler, a pipe) or TERM is
// "dumb" (an editor's shell buffer).
class TerminalTitle : public ApplicationTitle {
public:
    // fd is the terminal to write to; not owned. term is TERM's value, none when unset.
    explicit TerminalTitle(int fd = 2, const char* term = nullptr);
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
