#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The layout of the list's index, shared by its writer and its reader; the reader
// (ListIndex.cpp) describes it.
namespace tolm::listIndexFormat {

inline constexpr char Magic[8] = { 'T', 'o', 'l', 'm', 'I', 'd', 'x', '1' };
inline constexpr std::uint32_t Version = 2;
inline constexpr std::size_t HeaderBytes = 136;
inline constexpr std::size_t EntryBytes = 32;

// Byte offsets of the header's fields.
enum Field : std::size_t {
    MagicAt = 0,
    VersionAt = 8,
    BlockLinesAt = 12,
    ListSizeAt = 16,
    ListModifiedAt = 24,
    ListInodeAt = 32,
    ListDeviceAt = 40,
    HeadHashAt = 48,
    TailHashAt = 56,
    BlockCountAt = 64,
    TrigramCountAt = 72, // every entry of the table, whatever its class
    OffsetsAt = 80,
    TableAt = 88,
    PostingsAt = 96,
    FileSizeAt = 104,
    OffsetsHashAt = 112,
    LineCutAt = 120,
    UnitBlocksAt = 124,
    HeaderHashAt = 128,
};

// Byte offsets of a table entry's fields.
enum EntryField : std::size_t {
    KeyAt = 0,
    KindAt = 4,
    CountAt = 8,
    BytesAt = 12,
    WhereAt = 16,
    LinesAt = 24,
    CheckAt = 28,
};

// What a table entry's key names, in its top byte.
enum Class : std::uint32_t {
    Trigram = 0, // three bytes in a line
    LineGram = 1, // a short gram in a line (as cut), with the lines that hold it
    NameGram = 2, // a short gram in a folder name
    NameIs = 3, // a folder name of one or two bytes
};

// The blocks of the units that each class's posting lists go by: coarser where finer would
// cost much room and spare few reads.
inline constexpr std::uint32_t unitBlocks(std::uint32_t c)
{
    return c == LineGram ? 8 : c == NameGram ? 2 : 1;
}
// All of them, a byte each, as the header records them.
inline constexpr std::uint32_t UnitBlocks
    = unitBlocks(0) | unitBlocks(1) << 8 | unitBlocks(2) << 16 | unitBlocks(3) << 24;

// How one entry's blocks (or spans) are written.
enum Kind : std::uint32_t {
    Deltas = 0, // LEB128 gaps between block numbers, the first counted from -1
    Bitmap = 1, // one bit per block of the list, block 0 the lowest bit of the first byte
};

inline constexpr std::uint32_t GramMask = 0xffffff;
// Short grams, one or two folded bytes: a byte is its own code, two bytes 256 + (first << 8 |
// second).
inline constexpr std::uint32_t ShortGrams = 256 + 65536;

inline constexpr std::uint32_t keyOf(Class c, std::uint32_t gram)
{
    return std::uint32_t(c) << 24 | gram;
}

template <typename T> T load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void store(char* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// The seed of a table entry's checksum: its own fields, so that an entry moved or changed
// fails it as a damaged posting list does.
inline std::uint64_t entrySeed(std::uint32_t key, std::uint32_t kind, std::uint32_t count,
    std::uint64_t offset, std::uint32_t bytes, std::uint32_t lines)
{
    return (std::uint64_t(key) << 32 | count) ^ (offset * 0x9e3779b97f4a7c15ull)
        ^ (std::uint64_t(kind) << 40 | bytes) ^ (std::uint64_t(lines) * 0xc2b2ae3d27d4eb4full);
}

} // namespace tolm::listIndexFormat
