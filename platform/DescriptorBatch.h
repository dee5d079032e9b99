#pragma once

#include <array>
#include <cstddef>

namespace tolm {

// Closes file descriptors in batches: a walk that opens a million folders saves a system call
// on nearly every one, because folders opened one after another get consecutive numbers and a
// run of them goes in one close_range. Closes whatever it holds on destruction.
class DescriptorBatch {
public:
    DescriptorBatch() = default;
    DescriptorBatch(const DescriptorBatch&) = delete;
    DescriptorBatch& operator=(const DescriptorBatch&) = delete;
    ~DescriptorBatch();

    // Takes ownership of fd (ignored when negative); it is closed by the next flush.
    void add(int fd);

    // Closes every descriptor held. Only numbers that are all held are ever closed as a range,
    // so descriptors of other owners (other threads) are never touched.
    void flush() noexcept;

    static constexpr std::size_t capacity = 64;

private:
    std::array<int, capacity> m_fds {};
    std::size_t m_count = 0;
};

} // namespace tolm
