#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tolm::test {

// Random changes of a folder tree below root, seeded so that a run replays: folders made (deep,
// hidden, excluded names among them), removed, renamed, moved within the tree and to and from
// outside (a folder beside it), permissions taken and given back, files made. Every step is
// logged.
class RandomChanges {
public:
    // Whom a change concerns: the host path of a folder whose entries changed, or with whole
    // set, of one whose own state did (its permissions).
    using Changed = std::function<void(const std::string& folder, bool whole)>;

    RandomChanges(std::string root, std::string outside, unsigned seed);

    // Makes about folders folders below root, a few levels deep.
    void populate(int folders);

    // Makes one change, reported to changed; returns what it did.
    std::string step(const Changed& changed);

    // Every step so far, one a line, after the seed.
    const std::string& log() const { return m_log; }

    // The exclusion file's lines that the names made here meet.
    static std::vector<std::string> exclusionLines();

private:
    std::vector<std::string> folders(const std::string& below) const;
    std::string pick(const std::vector<std::string>& among);
    std::string newName();

    std::string m_root;
    std::string m_outside;
    std::mt19937 m_random;
    unsigned m_made = 0;
    std::string m_log;
};

} // namespace tolm::test
