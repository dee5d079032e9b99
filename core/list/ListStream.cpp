/*
 * Reads the list through a LineReader whose refills see only a window of the file, from m_readAt
 * to m_readEnd. Without a filter the window is the rest of the file; with one, it is each range of
 * the filter in turn, and nextBlock() moves to the next when one runs dry. open() looks up the
 * index once for each useIndexFor(), and each level's ranges are worked out when first needed and
 * kept over later opens. m_filter points into those ranges, so after useIndexFor() the stream must
 * be opened again before it is read.
 */
#include "ListStream.h"

#include "FdRead.h"

#include <algorithm>
#include <limits>

namespace tolm {

ListStream::ListStream(std::string path)
    : m_path(std::move(path))
{ }

void ListStream::useIndexFor(std::vector<std::string> texts)
{
    std::vector<ListIndex::Wanted> wanted;
    for (std::string& text : texts)
        wanted.push_back({ std::move(text), ListIndex::Holding::Line });
    useIndexFor(std::vector<std::vector<ListIndex::Wanted>> { std::move(wanted) });
}

void ListStream::useIndexFor(std::vector<std::vector<ListIndex::Wanted>> levels)
{
    m_levels = std::move(levels);
    m_indexAsked = true;
    m_indexLooked = false;
    m_index.reset();
    m_ranges.clear();
}

// Null means read everything, while an empty vector is a filter that lets nothing through. In
// m_ranges the outer optional is empty until the level is worked out, the inner one when the index
// cannot tell.
const std::vector<ListIndex::Range>* ListStream::filterOf(size_t level)
{
    if (!m_index || level >= m_ranges.size() || !(m_identity == m_indexedFile))
        return nullptr;
    if (!m_ranges[level])
        m_ranges[level] = m_index->rangesFor(m_levels[level]);
    return *m_ranges[level] ? &**m_ranges[level] : nullptr;
}

std::optional<std::uint64_t> ListStream::linesHolding(std::string_view text, size_t limit) const
{
    if (!m_index || !m_reader || !(m_identity == m_indexedFile))
        return std::nullopt;
    return m_index->linesHolding(text, limit);
}

void ListStream::narrowTo(size_t level)
{
    if (!m_reader || level == m_level || level >= m_ranges.size())
        return;
    const std::vector<ListIndex::Range>* filter = filterOf(level);
    std::uint64_t from = 0;
    // The offset is worked out before startReader() drops the pending run, which lies in the
    // reader's buffer.
    if (!m_pending.empty()) {
        from = m_reader->offsetOf(m_pending.data());
    } else if (!m_untouched) {
        if (!m_givenLine)
            return; // the rest of that line is still to be passed over
        from = m_givenEnd;
        char next = 0;
        // A run ends with its CR, and an LF after it belongs to the same line end: if the run
        // ended at 500 and byte 500 is an LF, the next line starts at 501.
        if (readAt(m_file.fd(), from, &next, 1, "the directory list") == 1 && next == '\n')
            ++from;
    }
    m_level = level;
    if (filter == m_filter)
        return;
    m_filter = filter;
    // startReader() takes offset 0 for a fresh start, but a first run handed back whole begins
    // there too.
    const bool untouched = m_untouched;
    startReader(from);
    m_untouched = untouched;
}

bool ListStream::open()
{
    close();
    m_file = ListFile::openForReading(m_path);
    if (!m_file.isOpen())
        return false;
    m_identity = fileIdentity(m_file.fd());
    if (m_indexAsked && !m_indexLooked) {
        m_indexLooked = true;
        m_indexedFile = m_identity;
        m_index = ListIndex::open(ListIndex::pathFor(m_path), m_file.fd());
        // Without an index there are no levels at all, so filterOf() gives null and narrowTo()
        // does nothing.
        m_ranges.assign(m_index ? m_levels.size() : 0, std::nullopt);
    }
    m_level = 0;
    m_filter = filterOf(0);
    m_reader = std::make_unique<LineReader>(
        [this](char* buffer, size_t capacity) { return refill(buffer, capacity); }, ReaderBuffer);
    startReader(0);
    return true;
}

// Gives 0 at the window's end as at the file's end, so the reader finishes its last line there.
// With m_readAt at 1000 and m_readEnd at 1300, at most 300 bytes are read, however large the
// buffer.
size_t ListStream::refill(char* buffer, size_t capacity)
{
    const size_t wanted = size_t(std::min<std::uint64_t>(capacity, m_readEnd - m_readAt));
    const size_t n
        = wanted ? readAt(m_file.fd(), m_readAt, buffer, wanted, "the directory list") : 0;
    m_readAt += n;
    return n;
}

void ListStream::startRange(size_t range, std::uint64_t from)
{
    m_range = range;
    if (range < m_filter->size()) {
        m_readAt = std::max(from, (*m_filter)[range].begin);
        m_readEnd = (*m_filter)[range].end;
    } else {
        // Past the last range the window is empty, and the next read ends the stream.
        m_readAt = m_readEnd = from;
    }
    m_reader->restart(m_readAt);
}

void ListStream::startReader(std::uint64_t offset)
{
    m_pending = {};
    m_untouched = offset == 0;
    m_skippedLines = 0;
    if (!m_filter) {
        m_readAt = offset;
        m_readEnd = std::numeric_limits<std::uint64_t>::max();
        m_reader->restart(offset);
        return;
    }
    // The first run of blocks that ends after offset.
    auto it = std::upper_bound(m_filter->begin(), m_filter->end(), offset,
        [](std::uint64_t at, const ListIndex::Range& range) { return at < range.end; });
    startRange(size_t(it - m_filter->begin()), offset);
    if (offset == 0 && !m_filter->empty())
        m_skippedLines = m_filter->front().firstLine;
}

// Does nothing when the stream already stands at offset, which saves what the reader has buffered.
void ListStream::seek(std::uint64_t offset)
{
    if (!m_reader || (m_untouched && offset == 0))
        return;
    if (!m_pending.empty() && m_reader->offsetOf(m_pending.data()) == offset)
        return;
    startReader(offset);
}

// The index and its ranges stay, for the next open of the same file.
void ListStream::close()
{
    m_reader.reset();
    m_file = ListFile();
    m_pending = {};
    m_identity = {};
    m_filter = nullptr;
}

bool ListStream::nextBlock(std::string_view& block)
{
    if (!m_reader)
        return false;
    m_untouched = false;
    if (!m_pending.empty()) {
        block = m_pending;
        m_pending = {};
    } else {
        while (!m_reader->nextBlock(block)) {
            if (!m_filter || m_range + 1 >= m_filter->size())
                return false;
            const ListIndex::Range& passed = (*m_filter)[m_range];
            startRange(m_range + 1, 0);
            m_skippedLines += (*m_filter)[m_range].firstLine - passed.endLine;
        }
    }
    m_givenEnd = m_reader->offsetOf(block.data()) + block.size();
    // False for a piece of a line too long for the buffer; narrowTo() then waits for a run that
    // ends its line.
    m_givenLine = !block.empty() && block.back() == '\r';
    return true;
}

// Only a view is kept, so from must lie in the last run given out. Handing back from its very end
// leaves nothing pending.
void ListStream::giveBack(std::string_view block, const char* from)
{
    m_pending = block.substr(size_t(from - block.data()));
}

} // namespace tolm
