#include "SortedPathList.h"

#include "TextCompare.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tolm {

namespace {

constexpr std::size_t ChunkSize = 1 << 20;
constexpr std::size_t MaxBlock = 256;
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
    return std::memcmp(a.data(), b.data(), n);
}

SortedPathList::SortedPathList() = default;
SortedPathList::~SortedPathList() = default;

std::string_view SortedPathList::text(Handle handle)
{
    std::uint32_t length;
    std::memcpy(&length, handle, LengthBytes);
    return std::string_view(handle + LengthBytes, length);
}

SortedPathList::Handle SortedPathList::store(std::string_view path)
{
    const std::size_t need = LengthBytes + path.size();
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
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    std::size_t block = static_cast<std::size_t>(it - m_starts.begin()) - 1;
    return { block, row - m_starts[block] };
}

SortedPathList::Handle SortedPathList::handleAt(std::size_t row) const
{
    Position at = locate(row);
    return m_blocks[at.block][at.offset];
}

// The place after every stored path that sorts before or with path. The search starts at the
// block near, going out in steps that double, so a path that lands close to the previous one
// costs a few comparisons, and one that lands far away O(log n).
SortedPathList::Position SortedPathList::upperBound(std::string_view path, std::size_t near) const
{
    if (m_size == 0)
        return { 0, 0 };
    const std::size_t count = m_blocks.size();
    // True for the blocks that lie wholly before or with path: a run of blocks from the start.
    auto before = [&](std::size_t block) { return !less(path, text(m_blocks[block].back())); };
    std::size_t lo;
    std::size_t hi;
    if (before(near)) {
        lo = near + 1;
        hi = count;
        for (std::size_t step = 1; lo + step - 1 < count; step *= 2) {
            if (!before(lo + step - 1)) {
                hi = lo + step - 1;
                break;
            }
            lo += step;
        }
    } else {
        hi = near;
        lo = 0;
        for (std::size_t step = 1; step <= hi; step *= 2) {
            if (before(hi - step)) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
        }
    }
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == count)
        return { count - 1, m_blocks[count - 1].size() };
    const auto& block = m_blocks[lo];
    auto inBlock = std::upper_bound(block.begin(), block.end(), path,
        [](std::string_view p, Handle h) { return less(p, text(h)); });
    return { lo, static_cast<std::size_t>(inBlock - block.begin()) };
}

void SortedPathList::splitIfFull(Position& hint)
{
    auto& block = m_blocks[hint.block];
    if (block.size() <= MaxBlock)
        return;
    const std::size_t half = block.size() / 2;
    std::vector<Handle> upper(block.begin() + static_cast<std::ptrdiff_t>(half), block.end());
    block.resize(half);
    m_blocks.insert(
        m_blocks.begin() + static_cast<std::ptrdiff_t>(hint.block) + 1, std::move(upper));
    if (hint.offset > half) {
        ++hint.block;
        hint.offset -= half;
    }
}

bool SortedPathList::sortsBeforeNext(std::string_view path, Position at) const
{
    const auto& block = m_blocks[at.block];
    if (at.offset < block.size())
        return less(path, text(block[at.offset]));
    if (at.block + 1 < m_blocks.size())
        return less(path, text(m_blocks[at.block + 1].front()));
    return true;
}

void SortedPathList::insert(std::vector<std::string_view>& batch)
{
    if (m_blocks.empty())
        m_blocks.emplace_back();
    // A batch comes folder by folder, each folder's names in the system's order. Sorting the
    // names of one folder is cheap; each then goes right after the previous one when it also
    // sorts before what follows that place, and a folder's first name is looked for near the
    // previous folder's, as a walk lists neighbours together.
    Position hint { 0, 0 };
    for (auto group = batch.begin(); group != batch.end();) {
        const std::size_t folder = group->rfind('\\') + 1; // 0 when there is no backslash
        auto groupEnd = std::find_if(group + 1, batch.end(), [&](std::string_view path) {
            return path.size() <= folder || path.rfind('\\') + 1 != folder
                || path.compare(0, folder, group->substr(0, folder)) != 0;
        });
        std::sort(group, groupEnd, less);
        for (auto path = group; path != groupEnd; ++path) {
            if (path == group || !sortsBeforeNext(*path, hint))
                hint = upperBound(*path, std::min(hint.block, m_blocks.size() - 1));
            auto& block = m_blocks[hint.block];
            block.insert(block.begin() + static_cast<std::ptrdiff_t>(hint.offset), store(*path));
            ++hint.offset;
            ++m_size;
            splitIfFull(hint);
        }
        group = groupEnd;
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
    while (lo < m_size && handleAt(lo) != handle)
        ++lo;
    return lo;
}

void SortedPathList::clear()
{
    m_chunks.clear();
    m_free = nullptr;
    m_freeLeft = 0;
    m_blocks.clear();
    m_starts.clear();
    m_startsValid = true;
    m_size = 0;
}

} // namespace tolm
