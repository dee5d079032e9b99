#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tolm {

class DriveMap;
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

    // Asked once when next() or query() found nothing, before they say so: true when it put a
    // fresh list in place, which they then look in again.
    void setLookAgain(std::function<bool()> lookAgain) { m_lookAgain = std::move(lookAgain); }

    // cd and open: a text that names an existing directory (ShellPath) is that directory, with
    // no lookup and nothing recorded. Else the first listed folder that still exists, opened
    // (verb folder, or explore) for Open and Explore through FolderOpener; the settings file,
    // created or repaired just before when missing or invalid, records the text and the folder
    // afterwards, as a Start does. Prints the folder. The opener is waited for: one that cannot
    // be started or ends with a status other than 0 is an error, and nothing is recorded.
    // Returns the exit status.
    int next(const std::string& text, Action action);

    // query: every listed folder that still exists, in the lookup's order, pass by pass, each
    // printed as soon as it is found; changes nothing.
    int query(const std::string& text);
    // query --all: every listed folder that still exists, from the one after the cursor.
    int queryAll();

    // cd --picked: records folder (a host path that query printed for text, or for --all with
    // an empty text) as cd would have, after the same care for the settings file, and prints
    // it. A folder that is no directory, or lies on no drive, is an error.
    int picked(const std::string& folder, const std::string& text);

    // query --count: prints the number of lines that query would look at (every pass, the
    // same cut), without checking that their folders exist; changes nothing.
    int count(const std::string& text);

    // The text as the list writes it: "/" as "\".
    static std::string listText(std::string text);

    // The line for the folders of drive letter, whose filesystem has gone (what was there).
    static std::string goneDriveText(char letter, const std::string& gone);

private:
    // The look-again, at most once: whether it put a fresh list in place.
    bool lookAgain();
    // The list line of a host path, under the drive that would list it; none off the drives.
    std::optional<std::string> listLine(const std::string& host) const;
    // The line on standard error for a listed folder that is gone (host: none when the line
    // names no folder of its drive).
    void passOver(std::string_view line, const std::string* host);

    const DriveMap& m_drives;
    TerminalOutput& m_output;
    std::string m_listPath;
    std::string m_settingsPath;
    const ShellPath& m_shellPath;
    const ProcessOpener& m_opener;
    std::set<char> m_goneDrives; // told so far
    std::function<bool()> m_lookAgain;
};

} // namespace tolm
