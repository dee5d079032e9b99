/*
 * Streams the directory list through a LineReader, maps each line to a host folder, searches that
 * folder and sends the matching names to the sink as full entries. Memory use does not grow with
 * the list, as one line and one entry buffer are held at a time. A kill is noticed per line, per
 * found name and in an interrupted read; JobKilled then unwinds through run(), past the closing
 * sink calls.
 */
#include "FindJob.h"

#include "DirectorySearch.h"
#include "DriveMap.h"
#include "FindSink.h"
#include "IoError.h"
#include "KillPoint.h"
#include "LineReader.h"
#include "ListFile.h"
#include "WildcardMask.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tolm {

namespace {

constexpr std::size_t RootLineLength = 3; // "C:\"

LineReader::Refill readerOf(int fd)
{
    // Holds just the descriptor number, so the ListFile it came from must stay open as long as the
    // reader is used. A result of 0 tells the reader that the file has ended.
    return [fd](char* buffer, std::size_t capacity) -> std::size_t {
        for (;;) {
            ssize_t n = ::read(fd, buffer, capacity);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw IoError(
                    std::string("Cannot read the directory list: ") + std::strerror(errno));
            // A signal interrupted the read: if it came from a kill, this throws; otherwise the
            // loop reads again.
            killPoint();
        }
    };
}

// A name with a backslash or a control byte cannot be written as an entry: it would name
// another path (or break the line) when the entry is acted on, so it is not reported, as the
// scanner leaves such folders out of the list.
bool fitsInEntry(std::string_view name)
{
    for (char c : name) {
        // Compared unsigned, so that bytes from 0x80 up pass: as a signed char, 0xC3 would be
        // negative and count as a control byte.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\')
            return false;
    }
    return true;
}

} // namespace

FindJob::FindJob(
    const DriveMap& drives, DirectorySearch& search, FindSink& sink, std::uint64_t capacity)
    : m_drives(drives)
    , m_search(search)
    , m_sink(sink)
    , m_capacity(capacity)
{ }

// Tells a list that cannot be opened (no value) from an empty one (0).
std::optional<std::uint64_t> FindJob::countLines(const std::string& listPath)
{
    ListFile list = ListFile::openForReading(listPath);
    if (!list.isOpen())
        return std::nullopt;
    LineReader reader(readerOf(list.fd()));
    std::uint64_t count = 0;
    std::string_view line;
    while (reader.next(line))
        ++count;
    return count;
}

std::string FindJob::matchesText(std::uint64_t count)
{
    return "Matches Found: " + std::to_string(count);
}

// The list is opened into the caller's listFile, so it stays open after run() returns, until the
// caller closes or replaces it.
void FindJob::run(const std::string& listPath, std::string_view maskText, ListFile& listFile)
{
    m_sink.jobStarted();
    listFile = ListFile::openForReading(listPath);
    if (!listFile.isOpen()) {
        m_sink.showMessage(BoxKind::Plain, BusyText);
        return;
    }
    m_sink.showResultsWindow();
    std::uint64_t matches = 0;
    m_sink.setMatchCount(matches);

    const WildcardMask mask(maskText);
    LineReader reader(readerOf(listFile.fd()));
    std::string entry;
    bool full = false;
    std::string_view line;
    while (reader.next(line)) {
        killPoint();
        m_sink.setStatus("");
        m_sink.stepProgress();
        m_sink.setStatus("Working");
        // Tested after the progress step, so the bar still advances over the whole list when
        // nothing can match.
        if (mask.matchesNothing())
            continue;
        std::optional<std::string> folder = m_drives.hostPath(line);
        if (!folder)
            continue;
        const bool root = line.size() == RootLineLength;
        entry.assign(line);
        // A root line already ends in a backslash. "C:\DOS" gets one, which makes prefix 7, and
        // each match is then written over the previous name from that position.
        if (!root)
            entry += '\\';
        const std::size_t prefix = entry.size();
        m_search.search(*folder, root, [&](std::string_view name) {
            killPoint();
            if (!mask.matches(name) || !fitsInEntry(name))
                return true;
            // Checked before adding, so exactly m_capacity matches is still a complete result:
            // with a capacity of 2, the third match sets full and is not added.
            if (matches >= m_capacity) {
                full = true;
                return false;
            }
            entry.resize(prefix);
            entry.append(name);
            m_sink.addResult(entry);
            m_sink.setMatchCount(++matches);
            return true;
        });
        // The search callback can end only its own folder; this ends the walk of the list. The
        // results so far stay, without the "Done" status or the progress reset.
        if (full) {
            m_sink.showMessage(BoxKind::Error, TooManyText);
            return;
        }
    }
    m_sink.setStatus("Done");
    m_sink.resetProgress();
    m_sink.focusResults();
}

} // namespace tolm
