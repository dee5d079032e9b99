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
    , m_opener(m_boxes, drives, m_settings,
          { FolderOpener::askWith(m_boxes), FolderOpener::startWith(commands), true })
{ }

std::optional<std::vector<FolderSource::Match>> LookupFolderSource::matches(
    const std::string& text, size_t limit)
{
    FolderQuery query(m_listPath);
    auto exists = [this](std::string_view line) {
        std::optional<std::string> host = m_drives.hostPath(line);
        return host && isExistingFolder(*host);
    };
    // A vanished folder leaves its place to the next match; but on a list that is mostly gone
    // (a drive removed since the scan) checking every match would take the whole read, so after
    // RefusalBudget refusals the rest pass unchecked here and are checked below instead.
    size_t refused = 0;
    query.setAccept([&](std::string_view line) {
        if (refused >= RefusalBudget || exists(line))
            return true;
        ++refused;
        return false;
    });
    FolderQuery::Result result = query.run(text, m_settings.readCursor(), limit);
    if (result.status == FolderQuery::Status::NoList)
        return std::nullopt;
    std::vector<Match> found;
    std::set<std::string> seen; // two drives may name nested directories
    for (FolderQuery::Match& match : result.matches) {
        std::optional<std::string> host = m_drives.hostPath(match.line);
        if (host && isExistingFolder(*host) && seen.insert(*host).second)
            found.push_back({ std::move(match.line), std::move(*host), match.pass });
    }
    return found;
}

bool LookupFolderSource::open(const std::string& hostPath, const std::string& text, bool explore)
{
    std::optional<std::string> line = HostPathLine::find(m_listPath, m_drives, hostPath);
    if (!line)
        return false;
    return m_opener.open(text, *line, explore).outcome == FolderOpener::Outcome::Opened;
}

} // namespace tolm
