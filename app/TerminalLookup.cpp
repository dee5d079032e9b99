#include "TerminalLookup.h"

#include "DriveMap.h"
#include "FileSystem.h"
#include "FolderQuery.h"
#include "SettingsFile.h"
#include "StderrMessageBox.h"
#include "SystemCommandLine.h"
#include "TerminalOutput.h"
#include "WindowsDirectory.h"

namespace tolm {

TerminalLookup::TerminalLookup(
    const DriveMap& drives, TerminalOutput& output, std::string windowsDirectory)
    : m_drives(drives)
    , m_output(output)
    , m_listPath(joinPath(windowsDirectory, "tolmwin.dat"))
    , m_settingsPath(joinPath(windowsDirectory, "tolmwin.ini"))
{ }

bool TerminalLookup::existing(const std::string& line, std::string& host)
{
    std::optional<std::string> path = m_drives.hostPath(line);
    if (path && isExistingFolder(*path)) {
        host = std::move(*path);
        return true;
    }
    m_output.message("tolmwin: passed over " + (path ? *path : line)
        + (path ? ", which the directory list holds but is no longer a folder"
                : ", which names no folder of its drive")
        + "; rescan your drives (tolmwin scanall)");
    return false;
}

int TerminalLookup::next(const std::string& text, Action action)
{
    SettingsFile settings(m_settingsPath);
    StderrMessageBox boxes;
    settings.Edit1Change(boxes);
    const std::optional<std::string> cursor = settings.readCursor();
    FolderQuery query(m_listPath);
    // Almost always the first match exists: ask for one, and for more only past folders that
    // are gone.
    size_t limit = 1;
    size_t examined = 0;
    for (;;) {
        FolderQuery::Result result = query.run(text, cursor, limit);
        if (result.status == FolderQuery::Status::NoList) {
            m_output.message(TerminalOutput::NotScannedText);
            return TerminalOutput::Trouble;
        }
        for (size_t i = examined; i < result.matches.size(); ++i) {
            const std::string& line = result.matches[i].line;
            std::string host;
            if (!existing(line, host))
                continue;
            if (action != Action::Cd) {
                SystemCommandLine commands(m_drives);
                using Verb = CommandRequest::Verb;
                commands.run({ action == Action::Explore ? Verb::Explore : Verb::Folder, line },
                    ShowMode::Normal);
            }
            settings.UpdateRecentFolders(text, line);
            m_output.result(host);
            return m_output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
        }
        if (result.matches.size() < limit)
            break;
        examined = result.matches.size();
        limit *= 4;
    }
    m_output.message(TerminalOutput::noSuchThing(text));
    return TerminalOutput::NoMatch;
}

int TerminalLookup::query(const std::string& text)
{
    const std::optional<std::string> cursor = SettingsFile(m_settingsPath).readCursor();
    FolderQuery::Result result = FolderQuery(m_listPath).run(text, cursor);
    if (result.status == FolderQuery::Status::NoList) {
        m_output.message(TerminalOutput::NotScannedText);
        return TerminalOutput::Trouble;
    }
    size_t printed = 0;
    for (const FolderQuery::Match& match : result.matches) {
        std::string host;
        if (existing(match.line, host)) {
            m_output.result(host);
            ++printed;
        }
    }
    if (!m_output.finish())
        return TerminalOutput::Trouble;
    if (printed == 0) {
        m_output.message(TerminalOutput::noSuchThing(text));
        return TerminalOutput::NoMatch;
    }
    return TerminalOutput::Done;
}

} // namespace tolm
