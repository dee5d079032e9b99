#include "OpenFolderLookup.h"

#include "BeforeHalfEnd.h"
#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "FirstLineWatch.h"
#include "FolderOpener.h"
#include "IndexTexts.h"
#include "LineAfterCursor.h"
#include "LineMatcher.h"
#include "ListStream.h"
#include "LookupHits.h"
#include "MessageBoxService.h"
#include "PassFirstLines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace tolm {

// One lookup. The search order has two halves: After, the lines from the one after the cursor
// line to the end of the list, and Before, the first line round to the cursor line itself
// (empty without a cursor line). Each pass reads After from where the stream stands, then
// opens the list again and reads Before; without a cursor line it opens the list again (unless
// it was just opened) and reads After, the whole list.
//
// Every read from the start of a half also notes, for the later passes, where in the half their
// first matching line lies, or that there is none. A later pass in the same file then goes
// straight to that line, or does not read the half at all; it still closes and opens the list
// where it would.
class OpenFolderLookup::Search {
public:
    Search(OpenFolderLookup& lookup, const std::string& text, bool useExplorer)
        : m_lookup(lookup)
        , m_text(text)
        , m_useExplorer(useExplorer)
        , m_list(lookup.m_listPath)
        , m_hits(text, LineLimit)
    { }

    Result run();

private:
    enum class Outcome { NoMatch, Opened, Cancelled, ReopenFailed };
    enum Half { After = 0, Before = 1 };
    static constexpr int Passes = PassFirstLines::Passes;
    static constexpr unsigned OfferNone = 0; // a read that only notes what the lines hold

    void findCursorLine();
    std::uint64_t nextLineOffset();
    Outcome runPass(int pass);
    Outcome readHalf(int pass, Half half);
    void goToHalfStart(Half half);
    Outcome scanHalf(int pass, Half half, FirstLineWatch& watch);
    Outcome scanLines(std::string_view lines, unsigned offered, FirstLineWatch& watch);
    Outcome offer(const std::string& path);
    bool reopen();
    // The stream reads the file that the lookup first opened: its offsets hold.
    bool inFirstFile() const { return m_list.identity() == m_firstFile; }

    OpenFolderLookup& m_lookup;
    const std::string& m_text;
    bool m_useExplorer;
    ListStream m_list;
    LookupHits m_hits;
    LineAfterCursor m_lineAfterCursor;
    std::optional<std::string> m_cursor;
    bool m_justOpened = true; // the stream stands at the first line of a new open
    FileIdentity m_firstFile;
    std::array<PassFirstLines, 2> m_firstLines {}; // of the first file, by half
};

namespace {
void inform(MessageBoxService& boxes, const std::string& text)
{
    boxes.show(BoxKind::Information, text, BoxButtons::Ok);
}

constexpr unsigned passBit(int pass)
{
    return 1u << pass;
}

constexpr unsigned passesAfter(int pass)
{
    return LookupHits::AllPasses & ~((passBit(pass) << 1) - 1);
}
} // namespace

bool OpenFolderLookup::Search::reopen()
{
    if (!m_list.open())
        return false;
    m_justOpened = true;
    return true;
}

// Reads the list from the top to find the first line that equals the cursor, noting on the way
// what the lines read hold for every pass. An empty cursor (a fresh settings file) is no cursor:
// no line of a list is empty.
void OpenFolderLookup::Search::findCursorLine()
{
    const std::optional<std::string>& cursor = m_cursor;
    if (!cursor || cursor->empty())
        return;
    LineMatcher matcher(*cursor, LineMatcher::Rule::LineEquals, LineLimit);
    PassFirstLines seen;
    FirstLineWatch watch(seen, m_lookup.m_skipReads ? LookupHits::AllPasses : 0);
    size_t lines = 0;
    std::string_view block;
    m_justOpened = false;
    while (m_list.nextBlock(block)) {
        std::optional<LineMatcher::Found> found = matcher.find(block, block.data());
        if (!found) {
            scanLines(block, OfferNone, watch);
            lines += LineMatcher::countLines(block);
            continue;
        }
        const size_t cursorAt = size_t(found->line.data() - block.data());
        scanLines(block.substr(0, size_t(found->next - block.data())), OfferNone, watch);
        lines += LineMatcher::countLines(block.substr(0, cursorAt));
        m_list.giveBack(block, found->next);
        lines += m_list.skippedLines();
        m_lineAfterCursor = LineAfterCursor(lines + 1, nextLineOffset());
        watch.halfEnded();
        m_firstLines[Before] = seen;
        return;
    }
    // No cursor line: the whole list, read here, is the half After.
    watch.halfEnded();
    m_firstLines[After] = seen;
}

// Where the line that the stream gives next begins; an LF after the run's last CR is not part
// of it.
std::uint64_t OpenFolderLookup::Search::nextLineOffset()
{
    std::string_view rest;
    if (!m_list.nextBlock(rest))
        return std::uint64_t(std::max<std::int64_t>(m_firstFile.size, 0));
    const std::uint64_t offset = m_list.offsetOf(rest.data());
    m_list.giveBack(rest, rest.data());
    return offset;
}

// A matching line: opens its folder, or asks what to do when the folder is gone.
OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::offer(const std::string& path)
{
    FolderOpener opener(
        m_lookup.m_boxes, m_lookup.m_commands, m_lookup.m_drives, m_lookup.m_settings);
    switch (opener.open(m_text, path, m_useExplorer, [this] { m_list.close(); }).outcome) {
    case FolderOpener::Outcome::Opened:
        return Outcome::Opened;
    case FolderOpener::Outcome::Ignored:
        return Outcome::NoMatch;
    case FolderOpener::Outcome::Cancelled:
    case FolderOpener::Outcome::NotStarted: // the shell's requests always start
        break;
    }
    m_list.close();
    return Outcome::Cancelled;
}

void OpenFolderLookup::Search::goToHalfStart(Half half)
{
    if (half == After && m_lineAfterCursor.exists())
        m_lineAfterCursor.goTo(m_list, inFirstFile());
    else
        m_list.seek(0);
}

// One pass through one half. What was learnt of the first file spares the reads that cannot
// match and starts the others at their first matching line; a replaced list is read plainly.
OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::readHalf(int pass, Half half)
{
    m_justOpened = false;
    PassFirstLines& learnt = m_firstLines[half];
    const bool useLearnt = m_lookup.m_skipReads && inFirstFile();
    if (useLearnt && learnt.holdsNone(pass))
        return Outcome::NoMatch; // not read, but the stream counts as having gone through it
    if (useLearnt && learnt.isKnown(pass)) {
        m_list.seek(learnt.firstLine(pass));
        FirstLineWatch nothing(learnt, 0); // lines above the first one are not read
        return scanHalf(pass, half, nothing);
    }
    goToHalfStart(half);
    FirstLineWatch watch(learnt, useLearnt ? learnt.unknownAmong(passesAfter(pass)) : 0);
    return scanHalf(pass, half, watch);
}

// Reads from where the stream stands to the end of half.
OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::scanHalf(
    int pass, Half half, FirstLineWatch& watch)
{
    std::optional<BeforeHalfEnd> end;
    if (half == Before)
        end.emplace(m_lineAfterCursor, inFirstFile());
    std::string_view block;
    while (m_list.nextBlock(block)) {
        const bool last = end && end->cut(m_list, block);
        if (Outcome outcome = scanLines(block, passBit(pass), watch); outcome != Outcome::NoMatch)
            return outcome;
        if (last)
            break;
    }
    watch.halfEnded();
    return Outcome::NoMatch;
}

// Offers each line of lines that matches a pass of offered and shows watch every line that
// matches one it watches for.
OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::scanLines(
    std::string_view lines, unsigned offered, FirstLineWatch& watch)
{
    const char* from = lines.data();
    while (unsigned wanted = offered | watch.watched()) {
        std::optional<LookupHits::Hit> hit = m_hits.find(lines, from, wanted);
        if (!hit)
            break;
        // Noted before the offer: an open or a Cancel closes the list under it.
        if (hit->passes & watch.watched())
            watch.see(hit->passes, m_list.offsetOf(hit->line.data()));
        if (hit->passes & offered) {
            if (Outcome outcome = offer(std::string(hit->line)); outcome != Outcome::NoMatch)
                return outcome;
        }
        from = hit->next;
    }
    return Outcome::NoMatch;
}

OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::runPass(int pass)
{
    if (!m_lineAfterCursor.exists()) {
        if (!m_justOpened && !reopen())
            return Outcome::ReopenFailed;
        return readHalf(pass, After);
    }
    if (Outcome outcome = readHalf(pass, After); outcome != Outcome::NoMatch)
        return outcome;
    if (!reopen())
        return Outcome::ReopenFailed;
    return readHalf(pass, Before);
}

OpenFolderLookup::Result OpenFolderLookup::Search::run()
{
    m_cursor = m_lookup.m_settings.readCursor();
    m_list.useIndexFor(indexTexts(m_text, m_cursor));
    if (!m_list.open()) {
        inform(m_lookup.m_boxes, "You must scan your drives first ");
        return Done;
    }
    m_firstFile = m_list.identity();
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
    if (std::function<bool()> lookAgain = std::exchange(m_lookup.m_lookAgain, nullptr);
        lookAgain && lookAgain())
        return Search(m_lookup, m_text, m_useExplorer).run();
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

OpenFolderLookup::Result OpenFolderLookup::run(const std::string& text, bool useExplorer)
{
    return Search(*this, text, useExplorer).run();
}

} // namespace tolm
