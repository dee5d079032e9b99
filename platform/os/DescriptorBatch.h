#pragma once

#include <array>
#include <cstddef>

namespace tolm {

// Closes file descriptors in batches: a walk that opens a million folders saves a system call
// on nearly every one, because folders opened one after another get consecutive numbers and a
// run of them goes in one close_range. Closes whatever it holds on destruction.
class DescriptorBatch {
public:
    // Holds at most capacityForLimit() descriptors, so that a low limit of open files leaves
    // room for the walk itself.
    DescriptorBatch();
    // Holds at most capacity descriptors (between 1 and maxCapacity).
    explicit DescriptorBatch(std::size_t capacity);
    DescriptorBatch(const DescriptorBatch&) = delete;
    DescriptorBatch& operator=(const DescriptorBatch&) = delete;
    ~DescriptorBatch();

    // Takes ownership of fd (ignored when negative); it is closed by the next flush.
    void add(int fd);

    // Closes every descriptor held. Only numbers that are all held are ever closed as a range,
    // so descriptors of other owners (other threads) are never touched.
    void flush() noexcept;

    std::size_t capacity() const { return m_capacity; }
    bool full() const { return m_count == m_capacity; }

    // Takes over what other holds (closing what this one held first), so that the closing can
    // happen elsewhere, outside a lock that guards other.
    void takeFrom(DescriptorBatch& other) noexcept;

    // A quarter of the process's limit of open files, between 1 and maxCapacity.
    static std::size_t capacityForLimit();

    static constexpr std::size_t maxCapacity = 256;

private:
    std::array<int, maxCapacity> m_fds {};
    std::size_t m_count = 0;
    std::size_t m_capacity;
};

} // namespace tolm
