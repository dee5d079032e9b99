#pragma once

#include <functional>

namespace tolm {

// Runs work on a thread of its own while the calling main thread goes on with its event loop
// (the window repaints, boxes that work hands over come up; the user's input waits for the
// end), and returns once work has
// returned, rethrowing what it threw. The caller must not be entered again meanwhile: events
// reach it through the loop.
void runOffMainThread(const std::function<void()>& work);

} // namespace tolm
