#pragma once

namespace tolm {

struct StartRequest;

// Runs "scanall" or "scanexcept" without any window or display and returns the exit status:
// 0 when the new list is in place, else the reason on standard error and a non-zero status.
int runScanCommand(const StartRequest& request);

} // namespace tolm
