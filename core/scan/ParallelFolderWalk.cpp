#include "ParallelFolderWalk.h"

#include "DescriptorBatch.h"
#include "Directory.h"
#include "DirectoryReader.h"
#include "KillPoint.h"
#include "LeafFolderProbe.h"
#include "LeafGuess.h"
#include "ListLine.h"
#include "OpenSubfolder.h"
#include "OwnFileTable.h"
#include "SubfolderEntry.h"
#include "SubfolderVisit.h"
#include "WalkOutput.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <sys/resource.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr std::size_t NoDepth = std::numeric_limits<std::size_t>::max();

// Folders that a thread keeps open on its way down at most; below them a folder is opened by its
// path from the drive root.
constexpr std::size_t MaxKeptOpen = 16;

// Folders that each of threads keeps open on its way down, so that with their close batches,
// which hold up to batch descriptors in all, the walk's descriptors stay within three quarters
// of the limit of open files however deep the tree and however many threads are deep down at
// once (as they must where the threads share the process's table).
std::size_t keptOpenWithin(std::size_t threads, std::size_t batch)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return MaxKeptOpen;
    const std::size_t budget = std::size_t(limit.rlim_cur) / 4 * 3;
    const std::size_t perThread = budget > batch ? (budget - batch) / threads : 0;
    // Besides the folders it keeps and its batch, a thread holds the one it lists.
    return std::clamp<std::size_t>(perThread > 1 ? perThread - 1 : 0, 1, MaxKeptOpen);
}

// Siblings that one thread takes over at once from a wide folder, so that the threads do not
// take turns at its owner's lock and the output's for every leaf.
constexpr std::size_t SiblingsTaken = 256;

} // namespace

// A folder on a thread's way down: open, with the subfolders that its listing gave.
struct ParallelFolderWalk::Frame {
    struct Entry {
        std::uint32_t offset; // of the name in names
        std::uint32_t length;
        WalkOutput::Segment* taken = nullptr; // set when another thread took it over
        bool withPrevious = false; // taken over with the entry before it, in the same segment
    };

    Directory owned; // closed for the drive root, which the caller holds
    const Directory* directory = nullptr; // null when closed after the listing
    std::string line;
    std::size_t depth = 0; // of the folder: 0 for the drive root
    bool nearMount = false;
    std::string names; // each followed by a zero byte
    std::vector<Entry> entries;
    // Guarded by the worker's mutex while the frame is in use.
    std::size_t next = 0; // the next entry for the frame's own thread
    std::size_t takeFrom = 0; // entries from next up to here were taken over by others

    // Puts the list line of entry into to.
    void lineOf(const Entry& entry, std::string& to) const
    {
        to.assign(line);
        if (depth > 0) // a root line already ends in a backslash
            to += '\\';
        to.append(names, entry.offset, entry.length);
    }
};

// What a thread takes over: the folder at line, not yet opened, or siblings in the folder at
// line; and the segment of their lines.
struct ParallelFolderWalk::Task {
    WalkOutput::Segment* segment = nullptr;
    bool root = false;
    std::string line;
    std::size_t parentLength = 0; // the length of its parent's line
    std::size_t depth = 0; // of the folder at line
    bool parentNearMount = false; // of the folder at line for siblings
    // Siblings, when not empty: entries of the folder at line, their names in names.
    std::vector<Frame::Entry> siblings;
    std::string names;
};

struct ParallelFolderWalk::Worker {
    Worker(int number, WalkOutput& output, std::size_t batch, std::size_t maxDepth,
        const LeafFolderProbe& probe)
        : index(number)
        , frames(maxDepth + 1)
        , buffer(new char[DirectoryReader::preferredBufferSize])
        , out(output)
        , closer(batch)
        , leaves(probe)
    { }

    const int index;
    std::mutex mutex;
    std::vector<Frame> frames; // never resized, so that others may look at them
    std::size_t depth = 0; // frames in use; changed under mutex, by this thread only
    std::unique_ptr<char[]> buffer;
    WalkOutput::Writer out;
    // Closed by the thread itself, whose table the numbers may belong to alone.
    DescriptorBatch closer;
    LeafGuess leaves;
    std::string line;
};

unsigned ParallelFolderWalk::defaultThreads()
{
    unsigned threads = std::clamp(WorkerPool::affinityCores(), 1u, 16u);
    // Each thread holds a descriptor for each level it is down; a low limit leaves them to the
    // sequential walk.
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        threads = std::min<unsigned>(threads, unsigned(limit.rlim_cur / 64));
    return std::max(1u, threads);
}

ParallelFolderWalk::ParallelFolderWalk(unsigned threads, std::size_t maxLineLength,
    const FolderExclusions& exclusions, std::string scratchDirectory, WalkOutput::Limits limits)
    : m_maxLineLength(maxLineLength)
    , m_exclusions(exclusions)
    , m_threadCount(std::max(2u, threads))
    , m_scratchDirectory(std::move(scratchDirectory))
    , m_limits(limits)
{ }

ParallelFolderWalk::~ParallelFolderWalk() = default;

void ParallelFolderWalk::run(
    const Directory& root, const std::string& line, bool nearMount, const ScannerSide& scannerSide)
{
    m_root = &root;
    m_scannerSide = &scannerSide;
    m_rootLine = line;
    m_rootNearMount = nearMount;
    m_workers.clear();
    m_stats = {};
    m_output = std::make_unique<WalkOutput>(m_limits, m_scratchDirectory);
    m_output->setRoomCallback([this] { offerWork(); });
    const std::size_t batch
        = std::max<std::size_t>(1, DescriptorBatch::capacityForLimit() / m_threadCount);
    m_keptOpen = keptOpenWithin(m_threadCount, batch * m_threadCount);
    m_scratch = m_output->makeScratchNow();
    m_rootSegment = m_output->newSegment(0);
    const LeafFolderProbe probe(root);
    // Each level adds a backslash and a name to the line.
    const std::size_t maxDepth = m_maxLineLength / 2 + 1;
    for (unsigned i = 0; i < m_threadCount; ++i)
        m_workers.push_back(std::make_unique<Worker>(int(i), *m_output, batch, maxDepth, probe));
    struct End {
        ParallelFolderWalk& walk;
        ~End()
        {
            walk.m_stats = walk.m_output->stats();
            walk.m_workers.clear();
            walk.m_output.reset();
        }
    } end { *this };
    // Stopped and joined, even by a kill or a failure, before the folders and the output they
    // write into are gone.
    WorkerPool threads(
        m_threadCount, [this](unsigned index) { serve(*m_workers[index]); },
        [this](std::exception_ptr failure) { m_output->abort(std::move(failure)); });
    m_output->read([this](std::string_view lines) { readLines(lines); });
}

void ParallelFolderWalk::readLines(std::string_view lines)
{
    if (!m_scannerSide->status) {
        killPoint();
        m_scannerSide->write(lines);
        return;
    }
    std::size_t from = 0;
    while (from < lines.size()) {
        const std::size_t end = lines.find('\n', from);
        m_statusLine.assign(lines.data() + from, end - from - 1); // without its CR LF
        killPoint();
        m_scannerSide->status(m_statusLine);
        from = end + 1;
    }
    m_scannerSide->write(lines);
}

// Whatever leaves this (out of memory while taking over a folder) ends the whole walk.
void ParallelFolderWalk::serve(Worker& worker)
{
    // Each folder is a descriptor opened and closed: threads sharing the process's table spend
    // most of their time on many cores waiting for its lock.
    OwnFileTable::take({ STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, m_root->fd(), m_scratch });
    // Its descriptors are closed before it leaves, on this thread, whose table they are in.
    struct Leave {
        ParallelFolderWalk& walk;
        Worker& worker;
        ~Leave()
        {
            walk.abandon(worker);
            for (Frame& frame : worker.frames)
                if (frame.owned.isOpen())
                    worker.closer.add(frame.owned.release());
            worker.closer.flush();
        }
    } leave { *this, worker };
    Task task;
    if (worker.index == 0) {
        task.root = true;
        task.segment = m_rootSegment;
        runTask(worker, task);
    }
    while (takeTask(worker, task))
        runTask(worker, task);
}

void ParallelFolderWalk::runTask(Worker& worker, Task& task)
{
    worker.out.start(task.segment);
    try {
        if (task.root) {
            Frame& frame = worker.frames[0];
            if (const int err = list(worker, frame, *m_root, m_rootLine, 0))
                listingFailed(err, m_rootLine, m_scannerSide->unreadable);
            frame.directory = m_root;
            frame.line = m_rootLine;
            frame.depth = 0;
            frame.nearMount = m_rootNearMount;
            push(worker, frame);
        } else if (!task.siblings.empty()) {
            takeSiblings(worker, task);
        } else {
            enter(worker, nullptr, nullptr, task.line, task.parentLength, task.depth,
                task.parentNearMount);
        }
        walk(worker);
        worker.out.close();
    } catch (...) {
        abandon(worker);
        worker.out.fail(std::current_exception());
    }
}

// Goes through the worker's frames depth first until it has walked them all.
void ParallelFolderWalk::walk(Worker& worker)
{
    for (;;) {
        Frame* frame;
        Frame::Entry entry;
        bool done = false;
        {
            std::lock_guard lock(worker.mutex);
            if (worker.depth == 0)
                return;
            frame = &worker.frames[worker.depth - 1];
            if (frame->next == frame->entries.size()) {
                --worker.depth;
                done = true;
            } else {
                entry = frame->entries[frame->next++];
            }
        }
        if (done) {
            if (frame->owned.isOpen())
                worker.closer.add(frame->owned.release());
        } else if (entry.withPrevious) {
            // its line and its subtree come with the entry before it
        } else if (entry.taken) {
            worker.out.insert(entry.taken); // its lines come from the thread that took it
        } else {
            std::string& line = worker.line;
            frame->lineOf(entry, line);
            enter(worker, frame->directory ? frame : nullptr, frame->names.data() + entry.offset,
                line, frame->line.size(), frame->depth + 1, frame->nearMount);
        }
    }
}

// Opens the folder at line (the entry name of parent, or, without an open parent, by its path
// from the drive root), writes its line and pushes its frame when it has subfolders to walk.
void ParallelFolderWalk::enter(Worker& worker, const Frame* parent, const char* name,
    const std::string& line, std::size_t parentLength, std::size_t depth, bool parentNearMount)
{
    if (killRequested())
        throw JobKilled {};
    bool nearMount = false;
    const bool mountPoint = parentNearMount && m_scannerSide->isMountPoint(line, nearMount);
    std::string relative;
    if (!parent && !mountPoint) {
        relative = line.substr(RootLineLength);
        std::replace(relative.begin(), relative.end(), '\\', '/');
    }
    Directory child;
    const SubfolderVisit visit = visitSubfolder(
        mountPoint,
        [&] {
            return parent ? worker.leaves.probe(*parent->directory, name)
                          : LeafFolderProbe::Result::Unknown;
        },
        [&] {
            return parent ? Directory::openAt(*parent->directory, name)
                          : Directory::openBelow(*m_root, relative.c_str());
        },
        [&] { worker.closer.flush(); },
        [&] {
            return parent ? Directory::canEnter(*parent->directory, name)
                          : Directory::canEnter(*m_root, relative.c_str());
        },
        std::string_view(line).substr(0, parentLength), child);
    if (visit != SubfolderVisit::Enter) {
        if (visit == SubfolderVisit::LineOnly)
            worker.out.appendLine(line);
        return;
    }
    Frame& frame = worker.frames[worker.depth];
    // Listed before its line is written, so that a folder whose listing fails leaves no line.
    if (const int err = list(worker, frame, child, line, 1)) {
        worker.closer.add(child.release());
        listingFailed(err, line, m_scannerSide->unreadable);
        return;
    }
    worker.out.appendLine(line);
    worker.leaves.listed(!frame.entries.empty());
    if (frame.entries.empty()) {
        worker.closer.add(child.release());
        return;
    }
    if (worker.depth < m_keptOpen) {
        frame.owned = std::move(child);
        frame.directory = &frame.owned;
    } else {
        worker.closer.add(child.release());
        frame.directory = nullptr;
    }
    frame.line = line;
    frame.depth = depth;
    frame.nearMount = nearMount;
    push(worker, frame);
}

// Opens the folder whose siblings the task took over again, below the root, and walks them as
// its own first frame, where others may take them over in turn.
void ParallelFolderWalk::takeSiblings(Worker& worker, Task& task)
{
    Frame& frame = worker.frames[0];
    if (task.depth == 0) {
        frame.directory = m_root;
    } else {
        std::string relative = task.line.substr(RootLineLength);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        bool lineOnly;
        Directory parent
            = openSubfolder([&] { return Directory::openBelow(*m_root, relative.c_str()); },
                [&] { worker.closer.flush(); }, [] { return false; }, task.line, lineOnly);
        if (!parent.isOpen())
            return; // gone since it was listed
        frame.owned = std::move(parent);
        frame.directory = &frame.owned;
    }
    frame.line = task.line;
    frame.depth = task.depth;
    frame.nearMount = task.parentNearMount;
    frame.names.swap(task.names);
    frame.entries.swap(task.siblings);
    frame.next = frame.takeFrom = 0;
    push(worker, frame);
}

// Fills frame (not in use yet) with the subfolders of directory that have a list line; 0, or
// the errno of a listing that failed, which leaves frame empty.
int ParallelFolderWalk::list(Worker& worker, Frame& frame, const Directory& directory,
    std::string_view line, std::size_t separator) const
{
    frame.names.clear();
    frame.entries.clear();
    frame.next = frame.takeFrom = 0;
    DirectoryReader reader(directory, worker.buffer.get(), DirectoryReader::preferredBufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isSubfolderWithLine(reader, entry, line, separator, m_maxLineLength, m_exclusions,
                m_scannerSide->leftOut))
            continue;
        frame.entries.push_back(
            { std::uint32_t(frame.names.size()), std::uint32_t(entry.name.size()) });
        frame.names.append(entry.name);
        frame.names.push_back('\0');
    }
    killPoint(); // a kill during the listing must not pass for its end
    if (reader.error() != 0) {
        frame.names.clear();
        frame.entries.clear();
    }
    return reader.error();
}

void ParallelFolderWalk::push(Worker& worker, Frame& frame)
{
    if (frame.entries.empty())
        return;
    {
        std::lock_guard lock(worker.mutex);
        ++worker.depth;
    }
    if (frame.entries.size() > 1)
        offerWork(); // all but the first may go to a thread without work
}

// Ends a failed task: its frames are closed, what others took over from them is never read.
void ParallelFolderWalk::abandon(Worker& worker)
{
    std::size_t depth;
    {
        std::lock_guard lock(worker.mutex);
        depth = worker.depth;
        worker.depth = 0;
    }
    for (std::size_t i = 0; i < depth; ++i)
        if (worker.frames[i].owned.isOpen())
            worker.closer.add(worker.frames[i].owned.release());
}

void ParallelFolderWalk::offerWork()
{
    if (m_idle.load() == 0)
        return;
    {
        std::lock_guard lock(m_idleMutex);
        ++m_offers;
    }
    m_work.notify_one();
}

bool ParallelFolderWalk::takeTask(Worker& worker, Task& task)
{
    const std::stop_token stop = threadKillToken();
    for (;;) {
        if (stop.stop_requested())
            return false;
        if (stealAny(worker, task))
            break;
        std::unique_lock lock(m_idleMutex);
        m_idle.fetch_add(1);
        // Looked at again after counting itself idle, so that an offer made meanwhile is seen.
        const std::uint64_t seen = m_offers;
        const bool stolen = stealAny(worker, task);
        if (!stolen)
            m_work.wait(lock, stop, [&] { return m_offers != seen; });
        m_idle.fetch_sub(1);
        if (stolen)
            break;
    }
    offerWork(); // what is left may go to another thread without work
    return true;
}

// False when no folder waits anywhere, or when the output has no room for another segment
// (then the reader offers work once it has).
bool ParallelFolderWalk::stealAny(Worker& thief, Task& task)
{
    // Nearest the lines being written first, so that fewer lines wait.
    const int reading = m_output->readOwner();
    if (reading >= 0 && reading != thief.index) {
        const Steal steal = stealFrom(*m_workers[std::size_t(reading)], thief, task);
        if (steal != Steal::Nothing)
            return steal == Steal::Taken;
    }
    // A race lost to another thief only means that one folder fewer waits: look again until
    // none does.
    for (;;) {
        Worker* best = nullptr;
        std::size_t bestDepth = NoDepth;
        for (const std::unique_ptr<Worker>& victim : m_workers) {
            if (victim.get() == &thief)
                continue;
            std::lock_guard lock(victim->mutex);
            for (std::size_t i = 0; i < victim->depth && victim->frames[i].depth < bestDepth; ++i) {
                const Frame& frame = victim->frames[i];
                if (std::max(frame.next, frame.takeFrom) < frame.entries.size()) {
                    best = victim.get();
                    bestDepth = frame.depth;
                    break;
                }
            }
        }
        if (!best)
            return false;
        const Steal steal = stealFrom(*best, thief, task);
        if (steal != Steal::Nothing)
            return steal == Steal::Taken;
    }
}

// Takes over the shallowest entry of victim that waits, if any, with siblings after it when
// many wait in its folder.
ParallelFolderWalk::Steal ParallelFolderWalk::stealFrom(Worker& victim, Worker& thief, Task& task)
{
    std::lock_guard lock(victim.mutex);
    for (std::size_t i = 0; i < victim.depth; ++i) {
        Frame& frame = victim.frames[i];
        const std::size_t index = std::max(frame.next, frame.takeFrom);
        if (index >= frame.entries.size())
            continue;
        const std::size_t count = std::clamp<std::size_t>(
            (frame.entries.size() - index) / (2 * m_threadCount), 1, SiblingsTaken);
        // Everything that may fail comes before the victim's frame is changed.
        task.siblings.clear();
        task.names.clear();
        if (count == 1) {
            frame.lineOf(frame.entries[index], task.line);
            task.parentLength = frame.line.size();
            task.depth = frame.depth + 1;
        } else {
            task.line = frame.line;
            task.depth = frame.depth;
            for (std::size_t k = index; k < index + count; ++k) {
                const Frame::Entry& sibling = frame.entries[k];
                task.siblings.push_back(
                    { std::uint32_t(task.names.size()), sibling.length, nullptr, false });
                task.names.append(frame.names, sibling.offset, sibling.length);
                task.names.push_back('\0');
            }
        }
        WalkOutput::Segment* segment = m_output->newSegment(thief.index);
        if (!segment)
            return Steal::NoRoom;
        frame.entries[index].taken = segment;
        for (std::size_t k = index + 1; k < index + count; ++k)
            frame.entries[k].withPrevious = true;
        frame.takeFrom = index + count;
        task.root = false;
        task.segment = segment;
        task.parentNearMount = frame.nearMount;
        return Steal::Taken;
    }
    return Steal::Nothing;
}

} // namespace tolm
