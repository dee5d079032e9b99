#pragma once

#include "DescriptorBatch.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

namespace tolm {

// A DescriptorBatch for several threads: folders that threads open at about the same time get
// neighbouring numbers, which one close_range closes, while each thread alone holds numbers with
// gaps. Each thread hands its descriptors over through a Holder, a few at a time, so the lock
// is taken once per few folders. Closes what it holds on destruction.
class SharedDescriptorBatch {
public:
    explicit SharedDescriptorBatch(std::size_t capacity)
        : m_batch(capacity)
    { }

    // Closes every descriptor held now.
    void flush();

    // One thread's share: up to limit descriptors (1 to 8) before they go to the batch.
    class Holder {
    public:
        Holder(std::shared_ptr<SharedDescriptorBatch> batch, std::size_t limit);
        ~Holder();
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

        // Takes ownership of fd (ignored when negative).
        void add(int fd);
        // Hands what it holds over and closes everything the batch holds (to win descriptors
        // back when the limit of open files is reached).
        void flush();

    private:
        void handOver();

        std::shared_ptr<SharedDescriptorBatch> m_batch;
        std::array<int, 8> m_fds {};
        std::size_t m_count = 0;
        std::size_t m_limit;
    };

private:
    void add(const int* fds, std::size_t count);

    std::mutex m_mutex;
    DescriptorBatch m_batch;
};

} // namespace tolm
