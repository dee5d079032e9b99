/*
 * Keeps temporary bytes in one unnamed file that several threads can append to and read from
 * without a lock. m_created guards the single successful creation, whether makeNow() or the first
 * append() brings it about. After that, each append reserves its own range by advancing m_end, and
 * reads and writes carry explicit offsets, so no thread depends on a shared file position.
 */
#include "ScratchFile.h"

#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tolm {

ScratchFile::ScratchFile(std::string directory)
    : m_directory(std::move(directory))
{ }

ScratchFile::~ScratchFile() = default;

void ScratchFile::create()
{
    m_fd.reset(::open(m_directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (m_fd.isOpen())
        return;
    // A filesystem without unnamed files: a name that is removed at once, so that not even a
    // kill at the next instruction leaves it behind for long.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw IoError("Cannot make a scratch file in " + m_directory + ": " + std::strerror(errno));
    std::string path = m_directory + "/tolmwin.scratch.XXXXXX";
    m_fd.reset(::mkostemp(path.data(), O_CLOEXEC));
    if (!m_fd.isOpen())
        throw IoError("Cannot make a scratch file in " + m_directory + ": " + std::strerror(errno));
    ::unlink(path.c_str());
}

void ScratchFile::makeNow()
{
    std::call_once(m_created, [this] {
        try {
            // Catching the error here lets call_once count as done, so later appends do not try
            // again but throw m_failure.
            create();
        } catch (const IoError& error) {
            m_failure = error.what();
        }
    });
}

std::uint64_t ScratchFile::append(std::string_view bytes)
{
    // If create() throws here, the flag stays unset and the next append tries again.
    std::call_once(m_created, [this] { create(); });
    if (!m_fd.isOpen())
        throw IoError(m_failure);
    // With the end at 100, appends of 30 and 20 bytes get 100 and 130, or 120 and 100, but never
    // overlap. A write that fails afterwards leaves its range counted in size().
    const std::uint64_t offset = m_end.fetch_add(bytes.size(), std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(m_fd.get(), bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoError("Cannot write a scratch file in " + m_directory + ": "
                + std::strerror(n < 0 ? errno : ENOSPC));
        done += std::size_t(n);
    }
    return offset;
}

void ScratchFile::read(std::uint64_t offset, char* to, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd.get(), to + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Reaching the end of the file before size bytes sets no errno and is reported as EIO.
        if (n <= 0)
            throw IoError("Cannot read a scratch file in " + m_directory + ": "
                + std::strerror(n < 0 ? errno : EIO));
        done += std::size_t(n);
    }
}

} // namespace tolm
