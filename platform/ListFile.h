#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace tolm {

// One of the two list files (tolmwin.dat, tolmwin.tmp), opened with the sharing rules that keep
// readers from half blocks and writers from each other, across processes too (advisory locks):
// readers share the file; an append or a creation holds it alone; an append and the replacement
// of the list exclude each other. No open ever waits: a held file fails at once as Busy.
// Move-only; the destructor closes the file, and first cuts off a block left unfinished.
class ListFile {
public:
    enum class Status { Open, Missing, Busy, Failed };

    ListFile() = default;
    ListFile(ListFile&& other) noexcept;
    ListFile& operator=(ListFile&& other) noexcept;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile();

    // Opens for reading from the first line. Busy while an append holds the file; other
    // readers and the replacement do not stand in the way.
    static ListFile openForReading(const std::string& path);

    // Creates the file anew (an existing one is emptied) for writing one block. Busy while
    // another writer holds it.
    static ListFile create(const std::string& path);

    // Opens an existing file for writing one block at its end. Missing when there is no file
    // (none is created); Busy while a reader or another writer holds it.
    static ListFile openForAppend(const std::string& path);

    // Puts tempPath in the place of listPath with one rename, so the list is at every instant
    // either the old one whole or the new one whole; readers of the old list keep reading it.
    // Throws IoError when a writer holds the list or tempPath, or when the rename fails.
    static void replace(const std::string& tempPath, const std::string& listPath);

    bool isOpen() const { return m_fd >= 0; }
    Status status() const { return m_status; }

    // The descriptor, for reading fast; owned by this object.
    int fd() const { return m_fd; }

    // Writes all of bytes at the end of the file; retries on EINTR and short writes. Throws
    // IoError (with the reason, a full disk included) when the bytes cannot all be written.
    void write(std::string_view bytes);

    // Declares the block complete: the destructor keeps what was written. Throws IoError when
    // the file cannot be closed cleanly.
    void finish();

private:
    ListFile(int fd, off_t start);
    static ListFile failed(Status status);
    void release() noexcept;

    int m_fd = -1;
    Status m_status = Status::Failed;
    off_t m_start = 0; // size before this block, where an unfinished block is cut off
    bool m_written = false;
};

} // namespace tolm
