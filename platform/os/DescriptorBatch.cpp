/*
 * Descriptors gather in a fixed array until it is full, then flush sorts them and closes
 * neighbouring numbers together.
 */
#include "DescriptorBatch.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace tolm {

DescriptorBatch::DescriptorBatch()
    : m_capacity(capacityForLimit())
{ }

DescriptorBatch::DescriptorBatch(std::size_t capacity)
    : m_capacity(std::clamp<std::size_t>(capacity, 1, maxCapacity))
{ }

std::size_t DescriptorBatch::capacityForLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return maxCapacity;
    // A limit of 1024 gives 256 and one of 100 gives 25; a limit below 4 divides to 0 and is
    // raised to 1, so add always has a slot after a flush.
    return std::clamp<std::size_t>(std::size_t(limit.rlim_cur / 4), 1, maxCapacity);
}

DescriptorBatch::~DescriptorBatch()
{
    flush();
}

void DescriptorBatch::add(int fd)
{
    if (fd < 0)
        return;
    if (m_count == m_capacity)
        flush();
    m_fds[m_count++] = fd;
}

void DescriptorBatch::takeFrom(DescriptorBatch& other) noexcept
{
    flush();
    for (std::size_t i = 0; i < other.m_count; ++i) {
        if (m_count == m_capacity)
            flush();
        m_fds[m_count++] = other.m_fds[i];
    }
    // Ownership has moved, so the other batch must not close these numbers again.
    other.m_count = 0;
}

void DescriptorBatch::flush() noexcept
{
    // Sorting brings consecutive numbers together: 7, 5, 9, 6 becomes 5, 6, 7, 9, closed as the
    // range 5 to 7 and then 9 alone.
    std::sort(m_fds.begin(), m_fds.begin() + std::ptrdiff_t(m_count));
    for (std::size_t i = 0; i < m_count;) {
        std::size_t j = i;
        while (j + 1 < m_count && m_fds[j + 1] == m_fds[j] + 1)
            ++j;
        // If close_range fails, as on a kernel without it, the run is closed one by one.
        if (j == i || ::close_range(unsigned(m_fds[i]), unsigned(m_fds[j]), 0) != 0) {
            for (std::size_t k = i; k <= j; ++k)
                ::close(m_fds[k]);
        }
        i = j + 1;
    }
    m_count = 0;
}

} // namespace tolm
