#include "DriveScanner.h"

#include "CappedReport.h"
#include "DescriptorBatch.h"
#include "Directory.h"
#include "DirectoryReader.h"
#include "FileSystem.h"
#include "IoError.h"
#include "KillPoint.h"
#include "LeafFolderProbe.h"
#include "LeafGuess.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ListIndexBuilder.h"
#include "ListIndexFeed.h"
#include "ListLine.h"
#include "ListWriter.h"
#include "MessageBoxService.h"
#include "MountTable.h"
#include "OpenSubfolder.h"
#include "ParallelFolderWalk.h"
#include "StandardError.h"
#include "SubfolderEntry.h"
#include "SubfolderVisit.h"
#include "WindowsDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace tolm {

DriveScanner::DriveScanner(DriveMap drives, std::string windowsDirectory, MessageBoxService& boxes)
    : m_drives(std::move(drives))
    , m_windowsDirectory(std::move(windowsDirectory))
    , m_boxes(boxes)
    , m_busyMessage(BusyMessage)
    , m_leftOut(std::make_unique<LeftOutFolders>())
{ }

DriveScanner::DriveScanner(DriveScanner&&) noexcept = default;
DriveScanner::~DriveScanner() = default;

void DriveScanner::setStatusCallback(StatusCallback status)
{
    m_status = std::move(status);
}

void DriveScanner::setExtraExclusions(std::vector<std::string> lines, std::string source)
{
    m_extraExclusions = std::move(lines);
    m_extraSource = std::move(source);
}

void DriveScanner::readExclusions()
{
    m_rules = ExclusionRules::fromDirectory(m_windowsDirectory);
    for (std::size_t i = 0; i < m_extraExclusions.size(); ++i)
        m_rules->addLine(m_extraExclusions[i], m_extraSource, i + 1);
    // A window that rescans every half hour says it once, not at every scan.
    CappedReport report;
    bool fileRefused = false;
    auto note = [&](const ExclusionRules::Problem& problem) {
        std::string text = problem.text();
        if (!m_reported.insert(std::hash<std::string> {}(text)).second)
            return;
        fileRefused = fileRefused || problem.line == 0;
        report.add(std::move(text));
    };
    for (const ExclusionRules::Problem& warning : m_rules->warnings())
        note(warning);
    for (const ExclusionRules::Problem& problem : m_rules->problems())
        note(problem);
    if (!report.empty())
        m_boxes.show(
            fileRefused ? BoxKind::Error : BoxKind::Information, report.text(), BoxButtons::Ok);
}

std::string DriveScanner::listPath() const
{
    return joinPath(m_windowsDirectory, "tolmwin.dat");
}

std::string DriveScanner::tempPath() const
{
    return joinPath(m_windowsDirectory, "tolmwin.tmp");
}

bool DriveScanner::ButtonXClick(DriveNumber drive, bool& first)
{
    const char letter = drive.letter();
    std::optional<std::string> root = runDrives().root(letter);
    if (!root)
        return false;
    Directory rootFolder = Directory::open(*root);
    // A root that may be entered but not listed keeps its root line, as such a folder below
    // a root keeps its folder line.
    if (!rootFolder.isOpen() && !(rootFolder.error() == EACCES && Directory::canEnter(*root)))
        return false; // not ready: the next drive starts the file instead
    if (!m_rules)
        readExclusions();

    const bool append = m_scanMode == ScanModeAppend;
    // A full run holds its temporary list from the first drive to the replacement, so that no
    // other scan, in this process or another, can write into it between two drives.
    ListFile appended;
    ListFile* file = &m_temp;
    if (append || (!first && !m_temp.isOpen())) {
        appended = ListFile::openForAppend(append ? listPath() : tempPath());
        file = &appended;
    } else if (first) {
        abandonRun();
        m_temp = ListFile::create(tempPath());
        startFeed();
    }
    first = false;
    if (!file->isOpen()) {
        if (file->status() != ListFile::Status::Busy)
            throw IoError((file == &m_temp ? "Cannot create " : "Cannot append to ")
                + (append ? listPath() : tempPath()) + ": " + std::strerror(file->error()));
        m_boxes.show(BoxKind::Error, m_busyMessage, BoxButtons::Ok);
        return true;
    }
    try {
        try {
            writeBlock(*file, letter, *root, rootFolder);
            reportLeftOut(letter);
        } catch (const std::bad_alloc&) {
            throw IoError(
                "Cannot scan " + std::string { letter, ':', '\\' } + ": " + std::strerror(ENOMEM));
        }
    } catch (...) {
        if (file == &m_temp)
            abandonRun(); // a failed or killed run leaves no temporary list behind
        throw;
    }
    if (!append)
        m_wroteBlock = true;
    else {
        writeIndex();
        storeAppendedDrive(letter);
    }
    return false;
}

unsigned DriveScanner::indexThreads() const
{
    // More threads than IndexThreads spend on joining their lists what they gain.
    const unsigned threads = m_walkThreads ? m_walkThreads : ParallelFolderWalk::defaultThreads();
    return std::min(threads, IndexThreads);
}

void DriveScanner::startFeed()
{
    if (!m_writesIndex || !m_temp.isOpen())
        return;
    try {
        m_feed
            = std::make_unique<ListIndexFeed>(m_temp.fd(), std::min(indexThreads(), FeedWorkers));
    } catch (const std::exception&) { // no thread to be had: made after the scan instead
    }
}

void DriveScanner::writeIndex()
{
    if (!m_writesIndex)
        return;
    // The list is in place and is the truth: an index that cannot be written leaves the one
    // in place, which no reader believes for the new list.
    try {
        ListIndexBuilder::buildFor(listPath(), indexThreads());
    } catch (const std::exception&) { // a full disk, too little memory
    }
}

const DriveMap& DriveScanner::runDrives()
{
    if (!m_mounts)
        m_mounts = MountTable::read();
    if (!m_runDrives) {
        m_stored.reset();
        try {
            m_stored = StoredDriveMap::read(m_windowsDirectory);
        } catch (const IoError&) {
            // Unreadable: letters as for a list without one; the scan writes it anew.
        }
        m_runDrives = m_drives.forScan(
            *m_mounts, m_stored ? &*m_stored : nullptr, m_scanMode == ScanModeAppend);
    }
    return *m_runDrives;
}

void DriveScanner::storeAppendedDrive(char letter)
{
    // A list without a stored map keeps going without one: a map of this drive alone would
    // leave every other letter naming nothing.
    if (!m_stored)
        return;
    const StoredDriveMap now = StoredDriveMap::of(*m_runDrives, *m_mounts);
    if (const StoredDriveMap::Drive* drive = now.find(letter)) {
        m_stored->put(*drive);
        m_stored->write(m_windowsDirectory);
    }
}

void DriveScanner::abandonRun()
{
    m_feed.reset(); // the index of the temporary list goes with it
    m_temp = ListFile();
    m_wroteBlock = false;
}

void DriveScanner::writeBlock(
    ListFile& file, char letter, const std::string& root, const Directory& rootFolder)
{
    prepareDrive(letter, root);
    std::string line { letter, ':', '\\' };
    ListWriter out(file);
    if (m_feed && &file == &m_temp)
        out.setWritten(
            [feed = m_feed.get()](std::string_view bytes) { feed->written(bytes.size()); });
    line.reserve(m_lineLimit + 1);
    out.appendLine(line);
    if (rootFolder.isOpen())
        writeBelowRoot(out, rootFolder, line);
    finishBlock(out);
}

std::optional<std::string> DriveScanner::beginDrive(char letter)
{
    std::optional<std::string> root = runDrives().root(letter);
    if (!root)
        return root;
    if (!m_rules)
        readExclusions();
    prepareDrive(letter, *root);
    return root;
}

void DriveScanner::prepareDrive(char letter, const std::string& root)
{
    const std::string line { letter, ':', '\\' };
    if (!m_mounts)
        m_mounts = MountTable::read();
    m_mountLines = MountLines(*m_mounts, line, root);
    const std::string realRoot = canonicalPath(root);
    std::vector<std::string> roots { root };
    if (realRoot != root)
        roots.push_back(realRoot);
    m_exclusions = FolderExclusions(*m_rules, line, roots);
    m_lineLimit = lineLimitFor(root);
    m_leftOut->clear();
}

void DriveScanner::writeBelowRoot(ListWriter& out, const Directory& rootFolder, std::string& line)
{
    // Decided for each block: the limit of open files may have changed.
    const unsigned threads = m_walkThreads ? m_walkThreads : ParallelFolderWalk::defaultThreads();
    if (threads > 1) {
        std::mutex unreadableMutex;
        ParallelFolderWalk::ScannerSide scannerSide;
        scannerSide.status = m_status;
        scannerSide.write = [&](std::string_view lines) { out.appendLines(lines); };
        scannerSide.isMountPoint = [this](const std::string& path, bool& nearMount) {
            return m_mountLines.isMountPoint(path, nearMount);
        };
        scannerSide.unreadable = [&](const std::string& folder, int error) {
            std::lock_guard lock(unreadableMutex);
            noteUnreadable(folder, error);
        };
        scannerSide.leftOut = m_leftOut.get();
        // What does not fit in memory waits beside the temporary list, on the same filesystem.
        ParallelFolderWalk(threads, m_lineLimit, m_exclusions, m_windowsDirectory)
            .run(rootFolder, line, !m_mountLines.empty(), scannerSide);
        return;
    }
    static const Below none;
    writeBelow(out, rootFolder, line, 0, none);
}

void DriveScanner::writeBelow(ListWriter& out, const Directory& folder, std::string& line,
    std::size_t depth, const Below& below, bool listed)
{
    bool nearMount = false;
    if (depth == 0)
        nearMount = !m_mountLines.empty();
    else if (m_mountLines.isMountPoint(line, nearMount))
        return; // another filesystem: listed, not entered
    if (const int err = listed ? 0 : listFolder(folder, line, depth)) {
        listingFailed(
            err, line, [this](const std::string& path, int error) { noteUnreadable(path, error); });
        return;
    }
    const LeafFolderProbe probe(folder);
    LeafGuess leaves(probe);
    DescriptorBatch closer;
    const Below* outer = std::exchange(m_below, below ? &below : nullptr);
    struct Restore {
        const Below*& below;
        const Below* outer;
        ~Restore() { below = outer; }
    } restore { m_below, outer };
    ScanFolder(out, closer, leaves, folder, line, depth, nearMount);
}

void DriveScanner::finishBlock(ListWriter& out)
{
    // A kill that came after the last folder's entries still ends the block unfinished.
    killPoint();
    out.finish();
}

std::size_t DriveScanner::lineLimitFor(std::string_view root)
{
    // "X:\" stands for the directory and the slash after it ("/" alone for the root).
    const std::size_t stands = root == "/" ? 1 : root.size() + 1;
    return stands < PathLengthLimit ? PathLengthLimit - stands + RootLineLength : RootLineLength;
}

void DriveScanner::reportLeftOut(char letter)
{
    // A window that rescans every half hour names the same folders once.
    std::string report = m_leftOut->report(letter, *m_runDrives);
    if (!report.empty() && m_reported.insert(std::hash<std::string> {}(report)).second)
        writeStandardError("tolmwin: " + report + "\n");
}

void DriveScanner::writeFolderLine(ListWriter& out, const std::string& line)
{
    if (m_status)
        m_status(line);
    out.appendLine(line);
}

int DriveScanner::listFolder(const Directory& folder, const std::string& line, std::size_t depth)
{
    while (m_listings.size() <= depth)
        m_listings.push_back(std::make_unique<Listing>());
    Listing& listing = *m_listings[depth];
    listing.names.clear();
    listing.starts.clear();
    if (!m_buffer)
        m_buffer.reset(new char[DirectoryReader::preferredBufferSize]);
    const std::size_t separator = depth == 0 ? 0 : 1; // a root line already ends in a backslash
    DirectoryReader reader(folder, m_buffer.get(), DirectoryReader::preferredBufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isSubfolderWithLine(
                reader, entry, line, separator, m_lineLimit, m_exclusions, m_leftOut.get()))
            continue;
        listing.starts.push_back(listing.names.size());
        listing.names.append(entry.name);
        listing.names.push_back('\0');
    }
    killPoint(); // a kill during the listing must not pass for its end
    return reader.error();
}

void DriveScanner::ScanFolder(ListWriter& out, DescriptorBatch& closer, LeafGuess& leaves,
    const Directory& folder, std::string& line, std::size_t depth, bool nearMount)
{
    const std::size_t base = line.size();
    const Listing& listing = *m_listings[depth];
    auto unreadable = [this](const std::string& path, int error) { noteUnreadable(path, error); };
    for (const std::size_t start : listing.starts) {
        killPoint();
        const char* name = listing.names.data() + start;
        if (depth > 0)
            line += '\\';
        line += name;
        bool childNearMount = false;
        const bool mountPoint = nearMount && m_mountLines.isMountPoint(line, childNearMount);
        Directory child;
        const SubfolderVisit visit = visitSubfolder(
            mountPoint, [&] { return leaves.probe(folder, name); },
            [&] { return Directory::openAt(folder, name); }, [&] { closer.flush(); },
            [&] { return Directory::canEnter(folder, name); },
            std::string_view(line).substr(0, base), child);
        if (visit == SubfolderVisit::LineOnly) {
            writeFolderLine(out, line);
        } else if (visit == SubfolderVisit::Enter) {
            if (const int err = listFolder(child, line, depth + 1)) {
                listingFailed(err, line, unreadable);
            } else {
                writeFolderLine(out, line);
                leaves.listed(!m_listings[depth + 1]->starts.empty());
                if (!m_below || !(*m_below)(child, line, depth + 1))
                    ScanFolder(out, closer, leaves, child, line, depth + 1, childNearMount);
            }
            closer.add(child.release());
        }
        line.resize(base);
    }
}

void DriveScanner::noteUnreadable(const std::string& line, int error)
{
    m_unreadable.emplace_back(line, error);
}

void DriveScanner::reportUnreadable()
{
    if (m_unreadable.empty())
        return;
    // The threads of a walk find them in any order.
    std::sort(m_unreadable.begin(), m_unreadable.end());
    const std::size_t count = m_unreadable.size();
    std::string text = "Cannot read " + std::to_string(count)
        + (count == 1 ? " folder" : " folders")
        + "; left out of the directory list with everything below:";
    for (std::size_t i = 0; i < count && i < UnreadableShown; ++i) {
        const auto& [line, error] = m_unreadable[i];
        text += "\n" + m_drives.hostPath(line).value_or(line) + ": " + std::strerror(error);
    }
    if (count > UnreadableShown)
        text += "\nand " + std::to_string(count - UnreadableShown) + " more";
    m_boxes.show(BoxKind::Error, text, BoxButtons::Ok);
}

void DriveScanner::FixTempFileSwap()
{
    killPoint(); // a killed run never installs its list
    if (!m_wroteBlock)
        return;
    m_wroteBlock = false;
    // Taken out of the run first: a replacement that fails removes the new list with it.
    ListFile temp = std::move(m_temp);
    const std::unique_ptr<ListIndexFeed> feed = std::move(m_feed);
    // The feed finishes the index of the file it read while the list goes in place, and the
    // index follows it there: an index of a list that another scan has replaced meanwhile is
    // never believed.
    if (feed)
        feed->end(ListIndex::pathFor(listPath()));
    if (temp.isOpen())
        temp.install(listPath());
    else
        ListFile::replace(tempPath(), listPath());
    // After the list, never before: a reader between the two renames finds the new list with
    // the old map, whose letters of filesystems that have gone name nothing, rather than the
    // old list with letters given to other filesystems since.
    if (m_runDrives && m_mounts)
        StoredDriveMap::of(*m_runDrives, *m_mounts).write(m_windowsDirectory);
    if (feed) {
        try {
            feed->commit();
            return;
        } catch (const std::exception&) { // made from the list in place instead
        }
    }
    writeIndex();
}

} // namespace tolm
