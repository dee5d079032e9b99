#include "LeafGuess.h"

#include "LeafFolderProbe.h"

namespace tolm {

namespace {

// Probing pays where more than about a quarter of the folders have no subfolders. Below that the
// folders are opened, and their listings tell when the tree changes shape.
constexpr unsigned Worthwhile = 256;

} // namespace

LeafFolderProbe::Result LeafGuess::probe(const Directory& parent, const char* name)
{
    using Result = LeafFolderProbe::Result;
    if (m_share < Worthwhile)
        return Result::Unknown;
    const Result result = m_probe.probe(parent, name);
    if (result == Result::Leaf || result == Result::Unsearchable)
        met(true);
    return result;
}

void LeafGuess::listed(bool hadSubfolders)
{
    met(!hadSubfolders);
}

void LeafGuess::met(bool leaf)
{
    // An average over the last few dozen folders, so that a subtree of another shape soon counts.
    m_share = m_share - m_share / 16 + (leaf ? 1024 / 16 : 0);
}

} // namespace tolm
