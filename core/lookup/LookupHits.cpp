#include "LookupHits.h"
#include "LineBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tolm {

namespace {

using namespace lineBytes;

// The start of the line that holds at, a line of [from, end).
const char* lineStart(const char* from, const char* at, const char* end)
{
    const char* cr = findLastByte(from, at, '\r');
    return cr ? afterLineEnd(cr, end) : from;
}

} // namespace

LookupHits::LookupHits(std::string_view text, std::size_t limit)
    : m_text(text)
    , m_named("\\" + std::string(text))
    , m_limit(limit)
    , m_searchable(!text.empty() && text.size() <= limit
          && text.find_first_of("\r\n") == std::string_view::npos)
    , m_possible(text.find('\\') == std::string_view::npos ? AllPasses : LineContains)
{ }

unsigned LookupHits::namePasses(const char* start, const char* cut) const
{
    const char* slash = findLastByte(start, cut, '\\');
    // A line without a backslash has no folder name; a root line's empty name never matches.
    if (!slash || slash + 1 == cut)
        return 0;
    std::string_view name(slash + 1, std::size_t(cut - slash - 1));
    if (m_text.equals(name))
        return NameEquals | NameContains;
    return m_text.foundIn(name) ? NameContains : 0;
}

unsigned LookupHits::passesOf(std::string_view line) const
{
    if (!m_text.foundIn(line))
        return 0;
    return LineContains | (namePasses(line.data(), line.data() + line.size()) & m_possible);
}

std::optional<LookupHits::Hit> LookupHits::find(
    std::string_view block, const char* from, unsigned wanted) const
{
    wanted &= m_possible;
    if (wanted == 0)
        return std::nullopt;
    if (!m_searchable)
        return findLineByLine(block, from, wanted);
    if (wanted == NameEquals)
        return findEqualName(block, from);
    return findBySearch(block, from, wanted);
}

std::optional<LookupHits::Hit> LookupHits::findLineByLine(
    std::string_view block, const char* from, unsigned wanted) const
{
    const char* end = block.data() + block.size();
    while (from < end) {
        const char* stop = lineEnd(from, end);
        std::string_view line(from, std::min(std::size_t(stop - from), m_limit));
        const char* next = afterLineEnd(stop, end);
        if (unsigned passes = passesOf(line) & wanted)
            return Hit { line, next, passes };
        from = next;
    }
    return std::nullopt;
}

std::optional<LookupHits::Hit> LookupHits::findBySearch(
    std::string_view block, const char* from, unsigned wanted) const
{
    const char* end = block.data() + block.size();
    const std::size_t n = m_text.size();
    const char* hit = from;
    while ((hit = m_text.findIn(hit, end))) {
        const char* start = lineStart(from, hit, end);
        if (start > hit) { // the hit starts on the LF of a line end
            ++hit;
            continue;
        }
        const char* stop = lineEnd(hit, end);
        const char* cut = start + std::min(std::size_t(stop - start), m_limit);
        const char* next = afterLineEnd(stop, end);
        // The first occurrence on the line decides the whole-line pass: a later one lies
        // further past the cut. The name passes look at the name itself.
        if (hit + n <= cut) {
            unsigned passes = LineContains & wanted;
            if (wanted & (NameEquals | NameContains))
                passes |= namePasses(start, cut) & m_possible & wanted;
            if (passes)
                return Hit { std::string_view(start, std::size_t(cut - start)), next, passes };
        }
        hit = next;
    }
    return std::nullopt;
}

// Only the exact-name pass is wanted: a backslash followed by the text, where the line (as
// cut) ends right after it, is the only form such a line can take.
std::optional<LookupHits::Hit> LookupHits::findEqualName(
    std::string_view block, const char* from) const
{
    const char* end = block.data() + block.size();
    const std::size_t n = m_named.size();
    const char* hit = from;
    while ((hit = m_named.findIn(hit, end))) {
        const char* after = hit + n;
        // Either a line end follows, or the line goes on past the limit and is cut right there.
        bool atEnd = after == end || *after == '\r';
        if (!atEnd
            && (std::size_t(after - from) < m_limit || findByte(after - m_limit, hit, '\r'))) {
            hit = after;
            continue;
        }
        const char* start = lineStart(from, hit, end);
        if (std::size_t(after - start)
            == std::min(std::size_t(lineEnd(hit, end) - start), m_limit)) {
            const char* next = afterLineEnd(lineEnd(after, end), end);
            return Hit { std::string_view(start, std::size_t(after - start)), next, NameEquals };
        }
        hit = after;
    }
    return std::nullopt;
}

} // namespace tolm
