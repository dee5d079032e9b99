#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tolm {

class DriveMap;

// The folders of one drive's walk that no list line can hold, so that they are left out with
// their subtrees: a name with a backslash or a control byte, or a host path past the system's
// limit. Counts them all and keeps the first few (by their parent's line, then name) to
// name. Any thread.
class LeftOutFolders {
public:
    enum class Why { Name, Length };

    // A subfolder name of the folder whose list line is parentLine is left out.
    void add(Why why, std::string_view parentLine, std::string_view name);

    std::uint64_t count(Why why) const;

    // What to say of them for drive letter: a line for each reason with the count, then the
    // folders named as host paths, control bytes and backslashes escaped, at most NamedAtMost
    // of each and "and N more". Empty when none was left out.
    std::string report(char letter, const DriveMap& drives) const;

    void clear();

    static constexpr std::size_t NamedAtMost = 20;

private:
    struct Kept {
        std::uint64_t count = 0;
        std::set<std::string> first; // parent line, a NUL, the name: the smallest NamedAtMost
    };

    mutable std::mutex m_mutex;
    std::array<Kept, 2> m_kept;
};

} // namespace tolm
