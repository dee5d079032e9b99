#include "SharedDescriptorBatch.h"

#include <algorithm>

namespace tolm {

void SharedDescriptorBatch::flush()
{
    std::lock_guard lock(m_mutex);
    m_batch.flush();
}

void SharedDescriptorBatch::add(const int* fds, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count; ++i)
        m_batch.add(fds[i]);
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
