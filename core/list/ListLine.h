#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

namespace tolm {

// A root line ("C:\\") is the only list line of three characters.
inline constexpr std::size_t RootLineLength = 3;

// The longest path name of this system, in bytes (PATH_MAX less its terminating NUL).
inline constexpr std::size_t PathLengthLimit = PATH_MAX - 1;

// The longest list line a scan writes: a folder whose host path is PathLengthLimit long on a
// drive at "/", for which "X:\" stands in two bytes more.
inline constexpr std::size_t MaxLineLength = PathLengthLimit + 2;

// What a reader keeps of a list line at most: every line a scan writes, whole, and a bound on
// what an edited list can make a reader hold.
inline constexpr std::size_t LineReadLimit = MaxLineLength;

// Whether a folder or file name can stand in a list line: a backslash would read as a
// separator and a control byte (CR, LF and the like) would break the line or what shows it.
// An empty name (a damaged filesystem gives them) would end its line in a separator.
inline bool fitsInListLine(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    return true;
}

} // namespace tolm
