/*
 * Keeps a list of paths sorted without regard to letter case while batches are merged in. The text
 * lies packed in chunks and does not move until clear(), so a handle is a plain pointer to it; the
 * order is kept apart, in blocks of handles. insert() places each path, splits blocks that grow
 * too long and leaves the table of block start rows stale. The next row lookup rebuilds it, so
 * even const lookups can write and must not run on two threads at once.
 */
#include "SortedPathList.h"

#include "TextCompare.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tolm {

namespace {

constexpr std::size_t ChunkSize = 1 << 20;
constexpr std::size_t MaxBlock = 1024;
constexpr std::size_t LengthBytes = sizeof(std::uint32_t);

bool less(std::string_view a, std::string_view b)
{
    return SortedPathList::compare(a, b) < 0;
}

} // namespace

int SortedPathList::compare(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    // Results share long folder prefixes: skip the identical bytes a word at a time, since
    // bytes equal as stored are equal folded too.
    while (i + 8 <= n) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            // In this byte order the lowest set bit of x ^ y lies in the first differing byte: 19
            // zero bits give 19 / 8 = 2 more equal bytes to skip. Otherwise the loop below finds
            // the byte.
            if constexpr (std::endian::native == std::endian::little)
                i += static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
            break;
        }
        i += 8;
    }
    for (; i < n; ++i) {
        auto ca = static_cast<unsigned char>(lowerAZ(a[i]));
        auto cb = static_cast<unsigned char>(lowerAZ(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal when folded and equally long: the stored bytes decide, so "ABC" comes before "abc" and
    // 0 is left for identical paths.
    return std::memcmp(a.data(), b.data(), n);
}

SortedPathList::SortedPathList() = default;
SortedPathList::~SortedPathList() = default;

std::string_view SortedPathList::text(Handle handle)
{
    std::uint32_t length;
    // Records follow each other without padding, so the length may be unaligned.
    std::memcpy(&length, handle, LengthBytes);
    return std::string_view(handle + LengthBytes, length);
}

SortedPathList::Handle SortedPathList::store(std::string_view path)
{
    const std::size_t need = LengthBytes + path.size();
    // The rest of the old chunk is given up: with 10 bytes left, a path of 20 needs 24 and opens a
    // new one. A path too long for ChunkSize gets a chunk of just its size.
    if (need > m_freeLeft) {
        const std::size_t size = std::max(ChunkSize, need);
        m_chunks.push_back(std::make_unique<char[]>(size));
        m_free = m_chunks.back().get();
        m_freeLeft = size;
    }
    char* handle = m_free;
    auto length = static_cast<std::uint32_t>(path.size());
    std::memcpy(handle, &length, LengthBytes);
    std::memcpy(handle + LengthBytes, path.data(), path.size());
    m_free += need;
    m_freeLeft -= need;
    return handle;
}

void SortedPathList::refreshStarts() const
{
    if (m_startsValid)
        return;
    m_starts.resize(m_blocks.size());
    std::size_t row = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        m_starts[i] = row;
        row += m_blocks[i].size();
    }
    m_startsValid = true;
}

SortedPathList::Position SortedPathList::locate(std::size_t row) const
{
    refreshStarts();
    // The block is the one before the first start past row. Blocks of 3, 5 and 2 handles start at
    // 0, 3 and 8, so row 4 is offset 1 in block 1. row must be below m_size.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    std::size_t block = static_cast<std::size_t>(it - m_starts.begin()) - 1;
    return { block, row - m_starts[block] };
}

SortedPathList::Handle SortedPathList::handleAt(std::size_t row) const
{
    Position at = locate(row);
    return m_blocks[at.block][at.offset];
}

// The place after every stored path that sorts before or with path, searching from fromBlock on.
SortedPathList::Position SortedPathList::upperBound(
    std::string_view path, std::size_t fromBlock) const
{
    // insert() may have just made the first block, which is still empty and has no back() to
    // compare with.
    if (m_size == 0)
        return { 0, 0 };
    auto firstAfter = std::partition_point(m_blocks.begin() + fromBlock, m_blocks.end(),
        [&](const std::vector<Handle>& block) { return !less(path, text(block.back())); });
    if (firstAfter == m_blocks.end()) {
        std::size_t last = m_blocks.size() - 1;
        return { last, m_blocks[last].size() };
    }
    auto& block = *firstAfter;
    auto inBlock = std::upper_bound(block.begin(), block.end(), path,
        [](std::string_view p, Handle h) { return less(p, text(h)); });
    return { static_cast<std::size_t>(firstAfter - m_blocks.begin()),
        static_cast<std::size_t>(inBlock - block.begin()) };
}

void SortedPathList::splitIfFull(Position& hint)
{
    auto& block = m_blocks[hint.block];
    if (block.size() <= MaxBlock)
        return;
    const std::size_t half = block.size() / 2;
    std::vector<Handle> upper(block.begin() + static_cast<std::ptrdiff_t>(half), block.end());
    block.resize(half);
    // This can move the blocks in memory, so the reference taken above is not used after it.
    m_blocks.insert(
        m_blocks.begin() + static_cast<std::ptrdiff_t>(hint.block) + 1, std::move(upper));
    // 1025 handles split into 512 and 513. Offset 600 becomes 88 in the upper block; 512 stays,
    // since the end of the lower block is the same place.
    if (hint.offset > half) {
        ++hint.block;
        hint.offset -= half;
    }
}

void SortedPathList::insert(std::vector<std::string_view>& batch)
{
    if (batch.empty())
        return;
    std::sort(batch.begin(), batch.end(), less);
    if (m_blocks.empty())
        m_blocks.emplace_back();
    // Each path of the sorted batch goes after the previous one; when it also sorts before the
    // path that now follows that place, it belongs right there and no search is needed.
    bool haveHint = false;
    Position hint { 0, 0 };
    for (std::string_view path : batch) {
        bool fits = false;
        if (haveHint) {
            const auto& block = m_blocks[hint.block];
            if (hint.offset < block.size())
                fits = less(path, text(block[hint.offset]));
            else if (hint.block + 1 < m_blocks.size())
                fits = less(path, text(m_blocks[hint.block + 1].front()));
            else
                fits = true;
        }
        // The batch is sorted, so no block before the hint can be the place. Duplicates are kept,
        // a new one behind its equals.
        if (!fits)
            hint = upperBound(path, haveHint ? hint.block : 0);
        auto& block = m_blocks[hint.block];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(hint.offset), store(path));
        ++hint.offset;
        ++m_size;
        splitIfFull(hint);
        haveHint = true;
    }
    m_startsValid = false;
}

std::size_t SortedPathList::rowOf(Handle handle) const
{
    std::string_view path = text(handle);
    // The first place of an equal path, then along the equal ones to this one.
    std::size_t lo = 0;
    std::size_t hi = m_size;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (less(at(mid), path))
            lo = mid + 1;
        else
            hi = mid;
    }
    // Handles compare by address, which tells equal paths apart. A handle that is not met gives
    // m_size.
    while (lo < m_size && handleAt(lo) != handle)
        ++lo;
    return lo;
}

void SortedPathList::clear()
{
    m_chunks.clear();
    // With no room left, the next store() makes a chunk instead of writing into a freed one.
    m_free = nullptr;
    m_freeLeft = 0;
    m_blocks.clear();
    m_starts.clear();
    m_startsValid = true;
    m_size = 0;
}

} // namespace tolm
