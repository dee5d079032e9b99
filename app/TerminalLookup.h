#pragma once

#include <string>

namespace tolm {

class DriveMap;
class FolderPresence;
class ProcessOpener;
class ShellPath;
class TerminalOutput;

// The open-folder lookup from the terminal: the folders that match a text in the lookup's order
// (FolderQuery), a listed folder that is gone passed over with a line on standard error, as an
// Ignore at the window's dialog would. A "/" in the text stands for the list's "\".
class TerminalLookup {
public:
    // None is owned; all must outlive the lookup. windowsDirectory holds the list and the
    // settings file.
    TerminalLookup(const DriveMap& drives, TerminalOutput& output, std::string windowsDirectory,
        const ShellPath& shellPath, const ProcessOpener& opener);

    enum class Action { Cd, Open, Explore };

    // cd and open: a text that names an existing directory (ShellPath) is that directory, with
    // no lookup and nothing recorded. Else the first listed folder that still exists, opened
    // (verb folder, or explore) for Open and Explore; the settings file is created first when
    // missing and records the text and the folder afterwards, as a Start does. Prints the
    // folder. An opener that cannot be started is an error, and nothing is recorded. Returns
    // the exit status.
    int next(const std::string& text, Action action);

    // query: every listed folder that still exists, in the lookup's order, pass by pass, each
    // printed as soon as it is found; changes nothing.
    int query(const std::string& text);

    // The text as the list writes it: "/" as "\".
    static std::string listText(std::string text);

private:
    // Gives the host path of line (into host, whose buffer is reused) when it names an existing
    // folder; else reports it. Asks
    // presence when given, else the file system directly.
    bool existing(std::string_view line, std::string& host, FolderPresence* presence = nullptr);
    int opened(const std::string& host, const std::string& failure);

    const DriveMap& m_drives;
    TerminalOutput& m_output;
    std::string m_listPath;
    std::string m_settingsPath;
    const ShellPath& m_shellPath;
    const ProcessOpener& m_opener;
};

} // namespace tolm
