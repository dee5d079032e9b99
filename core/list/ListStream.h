#pragma once

#include "FdRead.h"
#include "LineReader.h"
#include "ListFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tolm {

// The directory list read as a stream of runs of whole lines (LineReader::nextBlock) from its
// first line, opened with the readers' sharing rules, and opened again to start over.
class ListStream {
public:
    explicit ListStream(std::string path);

    // Opens the list (again) at its first line; false when it cannot be opened.
    bool open();
    void close();

    // The part handed back, else the next run of lines; false at the end of the list.
    bool nextBlock(std::string_view& block);

    // Hands back the part of the last run from `from` (a line start in it) on, so that the
    // next nextBlock() gives it again.
    void giveBack(std::string_view block, const char* from);

    // Goes to offset, the start of a line: the next nextBlock() begins there.
    void seek(std::uint64_t offset);

    // The offset in the file of at, a byte of the last run given out.
    std::uint64_t offsetOf(const char* at) const { return m_reader->offsetOf(at); }

    // The identity of the file as it was opened.
    const FileIdentity& identity() const { return m_identity; }

private:
    static constexpr size_t ReaderBuffer = 256 * 1024;
    void startReader(std::uint64_t offset);

    std::string m_path;
    ListFile m_file;
    std::unique_ptr<LineReader> m_reader;
    std::string_view m_pending;
    bool m_untouched = false; // nothing read since the open
    FileIdentity m_identity;
};

} // namespace tolm
