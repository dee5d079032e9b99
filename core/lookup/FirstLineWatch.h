#pragma once

#include "PassFirstLines.h"

#include <cstdint>

namespace tolm {

// One read from the start of a half of the search order, noting in a PassFirstLines the first
// line of each pass it watches for. A pass is watched until its first line is seen; the passes
// still watched when the half has been read to its end hold no line there.
class FirstLineWatch {
public:
    // Not owned; into must outlive the watch. With no passes the watch notes nothing.
    FirstLineWatch(PassFirstLines& into, unsigned passes)
        : m_into(into)
        , m_watched(passes)
    { }

    unsigned watched() const { return m_watched; }

    // A line that matches passes begins at offset: the first line of those still watched.
    void see(unsigned passes, std::uint64_t offset)
    {
        m_into.noteFirstLine(passes & m_watched, offset);
        m_watched &= ~passes;
    }

    // The half was read to its end.
    void halfEnded()
    {
        m_into.noteNoLine(m_watched);
        m_watched = 0;
    }

private:
    PassFirstLines& m_into;
    unsigned m_watched;
};

} // namespace tolm
