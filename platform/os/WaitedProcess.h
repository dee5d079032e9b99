#pragma once

#include <string>
#include <vector>

namespace tolm {

// A program run to its end, no shell: its standard output goes to our standard error, so that
// what it prints never mixes with our results, and its standard input is /dev/null.
class WaitedProcess {
public:
    struct Outcome {
        int startError = 0; // the errno of what failed before the program ran, else 0
        int exitStatus = -1; // its exit status, or -1 when a signal ended it
        int signal = 0; // the signal that ended it
    };

    // Runs argv[0] (searched in PATH) with argv and waits for it.
    static Outcome run(const std::vector<std::string>& argv);

    // What went wrong, for a message: "cannot start NAME: REASON", "NAME ended with status N",
    // "NAME was ended by signal N"; empty for a program that ended with status 0.
    static std::string failure(const std::string& name, const Outcome& outcome);
};

} // namespace tolm
