#pragma once

#include "FixtureTree.h"

#include <string>
#include <vector>

namespace tolm::test {

// A shell script in a fixture tree that records each of its runs as one line, the argument
// count and the arguments joined by '|', for tests of programs that are started detached.
class RecordingProgram {
public:
    RecordingProgram(const FixtureTree& tree, const std::string& name);

    const std::string& path() const { return m_path; }

    // The recorded runs, once count of them are there (or after a generous deadline).
    std::vector<std::string> waitForCalls(size_t count) const;

private:
    std::string m_path;
    std::string m_calls;
};

} // namespace tolm::test
