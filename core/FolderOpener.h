#pragma once

#include "SettingsFile.h"

#include <functional>
#include <string>

namespace tolm {

class CommandLineService;
class DriveMap;
class MessageBoxService;

// Opens one folder of the directory list for a typed text, as the open-folder lookup does when a
// line matches: a folder that exists is requested from the shell ("explorer " or "explorer /e,")
// and then stored with the text by UpdateRecentFolders; one that is gone gets the invalid-folder
// dialog instead and nothing is stored.
class FolderOpener {
public:
    enum class Outcome { Opened, Ignored, Cancelled };

    // None is owned; all must outlive the opener.
    FolderOpener(MessageBoxService& boxes, CommandLineService& commands, const DriveMap& drives,
        const SettingsFile& settings);

    // Opens path (a list line) for text; useExplorer is the state of "Use &Explorer when
    // opening". afterRequest runs between the shell request and the store (the lookup closes
    // its list there). Throws IoError when the settings file cannot be written.
    Outcome open(const std::string& text, const std::string& path, bool useExplorer,
        const std::function<void()>& afterRequest = {}) const;

private:
    MessageBoxService& m_boxes;
    CommandLineService& m_commands;
    const DriveMap& m_drives;
    const SettingsFile& m_settings;
};

} // namespace tolm
