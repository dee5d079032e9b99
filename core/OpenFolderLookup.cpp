#include "OpenFolderLookup.h"

#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "FoldedNeedle.h"
#include "ListStream.h"
#include "MessageBoxService.h"
#include "WindowsDirectory.h"

#include <cstring>
#include <optional>

namespace tolm {

namespace {
void inform(MessageBoxService& boxes, const std::string& text)
{
    boxes.show(BoxKind::Information, text, BoxButtons::Ok);
}

// The text after the line's last backslash; nothing for a line without one.
std::optional<std::string_view> folderName(std::string_view line)
{
    const void* slash = ::memrchr(line.data(), '\\', line.size());
    if (!slash)
        return std::nullopt;
    size_t start = size_t(static_cast<const char*>(slash) - line.data()) + 1;
    return line.substr(start);
}
} // namespace

OpenFolderLookup::OpenFolderLookup(MessageBoxService& boxes, CommandLineService& commands,
    const DriveMap& drives, std::string listPath, SettingsFile settings)
    : m_boxes(boxes)
    , m_commands(commands)
    , m_drives(drives)
    , m_listPath(std::move(listPath))
    , m_settings(std::move(settings))
{ }

OpenFolderLookup::OpenFolderLookup(
    MessageBoxService& boxes, CommandLineService& commands, const DriveMap& drives)
    : OpenFolderLookup(
        boxes, commands, drives, windowsFile("tolmwin.dat"), SettingsFile::inWindowsDirectory())
{ }

std::string OpenFolderLookup::invalidFolderText(std::string_view path)
{
    std::string text(path);
    for (const char* line :
        { "This directory found in TOLMWIN.DAT ", "refers to an invalid directory. You ",
            "should rescan your drives. Press ", "CANCEL to go back and rescan,",
            "or IGNORE to continue searching ", "for other matches" }) {
        text += '\r';
        text += line;
    }
    return text;
}

bool OpenFolderLookup::matches(int pass, std::string_view line, const FoldedNeedle& needle) const
{
    if (pass == 3)
        return needle.foundIn(line);
    // A root line's empty name never matches: the typed text is not empty.
    std::optional<std::string_view> name = folderName(line);
    if (!name || name->empty())
        return false;
    return pass == 1 ? needle.equals(*name) : needle.foundIn(*name);
}

bool OpenFolderLookup::folderExists(std::string_view path) const
{
    std::optional<std::string> host = m_drives.hostPath(path);
    return host && isExistingFolder(*host);
}

OpenFolderLookup::Outcome OpenFolderLookup::runPass(ListStream& list, size_t start, int pass,
    const FoldedNeedle& needle, const std::string& text, bool useExplorer)
{
    // Returns true when the line ended the lookup (opened, or cancelled).
    Outcome outcome = Outcome::NoMatch;
    auto examine = [&](std::string_view line) {
        if (!matches(pass, line, needle))
            return false;
        std::string path(line);
        std::string commandLine = (useExplorer ? "explorer /e," : "explorer ") + path;
        if (folderExists(path)) {
            m_commands.run(commandLine, ShowMode::Normal);
            list.close();
            m_settings.UpdateRecentFolders(text, path);
            outcome = Outcome::Opened;
            return true;
        }
        BoxAnswer answer
            = m_boxes.show(BoxKind::Plain, invalidFolderText(path), BoxButtons::CancelIgnore);
        if (answer == BoxAnswer::Ignore)
            return false;
        list.close();
        outcome = Outcome::Cancelled;
        return true;
    };

    std::string_view line;
    // From the line after the cursor line to the end of the list; with no cursor line, the
    // whole list.
    if (start == 0 && !list.atStart() && !list.open())
        return Outcome::ReopenFailed;
    while (list.next(line, LineLimit)) {
        if (examine(line))
            return outcome;
    }
    if (start == 0)
        return Outcome::NoMatch;
    // Round from the first line to the cursor line itself.
    if (!list.open())
        return Outcome::ReopenFailed;
    while (list.index() < start && list.next(line, LineLimit)) {
        if (examine(line))
            return outcome;
    }
    return Outcome::NoMatch;
}

int OpenFolderLookup::run(const std::string& text, bool useExplorer)
{
    ListStream list(m_listPath);
    if (!list.open()) {
        inform(m_boxes, "You must scan your drives first ");
        return Done;
    }

    // The search order starts after the first line that equals the cursor.
    size_t start = 0;
    if (std::optional<std::string> cursor = m_settings.readCursor()) {
        FoldedNeedle cursorLine(*cursor);
        std::string_view line;
        while (list.next(line, LineLimit)) {
            if (cursorLine.equals(line)) {
                start = list.index();
                break;
            }
        }
    }

    FoldedNeedle needle(text);
    for (int pass = 1; pass <= 3; ++pass) {
        switch (runPass(list, start, pass, needle, text, useExplorer)) {
        case Outcome::Opened:
            return Done;
        case Outcome::Cancelled:
            return Cancelled;
        case Outcome::ReopenFailed:
            inform(m_boxes, "DAT file access problem ! ");
            return Done;
        case Outcome::NoMatch:
            break;
        }
    }
    list.close();
    inform(m_boxes, "No Such Thing As " + text + ".");
    return Done;
}

} // namespace tolm
