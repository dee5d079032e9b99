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

// Folders listed ahead of the walk at most: with their names, a few hundred kilobytes.
constexpr std::size_t Ahead = 1024;
// The walk, when it must wait, waits for this many folders to be listed, so that it is woken
// once for many; or for what is left, when nothing else is queued.
constexpr std::size_t WakeAfter = 16;
constexpr std::chrono::milliseconds LongestBatchWait { 1 };

} // namespace

struct ParallelFolderWalk::Folder {
    enum State { Unreleased, Queued, Taken, Ready };

    explicit Folder(std::string_view folderName)
        : name(folderName)
    { }

    std::string name; // as its parent lists it
    // Set when released, by the walk.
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
    // The walk's own.
    std::size_t released = 0; // children released so far (a prefix)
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
        m_walk.m_queue.clear();
        m_walk.m_queued = 0;
    }

private:
    ParallelFolderWalk& m_walk;
    std::stop_source m_stop;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_killLink;
    std::atomic<unsigned> m_serving { 0 };
    std::vector<std::jthread> m_threads;
};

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
    m_hooks = &hooks;
    m_outstanding = 0;
    m_closer = std::make_shared<SharedDescriptorBatch>(DescriptorBatch::maxCapacity);
    m_own = std::make_unique<Worker>(m_closer, 8);
    Folder top("");
    top.lineLength = line.size();
    list(top, *m_own);
    {
        Threads threads(*this);
        walk(top, line, 0, nearMount);
    }
    m_own.reset();
    m_closer.reset();
}

void ParallelFolderWalk::serve(std::stop_token stop)
{
    setThreadKillToken(stop);
    Worker worker(m_closer, 8);
    for (;;) {
        Folder* folder;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            const bool work = m_work.wait(lock, stop, [&] { return !m_queue.empty(); });
            --m_idle;
            if (!work)
                return;
            folder = m_queue.front();
            m_queue.pop_front();
            --m_queued;
            folder->state = Folder::Taken;
        }
        list(*folder, worker);
        listed(*folder);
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

void ParallelFolderWalk::list(Folder& folder, Worker& worker) const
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
    } catch (...) {
        folder.failure = std::current_exception();
    }
}

// Queues the children of parent from `from` on, as many as the bound on what is listed ahead
// allows and at least the one at from, ahead of everything queued before: the walk needs them
// first.
void ParallelFolderWalk::release(
    Folder& parent, std::size_t from, const std::string& line, std::size_t depth, bool nearMount)
{
    std::vector<Folder*> batch;
    const std::size_t separator = depth == 0 ? 0 : 1;
    std::size_t i = std::max(from, parent.released);
    for (; i < parent.children.size() && (i == from || m_outstanding.load() < Ahead); ++i) {
        Folder& child = *parent.children[i];
        std::string childLine = line;
        if (separator)
            childLine += '\\';
        childLine += child.name;
        child.lineLength = childLine.size();
        child.relative = childLine.substr(RootLineLength);
        std::replace(child.relative.begin(), child.relative.end(), '\\', '/');
        bool childNearMount = false;
        child.listIt = !nearMount || !m_hooks->isMountPoint(childLine, childNearMount);
        child.nearMount = childNearMount;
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
        m_queue.insert(m_queue.begin(), batch.begin(), batch.end());
        m_queued += batch.size();
        idle = m_idle;
    }
    if (idle >= batch.size())
        for (std::size_t k = 0; k < batch.size(); ++k)
            m_work.notify_one();
    else if (idle)
        m_work.notify_all();
}

ParallelFolderWalk::Folder& ParallelFolderWalk::await(
    Folder& parent, std::size_t index, const std::string& line, std::size_t depth, bool nearMount)
{
    // Keep the threads fed: release further siblings while few folders are ahead.
    if (index >= parent.released || m_outstanding.load() < Ahead / 2)
        release(parent, index, line, depth, nearMount);
    Folder& folder = *parent.children[index];
    if (folder.state.load() == Folder::Ready)
        return folder;
    bool mine = false;
    {
        std::lock_guard lock(m_mutex);
        if (folder.state.load() == Folder::Queued) {
            // Still queued: listed here rather than waited for.
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &folder));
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

void ParallelFolderWalk::walk(Folder& folder, std::string& line, std::size_t depth, bool nearMount)
{
    if (folder.failure)
        std::rethrow_exception(folder.failure);
    const std::size_t base = line.size();
    const std::size_t separator = depth == 0 ? 0 : 1;
    release(folder, 0, line, depth, nearMount);
    for (std::size_t i = 0; i < folder.children.size(); ++i) {
        killPoint();
        Folder& child = await(folder, i, line, depth, nearMount);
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
                walk(child, line, depth + 1, child.nearMount);
            line.resize(base);
        }
        folder.children[i].reset(); // walked: its names are not needed any more
    }
    killPoint(); // a kill during the listing must not pass for its end
}

} // namespace tolm
