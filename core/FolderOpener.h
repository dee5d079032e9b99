#pragma once

#include "SettingsFile.h"

#include <string>

namespace tolm {

class CommandLineService;
class DriveMap;

// Opens one folder of the directory list the way the open-folder lookup does once it has found
// it, for the callers outside the window (the terminal's words, the desktop's search): the
// folder-exists test, the command line for the file manager, then the recent folders and the
// cursor, with the fresh settings file first where there is none yet.
class FolderOpener {
public:
    // commands and drives must outlive the opener.
    FolderOpener(CommandLineService& commands, const DriveMap& drives, SettingsFile settings);

    // The host path of line when it names an existing folder inside its drive, else nothing.
    std::optional<std::string> existingFolder(const std::string& line) const;

    // Asks for line's folder ("explorer /e," with explore, else "explorer "); false, and
    // nothing asked, when it is not an existing folder.
    bool show(const std::string& line, bool explore) const;

    // After show(): UpdateRecentFolders with the typed text and the line, creating the fresh
    // settings file first when there is none. Throws IoError when the file cannot be written.
    void record(const std::string& text, const std::string& line) const;

    // show() then record(); false when nothing was opened (and nothing written).
    bool open(const std::string& line, const std::string& text, bool explore) const;

private:
    CommandLineService& m_commands;
    const DriveMap& m_drives;
    SettingsFile m_settings;
};

} // namespace tolm
