/*
 * Finds the rule with the highest order whose pattern matches a name, looking only into buckets
 * whose key equals the name's first or last bytes, plus one bucket tried on every name. Patterns
 * are gathered by add(), then finish() files and sorts them; latest() reads that index, so
 * patterns added later need another finish(). One running best match passes through all the
 * lookups and cuts each short.
 */
#include "WildcardRules.h"

#include <algorithm>
#include <bit>

namespace tolm {

void WildcardRules::add(std::string_view pattern, Match match)
{
    const auto [known, added]
        = m_byText.try_emplace(std::string(pattern), static_cast<std::uint32_t>(m_patterns.size()));
    if (!added) {
        // The pattern keeps its old index, so m_patterns is not necessarily in rule order;
        // finish() has to sort by order.
        m_patterns[known->second].match = match;
        return;
    }
    m_patterns.push_back({ NamePattern(pattern), match });
}

void WildcardRules::Anchors::add(std::string_view key, char outer, std::uint32_t index)
{
    buckets[std::string(key)].push_back(index);
    // Keys have 1 to 8 bytes, so the bit fits: ".txt" sets bit 3 at '.' or 't', whichever is
    // outer.
    lengths[static_cast<unsigned char>(outer)] |= std::uint8_t(1u << (key.size() - 1));
}

void WildcardRules::finish()
{
    m_starts = {};
    m_ends = {};
    m_floating.clear();
    for (std::uint32_t i = 0; i < m_patterns.size(); ++i) {
        const std::string& text = m_patterns[i].pattern.text();
        // "ab*.txt" has start 2 and is filed under "ab"; "*.txt" has start 0 and end 4, so it goes
        // under ".txt".
        const std::size_t start = text.find_first_of("*?");
        const std::size_t end = text.size() - 1 - text.find_last_of("*?");
        if (start)
            m_starts.add(
                std::string_view(text).substr(0, std::min(start, KeyBytes)), text.front(), i);
        else if (end)
            m_ends.add(std::string_view(text).substr(text.size() - std::min(end, KeyBytes)),
                text.back(), i);
        else
            m_floating.push_back(i);
    }
    auto latestFirst = [this](Bucket& bucket) {
        std::sort(bucket.begin(), bucket.end(), [this](std::uint32_t a, std::uint32_t b) {
            return m_patterns[a].match.order > m_patterns[b].match.order;
        });
    };
    for (Anchors* anchors : { &m_starts, &m_ends }) {
        for (auto& [key, bucket] : anchors->buckets)
            latestFirst(bucket);
        anchors->filter.build(anchors->buckets);
    }
    latestFirst(m_floating);
}

void WildcardRules::tryBucket(
    const Bucket& bucket, std::string_view name, bool& found, Match& best) const
{
    for (std::uint32_t index : bucket) {
        const Pattern& each = m_patterns[index];
        // Orders only fall from here on, so no later entry can beat best either.
        if (found && each.match.order <= best.order)
            return;
        if (each.pattern.matches(name)) {
            best = each.match;
            found = true;
            return;
        }
    }
}

void WildcardRules::tryAnchors(
    const Anchors& anchors, bool atStart, std::string_view name, bool& found, Match& best) const
{
    const char outer = atStart ? name.front() : name.back();
    // Shortest key first; a key longer than the name cannot be a part of it.
    for (unsigned lengths = anchors.lengths[static_cast<unsigned char>(outer)]; lengths;
         lengths &= lengths - 1) {
        // Lengths 0b1010 give 2, then 4, as the loop clears the lowest bit each time.
        const std::size_t length = std::countr_zero(lengths) + 1u;
        if (length > name.size())
            return;
        const std::string_view key
            = atStart ? name.substr(0, length) : name.substr(name.size() - length);
        if (!anchors.filter.mayHold(key))
            continue;
        const auto bucket = anchors.buckets.find(key);
        if (bucket != anchors.buckets.end())
            tryBucket(bucket->second, name, found, best);
    }
}

void WildcardRules::latest(std::string_view name, bool& found, Match& best) const
{
    // tryAnchors() takes the name's first or last byte, so an empty name must stop here.
    if (m_patterns.empty() || name.empty())
        return;
    tryAnchors(m_starts, true, name, found, best);
    tryAnchors(m_ends, false, name, found, best);
    tryBucket(m_floating, name, found, best);
}

} // namespace tolm
