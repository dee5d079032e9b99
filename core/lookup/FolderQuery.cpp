#include "FolderQuery.h"

#include "IndexTexts.h"

#include "LineMatcher.h"
#include "ListStream.h"
#include "LookupHits.h"
#include "OpenFolderLookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <unordered_set>

namespace tolm {

// One run. The search order has two halves: After, the lines after the cursor line, and
// Before, the first line round to the cursor line. The list is read once from the top, so the
// lines before the cursor line come first and go to Before; once the cursor line has been read
// the rest goes to After. Without a cursor everything is After; with a cursor that no line
// equals, everything has gone to Before and After stays empty, which gives the same order.
class FolderQuery::Collector {
public:
    Collector(std::string_view text, const std::optional<std::string>& cursor, size_t limit,
        const Accept& accept)
        : m_limit(limit)
        , m_accept(accept)
        , m_hits(text, OpenFolderLookup::LineLimit)
    {
        // An empty cursor is none, as for the lookup.
        if (cursor && !cursor->empty()) {
            m_cursor.emplace(*cursor, LineMatcher::Rule::LineEquals, OpenFolderLookup::LineLimit);
            m_half = Before;
        }
    }

    void read(std::string_view block)
    {
        if (m_half == Before && m_cursor) {
            if (std::optional<LineMatcher::Found> found = m_cursor->find(block, block.data())) {
                size_t upTo = size_t(found->next - block.data());
                take(block.substr(0, upTo));
                m_half = After;
                block = block.substr(upTo);
            }
        }
        take(block);
    }

    // Whether nothing that is still to be read can change the result: the first bucket of the
    // order, and the one that the rest of the list goes to, is full.
    bool complete() const { return m_half == After && full(m_buckets[0][After]); }

    // The passes that the next lines are judged for.
    unsigned wanted() const { return wantedPasses(); }

    std::vector<Match> result()
    {
        // Decided on the stable strings of the buckets before any of them is moved.
        std::unordered_set<std::string_view> listed;
        std::vector<std::pair<std::string*, int>> order;
        for (int pass = 0; pass < Passes && order.size() < m_limit; ++pass) {
            for (Half half : { After, Before }) {
                for (std::string& line : m_buckets[pass][half].lines) {
                    if (order.size() == m_limit)
                        break;
                    if (listed.insert(line).second)
                        order.emplace_back(&line, pass + 1);
                }
            }
        }
        std::vector<Match> matches;
        matches.reserve(order.size());
        for (auto& [line, pass] : order)
            matches.push_back(Match { std::move(*line), pass });
        return matches;
    }

private:
    enum Half { After = 0, Before = 1 };
    static constexpr int Passes = 3;

    struct Bucket {
        std::deque<std::string> lines; // stable, so that `seen` may point into it
        std::unordered_set<std::string_view> seen; // kept only with a limit
    };

    bool full(const Bucket& bucket) const { return bucket.lines.size() >= m_limit; }

    void take(std::string_view lines)
    {
        const char* from = lines.data();
        // Every pass matches only lines that the loosest one matches, so one fast search of
        // the run finds every candidate, and judges it for every pass there.
        for (unsigned wanted = wantedPasses(); wanted;) {
            std::optional<LookupHits::Hit> hit = m_hits.find(lines, from, wanted);
            if (!hit)
                break;
            from = hit->next;
            int pass = (hit->passes & LookupHits::NameEquals) ? 0
                : (hit->passes & LookupHits::NameContains)    ? 1
                                                              : 2;
            Bucket& bucket = m_buckets[pass][m_half];
            add(bucket, hit->line);
            if (full(bucket))
                wanted = wantedPasses();
        }
    }

    // The passes worth judging in this half. A line has one strictest pass, so a full bucket of
    // either half puts that many lines in the order before any looser pass: those cannot change
    // the result any more. A pass whose bucket here is full takes nothing more, but the
    // stricter ones are still judged so that each line goes to its own pass.
    unsigned wantedPasses() const
    {
        int loosest = -1;
        for (int pass = 0; pass < Passes; ++pass) {
            if (!full(m_buckets[pass][m_half]))
                loosest = pass;
            if (full(m_buckets[pass][After]) || full(m_buckets[pass][Before]))
                break;
        }
        static_assert(LookupHits::NameEquals == 1 && LookupHits::NameContains == 2
            && LookupHits::LineContains == 4);
        return (1u << (loosest + 1)) - 1;
    }

    void add(Bucket& bucket, std::string_view line)
    {
        if (m_limit == NoLimit) {
            if (!m_accept || m_accept(line))
                bucket.lines.emplace_back(line); // doubles are dropped at the end
            return;
        }
        // With a limit a full bucket takes nothing more, so a double must not take a place.
        if (full(bucket) || bucket.seen.contains(line) || (m_accept && !m_accept(line)))
            return;
        bucket.seen.insert(bucket.lines.emplace_back(line));
    }

    size_t m_limit;
    const Accept& m_accept;
    LookupHits m_hits;
    std::optional<LineMatcher> m_cursor;
    Half m_half = After;
    std::array<std::array<Bucket, 2>, Passes> m_buckets;
};

std::string FolderQuery::listText(std::string typed)
{
    std::replace(typed.begin(), typed.end(), '/', '\\');
    return typed;
}

FolderQuery::FolderQuery(std::string listPath)
    : m_listPath(std::move(listPath))
{ }

FolderQuery::Result FolderQuery::run(std::string_view text,
    const std::optional<std::string>& cursor, size_t limit, std::stop_token stop) const
{
    ListStream list(m_listPath);
    list.useIndexFor(indexLevels(text, cursor));
    if (!list.open())
        return { Status::NoList, {} };
    if (text.empty() || limit == 0)
        return {};
    Collector collector(text, cursor, limit, m_accept);
    std::string_view block;
    while (!collector.complete() && list.nextBlock(block)) {
        if (stop.stop_requested())
            return { Status::Stopped, {} };
        collector.read(block);
        // Once the looser passes are full, only the blocks that can hold the stricter ones.
        list.narrowTo(indexLevelFor(collector.wanted()));
    }
    return { Status::Done, collector.result() };
}

namespace {

// Where the line after the cursor line begins, 0 when no line equals the cursor (the order
// then runs from the top). Reads the list from the top.
std::uint64_t afterCursorLine(ListStream& list, const std::optional<std::string>& cursor)
{
    if (!cursor || cursor->empty())
        return 0;
    LineMatcher matcher(*cursor, LineMatcher::Rule::LineEquals, OpenFolderLookup::LineLimit);
    std::string_view block;
    while (list.nextBlock(block)) {
        if (std::optional<LineMatcher::Found> found = matcher.find(block, block.data())) {
            list.giveBack(block, found->next);
            // An LF after the run's last CR is not part of the run: the next run says where
            // the following line begins.
            std::string_view rest;
            if (!list.nextBlock(rest))
                return std::uint64_t(std::max<std::int64_t>(list.identity().size, 0));
            return list.offsetOf(rest.data());
        }
    }
    return 0;
}

int strictestPass(unsigned passes)
{
    return (passes & LookupHits::NameEquals) ? 0 : (passes & LookupHits::NameContains) ? 1 : 2;
}

} // namespace

std::optional<size_t> FolderQuery::count(std::string_view text) const
{
    ListStream list(m_listPath);
    list.useIndexFor({ std::string(text) });
    if (!list.open())
        return std::nullopt;
    size_t lines = 0;
    if (text.empty())
        return lines;
    if (std::optional<std::uint64_t> indexed = list.linesHolding(text, OpenFolderLookup::LineLimit))
        return size_t(*indexed);
    const LookupHits hits(text, OpenFolderLookup::LineLimit);
    std::string_view block;
    while (list.nextBlock(block)) {
        const char* from = block.data();
        while (
            std::optional<LookupHits::Hit> hit = hits.find(block, from, LookupHits::LineContains)) {
            from = hit->next;
            ++lines;
        }
    }
    return lines;
}

FolderQuery::Status FolderQuery::each(std::string_view text,
    const std::optional<std::string>& cursor, const Visit& visit, std::stop_token stop) const
{
    ListStream list(m_listPath);
    list.useIndexFor(indexTexts(text, cursor));
    if (!list.open())
        return Status::NoList;
    if (text.empty())
        return Status::Done;
    const std::uint64_t start = afterCursorLine(list, cursor);
    const LookupHits hits(text, OpenFolderLookup::LineLimit);
    // The first read looks for equal names only, which is the fastest search; the second
    // judges every pass, to learn whether the third has lines of its own.
    std::array<bool, 3> present { true, true, false };
    for (int pass = 0; pass < 3; ++pass) {
        if (!present[pass])
            continue;
        const unsigned wanted = pass == 0 ? LookupHits::NameEquals : LookupHits::AllPasses;
        // The half after the cursor line, then the first line round to the cursor line.
        for (bool before : { false, true }) {
            if (before && start == 0)
                break;
            list.seek(before ? 0 : start);
            std::string_view block;
            bool last = false;
            while (!last && list.nextBlock(block)) {
                if (stop.stop_requested())
                    return Status::Stopped;
                if (before && list.offsetOf(block.data()) + block.size() >= start) {
                    block = block.substr(0, size_t(start - list.offsetOf(block.data())));
                    last = true;
                }
                const char* from = block.data();
                while (std::optional<LookupHits::Hit> hit = hits.find(block, from, wanted)) {
                    from = hit->next;
                    const int own = strictestPass(hit->passes);
                    present[size_t(own)] = true;
                    if (own == pass && !visit(hit->line, pass + 1))
                        return Status::Done;
                }
            }
        }
    }
    return Status::Done;
}

} // namespace tolm
