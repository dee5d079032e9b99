#include "ParallelFolderWalk.h"

#include "Directory.h"
#include "DirectoryReader.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListLine.h"
#include "SharedDescriptorBatch.h"
#include "ThreadSignal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace tolm {

namespace {

// Folders queued or listed ahead of the walk, at most (the walk itself may add the children of
// the folder it is in): each holds the names of its subfolders, a few megabytes at most.
constexpr std::size_t Ahead = 192;
// The walk, when it must wait, waits for this many folders to be listed, so that it is woken
// once for many; or for what is left, when nothing else is queued.
constexpr std::size_t WakeAfter = 16;
constexpr std::chrono::milliseconds LongestBatchWait { 1 };
constexpr std::size_t TakenAtOnce = 8;

} // namespace

struct ParallelFolderWalk::Folder {
    enum State { Unreleased, Queued, Taken, Ready };

    explicit Folder(std::string_view folderName)
        : name(folderName)
    { }

    std::string name; // as its parent lists it
    // Set when released.
    std::string key; // its place in the walk's order: its parent's, then its index (4 bytes)
    std::string relative; // below the drive root, '/' between names
    std::size_t lineLength = 0; // of its list line
    bool listIt = true; // false for another filesystem's mount point
    bool nearMount = false;
    // Queued to Taken only under the mutex; Ready published by whoever listed it.
    std::atomic<int> state { Unreleased };
    // Set by the lister before Ready.
    int error = 0; // of the open; 0 when opened
    bool enterOnly = false; // may be entered, not listed: its line and nothing below
    std::exception_ptr failure;
    std::vector<std::unique_ptr<Folder>> children;
    // Children released so far (a prefix): by its lister before Ready, then by the walk.
    std::size_t released = 0;
};

struct ParallelFolderWalk::Worker {
    Worker(std::shared_ptr<SharedDescriptorBatch> batch, std::size_t hold)
        : buffer(new char[DirectoryReader::preferredBufferSize])
        , closer(std::move(batch), hold)
    { }
    std::unique_ptr<char[]> buffer;
    SharedDescriptorBatch::Holder closer;
};

// The listing threads of one run: started with it and stopped, even by a kill or a failure,
// before its folders are gone.
class ParallelFolderWalk::Threads {
public:
    explicit Threads(ParallelFolderWalk& walk)
        : m_walk(walk)
    {
        // A kill of the walk's job stops the threads; their own kill token is the stop, so that
        // a listing they are in ends too.
        m_killLink = std::make_unique<std::stop_callback<std::function<void()>>>(
            threadKillToken(), [this] { m_stop.request_stop(); });
        m_serving = walk.m_threadCount;
        for (unsigned i = 0; i < walk.m_threadCount; ++i)
            m_threads.emplace_back([this, stop = m_stop.get_token()] {
                m_walk.serve(stop);
                m_serving.fetch_sub(1, std::memory_order_release);
            });
    }
    ~Threads()
    {
        m_stop.request_stop();
        // A thread blocked in a slow call (a hung network mount) sees the stop only when a
        // signal interrupts the call; repeat it until every thread has left.
        while (m_serving.load(std::memory_order_acquire) > 0) {
            for (std::jthread& thread : m_threads)
                ThreadSignal::interrupt(thread.native_handle());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        m_threads.clear();
        std::lock_guard lock(m_walk.m_mutex);
        m_walk.m_queue = {};
        m_walk.m_queued = 0;
    }

private:
    ParallelFolderWalk& m_walk;
    std::stop_source m_stop;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_killLink;
    std::atomic<unsigned> m_serving { 0 };
    std::vector<std::jthread> m_threads;
};

bool ParallelFolderWalk::Later::operator()(const Folder* a, const Folder* b) const
{
    return a->key > b->key;
}

unsigned ParallelFolderWalk::defaultThreads()
{
    // The cores this process may run on (taskset), not all the machine's.
    cpu_set_t set;
    unsigned cores = std::thread::hardware_concurrency();
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = unsigned(CPU_COUNT(&set));
    unsigned threads = std::clamp(cores, 1u, 16u);
    // Each thread may hold a few descriptors; a low limit leaves them to the sequential walk.
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        threads = std::min<unsigned>(threads, unsigned(limit.rlim_cur / 64));
    return std::max(1u, threads);
}

ParallelFolderWalk::ParallelFolderWalk(unsigned threads, std::size_t maxLineLength)
    : m_maxLineLength(maxLineLength)
    , m_threadCount(std::max(2u, threads))
{ }

ParallelFolderWalk::~ParallelFolderWalk() = default;

void ParallelFolderWalk::run(
    const Directory& root, std::string& line, bool nearMount, const Hooks& hooks)
{
    m_root = &root;
    m_rootLine = line;
    m_hooks = &hooks;
    m_outstanding = 0;
    m_closer = std::make_shared<SharedDescriptorBatch>(DescriptorBatch::maxCapacity);
    m_own = std::make_unique<Worker>(m_closer, 8);
    Folder top("");
    top.lineLength = line.size();
    top.nearMount = nearMount;
    {
        Threads threads(*this);
        list(top, *m_own);
        walk(top, line, 0);
    }
    m_own.reset();
    m_closer.reset();
}

void ParallelFolderWalk::serve(std::stop_token stop)
{
    setThreadKillToken(stop);
    Worker worker(m_closer, 8);
    std::vector<Folder*> taken;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            const bool work = m_work.wait(lock, stop, [&] { return !m_queue.empty(); });
            --m_idle;
            if (!work)
                return;
            // A few at a time, the next ones in the walk's order, so that the lock is taken
            // once for several folders; a share of what is queued, so that all threads work.
            const std::size_t count
                = std::clamp<std::size_t>(m_queue.size() / m_threadCount, 1, TakenAtOnce);
            taken.clear();
            while (taken.size() < count && !m_queue.empty()) {
                taken.push_back(m_queue.top());
                m_queue.pop();
                taken.back()->state = Folder::Taken;
            }
            m_queued -= taken.size();
        }
        for (Folder* folder : taken) {
            list(*folder, worker);
            listed(*folder);
        }
    }
}

// Publishes a listed folder, and wakes the walk when it waits for it and either enough others
// are listed too or nothing more is queued.
void ParallelFolderWalk::listed(Folder& folder)
{
    folder.state.store(Folder::Ready);
    // From here on the walk may drop the folder: only its address is compared. The awaited
    // folder may be gone as well, so it is never looked at either.
    const Folder* awaited = m_waitingFor.load();
    if (!awaited)
        return;
    if (awaited == &folder)
        m_awaitedReady = true;
    const std::size_t count = ++m_readySinceWait;
    if (m_awaitedReady.load() && (count >= WakeAfter || m_queued.load() == 0)) {
        {
            std::lock_guard lock(m_mutex);
        }
        m_ready.notify_one();
    }
}

void ParallelFolderWalk::list(Folder& folder, Worker& worker)
{
    try {
        const bool top = folder.relative.empty();
        Directory opened;
        if (!top) {
            opened = Directory::openBelow(*m_root, folder.relative.c_str());
            if (!opened.isOpen() && (opened.error() == EMFILE || opened.error() == ENFILE)) {
                // The close batch holds descriptors that the walk may need more.
                worker.closer.flush();
                opened = Directory::openBelow(*m_root, folder.relative.c_str());
            }
            if (!opened.isOpen()) {
                folder.error = opened.error();
                folder.enterOnly = folder.error == EACCES
                    && Directory::canEnter(*m_root, folder.relative.c_str());
                return;
            }
        }
        const Directory& directory = top ? *m_root : opened;
        if (folder.listIt && directory.isOpen() && !killRequested()) {
            const std::size_t separator = top ? 0 : 1; // a root line ends in a backslash
            DirectoryReader reader(
                directory, worker.buffer.get(), DirectoryReader::preferredBufferSize);
            DirectoryReader::Entry entry;
            while (reader.next(entry)) {
                if (entry.name.front() == '.' || entry.kind == DirectoryReader::Kind::Other)
                    continue;
                if (folder.lineLength + separator + entry.name.size() > m_maxLineLength
                    || !fitsInListLine(entry.name))
                    continue;
                if (reader.resolve(entry) != DirectoryReader::Kind::Directory)
                    continue;
                folder.children.push_back(std::make_unique<Folder>(entry.name));
            }
        }
        if (!top)
            worker.closer.add(opened.release());
        release(folder, false);
    } catch (...) {
        folder.failure = std::current_exception();
    }
}

// Queues the children of parent that are not yet: all of them, or as many as the bound on what
// is ahead of the walk allows. Parent's lister does it before parent is Ready, the walk after.
void ParallelFolderWalk::release(Folder& parent, bool all)
{
    std::vector<Folder*> batch;
    const bool top = parent.relative.empty();
    std::size_t i = parent.released;
    for (; i < parent.children.size() && (all || m_outstanding.load() < Ahead); ++i) {
        Folder& child = *parent.children[i];
        child.key = parent.key;
        for (int shift = 24; shift >= 0; shift -= 8)
            child.key += char((i >> shift) & 0xff);
        child.relative = top ? child.name : parent.relative + '/' + child.name;
        child.lineLength = parent.lineLength + (top ? 0 : 1) + child.name.size();
        if (parent.nearMount) {
            std::string childLine = m_rootLine + child.relative;
            std::replace(
                childLine.begin() + std::ptrdiff_t(m_rootLine.size()), childLine.end(), '/', '\\');
            bool childNearMount = false;
            child.listIt = !m_hooks->isMountPoint(childLine, childNearMount);
            child.nearMount = childNearMount;
        }
        child.state = Folder::Queued;
        batch.push_back(&child);
        ++m_outstanding;
    }
    parent.released = i;
    if (batch.empty())
        return;
    unsigned idle;
    {
        std::lock_guard lock(m_mutex);
        for (Folder* folder : batch)
            m_queue.push(folder);
        m_queued += batch.size();
        idle = m_idle;
    }
    if (idle >= batch.size())
        for (std::size_t k = 0; k < batch.size(); ++k)
            m_work.notify_one();
    else if (idle)
        m_work.notify_all();
}

ParallelFolderWalk::Folder& ParallelFolderWalk::await(Folder& parent, std::size_t index)
{
    // The children that parent's lister left for later, because enough was ahead then, are
    // all needed now; the threads list them while the walk goes through the first.
    if (parent.released < parent.children.size())
        release(parent, true);
    Folder& folder = *parent.children[index];
    if (folder.state.load() == Folder::Ready)
        return folder;
    bool mine = false;
    {
        std::lock_guard lock(m_mutex);
        if (folder.state.load() == Folder::Queued && m_queue.top() == &folder) {
            // Still queued: listed here rather than waited for. Everything before it in the
            // walk's order has been walked, so it is the first of the queue.
            m_queue.pop();
            --m_queued;
            folder.state = Folder::Taken;
            mine = true;
        }
    }
    if (mine) {
        list(folder, *m_own);
        folder.state.store(Folder::Ready);
        return folder;
    }
    m_readySinceWait = 0;
    m_awaitedReady = false;
    m_waitingFor = &folder;
    auto ready = [&] { return folder.state.load() == Folder::Ready; };
    {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, threadKillToken(), LongestBatchWait, [&] {
                return ready() && (m_readySinceWait.load() >= WakeAfter || m_queued.load() == 0);
            }))
            m_ready.wait(lock, threadKillToken(), ready);
    }
    m_waitingFor = nullptr;
    killPoint(); // a kill ended the wait
    return folder;
}

void ParallelFolderWalk::walk(Folder& folder, std::string& line, std::size_t depth)
{
    if (folder.failure)
        std::rethrow_exception(folder.failure);
    const std::size_t base = line.size();
    const std::size_t separator = depth == 0 ? 0 : 1;
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        killPoint();
        Folder& child = await(folder, i);
        --m_outstanding;
        if (child.failure)
            std::rethrow_exception(child.failure);
        const int err = child.error;
        // Leaving out a subtree for want of resources would go unnoticed: stop and say so.
        if (err == EMFILE || err == ENFILE)
            throw IoError("Cannot scan " + line + ": " + std::strerror(err)
                + " (raise the limit of open files, ulimit -n)");
        if (err == ENOMEM)
            throw IoError("Cannot scan " + line + ": " + std::strerror(err));
        if (err == 0 || child.enterOnly) {
            m_hooks->write(line, separator, child.name);
            if (err == 0 && child.listIt)
                walk(child, line, depth + 1);
            line.resize(base);
        }
        folder.children[i].reset(); // walked: its names are not needed any more
    }
    killPoint(); // a kill during the listing must not pass for its end
}

} // namespace tolm
