#include "ListLineage.h"

#include <algorithm>
#include <cstring>

namespace tolm {

namespace {

// The runs of the list that runs (of a list before it) come from, as runs from the list that
// earlier comes from: the parts of runs that earlier covers.
std::vector<ListLineage::Run> through(
    const std::vector<ListLineage::Run>& runs, const std::vector<ListLineage::Run>& earlier)
{
    std::vector<ListLineage::Run> composed;
    for (const ListLineage::Run& run : runs) {
        const std::uint64_t from = run.from;
        const std::uint64_t to = run.from + (run.end - run.begin);
        for (const ListLineage::Run& before : earlier) {
            const std::uint64_t begin = std::max(from, before.begin);
            const std::uint64_t end = std::min(to, before.end);
            if (begin < end)
                composed.push_back({ run.begin + (begin - from), run.begin + (end - from),
                    before.from + (begin - before.begin) });
        }
    }
    std::sort(composed.begin(), composed.end(),
        [](const ListLineage::Run& a, const ListLineage::Run& b) { return a.begin < b.begin; });
    return composed;
}

// The text that the index is asked for: the line's end, its folder's own name most of all, which
// few other lines hold; fewer trigrams to look up than the whole line has.
std::string_view indexedText(std::string_view line)
{
    constexpr std::size_t Tail = 40;
    return line.size() > Tail ? line.substr(line.size() - Tail) : line;
}

} // namespace

bool ListLineage::open(
    std::string_view bytes, const ListIndex::ListStamp& stamp, const std::string& indexPath)
{
    close();
    m_bytes = bytes;
    const bool revised = !m_revisions.empty() && m_revisions.back().stamp == stamp;
    if (!revised)
        m_revisions.assign(1, { stamp, {} });
    std::vector<ListIndex::ListStamp> stamps;
    for (const Revision& revision : m_revisions)
        stamps.push_back(revision.stamp);
    std::size_t which = 0;
    m_index = ListIndex::open(indexPath, stamps, which);
    if (!m_index)
        return revised;
    // The open list's runs from the indexed one, and what it has that the indexed one had not.
    m_fromIndexed = { { 0, m_revisions[which].stamp.size, 0 } };
    for (std::size_t i = which + 1; i < m_revisions.size(); ++i)
        m_fromIndexed = through(m_revisions[i].runs, m_fromIndexed);
    std::uint64_t at = 0;
    for (const Run& run : m_fromIndexed) {
        if (at < run.begin)
            m_fresh.emplace_back(at, run.begin);
        at = run.end;
    }
    if (at < m_bytes.size())
        m_fresh.emplace_back(at, m_bytes.size());
    return revised;
}

void ListLineage::close()
{
    m_bytes = {};
    m_index.reset();
    m_fromIndexed.clear();
    m_fresh.clear();
}

void ListLineage::find(std::string_view needle, std::uint64_t begin, std::uint64_t end,
    std::vector<std::uint64_t>& found) const
{
    // The needle is the line between the LF before it and its CR LF; the list's first line has
    // no LF before it.
    if (begin == 0 && m_bytes.starts_with(needle.substr(1)))
        found.push_back(0);
    const char* at = m_bytes.data() + (begin == 0 ? 0 : begin - 1);
    const char* const stop = m_bytes.data() + std::min<std::uint64_t>(end, m_bytes.size());
    while (at < stop) {
        // glibc's memmem is several times faster than string_view::find over a long list.
        at = static_cast<const char*>(
            ::memmem(at, std::size_t(stop - at), needle.data(), needle.size()));
        if (!at)
            break;
        found.push_back(std::uint64_t(at - m_bytes.data()) + 1);
        at += needle.size() - 1;
    }
}

std::vector<std::uint64_t> ListLineage::find(std::string_view line) const
{
    const std::string needle = "\n" + std::string(line) + "\r\n";
    std::vector<std::uint64_t> found;
    std::optional<std::vector<ListIndex::Range>> ranges;
    if (m_index)
        ranges = m_index->rangesFor({ std::string(indexedText(line)) });
    if (!ranges) {
        find(needle, 0, m_bytes.size(), found);
        return found;
    }
    // A line of the open list was copied from a block of the indexed list that held it, or was
    // written since.
    for (const ListIndex::Range& range : *ranges) {
        for (const Run& run : m_fromIndexed) {
            const std::uint64_t begin = std::max(range.begin, run.from);
            const std::uint64_t end = std::min(range.end, run.from + (run.end - run.begin));
            if (begin < end)
                find(needle, run.begin + (begin - run.from), run.begin + (end - run.from), found);
        }
    }
    for (const auto& [begin, end] : m_fresh)
        find(needle, begin, end, found);
    std::sort(found.begin(), found.end());
    return found;
}

void ListLineage::revised(const ListIndex::ListStamp& revised, std::vector<Run> runs)
{
    close();
    m_revisions.push_back({ revised, std::move(runs) });
    if (m_revisions.size() > Depth) {
        m_revisions.pop_front();
        m_revisions.front().runs.clear();
    }
}

} // namespace tolm
