#include "ListIndexFeed.h"

#include "FdRead.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListIndexBuilder.h"
#include "ReplacementFile.h"

#include <algorithm>

namespace tolm {

ListIndexFeed::ListIndexFeed(int listFd)
    : m_fd(reopenForReading(listFd))
    , m_builder(std::make_unique<ListIndexBuilder>())
    , m_thread([this](std::stop_token stop) { run(stop); })
{ }

ListIndexFeed::~ListIndexFeed() = default;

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

void ListIndexFeed::run(std::stop_token stop)
{
    constexpr std::size_t Piece = 1 << 20;
    std::exception_ptr failure;
    std::unique_ptr<ReplacementFile> index;
    try {
        std::unique_ptr<char[]> buffer(new char[Piece]);
        std::string indexPath;
        for (;;) {
            std::uint64_t available = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, stop, [&] { return m_written > m_read || m_indexPath; });
                available = m_written;
                if (available == m_read && m_indexPath)
                    indexPath = *m_indexPath;
            }
            if (stop.stop_requested())
                break;
            if (!indexPath.empty()) {
                const ListIndex::ListStamp stamp = ListIndex::stampOf(m_fd.get());
                if (stamp.size != m_read)
                    throw IoError("The directory list holds other bytes than were written to it");
                index = std::make_unique<ReplacementFile>(
                    m_builder->writeUncommitted(indexPath, stamp));
                break;
            }
            while (m_read < available && !stop.stop_requested()) {
                const std::size_t n = readAt(m_fd.get(), m_read, buffer.get(),
                    std::size_t(std::min<std::uint64_t>(Piece, available - m_read)),
                    "the directory list");
                if (n == 0)
                    throw IoError("The directory list is shorter than what was written to it");
                m_builder->add({ buffer.get(), n });
                m_read += n;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_builder.reset();
    {
        std::lock_guard lock(m_mutex);
        m_failure = failure;
        m_index = std::move(index);
        m_ended = true;
    }
    m_changed.notify_all();
}

void ListIndexFeed::commit()
{
    std::unique_ptr<ReplacementFile> index;
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait(lock, threadKillToken(), [&] { return m_ended; }))
            throw JobKilled {};
        if (m_failure)
            std::rethrow_exception(m_failure);
        index = std::move(m_index);
    }
    if (!index)
        throw IoError("The index of the directory list was not made");
    index->commit();
}

} // namespace tolm
