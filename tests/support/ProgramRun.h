#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolm::test {

// One run of a program to its end, with standard input empty and both outputs captured.
struct ProgramRun {
    std::string out;
    std::string err;
    int status = -1; // the exit status; -1 when it ended by a signal

    // Runs argv[0] (searched in PATH) in workDir with the environment of this process changed
    // by env: a value sets a variable, none removes it.
    static ProgramRun run(const std::vector<std::string>& argv,
        const std::map<std::string, std::optional<std::string>>& env, const std::string& workDir);
};

} // namespace tolm::test
