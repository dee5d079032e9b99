#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tolm {

// The find results in the list's order: A to Z folded, then by raw bytes, duplicates kept. Holds
// millions of paths compactly: the bytes in a few large chunks, the order in blocks of bounded
// size with a running count, so an insert costs O(log n) comparisons plus a bounded shift, and
// the row of an index is found in O(log n).
class SortedPathList {
public:
    // Identifies one stored path for as long as the list is not cleared.
    using Handle = const char*;

    // The order of the list: negative, zero or positive as a sorts before, with or after b.
    static int compare(std::string_view a, std::string_view b);

    SortedPathList();
    ~SortedPathList();
    SortedPathList(const SortedPathList&) = delete;
    SortedPathList& operator=(const SortedPathList&) = delete;

    std::size_t size() const { return m_size; }
    std::string_view at(std::size_t row) const { return text(handleAt(row)); }
    Handle handleAt(std::size_t row) const;
    static std::string_view text(Handle handle);

    // The current row of a stored path.
    std::size_t rowOf(Handle handle) const;

    // Copies the paths in, each to its sorted place (after equal ones). Reorders the entries of
    // each folder within batch. Paths that arrive folder by folder, as a walk produces them,
    // cost a few comparisons each.
    void insert(std::vector<std::string_view>& batch);

    void clear();

private:
    struct Position {
        std::size_t block;
        std::size_t offset;
    };

    Handle store(std::string_view path);
    Position upperBound(std::string_view path, std::size_t near) const;
    bool sortsBeforeNext(std::string_view path, Position at) const;
    Position locate(std::size_t row) const;
    void refreshStarts() const;
    void splitIfFull(Position& hint);

    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_free = nullptr;
    std::size_t m_freeLeft = 0;

    std::vector<std::vector<Handle>> m_blocks;
    // m_starts[i] is the row of the first path of block i; rebuilt lazily after inserts.
    mutable std::vector<std::size_t> m_starts;
    mutable bool m_startsValid = true;
    std::size_t m_size = 0;
};

} // namespace tolm
