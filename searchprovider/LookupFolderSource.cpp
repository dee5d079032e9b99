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
    const std::string& text, size_t limit, const Usable& usable)
{
    // A scan may have replaced the list, and its map, since the last search.
    m_drives.reread();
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
        if (usable) {
            std::optional<std::string> host = m_drives.hostPath(line);
            if (!host || !usable(*host))
                return false;
        }
        if (refused >= RefusalBudget || exists(line))
            return true;
        ++refused;
        return false;
    });
    // Two lines can name one folder (c:\a appended beside C:\a, or drives on nested
    // directories); only the first counts, so a search that lost places to seconds is run
    // again with as many more places, a few times at most: such lines are rare.
    std::vector<Match> found;
    size_t places = limit;
    for (int round = 0; round < 4; ++round) {
        FolderQuery::Result result = query.run(text, m_settings.readCursor(), places);
        if (result.status == FolderQuery::Status::NoList)
            return std::nullopt;
        found.clear();
        std::set<std::string> seen;
        size_t seconds = 0;
        for (FolderQuery::Match& match : result.matches) {
            std::optional<std::string> host = m_drives.hostPath(match.line);
            if (!host || !isExistingFolder(*host))
                continue;
            if (!seen.insert(*host).second) {
                ++seconds;
                continue;
            }
            if (found.size() < limit)
                found.push_back({ std::move(match.line), std::move(*host), match.pass });
        }
        if (found.size() >= limit || seconds == 0 || result.matches.size() < places)
            break;
        places += seconds;
        refused = 0;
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
