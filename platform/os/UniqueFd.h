#pragma once

#include <unistd.h>

namespace tolm {

// Owns one file descriptor and closes it when destroyed, so that no path out of a function,
// an error or an exception included, leaves one open. Move-only; -1 holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    // Takes ownership of fd (-1 for none).
    explicit UniqueFd(int fd) noexcept
        : m_fd(fd)
    { }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.release())
    { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Gives up ownership: the caller closes what it returns.
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // Closes what it holds and takes fd instead.
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

    // Closes now; 0, or the errno of a close that failed (a network filesystem may report a
    // failed write only there). Either way nothing is held afterwards.
    int close() noexcept;

private:
    int m_fd = -1;
};

} // namespace tolm
