#include "FindFolderLister.h"

#include "DirectorySearch.h"
#include "DriveMap.h"
#include "KillPoint.h"
#include "LineReader.h"
#include "ListLine.h"
#include "MountTable.h"
#include "OwnFileTable.h"
#include "WildcardMask.h"

#include <chrono>
#include <new>
#include <unistd.h>

namespace tolm {

namespace {

constexpr std::size_t ChunkLines = 64;
constexpr std::size_t ChunksPerThread = 8;
constexpr std::chrono::milliseconds WholeChunkWait { 10 };

} // namespace

std::string_view FindFolderLister::Folder::name(std::size_t i) const
{
    const std::size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(names).substr(start, ends[i] - start);
}

FindFolderLister::FindFolderLister(const DriveMap& drives, DirectorySearch& search,
    const WildcardMask& mask, LineReader& list, unsigned threads)
    : m_drives(drives)
    , m_search(search)
    , m_mask(mask)
    , m_list(list)
{
    const MountTable mounts = MountTable::read();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const std::optional<std::string> root = m_drives.root(letter))
            m_mountLines[std::size_t(letter - 'A')]
                = MountLines(mounts, std::string { letter, ':', '\\' }, *root);
    // The threads stop with the job: a kill of the job stops them, and so does the end of the
    // lister. Their own kill token is the pool's, so a wait inside a search ends either way.
    m_threadCount = std::max(1u, threads);
    m_pool = std::make_unique<WorkerPool>(
        m_threadCount, [this](unsigned) { serve(); },
        [this](std::exception_ptr failure) { fail(std::move(failure)); });
}

FindFolderLister::~FindFolderLister() = default;

void FindFolderLister::fail(std::exception_ptr failure) noexcept
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failed.load())
            return;
        m_failure = std::move(failure);
        m_failed.store(true);
    }
    m_chunkDone.notify_all();
}

void FindFolderLister::readAhead()
{
    const std::size_t limit = ChunksPerThread * m_threadCount;
    while (!m_listEnded && m_ahead.size() < limit) {
        auto chunk = std::make_unique<Chunk>();
        try {
            std::string_view line;
            while (chunk->folders.size() < ChunkLines && m_list.next(line, LineReadLimit))
                chunk->folders.push_back(Folder { std::string(line), {}, {} });
            m_listEnded = chunk->folders.size() < ChunkLines;
        } catch (const JobKilled&) {
            throw;
        } catch (...) {
            chunk->readError = std::current_exception();
            m_listEnded = true;
        }
        if (!chunk->folders.empty()) {
            {
                std::lock_guard lock(m_mutex);
                m_work.push_back(chunk.get());
            }
            m_workReady.notify_one();
        }
        m_ahead.push_back(std::move(chunk));
    }
}

const FindFolderLister::Folder* FindFolderLister::next()
{
    for (;;) {
        if (m_failed.load()) {
            std::lock_guard lock(m_mutex);
            std::rethrow_exception(m_failure);
        }
        if (!m_ahead.empty() && m_nextFolder == m_ahead.front()->folders.size()) {
            // The job is done with the chunk: the threads finished with it before it began.
            if (m_ahead.front()->readError)
                std::rethrow_exception(m_ahead.front()->readError);
            m_ahead.pop_front();
            m_nextFolder = 0;
        }
        readAhead();
        if (m_ahead.empty())
            return nullptr;
        Chunk& chunk = *m_ahead.front();
        if (m_nextFolder < chunk.folders.size()) {
            auto searched = [&] { return chunk.listed.load() > m_nextFolder; };
            if (!searched()) {
                // Wake for the whole chunk rather than each folder; but not for long, so that a
                // folder that hangs (a dead network mount) does not hold back those before it.
                std::unique_lock lock(m_mutex);
                const std::size_t whole = chunk.folders.size();
                m_waitChunk = &chunk;
                m_waitFor = whole;
                if (!m_chunkDone.wait_for(lock, threadKillToken(), WholeChunkWait,
                        [&] { return chunk.listed.load() == whole || m_failed.load(); })) {
                    m_waitFor = m_nextFolder + 1;
                    m_chunkDone.wait(
                        lock, threadKillToken(), [&] { return searched() || m_failed.load(); });
                }
                m_waitChunk = nullptr;
            }
            killPoint();
            if (m_failed.load())
                continue;
            return &chunk.folders[m_nextFolder++];
        }
    }
}

void FindFolderLister::serve()
{
    // Each folder is a descriptor opened and closed: threads that share the process's table
    // queue for its lock on many cores. The session closes its own on this thread.
    OwnFileTable::take({ STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO });
    const std::stop_token stop = threadKillToken();
    std::unique_ptr<DirectorySearch::Session> session = m_search.session(m_threadCount);
    for (;;) {
        Chunk* chunk;
        {
            std::unique_lock lock(m_mutex);
            if (!m_workReady.wait(lock, stop, [&] { return !m_work.empty(); }))
                return;
            chunk = m_work.front();
            m_work.pop_front();
        }
        // Once the last folder is marked searched the job may drop the chunk: no look at it
        // after that.
        const std::size_t count = chunk->folders.size();
        for (std::size_t i = 0; i < count; ++i) {
            try {
                if (!stop.stop_requested())
                    list(*session, chunk->folders[i], stop);
            } catch (const JobKilled&) {
            } catch (const std::bad_alloc&) {
                throw; // not the folder's fault: the find ends with it
            } catch (...) {
                // A search that fails contributes what it found before.
            }
            // Sequentially consistent with the job's m_waitChunk and m_waitFor and its look at
            // `listed`: either the job sees this folder searched, or this thread sees it wait.
            chunk->listed.store(i + 1);
            if (m_waitChunk.load() == chunk && i + 1 >= m_waitFor.load()) {
                {
                    std::lock_guard lock(m_mutex);
                }
                m_chunkDone.notify_one();
            }
        }
    }
}

void FindFolderLister::list(DirectorySearch::Session& session, Folder& folder, std::stop_token stop)
{
    if (m_mask.matchesNothing())
        return;
    const char letter = folder.line.empty() ? 0 : folder.line[0];
    if (letter >= 'A' && letter <= 'Z'
        && m_mountLines[std::size_t(letter - 'A')].isAtOrBelowOne(folder.line))
        return;
    const std::optional<std::string> hostPath = m_drives.hostPath(folder.line);
    if (!hostPath)
        return;
    const bool root = folder.line.size() == RootLineLength;
    session.search(*hostPath, root, [&](std::string_view name) {
        if (m_mask.matches(name) && fitsInListLine(name)) {
            folder.names.append(name);
            folder.ends.push_back(static_cast<std::uint32_t>(folder.names.size()));
        }
        return !stop.stop_requested();
    });
}

} // namespace tolm
