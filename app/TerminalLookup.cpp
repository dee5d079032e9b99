/*
 * Finds folders for a typed text in the directory list and prints their host paths, stopping at
 * the first that opens, going through them all, or just counting lines. Listed folders that are
 * gone are reported on the message stream and passed over, while results go out through the same
 * output object, whose finish() turns a failed write into Trouble. A lookup that yields nothing
 * may run once more if the look-again callback brings a fresh list. A folder picked earlier goes
 * the other way, from host path back to list line, before it is recorded.
 */
#include "TerminalLookup.h"

#include "DriveMap.h"
#include "FileSystem.h"
#include "FolderOpener.h"
#include "FolderPresence.h"
#include "FolderQuery.h"
#include "KeywordFolderQuery.h"
#include "ProcessOpener.h"
#include "SettingsFile.h"
#include "ShellPath.h"
#include "StderrMessageBox.h"
#include "TerminalOutput.h"
#include "WindowsDirectory.h"

#include <algorithm>
#include <utility>

namespace tolm {

TerminalLookup::TerminalLookup(const DriveMap& drives, TerminalOutput& output,
    std::string windowsDirectory, const ShellPath& shellPath, const ProcessOpener& opener)
    : m_drives(drives)
    , m_output(output)
    , m_listPath(joinPath(windowsDirectory, "tolmwin.dat"))
    , m_settingsPath(joinPath(windowsDirectory, "tolmwin.ini"))
    , m_shellPath(shellPath)
    , m_opener(opener)
{ }

std::string TerminalLookup::listText(std::string text)
{
    return FolderQuery::listText(std::move(text));
}

// A null host means that the line could not be mapped to a host path; only then is the drive
// itself checked for being gone.
void TerminalLookup::passOver(std::string_view line, const std::string* host)
{
    // The folders of a drive whose filesystem has gone are told once for the drive.
    if (!host && !line.empty()) {
        if (std::string gone = m_drives.goneText(line[0]); !gone.empty()) {
            // Clearing bit 0x20 makes a letter upper case ('c' 0x63 becomes 'C' 0x43), so both
            // cases share one entry; insert reports false for a drive already told.
            if (m_goneDrives.insert(char(line[0] & ~0x20)).second)
                m_output.message(goneDriveText(line[0], gone));
            // Returns for a repeated drive too, or its later lines would each get the message
            // below.
            return;
        }
    }
    m_output.message("tolmwin: passed over " + (host ? *host : std::string(line))
        + (host ? ", which the directory list holds but is no longer a folder"
                : ", which names no folder of its drive")
        + "; rescan your drives (tolmwin scanall)");
}

std::string TerminalLookup::goneDriveText(char letter, const std::string& gone)
{
    return "tolmwin: passed over the folders of " + std::string { char(letter & ~0x20), ':' }
    + ", whose filesystem is no longer there (it was " + gone
        + "); rescan your drives (tolmwin scanall)";
}

int TerminalLookup::next(const std::string& typed, Action action)
{
    if (std::optional<std::string> directory = m_shellPath.directory(typed)) {
        if (action != Action::Cd) {
            const auto verb = action == Action::Explore ? CommandRequest::Verb::Explore
                                                        : CommandRequest::Verb::Folder;
            // The opener runs before the path is printed, so a failure leaves no result on the
            // output.
            if (std::optional<std::string> failure = m_opener.runOn(verb, *directory)) {
                m_output.message("tolmwin: " + *failure);
                return TerminalOutput::Trouble;
            }
        }
        m_output.result(*directory);
        return m_output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
    }
    const std::string text = listText(typed);
    const SettingsFile settings(m_settingsPath);
    StderrMessageBox boxes;
    FolderOpener::Policy policy;
    // A folder that is gone is passed over with a line, as an Ignore at the dialog would.
    policy.whenGone = [this](const std::string& line, const std::optional<std::string>& host) {
        passOver(line, host ? &*host : nullptr);
        return FolderOpener::Outcome::Ignored;
    };
    // One handler serves both cases: passOver tells them apart by the missing host and the drive
    // letter.
    policy.whenDriveGone = policy.whenGone;
    if (action != Action::Cd)
        policy.request = [this](const CommandRequest& request) { return m_opener.run(request); };
    policy.repairsSettings = true;
    // The policy is moved away here, so all its fields must be set above.
    const FolderOpener opener(boxes, m_drives, settings, std::move(policy));
    // Read once, before the loop, so that each wider query starts from the same cursor and
    // examined still points past the matches already tried.
    const std::optional<std::string> cursor = settings.readCursor();
    const KeywordFolderQuery query(m_listPath);
    // Almost always the first match exists: ask for one, and for more only past folders that
    // are gone.
    size_t limit = 1;
    size_t examined = 0;
    for (;;) {
        // Each round queries from the start with a larger limit: 1, then 4, then 16. If the single
        // first match is gone, examined becomes 1 and the second round tries indexes 1 to 3, so no
        // folder is reported twice.
        FolderQuery::Result result = query.run(text, cursor, limit);
        if (result.status == FolderQuery::Status::NoList) {
            m_output.notScanned();
            return TerminalOutput::Trouble;
        }
        for (size_t i = examined; i < result.matches.size(); ++i) {
            FolderOpener::Result opened
                = opener.open(text, result.matches[i].line, action == Action::Explore);
            switch (opened.outcome) {
            case FolderOpener::Outcome::Ignored:
            case FolderOpener::Outcome::Cancelled:
                // Goes on with the next match of the for loop, whereas the break under Opened
                // leaves only the switch and reaches the printing below.
                continue;
            case FolderOpener::Outcome::NotStarted:
                m_output.message("tolmwin: " + opened.problem);
                return TerminalOutput::Trouble;
            case FolderOpener::Outcome::Opened:
                break;
            }
            m_output.result(opened.host);
            return m_output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
        }
        // Fewer matches than asked for means that the query has no more: 3 with a limit of 4 ends
        // the search, while 4 would lead to a round with 16.
        if (result.matches.size() < limit)
            break;
        examined = result.matches.size();
        limit *= 4;
    }
    // The recursion is at most one level deep, because lookAgain() gives up its callback on the
    // first call.
    if (lookAgain())
        return next(typed, action);
    m_output.message(TerminalOutput::noSuchThing(typed));
    return TerminalOutput::NoMatch;
}

bool TerminalLookup::lookAgain()
{
    // The member is emptied before the callback runs, so any later call finds nothing to ask and
    // returns false.
    std::function<bool()> lookAgain = std::exchange(m_lookAgain, nullptr);
    return lookAgain && lookAgain();
}

int TerminalLookup::count(const std::string& typed)
{
    // An empty optional means no list; a count of 0 is still printed as a result, but ends with
    // NoMatch.
    const std::optional<size_t> lines = FolderQuery(m_listPath).count(listText(typed));
    if (!lines) {
        m_output.notScanned();
        return TerminalOutput::Trouble;
    }
    m_output.result(std::to_string(*lines));
    if (!m_output.finish())
        return TerminalOutput::Trouble;
    return *lines ? TerminalOutput::Done : TerminalOutput::NoMatch;
}

int TerminalLookup::query(const std::string& typed)
{
    const std::string text = listText(typed);
    const std::optional<std::string> cursor = SettingsFile(m_settingsPath).readCursor();
    size_t printed = 0;
    // Matches come in the list's order, pass after pass: folders are best checked in runs, each
    // one once the next is known, so that a folder that holds the next is opened for it.
    FolderPresence presence;
    std::string line, host, nextHost;
    bool waiting = false, mapped = false;
    // Prints or passes over the folder held back from the previous callback. next is the host path
    // of the line after it, empty when there is none or it could not be mapped.
    auto settle = [&](std::string_view next) {
        if (mapped && presence.exists(host, next)) {
            m_output.result(host);
            ++printed;
        } else {
            passOver(line, mapped ? &host : nullptr);
        }
    };
    FolderQuery::Status status
        = KeywordFolderQuery(m_listPath).each(text, cursor, [&](std::string_view found, int) {
              // Maps into nextHost, since host still holds the waiting folder that settle is about
              // to check.
              const bool nextMapped = m_drives.hostPathInto(found, nextHost);
              if (waiting)
                  settle(nextMapped ? std::string_view(nextHost) : std::string_view());
              // Copied because passOver may need the text after this callback has returned.
              line.assign(found);
              // Swapping avoids a copy and hands the old buffer back for the next line. For an
              // unmapped line host has no meaning; mapped guards every use of it.
              host.swap(nextHost);
              mapped = nextMapped;
              waiting = true;
              return true;
          });
    // The last line has no successor to trigger its check, so it is settled here.
    if (waiting && status == FolderQuery::Status::Done)
        settle({});
    if (status == FolderQuery::Status::NoList) {
        m_output.notScanned();
        return TerminalOutput::Trouble;
    }
    if (!m_output.finish())
        return TerminalOutput::Trouble;
    // Only a run that printed nothing is repeated, so no path can come out twice. m_goneDrives
    // outlives the run, so drives already told stay quiet.
    if (printed == 0 && lookAgain())
        return query(typed);
    if (printed == 0) {
        m_output.message(TerminalOutput::noSuchThing(typed));
        return TerminalOutput::NoMatch;
    }
    return TerminalOutput::Done;
}

int TerminalLookup::queryAll()
{
    // Every line holds a \ after its drive letter: as a text, it matches every folder, in the
    // lookup's order.
    return query("\\");
}

std::optional<std::string> TerminalLookup::listLine(const std::string& host) const
{
    // The drive with the longest root that holds the folder: a scan lists a folder under the
    // drive of its own filesystem, which is mounted deepest.
    std::optional<std::string> line;
    size_t longest = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::optional<std::string> root = m_drives.root(letter);
        if (!root)
            continue;
        // The closing slash keeps a root /mnt/data from claiming /mnt/database; adding one to host
        // as well lets the root folder itself match.
        const std::string prefix = root->ends_with('/') ? *root : *root + "/";
        if ((host + "/").starts_with(prefix) && (!line || prefix.size() > longest)) {
            longest = prefix.size();
            // For the root itself, host /mnt/data has 9 characters and the prefix 10: the min
            // gives an empty rest and a line such as D:\, where substr(10) would throw.
            line = std::string(1, letter) + ":\\"
                + listText(host.substr(std::min(prefix.size(), host.size())));
        }
    }
    // Only a line that names the folder back; "." and ".." parts name none.
    if (line && m_drives.hostPath(*line) != host)
        return std::nullopt;
    return line;
}

int TerminalLookup::picked(const std::string& given, const std::string& typed)
{
    std::string folder = given;
    // Trailing slashes go because listLine compares the path exactly; the size test keeps a lone
    // "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::optional<std::string> line = listLine(folder);
    if (!line || !isExistingFolder(folder)) {
        m_output.message("tolmwin: " + folder + " is no folder of the drives");
        return TerminalOutput::Trouble;
    }
    const SettingsFile settings(m_settingsPath);
    StderrMessageBox boxes;
    // Comes before either update, so that the settings file is seen to first. With an empty text
    // there is nothing to record beside the folder, and just the cursor is updated.
    settings.Edit1Change(boxes);
    if (typed.empty())
        settings.UpdateCursor(*line);
    else
        settings.UpdateRecentFolders(listText(typed), *line);
    m_output.result(folder);
    return m_output.finish() ? TerminalOutput::Done : TerminalOutput::Trouble;
}

} // namespace tolm
