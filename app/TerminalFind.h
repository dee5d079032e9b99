#pragma once

#include <string>

namespace tolm {

class DriveMap;
class TerminalOutput;

// The file finder from the terminal: the find job over the listed folders, its entries sorted as
// the results window sorts them, printed as host paths.
class TerminalFind {
public:
    // Neither is owned; both must outlive the find.
    TerminalFind(const DriveMap& drives, TerminalOutput& output, std::string listPath);

    // Returns the exit status.
    int run(const std::string& mask);

private:
    const DriveMap& m_drives;
    TerminalOutput& m_output;
    std::string m_listPath;
};

} // namespace tolm
