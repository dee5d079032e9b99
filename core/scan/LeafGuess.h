#pragma once

#include "LeafFolderProbe.h"

namespace tolm {

class Directory;

// Spares a walk opening the folders that have no subfolders, where the probe can tell them, for
// as long as enough of the folders it meets are such: a probe costs about a quarter of an open
// and a listing, so on a tree where most folders have subfolders it costs more than it spares.
// One for each thread that walks.
class LeafGuess {
public:
    explicit LeafGuess(const LeafFolderProbe& probe)
        : m_probe(probe)
    { }

    // What the probe tells of name in parent, when probing pays; Unknown sends it to be opened
    // and listed.
    LeafFolderProbe::Result probe(const Directory& parent, const char* name);

    // Learns from a folder that was opened and listed instead whether it had subfolders.
    void listed(bool hadSubfolders);

private:
    void met(bool leaf);

    const LeafFolderProbe& m_probe;
    unsigned m_share = 512; // of folders without subfolders lately met, in 1024ths
};

} // namespace tolm
