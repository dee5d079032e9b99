/*
 * Collects descriptors in two stages: first in each holder's small array, without a lock, then in
 * the common batch under the mutex. A full batch is emptied into a local one declared before the
 * lock guard and so destroyed after it, which is what keeps the closing outside the lock.
 */
#include "SharedDescriptorBatch.h"

#include <algorithm>
#include <optional>

namespace tolm {

// The closing itself happens outside the lock, so that other threads can hand theirs over
// meanwhile.
void SharedDescriptorBatch::flush()
{
    DescriptorBatch held(m_batch.capacity());
    std::lock_guard lock(m_mutex);
    held.takeFrom(m_batch);
}

void SharedDescriptorBatch::add(const int* fds, std::size_t count)
{
    std::optional<DescriptorBatch> full; // closes on leaving, after the lock
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count; ++i) {
        if (m_batch.full()) {
            if (!full)
                full.emplace(m_batch.capacity());
            full->takeFrom(m_batch);
        }
        m_batch.add(fds[i]);
    }
}

SharedDescriptorBatch::Holder::Holder(
    std::shared_ptr<SharedDescriptorBatch> batch, std::size_t limit)
    : m_batch(std::move(batch))
    , m_limit(std::clamp<std::size_t>(limit, 1, 8))
{ }

SharedDescriptorBatch::Holder::~Holder()
{
    handOver();
}

void SharedDescriptorBatch::Holder::add(int fd)
{
    if (fd < 0)
        return;
    // The index stays in range because m_limit is at most 8, the array's size, and reaching it
    // empties the array at once.
    m_fds[m_count++] = fd;
    if (m_count == m_limit)
        handOver();
}

void SharedDescriptorBatch::Holder::handOver()
{
    if (m_count)
        m_batch->add(m_fds.data(), m_count);
    m_count = 0;
}

void SharedDescriptorBatch::Holder::flush()
{
    handOver();
    m_batch->flush();
}

} // namespace tolm
