/*
 * Opens a listed folder in fixed steps: find its host path, check that it exists, repair the
 * settings if the policy asks, request the window, run the callback, store the folder. The policy
 * decides the answers where callers differ, and each early return comes before the store, so the
 * recent folders then stay without this entry.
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
    : FolderOpener(boxes, drives, settings, { askWith(boxes), startWith(commands) })
{ }

FolderOpener::FolderOpener(
    MessageBoxService& boxes, const DriveMap& drives, const SettingsFile& settings, Policy policy)
    : m_boxes(boxes)
    , m_drives(drives)
    , m_settings(settings)
    , m_policy(std::move(policy))
{ }

FolderOpener::Answer FolderOpener::askWith(MessageBoxService& boxes)
{
    // Holds boxes by reference, so boxes must outlive the returned function.
    return [&boxes](const std::string& line, const std::optional<std::string>&) {
        BoxAnswer answer = boxes.show(
            BoxKind::Plain, OpenFolderLookup::invalidFolderText(line), BoxButtons::CancelIgnore);
        return answer == BoxAnswer::Ignore ? Outcome::Ignored : Outcome::Cancelled;
    };
}

FolderOpener::Request FolderOpener::startWith(CommandLineService& commands)
{
    return [&commands](const CommandRequest& request) -> std::optional<std::string> {
        commands.run(request, ShowMode::Normal);
        // Without a reported problem, open() never ends in NotStarted under this request.
        return std::nullopt;
    };
}

FolderOpener::Result FolderOpener::open(const std::string& text, const std::string& path,
    bool useExplorer, const std::function<void()>& afterRequest) const
{
    std::optional<std::string> host = m_drives.hostPath(path);
    // A drive whose filesystem has gone: its folders are passed over without a word each.
    if (!host && !path.empty() && !m_drives.goneText(path[0]).empty())
        return { m_policy.whenDriveGone ? m_policy.whenDriveGone(path, host) : Outcome::Ignored };
    if (!host || !isExistingFolder(*host))
        return { m_policy.whenGone(path, host) };
    // Not before: a lookup that finds nothing to open leaves the file alone.
    if (m_policy.repairsSettings)
        m_settings.Edit1Change(m_boxes);
    if (m_policy.request) {
        using Verb = CommandRequest::Verb;
        // A problem returns before afterRequest has run, so the caller's callback is skipped as
        // well.
        std::optional<std::string> problem
            = m_policy.request({ useExplorer ? Verb::Explore : Verb::Folder, path });
        if (problem)
            return { Outcome::NotStarted, {}, std::move(*problem) };
    }
    if (afterRequest)
        afterRequest();
    // path becomes the stored cursor, text the recent entry. If this throws, the window has
    // already been requested.
    m_settings.UpdateRecentFolders(text, path);
    return { Outcome::Opened, std::move(*host) };
}

} // namespace tolm
