/*
 * Passes a growing list through three stages that share one mutex and one condition variable.
 * written() raises m_written, the joining thread reads the file up to that count, and cut() turns
 * what it read into numbered parts. Workers take the parts in order and leave each builder in
 * m_indexed under its part's number, from where the joining thread appends them to m_whole
 * strictly by number. The first failure of a thread stays in m_failure, and m_ended releases
 * commit(). The caller tells all bytes with written(), then calls end(), then commit().
 */
#include "ListIndexFeed.h"

#include "FdRead.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListIndexBuilder.h"
#include "ReplacementFile.h"

#include <algorithm>
#include <cstring>

namespace tolm {

namespace {
constexpr char CtrlZ = 26;
constexpr std::size_t Piece = 1 << 20;
} // namespace

// At least one worker is kept because index() takes a part only while m_unjoined < m_workerCount:
// with 0 no part would ever be taken and commit() would wait on.
ListIndexFeed::ListIndexFeed(int listFd, unsigned workers, std::uint64_t partBytes)
    : m_fd(reopenForReading(listFd))
    , m_partBytes(partBytes)
    , m_workerCount(std::max(workers, 1u))
    , m_whole(std::make_unique<ListIndexBuilder>())
{
    try {
        for (unsigned w = 0; w < m_workerCount; ++w)
            m_workers.emplace_back([this](std::stop_token stop) { index(stop); });
        m_joiner = std::jthread([this](std::stop_token stop) { join(stop); });
    } catch (...) {
        // Leaving the constructor joins the workers already started, so all are asked to stop
        // first and wind down together.
        for (std::jthread& worker : m_workers)
            worker.request_stop();
        throw;
    }
}

ListIndexFeed::~ListIndexFeed()
{
    // Workers that wait for a part wait on the joiner's end too.
    m_joiner.request_stop();
    for (std::jthread& worker : m_workers)
        worker.request_stop();
}

void ListIndexFeed::written(std::uint64_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_written += bytes;
    }
    m_changed.notify_all();
}

void ListIndexFeed::end(const std::string& indexPath)
{
    {
        std::lock_guard lock(m_mutex);
        m_indexPath = indexPath;
    }
    m_changed.notify_all();
}

// Only the first failure is kept, as later ones are often its consequences. The joining thread
// wakes on it and sets m_ended, which is what commit() waits for.
void ListIndexFeed::fail(std::exception_ptr failure)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = failure;
    }
    m_changed.notify_all();
}

// Runs on the joining thread alone, the only one that changes m_parts or touches m_partBegin. That
// is why join() may read m_parts.size() without the lock.
void ListIndexFeed::addPart(std::uint64_t end)
{
    {
        std::lock_guard lock(m_mutex);
        m_parts.push_back({ m_partBegin, end });
    }
    m_partBegin = end;
    m_changed.notify_all();
}

void ListIndexFeed::cut(const char* bytes, std::size_t size)
{
    // Every CR ends a line, and an LF right after it belongs to that end (LineReader): a part
    // begins after the CR, or the LF, that ends a block's last line.
    const std::uint64_t at = m_read;
    // Nothing from the first Ctrl-Z on is cut into lines, but join() still counts those bytes in
    // m_read, since the stamp's size is that of the whole file.
    if (!m_ctrlZ) {
        if (const void* z = std::memchr(bytes, CtrlZ, size)) {
            size = std::size_t(static_cast<const char*>(z) - bytes);
            m_ctrlZ = at + size;
        }
    } else {
        size = 0;
    }
    const char* p = bytes;
    const char* end = bytes + size;
    while (p < end) {
        // The byte after a CR may come only with the next piece, so the flag outlives the call.
        // For "ab\r\ncd" read at 100, the CR is at 102, the LF at 103 is passed over, and a part
        // may end at 104.
        if (m_afterCr) {
            m_afterCr = false;
            if (*p == '\n')
                ++p;
            const std::uint64_t next = at + std::uint64_t(p - bytes);
            // Both must hold: a part of whole blocks keeps block numbers in step when parts are
            // appended, and the size keeps short lines from making many tiny parts.
            if (m_lines % (ListIndex::BlockLines * ListIndexBuilder::PartBlocks) == 0
                && next - m_partBegin >= m_partBytes)
                addPart(next);
            continue;
        }
        const void* cr = std::memchr(p, '\r', std::size_t(end - p));
        if (!cr)
            break;
        ++m_lines;
        p = static_cast<const char*>(cr) + 1;
        m_afterCr = true;
    }
}

void ListIndexFeed::join(std::stop_token stop)
{
    std::exception_ptr failure;
    std::unique_ptr<ReplacementFile> index;
    try {
        std::unique_ptr<char[]> buffer(new char[Piece]);
        for (;;) {
            std::uint64_t available = 0;
            std::optional<std::string> indexPath;
            std::vector<std::unique_ptr<ListIndexBuilder>> indexed;
            {
                std::unique_lock lock(m_mutex);
                // Once all is cut, the path alone no longer wakes this thread until every part is
                // joined; otherwise it would spin while workers are busy.
                m_changed.wait(lock, stop, [&] {
                    return m_failure || m_written > m_read || m_indexed.contains(m_joined)
                        || (m_indexPath && (!m_allCut || m_joined == m_parts.size()));
                });
                if (m_failure || stop.stop_requested())
                    break;
                available = m_written;
                // The path is taken only when all told bytes are read, so the last part cannot be
                // cut too early.
                if (available == m_read)
                    indexPath = m_indexPath;
                // Takes only the unbroken run of numbers from m_joined on: with 1, 2 and 4 indexed
                // and m_joined at 1, it takes 1 and 2 and leaves 4 until 3 is there.
                for (auto next = m_indexed.find(m_joined); next != m_indexed.end();
                     next = m_indexed.find(m_joined)) {
                    indexed.push_back(std::move(next->second));
                    m_indexed.erase(next);
                    ++m_joined;
                }
            }
            if (!indexed.empty()) {
                // Appending is done without the lock, so that written() is not held up. Each
                // builder is freed before m_unjoined falls and lets a worker start another.
                for (std::unique_ptr<ListIndexBuilder>& part : indexed) {
                    m_whole->appendPart(*part);
                    part.reset();
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_unjoined -= indexed.size();
                }
                m_changed.notify_all();
                indexed.clear();
            }
            if (m_read < available) {
                const std::size_t n = readAt(m_fd.get(), m_read, buffer.get(),
                    std::size_t(std::min<std::uint64_t>(Piece, available - m_read)),
                    "the directory list");
                if (n == 0)
                    throw IoError("The directory list is shorter than what was written to it");
                cut(buffer.get(), n);
                m_read += n;
                continue;
            }
            if (!indexPath)
                continue;
            if (!m_allCut) {
                m_allCut = true;
                // The rest becomes the last part, whatever its size. An empty list, or one that
                // ends just where a part did, gets none.
                const std::uint64_t end = m_ctrlZ.value_or(m_read);
                if (end > m_partBegin)
                    addPart(end);
                continue;
            }
            if (m_joined < m_parts.size())
                continue;
            const ListIndex::ListStamp stamp = ListIndex::stampOf(m_fd.get());
            // Bytes added to the file without being told, or cut from it since, show up here as
            // another size.
            if (stamp.size != m_read)
                throw IoError("The directory list holds other bytes than were written to it");
            index = std::make_unique<ReplacementFile>(m_whole->writeUncommitted(*indexPath, stamp));
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_whole.reset();
    {
        // m_ended is set on every way out, failure and stop included, so that commit() and idle
        // workers never wait for a thread that is gone.
        std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = failure;
        m_index = std::move(index);
        m_ended = true;
    }
    m_changed.notify_all();
}

void ListIndexFeed::index(std::stop_token stop)
{
    try {
        std::unique_ptr<char[]> buffer(new char[Piece]);
        for (;;) {
            Part part {};
            std::size_t number = 0;
            {
                std::unique_lock lock(m_mutex);
                // No more parts in memory than workers, whether being indexed or waiting to be
                // joined: a slow worker holds the others back.
                m_changed.wait(lock, stop, [&] {
                    return m_failure || m_ended
                        || (m_taken < m_parts.size() && m_unjoined < m_workerCount);
                });
                if (m_failure || m_ended || stop.stop_requested())
                    return;
                // Parts are taken in order, so the one to be joined next is always among those
                // counted, and the limit cannot block it.
                ++m_unjoined;
                number = m_taken++;
                // Copied, because addPart() may move the vector's elements once the lock is
                // released.
                part = m_parts[number];
            }
            auto builder = std::make_unique<ListIndexBuilder>(part.begin);
            // A stop leaves the builder short, and it is still handed over. The destructor stops
            // the joining thread first, so that thread sees its own stop before it could join such
            // a part.
            for (std::uint64_t at = part.begin; at < part.end && !stop.stop_requested();) {
                const std::size_t n = readAt(m_fd.get(), at, buffer.get(),
                    std::size_t(std::min<std::uint64_t>(Piece, part.end - at)),
                    "the directory list");
                if (n == 0)
                    throw IoError("The directory list is shorter than what was written to it");
                builder->add({ buffer.get(), n });
                at += n;
            }
            {
                std::lock_guard lock(m_mutex);
                m_indexed.emplace(number, std::move(builder));
            }
            m_changed.notify_all();
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void ListIndexFeed::commit()
{
    std::unique_ptr<ReplacementFile> index;
    {
        std::unique_lock lock(m_mutex);
        // The wait gives false only when the thread's job was killed before the joining thread
        // ended.
        if (!m_changed.wait(lock, threadKillToken(), [&] { return m_ended; }))
            throw JobKilled {};
        if (m_failure)
            std::rethrow_exception(m_failure);
        index = std::move(m_index);
    }
    // Without a failure there is still no index when the joining thread was stopped, or when an
    // earlier commit() took it.
    if (!index)
        throw IoError("The index of the directory list was not made");
    index->commit();
}

} // namespace tolm
