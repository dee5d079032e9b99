#pragma once

#include <array>
#include <cstdint>

namespace tolm {

// For each pass of a lookup, what a read of one half of the search order showed about its first
// matching line: nothing yet, that the half holds none, or the offset where that line begins in
// the list file that was read. Passes are the bits of LookupHits.
class PassFirstLines {
public:
    static constexpr int Passes = 3;

    // Whether a read showed pass's first line in the half, or its absence.
    bool isKnown(int pass) const { return m_lines[pass].known; }
    // Known to hold no line that matches pass.
    bool holdsNone(int pass) const { return m_lines[pass].known && m_lines[pass].offset == NoLine; }
    // The offset of pass's first matching line; only when it is known and there is one.
    std::uint64_t firstLine(int pass) const { return m_lines[pass].offset; }

    // Those of passes that no read has shown anything about yet.
    unsigned unknownAmong(unsigned passes) const;
    // The first matching line of each of passes begins at offset.
    void noteFirstLine(unsigned passes, std::uint64_t offset);
    // The half holds no matching line for any of passes.
    void noteNoLine(unsigned passes);

private:
    static constexpr std::uint64_t NoLine = UINT64_MAX;
    struct FirstLine {
        bool known = false;
        std::uint64_t offset = NoLine;
    };
    std::array<FirstLine, Passes> m_lines {};
};

} // namespace tolm
