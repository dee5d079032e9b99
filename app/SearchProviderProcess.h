#pragma once

#include <string>
#include <vector>

namespace tolm {

// `tolmwin search-provider [--idle-ms N]`: serves GNOME Shell's and KRunner's search on the
// session bus, without a window, until N milliseconds (a minute by default) pass without a
// call. arguments are those after the word. Returns the exit code.
int runSearchProvider(int& argc, char** argv, const std::vector<std::string>& arguments);

} // namespace tolm
