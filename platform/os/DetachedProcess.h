#pragma once

#include <string>
#include <vector>

namespace tolm {

// A program started and let go: no shell, no wait, no zombie left behind.
class DetachedProcess {
public:
    // Starts argv[0] (searched in PATH) with argv. Returns 0 when it was started, else the errno
    // of what failed (the exec's included, so a missing program is reported here, not lost).
    static int start(const std::vector<std::string>& argv);
};

} // namespace tolm
