#include "DriveScanner.h"

#include "DescriptorBatch.h"
#include "Directory.h"
#include "DirectoryReader.h"
#include "FileSystem.h"
#include "IoError.h"
#include "KillPoint.h"
#include "LeafFolderProbe.h"
#include "LeafGuess.h"
#include "ListFile.h"
#include "ListLine.h"
#include "ListWriter.h"
#include "MessageBoxService.h"
#include "MountTable.h"
#include "OpenSubfolder.h"
#include "ParallelFolderWalk.h"
#include "StandardError.h"
#include "SubfolderEntry.h"
#include "WindowsDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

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
    std::string report;
    for (const ExclusionRules::Problem& problem : m_rules->problems()) {
        std::string text = problem.text();
        if (m_reported.insert(text).second)
            report += (report.empty() ? "" : "\n") + text;
    }
    if (!report.empty())
        m_boxes.show(BoxKind::Information, report, BoxButtons::Ok);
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
    std::optional<std::string> root = m_drives.root(letter);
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
    return false;
}

void DriveScanner::abandonRun()
{
    m_temp = ListFile();
    m_wroteBlock = false;
}

void DriveScanner::writeBlock(
    ListFile& file, char letter, const std::string& root, const Directory& rootFolder)
{
    std::string line { letter, ':', '\\' };
    m_mountLines.clear();
    // The mount table names real paths; the drive's directory may be reached through a link.
    const std::string realRoot = canonicalPath(root);
    if (!m_mounts)
        m_mounts = MountTable::read();
    for (const std::string& mountPoint : m_mounts->mountPointsBelow(realRoot)) {
        std::string relative = mountPoint.substr(realRoot == "/" ? 1 : realRoot.size() + 1);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        m_mountLines.push_back(line + relative);
    }
    std::sort(m_mountLines.begin(), m_mountLines.end());
    std::vector<std::string> roots { root };
    if (realRoot != root)
        roots.push_back(realRoot);
    m_exclusions = FolderExclusions(*m_rules, line, roots);

    m_lineLimit = lineLimitFor(root);
    m_leftOut->clear();

    ListWriter out(file);
    DescriptorBatch closer;
    line.reserve(m_lineLimit + 1);
    out.appendLine(line);
    // Decided for each block: the limit of open files may have changed.
    const unsigned threads = m_walkThreads ? m_walkThreads : ParallelFolderWalk::defaultThreads();
    if (rootFolder.isOpen() && threads > 1) {
        ParallelFolderWalk::ScannerSide scannerSide;
        scannerSide.status = m_status;
        scannerSide.write = [&](std::string_view lines) { out.appendLines(lines); };
        scannerSide.isMountPoint = [this](const std::string& path, bool& nearMount) {
            return isMountPoint(path, nearMount);
        };
        scannerSide.leftOut = m_leftOut.get();
        // What does not fit in memory waits beside the temporary list, on the same filesystem.
        ParallelFolderWalk(threads, m_lineLimit, m_exclusions, m_windowsDirectory)
            .run(rootFolder, line, !m_mountLines.empty(), scannerSide);
    } else if (rootFolder.isOpen()) {
        const LeafFolderProbe probe(rootFolder);
        LeafGuess leaves(probe);
        ScanFolder(out, closer, leaves, rootFolder, line, 0, !m_mountLines.empty());
    }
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
    std::string report = m_leftOut->report(letter, m_drives);
    if (!report.empty() && m_reported.insert(report).second)
        writeStandardError("tolmwin: " + report + "\n");
}

void DriveScanner::writeFolderLine(
    ListWriter& out, std::string& line, std::size_t separator, std::string_view name)
{
    if (separator)
        line += '\\';
    line.append(name);
    if (m_status)
        m_status(line);
    out.appendLine(line);
}

bool DriveScanner::ScanFolder(ListWriter& out, DescriptorBatch& closer, LeafGuess& leaves,
    const Directory& folder, std::string& line, std::size_t depth, bool nearMount)
{
    bool hadSubfolders = false;
    const std::size_t base = line.size();
    const std::size_t separator = depth == 0 ? 0 : 1; // a root line already ends in a backslash
    DirectoryReader reader(folder, listingBuffer(depth), DirectoryReader::preferredBufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isSubfolderWithLine(
                reader, entry, line, separator, m_lineLimit, m_exclusions, m_leftOut.get()))
            continue;
        killPoint();
        // A folder without subfolders gives its line alone, as one that can only be entered does.
        bool lineOnly = leaves.isLeaf(folder, entry.name.data());
        Directory child;
        if (!lineOnly) {
            child = openSubfolder([&] { return Directory::openAt(folder, entry.name.data()); },
                [&] { closer.flush(); },
                [&] { return Directory::canEnter(folder, entry.name.data()); }, line, lineOnly);
        }
        if (!child.isOpen()) {
            if (lineOnly) {
                writeFolderLine(out, line, separator, entry.name);
                hadSubfolders = true;
            }
            line.resize(base);
            continue;
        }
        writeFolderLine(out, line, separator, entry.name);
        hadSubfolders = true;
        bool childNearMount = false;
        if (!nearMount || !isMountPoint(line, childNearMount))
            leaves.listed(ScanFolder(out, closer, leaves, child, line, depth + 1, childNearMount));
        closer.add(child.release());
        line.resize(base);
    }
    killPoint(); // a kill during the listing must not pass for its end
    return hadSubfolders;
}

// Whether line is a mount point of another filesystem (listed, not entered), and in
// nearMount whether one lies further below it, so that only folders on the way to a mount
// point are ever compared.
bool DriveScanner::isMountPoint(const std::string& line, bool& nearMount) const
{
    auto it = std::lower_bound(m_mountLines.begin(), m_mountLines.end(), line);
    if (it != m_mountLines.end() && *it == line)
        return true;
    std::string below = line + '\\';
    it = std::lower_bound(it, m_mountLines.end(), below);
    nearMount = it != m_mountLines.end() && it->starts_with(below);
    return false;
}

char* DriveScanner::listingBuffer(std::size_t depth)
{
    while (m_buffers.size() <= depth)
        m_buffers.emplace_back(new char[DirectoryReader::preferredBufferSize]);
    return m_buffers[depth].get();
}

void DriveScanner::FixTempFileSwap()
{
    killPoint(); // a killed run never installs its list
    if (!m_wroteBlock)
        return;
    m_wroteBlock = false;
    // Taken out of the run first: a replacement that fails removes the new list with it.
    ListFile temp = std::move(m_temp);
    if (temp.isOpen())
        temp.install(listPath());
    else
        ListFile::replace(tempPath(), listPath());
}

} // namespace tolm
