#include "LookupFolderSource.h"

#include "DriveMap.h"
#include "FileSystem.h"
#include "FolderQuery.h"
#include "HostPathLine.h"

#include <set>

namespace tolm {

LookupFolderSource::LookupFolderSource(const DriveMap& drives, CommandLineService& commands,
    std::string listPath, SettingsFile settings)
    : m_drives(drives)
    , m_listPath(std::move(listPath))
    , m_settings(std::move(settings))
    , m_opener(m_boxes, commands, drives, m_settings)
{ }

std::optional<std::vector<FolderSource::Match>> LookupFolderSource::matches(
    const std::string& text, size_t limit)
{
    const std::optional<std::string> cursor = m_settings.readCursor();
    const FolderQuery query(m_listPath);
    // Vanished folders are only found out after the read; then a longer read fills the gap.
    for (size_t asked = limit;; asked *= 4) {
        FolderQuery::Result result = query.run(text, cursor, asked);
        if (result.status == FolderQuery::Status::NoList)
            return std::nullopt;
        std::vector<Match> found;
        std::set<std::string> seen; // two drives may name nested directories
        for (FolderQuery::Match& match : result.matches) {
            std::optional<std::string> host = m_drives.hostPath(match.line);
            if (!host || !isExistingFolder(*host) || !seen.insert(*host).second)
                continue;
            found.push_back({ std::move(match.line), std::move(*host), match.pass });
            if (found.size() == limit)
                return found;
        }
        if (result.matches.size() < asked)
            return found;
    }
}

bool LookupFolderSource::open(const std::string& hostPath, const std::string& text, bool explore)
{
    std::optional<std::string> line = HostPathLine::find(m_listPath, m_drives, hostPath);
    if (!line)
        return false;
    return m_opener.open(text, *line, explore, [this] { m_settings.createWhenMissing(); })
        == FolderOpener::Outcome::Opened;
}

} // namespace tolm
