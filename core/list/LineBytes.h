#pragma once

#include <cstddef>
#include <cstring>

// Byte-level helpers for blocks of CR LF list lines, shared by the matchers that scan a block
// without splitting it into lines.
namespace tolm::lineBytes {

inline const char* findByte(const char* from, const char* to, char c)
{
    return static_cast<const char*>(std::memchr(from, c, std::size_t(to - from)));
}

inline const char* findLastByte(const char* from, const char* to, char c)
{
    return static_cast<const char*>(::memrchr(from, c, std::size_t(to - from)));
}

// The end of the line that holds at (its CR, or the end of the block).
inline const char* lineEnd(const char* at, const char* end)
{
    const char* cr = findByte(at, end, '\r');
    return cr ? cr : end;
}

// Where the line after a line end begins: past the CR and an LF right after it.
inline const char* afterLineEnd(const char* lineEnd, const char* end)
{
    if (lineEnd == end)
        return end;
    ++lineEnd;
    return lineEnd < end && *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
}

} // namespace tolm::lineBytes
