#pragma once

#include "FdRead.h"
#include "LineReader.h"
#include "ListFile.h"
#include "ListIndex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The directory list read as a stream of runs of whole lines (LineReader::nextBlock) from its
// first line, opened with the readers' sharing rules, and opened again to start over.
class ListStream {
public:
    explicit ListStream(std::string path);

    // From the next open on, gives only the blocks of lines that the list's index shows can
    // hold a line containing one of texts; every other line holds none of them. Only for the
    // file that the next open finds: a list replaced after it is read whole, so that counts of
    // its lines hold. Without a current index, or for a text that it cannot tell, the whole list
    // is read.
    void useIndexFor(std::vector<std::string> texts);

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

    // The lines that the index let the stream pass over since the open, while it has only
    // read on: those before the last run given out.
    std::uint64_t skippedLines() const { return m_skippedLines; }

    // The identity of the file as it was opened.
    const FileIdentity& identity() const { return m_identity; }

private:
    static constexpr size_t ReaderBuffer = 256 * 1024;
    void startReader(std::uint64_t offset);
    void startRange(size_t range, std::uint64_t from);
    size_t refill(char* buffer, size_t capacity);

    std::string m_path;
    ListFile m_file;
    std::unique_ptr<LineReader> m_reader;
    std::string_view m_pending;
    bool m_untouched = false; // nothing read since the open
    FileIdentity m_identity;

    std::uint64_t m_readAt = 0; // where the reader's next refill reads
    std::uint64_t m_readEnd = 0; // and where it stops

    std::vector<std::string> m_indexTexts;
    bool m_indexAsked = false;
    bool m_indexLooked = false;
    FileIdentity m_indexedFile;
    std::optional<std::vector<ListIndex::Range>> m_ranges; // of m_indexedFile
    const std::vector<ListIndex::Range>* m_filter = nullptr; // of the file open now
    size_t m_range = 0;
    std::uint64_t m_skippedLines = 0;
};

} // namespace tolm
