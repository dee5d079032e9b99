#pragma once

#include "StringViewHash.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolm {

// The keys of a map, one bit each in a table sixteen times as large as their number: asked
// before the map, it turns most strings that are no key away at the cost of one hash and one bit,
// where the map would reach into its nodes. A string that it lets through may still be none.
class KeyFilter {
public:
    // Made anew for the keys of map (any container whose elements' first is a string).
    template <typename Map> void build(const Map& map)
    {
        std::size_t bits = 64;
        while (bits < 16 * map.size())
            bits *= 2;
        m_mask = bits - 1;
        m_words.assign(bits / 64, 0);
        for (const auto& [key, value] : map)
            set(StringViewHash {}(key));
    }

    bool mayHold(std::string_view key) const
    {
        const std::size_t bit = StringViewHash {}(key)&m_mask;
        return m_words[bit >> 6] >> (bit & 63) & 1;
    }

private:
    void set(std::size_t hash)
    {
        const std::size_t bit = hash & m_mask;
        m_words[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }

    std::size_t m_mask = 63;
    std::vector<std::uint64_t> m_words = std::vector<std::uint64_t>(1, 0);
};

} // namespace tolm
