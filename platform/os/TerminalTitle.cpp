#include "TerminalTitle.h"

#include "WriteAll.h"

#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tolm {

namespace {

// Failed writes are ignored throughout: a lost progress line is no error.

// Control bytes in a folder name must not reach the terminal as commands.
std::string printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return out;
}

} // namespace

TerminalTitle::TerminalTitle(int fd, const char* term)
    : m_fd(fd)
    , m_enabled(::isatty(fd) == 1 && !(term && std::string_view(term) == "dumb"))
{ }

TerminalTitle::~TerminalTitle()
{
    // Clears the progress line and gives the terminal back the title it had (xterm's title
    // stack; terminals without one ignore the request).
    if (m_enabled && !m_title.empty())
        writeAll(m_fd, "\r\033[K\033[23;0t");
}

void TerminalTitle::setTitle(const std::string& title)
{
    if (m_enabled && m_title.empty())
        writeAll(m_fd, "\033[22;0t");
    m_title = printable(title);
    if (!m_enabled)
        return;
    writeAll(m_fd, "\033]0;" + m_title + "\007");
    drawLine({});
}

void TerminalTitle::showProgress(const std::string& detail)
{
    if (!m_enabled)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < std::chrono::milliseconds(100))
        return;
    drawLine(printable(detail));
}

void TerminalTitle::drawLine(const std::string& detail)
{
    m_lastDraw = std::chrono::steady_clock::now();
    std::string line = detail.empty() ? m_title : m_title + " " + detail;
    struct winsize size { };
    size_t width = ::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 79;
    if (line.size() > width)
        line.resize(width);
    writeAll(m_fd, "\r\033[K" + line);
}

} // namespace tolm
