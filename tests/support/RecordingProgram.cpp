/*
 * Writes a shell script that appends a line to a file beside it on each run, and lets a test poll
 * that file until enough runs are recorded. Script and reader agree on the file by its name, the
 * script's own path with ".calls" added.
 */
#include "RecordingProgram.h"

#include <chrono>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace tolm::test {

// A run with the arguments "a b" and "c" is recorded as "2|a b|c".
RecordingProgram::RecordingProgram(const FixtureTree& tree, const std::string& name)
    : m_calls(tree.path(name + ".calls"))
{
    // One write per run, so that runs side by side do not interleave their lines.
    m_path = tree.touch(name,
        "#!/bin/sh\nline=\"$#\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
        "printf '%s\\n' \"$line\" >> \"$0.calls\"\n");
    ::chmod(m_path.c_str(), 0755);
}

std::vector<std::string> RecordingProgram::waitForCalls(size_t count) const
{
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file is read afresh each round, so a count of 0 returns after the first read without
    // sleeping.
    do {
        lines.clear();
        std::istringstream in(fileExists(m_calls) ? fileContent(m_calls) : std::string());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
}

} // namespace tolm::test
