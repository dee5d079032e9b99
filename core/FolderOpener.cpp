/*
 * Checks a folder by its host path, but sends the list's own spelling of it to the shell request,
 * the settings and the dialog.
 */
#include "FolderOpener.h"

#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "MessageBoxService.h"
#include "OpenFolderLookup.h"

namespace tolm {

FolderOpener::FolderOpener(MessageBoxService& boxes, CommandLineService& commands,
    const DriveMap& drives, const SettingsFile& settings)
    : m_boxes(boxes)
    , m_commands(commands)
    , m_drives(drives)
    , m_settings(settings)
{ }

FolderOpener::Outcome FolderOpener::open(const std::string& text, const std::string& path,
    bool useExplorer, const std::function<void()>& afterRequest) const
{
    std::optional<std::string> host = m_drives.hostPath(path);
    // A path that maps to no host path is treated like a folder that is gone.
    if (host && isExistingFolder(*host)) {
        using Verb = CommandRequest::Verb;
        m_commands.run({ useExplorer ? Verb::Explore : Verb::Folder, path }, ShowMode::Normal);
        if (afterRequest)
            afterRequest();
        // Comes last, so when storing fails the folder has already been requested and afterRequest
        // has run.
        m_settings.UpdateRecentFolders(text, path);
        return Outcome::Opened;
    }
    BoxAnswer answer = m_boxes.show(
        BoxKind::Plain, OpenFolderLookup::invalidFolderText(path), BoxButtons::CancelIgnore);
    // Any answer but Ignore counts as Cancelled.
    return answer == BoxAnswer::Ignore ? Outcome::Ignored : Outcome::Cancelled;
}

} // namespace tolm
