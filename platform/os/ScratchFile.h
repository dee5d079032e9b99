#pragma once

#include "UniqueFd.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tolm {

// A file without a name in a directory, for bytes that do not fit in memory for a while: it
// never shows in the directory, and it is gone when closed, however the process ends. Created
// at the first write unless made earlier. Thread-safe.
class ScratchFile {
public:
    explicit ScratchFile(std::string directory);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file now, for threads that will write with file tables of their own (which the
    // file's number must already be in). When it cannot be made, every write fails with why.
    void makeNow();

    // The file's number, or -1 before it is made.
    int descriptor() const { return m_fd.get(); }

    // Writes bytes at the end and returns where they begin. Throws IoError when the file cannot
    // be made or written.
    std::uint64_t append(std::string_view bytes);

    // Reads size bytes written at offset into to. Throws IoError on a read error.
    void read(std::uint64_t offset, char* to, std::size_t size) const;

    // Bytes written so far.
    std::uint64_t size() const { return m_end.load(std::memory_order_relaxed); }

private:
    void create();

    const std::string m_directory;
    std::once_flag m_created;
    UniqueFd m_fd;
    std::string m_failure; // why makeNow() could not make it
    std::atomic<std::uint64_t> m_end { 0 };
};

} // namespace tolm
