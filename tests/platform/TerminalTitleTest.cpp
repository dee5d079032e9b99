/*
 * Checks what TerminalTitle writes to a pipe, where it must stay silent, and to a pseudo-terminal,
 * where it must send its control sequences. In both tests the title object lives in an inner
 * block, so that its destructor has written before the last read.
 */
#include "TerminalTitle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace tolm;

namespace {

std::string drain(int fd)
{
    std::string out;
    char buffer[512];
    pollfd p { fd, POLLIN, 0 };
    // The zero timeout ends the loop once the pipe is empty; a plain read would block, as the
    // write end is still open.
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    return out;
}

} // namespace

TEST(TerminalTitle, WritesNothingWhenTheOutputIsNoTerminal)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    {
        TerminalTitle title(pipeFds[1]);
        title.setTitle("Tolm Scanning Drive C.");
        title.showProgress("C:\\a");
    }
    EXPECT_EQ(drain(pipeFds[0]), "");
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// A pty passes bytes on through a work queue: read until the expected text has come.
std::string readUntil(int fd, const std::string& needle)
{
    std::string out;
    char buffer[512];
    pollfd p { fd, POLLIN, 0 };
    // Ten seconds without a byte end the wait, and the text so far is returned, so a missing
    // needle fails the caller's check instead of hanging.
    while (out.find(needle) == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, size_t(n));
    }
    return out;
}

TEST(TerminalTitle, SetsTheTerminalTitleAndAProgressLineWithoutControlBytes)
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    {
        TerminalTitle title(slave);
        title.setTitle("Tolm Scanning Drive C.");
        // The progress text is the last part awaited, so the saved title and the new one must
        // already be in shown.
        std::string shown = readUntil(master, "\r\033[KTolm Scanning Drive C.");
        EXPECT_EQ(shown.find("\033[22;0t"), 0u) << "the old title is saved first";
        EXPECT_NE(shown.find("\033]0;Tolm Scanning Drive C.\007"), std::string::npos);
        title.setTitle("Tolm Scanning Drive \033D.");
        EXPECT_NE(readUntil(master, "\007").find("\033]0;Tolm Scanning Drive ?D.\007"),
            std::string::npos);
    }
    // The progress line of the second title may still be unread and come first here, so only the
    // end is compared.
    std::string last = readUntil(master, "\033[23;0t");
    EXPECT_TRUE(last.ends_with("\r\033[K\033[23;0t")) << "line cleared, old title back";
    ::close(slave);
    ::close(master);
}
