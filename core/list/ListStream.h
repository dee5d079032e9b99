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

    // The same with filters of several levels, the widest first: the stream starts at level 0,
    // and from narrowTo(level) on gives only the blocks that can hold a line of that level's
    // wanted texts.
    void useIndexFor(std::vector<std::vector<ListIndex::Wanted>> levels);

    // Goes on with another level's filter from the line after the last run given out (or, when
    // that run did not end a line, from the next run that does).
    void narrowTo(size_t level);

    // The lines of the list open now, each cut to limit bytes, that contain text, when its
    // index can tell (ListIndex::linesHolding).
    std::optional<std::uint64_t> linesHolding(std::string_view text, size_t limit) const;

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
    // read on at level 0: those before the last run given out.
    std::uint64_t skippedLines() const { return m_skippedLines; }

    // The identity of the file as it was opened.
    const FileIdentity& identity() const { return m_identity; }

private:
    static constexpr size_t ReaderBuffer = 256 * 1024;
    void startReader(std::uint64_t offset);
    void startRange(size_t range, std::uint64_t from);
    const std::vector<ListIndex::Range>* filterOf(size_t level);
    size_t refill(char* buffer, size_t capacity);

    std::string m_path;
    ListFile m_file;
    std::unique_ptr<LineReader> m_reader;
    std::string_view m_pending;
    bool m_untouched = false; // nothing read since the open
    FileIdentity m_identity;

    std::uint64_t m_readAt = 0; // where the reader's next refill reads
    std::uint64_t m_readEnd = 0; // and where it stops

    std::vector<std::vector<ListIndex::Wanted>> m_levels;
    bool m_indexAsked = false;
    bool m_indexLooked = false;
    FileIdentity m_indexedFile;
    std::optional<ListIndex> m_index; // of m_indexedFile
    // By level, each worked out when it is first wanted.
    std::vector<std::optional<std::optional<std::vector<ListIndex::Range>>>> m_ranges;
    size_t m_level = 0;
    const std::vector<ListIndex::Range>* m_filter = nullptr; // of the file open now
    std::uint64_t m_givenEnd = 0; // where the last run given out ends
    bool m_givenLine = false; // and whether it ended with a line end
    size_t m_range = 0;
    std::uint64_t m_skippedLines = 0;
};

} // namespace tolm
