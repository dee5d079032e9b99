#pragma once

#include "KeyFilter.h"
#include "NamePattern.h"
#include "StringViewHash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolm {

// The name patterns with '*' or '?' of the exclusion rules, made to find the latest one that
// matches a name without trying them all: each pattern is filed under the first bytes of its
// literal start (up to KeyBytes), or else under the last bytes of its literal end, and only
// the patterns that have neither ("*x*") are tried on every name. Each pattern is tried at most
// once on a name, and none that is earlier than a match already found.
class WildcardRules {
public:
    // A rule's place among the rules (a later one wins) and what it decides.
    struct Match {
        std::size_t order;
        bool letIn;
    };

    // Adds pattern, in the order of the rules: order grows from call to call. A pattern that is
    // there already takes the new place.
    void add(std::string_view pattern, Match match);

    // Makes the patterns added so far ready to be asked.
    void finish();

    bool empty() const { return m_patterns.empty(); }

    // Finds the latest pattern that matches name and comes after best when found is set; then
    // sets best to it and found. Only after finish().
    void latest(std::string_view name, bool& found, Match& best) const;

private:
    static constexpr std::size_t KeyBytes = 8;

    struct Pattern {
        NamePattern pattern;
        Match match;
    };
    using Bucket = std::vector<std::uint32_t>; // indexes into m_patterns, latest first
    struct Anchors {
        std::unordered_map<std::string, Bucket, StringViewHash, std::equal_to<>> buckets;
        // By the byte at the anchor's outer end: bit k - 1 set when a key of k bytes has it.
        std::array<std::uint8_t, 256> lengths {};
        KeyFilter filter; // of the buckets' keys
        void add(std::string_view key, char outer, std::uint32_t index);
    };

    void tryBucket(const Bucket& bucket, std::string_view name, bool& found, Match& best) const;
    void tryAnchors(const Anchors& anchors, bool atStart, std::string_view name, bool& found,
        Match& best) const;

    std::vector<Pattern> m_patterns;
    std::unordered_map<std::string, std::uint32_t, StringViewHash, std::equal_to<>> m_byText;
    Anchors m_starts;
    Anchors m_ends;
    Bucket m_floating; // neither a literal start nor a literal end
};

} // namespace tolm
