#include "ListIndexKeeper.h"

#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ListIndexBuilder.h"

namespace tolm {

ListIndexKeeper::ListIndexKeeper(std::string listPath, std::chrono::milliseconds interval)
    : m_listPath(std::move(listPath))
    , m_interval(interval)
    , m_settle(interval == OnlyWhenTold ? std::chrono::milliseconds(2000) : interval)
    , m_thread([this](std::stop_token stop) { run(stop); })
{ }

ListIndexKeeper::~ListIndexKeeper()
{
    m_thread.request_stop();
    m_wake.notify_all();
}

void ListIndexKeeper::listChanged()
{
    {
        std::lock_guard lock(m_mutex);
        m_changed = true;
    }
    m_wake.notify_all();
}

std::uint64_t ListIndexKeeper::made() const
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

void ListIndexKeeper::run(std::stop_token stop)
{
    // The builder's reads give up at the stop, as a job's do at its kill.
    setThreadKillToken(stop);
    for (bool first = true; !stop.stop_requested(); first = false) {
        {
            std::unique_lock lock(m_mutex);
            const bool told = m_interval == OnlyWhenTold
                ? m_wake.wait(lock, stop, [this] { return m_changed; })
                : m_wake.wait_for(lock, stop, m_interval, [this] { return m_changed; });
            // Changes come in bursts (a watcher splices a few times a second): the rest of a
            // burst is let in before the list is looked at, so that one index serves them all and
            // a watcher that splices often is not slowed by a new index each time.
            if (told && !first)
                m_wake.wait_for(lock, stop, m_settle, [] { return false; });
            if (stop.stop_requested())
                break;
            m_changed = false;
        }
        try {
            keepCurrent();
        } catch (const JobKilled&) {
            break;
        } catch (const std::exception&) {
            // A list being replaced, a full disk: the next look tries again.
        }
    }
    setThreadKillToken({});
}

void ListIndexKeeper::keepCurrent()
{
    ListFile list = ListFile::openForReading(m_listPath);
    if (!list.isOpen())
        return;
    ListIndex::State state;
    ListIndex::open(ListIndex::pathFor(m_listPath), list.fd(), &state);
    list = ListFile();
    if (state == ListIndex::State::Current)
        return;
    if (!ListIndexBuilder::buildFor(m_listPath))
        return;
    std::lock_guard lock(m_mutex);
    ++m_made;
}

} // namespace tolm
