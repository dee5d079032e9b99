#pragma once

#include "ListIndex.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// Finds lines in a list being revised without reading it whole, through the index beside it:
// one made from this very list, or from one of the lists that the last revisions were made from,
// whose runs of lines they copied unchanged and moved by known amounts (what they wrote anew is
// read whole). Otherwise the list is read whole. Keeps the runs of the revisions that it is told
// of for as long as each revision is revised in turn.
class ListLineage {
public:
    // A run of a revised list copied unchanged from the list it was made from: the revised
    // list's bytes [begin, end), which were those from `from` on.
    struct Run {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t from;
        bool operator==(const Run&) const = default;
    };

    // Gets ready to find lines in bytes, the list stamped stamp, with the index at indexPath.
    // The revisions recorded go unless the list is the last of them; returns whether it is.
    // Throws IoError when the index cannot be read.
    bool open(
        std::string_view bytes, const ListIndex::ListStamp& stamp, const std::string& indexPath);

    // Where each line equal to line begins in the open list, in order.
    std::vector<std::uint64_t> find(std::string_view line) const;

    // Whether find() looks through the index (for tests).
    bool indexed() const { return m_index.has_value(); }

    // The open list was revised into the list stamped revised, of the copied runs (in order;
    // the bytes between them were written anew). The list is closed.
    void revised(const ListIndex::ListStamp& revised, std::vector<Run> runs);

    // Lets go of the open list and its index.
    void close();

    // How many revisions are kept at most.
    static constexpr std::size_t Depth = 16;

private:
    struct Revision {
        ListIndex::ListStamp stamp;
        std::vector<Run> runs; // from the list before it; none for the first
    };

    void find(std::string_view needle, std::uint64_t begin, std::uint64_t end,
        std::vector<std::uint64_t>& found) const;

    std::deque<Revision> m_revisions; // oldest first; the last is the open list
    std::string_view m_bytes;
    std::optional<ListIndex> m_index;
    std::vector<Run> m_fromIndexed; // the open list's runs from the list that the index is of
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_fresh; // its bytes written since
};

} // namespace tolm
