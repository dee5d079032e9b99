/*
 * Runs a find over a saved directory list and reports to a sink. run() opens the list, lets
 * FindFolderLister search its folders ahead, and joins each folder line with the names found
 * there, in the list's order, until the list ends or the capacity is exceeded. countLines() is a
 * separate pass that only counts the lines of a list.
 */
#include "FindJob.h"

#include "DirectorySearch.h"
#include "DriveMap.h"
#include "FdRead.h"
#include "FindFolderLister.h"
#include "FindSink.h"
#include "IoError.h"
#include "KillPoint.h"
#include "LineMatcher.h"
#include "LineReader.h"
#include "ListFile.h"
#include "ListLine.h"
#include "WildcardMask.h"
#include "WorkerPool.h"

#include <algorithm>

namespace tolm {

namespace {

LineReader::Refill readerOf(int fd)
{
    // Only the number is captured, so the file must stay open as long as the reader is used.
    return [fd](char* buffer, std::size_t capacity) {
        return readSome(fd, buffer, capacity, "the directory list");
    };
}

} // namespace

FindJob::FindJob(const DriveMap& drives, DirectorySearch& search, FindSink& sink,
    std::uint64_t capacity, unsigned searchThreads)
    : m_drives(drives)
    , m_search(search)
    , m_sink(sink)
    , m_capacity(capacity)
    , m_searchThreads(searchThreads)
{ }

unsigned FindJob::defaultSearchThreads()
{
    // One core still gives 2 threads, 8 give 8 and 64 give 16.
    return std::clamp(WorkerPool::affinityCores(), 2u, 16u);
}

std::optional<std::uint64_t> FindJob::countLines(const std::string& listPath)
{
    ListFile list = ListFile::openForReading(listPath);
    if (!list.isOpen())
        return std::nullopt;
    LineReader reader(readerOf(list.fd()));
    std::uint64_t count = 0;
    std::string_view block;
    while (reader.nextBlock(block))
        count += LineMatcher::countLines(block);
    return count;
}

std::string FindJob::matchesText(std::uint64_t count)
{
    return "Matches Found: " + std::to_string(count);
}

void FindJob::run(const std::string& listPath, std::string_view maskText, ListFile& listFile)
{
    m_sink.jobStarted();
    // Opened into the caller's object, so the descriptor stays open when run() returns.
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
    // Declared after mask and reader, so it is destroyed first and its threads stop while the mask
    // still exists.
    FindFolderLister lister(m_drives, m_search, mask, reader, m_searchThreads);
    std::string entry;
    while (const FindFolderLister::Folder* folder = lister.next()) {
        killPoint();
        m_sink.setStatus("");
        m_sink.stepProgress();
        m_sink.setStatus("Working");
        entry.assign(folder->line);
        if (folder->line.size() != RootLineLength)
            entry += '\\';
        // For the line "C:\DOS" this is 7, with the added backslash; each name then replaces the
        // one before it.
        const std::size_t prefix = entry.size();
        for (std::size_t i = 0; i < folder->ends.size(); ++i) {
            killPoint();
            // Tested before adding, so a list that is exactly full is no error: with a capacity of
            // 3, the fourth match ends the run, without "Done".
            if (matches >= m_capacity) {
                m_sink.showMessage(BoxKind::Error, TooManyText);
                return;
            }
            entry.resize(prefix);
            entry.append(folder->name(i));
            m_sink.addResult(entry);
            m_sink.setMatchCount(++matches);
        }
    }
    m_sink.setStatus("Done");
    m_sink.resetProgress();
    m_sink.focusResults();
}

} // namespace tolm
