#include "OpenFolderLookup.h"

#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "FolderOpener.h"
#include "LineMatcher.h"
#include "ListStream.h"
#include "MessageBoxService.h"
#include "WindowsDirectory.h"

#include <array>
#include <optional>

namespace tolm {

// One lookup. The search order has two halves: After, the lines from the one after the cursor
// line to the end of the list, and Before, the first line round to the cursor line itself
// (empty without a cursor line). Each pass reads After from where the stream stands, then
// opens the list again and reads Before; without a cursor line it opens the list again (unless
// it was just opened) and reads After, the whole list.
class OpenFolderLookup::Search {
public:
    Search(OpenFolderLookup& lookup, const std::string& text, bool useExplorer)
        : m_lookup(lookup)
        , m_text(text)
        , m_useExplorer(useExplorer)
        , m_list(lookup.m_listPath)
        , m_matchers { LineMatcher(text, LineMatcher::Rule::NameEquals, LineLimit),
            LineMatcher(text, LineMatcher::Rule::NameContains, LineLimit),
            LineMatcher(text, LineMatcher::Rule::LineContains, LineLimit) }
    { }

    int run();

private:
    enum class Outcome { NoMatch, Opened, Cancelled, ReopenFailed };
    enum Half { After = 0, Before = 1 };
    static constexpr int Passes = 3;
    using Seen = std::array<bool, Passes>;

    void findCursorLine();
    Outcome runPass(int pass);
    Outcome readHalf(int pass, Half half);
    Outcome examine(int pass, std::string_view lines);
    Outcome offer(const std::string& path);
    bool reopen();
    void advanceToStart();
    // Notes in seen which of the passes from `from` on have a match in lines.
    void look(std::string_view lines, int from, Seen& seen) const;
    void learn(Half half, int from, const Seen& seen);
    bool skippable(int pass, Half half) const
    {
        return m_lookup.m_skipReads && m_known[pass][half] && !m_seen[pass][half];
    }

    OpenFolderLookup& m_lookup;
    const std::string& m_text;
    bool m_useExplorer;
    ListStream m_list;
    std::array<LineMatcher, Passes> m_matchers;
    size_t m_start = 0; // the number of the line after the cursor line; 0 without one
    bool m_fresh = true; // the stream stands at the first line of a new open
    bool m_behind = false; // it stands at the first line but should stand at line m_start
    FileIdentity m_identity;
    std::array<std::array<bool, 2>, Passes> m_known {};
    std::array<std::array<bool, 2>, Passes> m_seen {};
};

namespace {
void inform(MessageBoxService& boxes, const std::string& text)
{
    boxes.show(BoxKind::Information, text, BoxButtons::Ok);
}
} // namespace

void OpenFolderLookup::Search::look(std::string_view lines, int from, Seen& seen) const
{
    // A match of a stricter pass is a match of every looser one, so the loosest is tried first
    // and a run without it is done with at once.
    for (int pass = Passes - 1; pass >= from; --pass) {
        if (!seen[pass] && !(seen[pass] = m_matchers[pass].find(lines, lines.data()).has_value()))
            return;
    }
}

void OpenFolderLookup::Search::learn(Half half, int from, const Seen& seen)
{
    for (int pass = from; pass < Passes; ++pass) {
        m_known[pass][half] = true;
        m_seen[pass][half] = seen[pass];
    }
}

bool OpenFolderLookup::Search::reopen()
{
    if (!m_list.open())
        return false;
    m_fresh = true;
    m_behind = false;
    if (!(m_list.identity() == m_identity)) {
        // Another list now: what was learnt about the old one does not hold for it.
        m_identity = m_list.identity();
        m_known = {};
    }
    return true;
}

// Reads the list from the top to find the first line that equals the cursor.
void OpenFolderLookup::Search::findCursorLine()
{
    std::optional<std::string> cursor = m_lookup.m_settings.readCursor();
    if (!cursor)
        return;
    LineMatcher matcher(*cursor, LineMatcher::Rule::LineEquals, LineLimit);
    Seen seen {};
    size_t index = 0;
    std::string_view block;
    m_fresh = false;
    while (m_list.nextBlock(block)) {
        if (std::optional<LineMatcher::Found> found = matcher.find(block, block.data())) {
            look(block.substr(0, size_t(found->next - block.data())), 0, seen);
            index += LineMatcher::countLines(
                block.substr(0, size_t(found->line.data() - block.data())));
            m_list.giveBack(block, found->next);
            m_start = index + 1;
            learn(Before, 0, seen);
            return;
        }
        look(block, 0, seen);
        index += LineMatcher::countLines(block);
    }
    learn(After, 0, seen); // no cursor line: the whole list was read
}

// A matching line: opens its folder, or asks what to do when the folder is gone.
OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::offer(const std::string& path)
{
    FolderOpener opener(
        m_lookup.m_boxes, m_lookup.m_commands, m_lookup.m_drives, m_lookup.m_settings);
    switch (opener.open(m_text, path, m_useExplorer, [this] { m_list.close(); })) {
    case FolderOpener::Outcome::Opened:
        return Outcome::Opened;
    case FolderOpener::Outcome::Ignored:
        return Outcome::NoMatch;
    case FolderOpener::Outcome::Cancelled:
        break;
    }
    m_list.close();
    return Outcome::Cancelled;
}

OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::examine(
    int pass, std::string_view lines)
{
    const char* from = lines.data();
    while (std::optional<LineMatcher::Found> found = m_matchers[pass].find(lines, from)) {
        Outcome outcome = offer(std::string(found->line));
        if (outcome != Outcome::NoMatch)
            return outcome;
        from = found->next;
    }
    return Outcome::NoMatch;
}

// Moves a stream that stands at the first line on to line m_start.
void OpenFolderLookup::Search::advanceToStart()
{
    size_t index = 0;
    std::string_view block;
    while (index < m_start && m_list.nextBlock(block)) {
        size_t lines = LineMatcher::countLines(block);
        if (index + lines > m_start)
            m_list.giveBack(block, LineMatcher::afterLines(block, m_start - index));
        index += lines;
    }
    m_behind = false;
}

OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::readHalf(int pass, Half half)
{
    if (skippable(pass, half)) {
        // Not read, but the stream counts as having gone through the half.
        if (half == After)
            m_fresh = false;
        else
            m_behind = true;
        return Outcome::NoMatch;
    }
    if (half == After && m_behind)
        advanceToStart();
    m_fresh = false;
    Seen seen {};
    std::string_view block;
    size_t index = 0;
    while ((half == After || index < m_start) && m_list.nextBlock(block)) {
        if (half == Before) {
            size_t lines = LineMatcher::countLines(block);
            if (index + lines > m_start) {
                // Stop after the cursor line; the next pass goes on from the line after it.
                const char* next = LineMatcher::afterLines(block, m_start - index);
                m_list.giveBack(block, next);
                block = block.substr(0, size_t(next - block.data()));
                lines = m_start - index;
            }
            index += lines;
        }
        // Every pass matches only lines that the loosest one matches: a run without the text
        // holds nothing for this pass or a later one.
        if (!m_matchers[Passes - 1].find(block, block.data()))
            continue;
        // Learn from the run before offering: an open or a Cancel closes the list under it.
        if (m_lookup.m_skipReads)
            look(block, pass + 1, seen);
        if (Outcome outcome = examine(pass, block); outcome != Outcome::NoMatch)
            return outcome;
    }
    learn(half, pass + 1, seen);
    return Outcome::NoMatch;
}

OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::runPass(int pass)
{
    if (m_start == 0) {
        if (!m_fresh && !reopen())
            return Outcome::ReopenFailed;
        return readHalf(pass, After);
    }
    if (Outcome outcome = readHalf(pass, After); outcome != Outcome::NoMatch)
        return outcome;
    if (!reopen())
        return Outcome::ReopenFailed;
    return readHalf(pass, Before);
}

int OpenFolderLookup::Search::run()
{
    if (!m_list.open()) {
        inform(m_lookup.m_boxes, "You must scan your drives first ");
        return Done;
    }
    m_identity = m_list.identity();
    findCursorLine();
    for (int pass = 0; pass < Passes; ++pass) {
        switch (runPass(pass)) {
        case Outcome::Opened:
            return Done;
        case Outcome::Cancelled:
            return Cancelled;
        case Outcome::ReopenFailed:
            inform(m_lookup.m_boxes, "DAT file access problem ! ");
            return Done;
        case Outcome::NoMatch:
            break;
        }
    }
    m_list.close();
    inform(m_lookup.m_boxes, "No Such Thing As " + m_text + ".");
    return Done;
}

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

int OpenFolderLookup::run(const std::string& text, bool useExplorer)
{
    return Search(*this, text, useExplorer).run();
}

} // namespace tolm
