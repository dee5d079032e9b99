#include "FindFolderLister.h"

#include "DirectorySearch.h"
#include "DriveMap.h"
#include "KillPoint.h"
#include "LineReader.h"
#include "ListLine.h"
#include "ThreadSignal.h"
#include "WildcardMask.h"

#include <chrono>

namespace tolm {

namespace {

constexpr std::size_t ChunkLines = 64;
constexpr std::size_t ChunksPerThread = 8;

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
    // The threads stop with the job: a kill of the job stops them, and so does the end of the
    // lister. Their own kill token is the lister's, so a wait inside a search ends either way.
    m_killLink = std::make_unique<std::stop_callback<std::function<void()>>>(
        threadKillToken(), [this] { m_stop.request_stop(); });
    const unsigned count = std::max(1u, threads);
    m_serving = count;
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this, stop = m_stop.get_token()] {
            serve(stop);
            m_serving.fetch_sub(1, std::memory_order_release);
        });
}

FindFolderLister::~FindFolderLister()
{
    m_stop.request_stop();
    // A thread blocked in a slow call (a hung network mount) sees the stop only when a signal
    // interrupts the call; repeat it until every thread has left, as a signal may come just
    // before the call. A thread that has ended but is not joined may still be signalled.
    while (m_serving.load(std::memory_order_acquire) > 0) {
        for (std::jthread& thread : m_threads)
            ThreadSignal::interrupt(thread.native_handle());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_threads.clear(); // joins
}

void FindFolderLister::readAhead()
{
    const std::size_t limit = ChunksPerThread * m_threads.size();
    while (!m_listEnded && m_ahead.size() < limit) {
        auto chunk = std::make_unique<Chunk>();
        try {
            std::string_view line;
            while (chunk->folders.size() < ChunkLines && m_list.next(line))
                chunk->folders.push_back(Folder { std::string(line), {}, {}, false });
            m_listEnded = chunk->folders.size() < ChunkLines;
        } catch (const JobKilled&) {
            throw;
        } catch (...) {
            chunk->readError = std::current_exception();
            m_listEnded = true;
        }
        if (chunk->folders.empty()) {
            chunk->done = true;
        } else {
            {
                std::lock_guard lock(m_mutex);
                m_work.push_back(chunk.get());
            }
            m_changed.notify_all();
        }
        m_ahead.push_back(std::move(chunk));
    }
}

const FindFolderLister::Folder* FindFolderLister::next()
{
    for (;;) {
        readAhead();
        if (m_ahead.empty())
            return nullptr;
        Chunk& chunk = *m_ahead.front();
        if (m_nextFolder < chunk.folders.size()) {
            Folder& folder = chunk.folders[m_nextFolder];
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, threadKillToken(), [&] { return folder.listed; });
            }
            killPoint();
            ++m_nextFolder;
            return &folder;
        }
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, threadKillToken(), [&] { return chunk.done; });
        }
        killPoint();
        if (chunk.readError)
            std::rethrow_exception(chunk.readError);
        m_ahead.pop_front();
        m_nextFolder = 0;
    }
}

void FindFolderLister::serve(std::stop_token stop)
{
    setThreadKillToken(stop);
    for (;;) {
        Chunk* chunk;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [&] { return !m_work.empty(); }))
                return;
            chunk = m_work.front();
            m_work.pop_front();
        }
        for (Folder& folder : chunk->folders) {
            try {
                if (!stop.stop_requested())
                    list(folder, stop);
            } catch (const JobKilled&) {
            } catch (...) {
                // A search that fails contributes what it found before.
            }
            {
                std::lock_guard lock(m_mutex);
                folder.listed = true;
            }
            m_changed.notify_all();
        }
        {
            std::lock_guard lock(m_mutex);
            chunk->done = true;
        }
        m_changed.notify_all();
    }
}

void FindFolderLister::list(Folder& folder, std::stop_token stop)
{
    if (m_mask.matchesNothing())
        return;
    const std::optional<std::string> hostPath = m_drives.hostPath(folder.line);
    if (!hostPath)
        return;
    const bool root = folder.line.size() == RootLineLength;
    m_search.search(*hostPath, root, [&](std::string_view name) {
        if (m_mask.matches(name) && fitsInListLine(name)) {
            folder.names.append(name);
            folder.ends.push_back(static_cast<std::uint32_t>(folder.names.size()));
        }
        return !stop.stop_requested();
    });
}

} // namespace tolm
