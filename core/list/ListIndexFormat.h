#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The layout of the list's index, shared by its writer and its reader; the reader
// (ListIndex.cpp) describes it.
namespace tolm::listIndexFormat {

inline constexpr char Magic[8] = { 'T', 'o', 'l', 'm', 'I', 'd', 'x', '1' };
inline constexpr std::uint32_t Version = 1;
inline constexpr std::size_t HeaderBytes = 128;
inline constexpr std::size_t EntryBytes = 24;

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
    TrigramCountAt = 72,
    OffsetsAt = 80,
    TableAt = 88,
    PostingsAt = 96,
    FileSizeAt = 104,
    OffsetsHashAt = 112,
    HeaderHashAt = 120,
};

// How one trigram's blocks are written, in the top byte of its table entry's first word.
enum Kind : std::uint32_t {
    Deltas = 0, // LEB128 gaps between block numbers, the first counted from -1
    Bitmap = 1, // one bit per block of the list, block 0 the lowest bit of the first byte
};

inline constexpr std::uint32_t TrigramMask = 0xffffff;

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
inline std::uint64_t entrySeed(
    std::uint32_t key, std::uint32_t count, std::uint64_t offset, std::uint32_t bytes)
{
    return (std::uint64_t(key) << 32 | count) ^ (offset * 0x9e3779b97f4a7c15ull) ^ bytes;
}

} // namespace tolm::listIndexFormat
