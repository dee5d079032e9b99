#pragma once

#include "FolderOpener.h"
#include "FolderSource.h"
#include "SettingsFile.h"
#include "StderrMessageBox.h"

#include <string>

namespace tolm {

class CommandLineService;
class DriveMap;

// The folders of the directory list as the open-folder lookup finds and opens them.
class LookupFolderSource : public FolderSource {
public:
    // How many vanished folders one search passes over before it stops looking at the disk.
    static constexpr size_t RefusalBudget = 200;

    // drives and commands must outlive the source.
    LookupFolderSource(const DriveMap& drives, CommandLineService& commands, std::string listPath,
        SettingsFile settings);

    // Folders that no longer exist, or whose host path would leave their drive, are passed
    // over, as the lookup's Ignore would; so is a second line of a host path already found.
    std::optional<std::vector<Match>> matches(
        const std::string& text, size_t limit, const Usable& usable) override;
    bool open(const std::string& hostPath, const std::string& text, bool explore) override;

private:
    const DriveMap& m_drives;
    std::string m_listPath;
    SettingsFile m_settings;
    StderrMessageBox m_boxes; // to the journal: a folder gone since the search, an invalid file
    FolderOpener m_opener;
};

} // namespace tolm
