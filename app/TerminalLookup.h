#pragma once

#include <string>

namespace tolm {

class DriveMap;
class TerminalOutput;

// The open-folder lookup from the terminal: the folders that match a text in the lookup's order
// (FolderQuery), a listed folder that is gone passed over with a line on standard error, as an
// Ignore at the window's dialog would.
class TerminalLookup {
public:
    // None is owned; both must outlive the lookup. windowsDirectory holds the list and the
    // settings file.
    TerminalLookup(const DriveMap& drives, TerminalOutput& output, std::string windowsDirectory);

    enum class Action { Cd, Open, Explore };

    // cd and open: the first folder that still exists, opened (verb folder, or explore) for
    // Open and Explore; the settings file is created first when missing and records the text and
    // the folder afterwards, as a Start does. Prints its host path. Returns the exit status.
    int next(const std::string& text, Action action);

    // query: every folder that still exists, in order; changes nothing.
    int query(const std::string& text);

private:
    // Gives the host path of line when it names an existing folder; else reports it.
    bool existing(const std::string& line, std::string& host);

    const DriveMap& m_drives;
    TerminalOutput& m_output;
    std::string m_listPath;
    std::string m_settingsPath;
};

} // namespace tolm
