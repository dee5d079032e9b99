#include "OpenFolderLookup.h"

#include "CommandLineService.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "FolderOpener.h"
#include "LineMatcher.h"
#include "ListStream.h"
#include "LookupHits.h"
#include "MessageBoxService.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace tolm {

// One lookup. The search order has two halves: After, the lines from the one after the cursor
// line to the end of the list, and Before, the first line round to the cursor line itself
// (empty without a cursor line). Each pass reads After from where the stream stands, then
// opens the list again and reads Before; without a cursor line it opens the list again (unless
// it was just opened) and reads After, the whole list.
//
// Every read also notes, for the later passes, where in the half their first matching line
// lies, or that there is none. A later pass in the same file then goes straight to that line,
// or does not read the half at all; it still closes and opens the list where it would.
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
    static constexpr int Passes = 3;
    static constexpr std::uint64_t NoLine = std::numeric_limits<std::uint64_t>::max();

    // What a read of a half showed for one pass: the offset of its first matching line.
    struct Known {
        bool known = false;
        std::uint64_t first = NoLine;
    };
    using HalfKnown = std::array<Known, Passes>;

    void findCursorLine();
    Outcome runPass(int pass);
    Outcome readHalf(int pass, Half half);
    Outcome offer(const std::string& path);
    bool reopen();
    void goToStart();
    // Notes the first line of each pass in `learning` (bits) that lines hold.
    void learnIn(std::string_view lines, unsigned& learning, HalfKnown& into);
    static void learnNone(unsigned learning, HalfKnown& into);
    // The stream reads the file that the lookup first opened: its offsets hold.
    bool sameFile() const { return m_list.identity() == m_identity; }

    OpenFolderLookup& m_lookup;
    const std::string& m_text;
    bool m_useExplorer;
    ListStream m_list;
    LookupHits m_hits;
    size_t m_start = 0; // the number of the line after the cursor line; 0 without one
    std::uint64_t m_startOffset = 0; // where that line begins in the first file
    bool m_fresh = true; // the stream stands at the first line of a new open
    FileIdentity m_identity; // of the first file
    std::array<HalfKnown, 2> m_known {};
};

namespace {
void inform(MessageBoxService& boxes, const std::string& text)
{
    boxes.show(BoxKind::Information, text, BoxButtons::Ok);
}

constexpr unsigned bit(int pass)
{
    return 1u << pass;
}
} // namespace

void OpenFolderLookup::Search::learnIn(std::string_view lines, unsigned& learning, HalfKnown& into)
{
    const char* from = lines.data();
    while (learning) {
        std::optional<LookupHits::Hit> hit = m_hits.find(lines, from, learning);
        if (!hit)
            return;
        for (int pass = 0; pass < Passes; ++pass) {
            if (hit->passes & bit(pass))
                into[pass] = { true, m_list.offsetOf(hit->line.data()) };
        }
        learning &= ~hit->passes;
        from = hit->next;
    }
}

void OpenFolderLookup::Search::learnNone(unsigned learning, HalfKnown& into)
{
    for (int pass = 0; pass < Passes; ++pass) {
        if (learning & bit(pass))
            into[pass] = { true, NoLine };
    }
}

bool OpenFolderLookup::Search::reopen()
{
    if (!m_list.open())
        return false;
    m_fresh = true;
    return true;
}

// Reads the list from the top to find the first line that equals the cursor. An empty cursor
// (a fresh settings file) is no cursor: no line of a list is empty.
void OpenFolderLookup::Search::findCursorLine()
{
    std::optional<std::string> cursor = m_lookup.m_settings.readCursor();
    if (!cursor || cursor->empty())
        return;
    LineMatcher matcher(*cursor, LineMatcher::Rule::LineEquals, LineLimit);
    unsigned learning = m_lookup.m_skipReads ? LookupHits::AllPasses : 0;
    HalfKnown known {};
    size_t index = 0;
    std::string_view block;
    m_fresh = false;
    while (m_list.nextBlock(block)) {
        if (std::optional<LineMatcher::Found> found = matcher.find(block, block.data())) {
            learnIn(block.substr(0, size_t(found->next - block.data())), learning, known);
            index += LineMatcher::countLines(
                block.substr(0, size_t(found->line.data() - block.data())));
            m_start = index + 1;
            m_list.giveBack(block, found->next);
            // Where the next line begins; an LF after the run's last CR is not part of it.
            std::string_view rest;
            if (!m_list.nextBlock(rest))
                m_startOffset = std::uint64_t(std::max<std::int64_t>(m_identity.size, 0));
            else {
                m_startOffset = m_list.offsetOf(rest.data());
                m_list.giveBack(rest, rest.data());
            }
            learnNone(learning, known);
            m_known[Before] = known;
            return;
        }
        learnIn(block, learning, known);
        index += LineMatcher::countLines(block);
    }
    // No cursor line: the whole list, read here, is the half After.
    learnNone(learning, known);
    m_known[After] = known;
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

// Puts the stream at the line after the cursor line: at its offset in the first file, else
// (the list was replaced meanwhile) by counting lines from the top.
void OpenFolderLookup::Search::goToStart()
{
    if (sameFile()) {
        m_list.seek(m_startOffset);
        return;
    }
    m_list.seek(0);
    size_t index = 0;
    std::string_view block;
    while (index < m_start && m_list.nextBlock(block)) {
        size_t lines = LineMatcher::countLines(block);
        if (index + lines > m_start)
            m_list.giveBack(block, LineMatcher::afterLines(block, m_start - index));
        index += lines;
    }
}

OpenFolderLookup::Search::Outcome OpenFolderLookup::Search::readHalf(int pass, Half half)
{
    m_fresh = false;
    // What was learnt holds only for the file it was learnt in; a replaced list is read plainly.
    const bool informed = m_lookup.m_skipReads && sameFile();
    const Known mine = informed ? m_known[half][pass] : Known {};
    if (mine.known && mine.first == NoLine)
        return Outcome::NoMatch; // not read, but the stream counts as having gone through it
    if (mine.known)
        m_list.seek(mine.first);
    else if (half == After && m_start > 0)
        goToStart();
    else
        m_list.seek(0);
    // Read from the start of the half, the read shows the later passes what it holds for them.
    unsigned learning = 0;
    if (informed && !mine.known) {
        for (int later = pass + 1; later < Passes; ++later) {
            if (!m_known[half][later].known)
                learning |= bit(later);
        }
    }
    const unsigned self = bit(pass);
    std::string_view block;
    size_t index = 0;
    bool last = false;
    while (!last && m_list.nextBlock(block)) {
        if (half == Before) {
            // Stop after the cursor line; the next pass goes on from the line after it.
            const char* next = nullptr;
            if (sameFile()) {
                const std::uint64_t at = m_list.offsetOf(block.data());
                if (at + block.size() >= m_startOffset)
                    next = block.data() + std::min<std::uint64_t>(m_startOffset - at, block.size());
            } else {
                size_t lines = LineMatcher::countLines(block);
                if (index + lines >= m_start)
                    next = LineMatcher::afterLines(block, m_start - index);
                index += lines;
            }
            if (next) {
                m_list.giveBack(block, next);
                block = block.substr(0, size_t(next - block.data()));
                last = true;
            }
        }
        const char* from = block.data();
        while (std::optional<LookupHits::Hit> hit = m_hits.find(block, from, self | learning)) {
            // Learn before offering: an open or a Cancel closes the list under it.
            for (int later = pass + 1; later < Passes; ++later) {
                if (hit->passes & learning & bit(later))
                    m_known[half][later] = { true, m_list.offsetOf(hit->line.data()) };
            }
            learning &= ~hit->passes;
            if (hit->passes & self) {
                if (Outcome outcome = offer(std::string(hit->line)); outcome != Outcome::NoMatch)
                    return outcome;
            }
            from = hit->next;
        }
    }
    learnNone(learning, m_known[half]);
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

OpenFolderLookup::Result OpenFolderLookup::Search::run()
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
