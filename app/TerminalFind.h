#pragma once

#include <string>

namespace tolm {

class DriveMap;
class TerminalOutput;

// The file finder from the terminal: the find job over the listed folders, its entries sorted as
// the results window sorts them, or as they are found, printed as host paths without the "."
// and ".." entries.
class TerminalFind {
public:
    // Neither is owned; both must outlive the find.
    TerminalFind(const DriveMap& drives, TerminalOutput& output, std::string listPath);

    // sorted: all at the end, in the results window's order; else each as soon as it is found.
    // Returns the exit status.
    int run(const std::string& mask, bool sorted);

private:
    const DriveMap& m_drives;
    TerminalOutput& m_output;
    std::string m_listPath;
};

} // namespace tolm
