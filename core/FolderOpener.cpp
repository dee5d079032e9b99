#include "FolderOpener.h"

#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"

#include <unistd.h>

namespace tolm {

FolderOpener::FolderOpener(
    CommandLineService& commands, const DriveMap& drives, SettingsFile settings)
    : m_commands(commands)
    , m_drives(drives)
    , m_settings(std::move(settings))
{ }

std::optional<std::string> FolderOpener::existingFolder(const std::string& line) const
{
    std::optional<std::string> host = m_drives.hostPath(line);
    if (!host || !isExistingFolder(*host))
        return std::nullopt;
    return host;
}

bool FolderOpener::show(const std::string& line, bool explore) const
{
    if (!existingFolder(line))
        return false;
    m_commands.run((explore ? "explorer /e," : "explorer ") + line, ShowMode::Normal);
    return true;
}

void FolderOpener::record(const std::string& text, const std::string& line) const
{
    // Without the window having run there is no file yet; the window would create it first.
    if (::access(m_settings.path().c_str(), F_OK) != 0)
        m_settings.writeLines(SettingsFile::freshLines());
    m_settings.UpdateRecentFolders(text, line);
}

bool FolderOpener::open(const std::string& line, const std::string& text, bool explore) const
{
    if (!show(line, explore))
        return false;
    record(text, line);
    return true;
}

} // namespace tolm
