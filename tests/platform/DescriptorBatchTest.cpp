/*
 * Checks that a DescriptorBatch has closed the descriptors added to it once it is destroyed, and
 * that descriptors numbered in between, which were never added, stay open.
 */
#include "DescriptorBatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace tolm;

namespace {
bool isOpen(int fd)
{
    // F_GETFD leaves the descriptor untouched and fails on a closed number.
    return ::fcntl(fd, F_GETFD) != -1;
}
} // namespace

TEST(DescriptorBatch, ClosesWhatItHoldsAndNeverADescriptorBetween)
{
    std::vector<int> held, others;
    for (int i = 0; i < 200; ++i) {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        (i % 7 == 3 ? others : held).push_back(fd); // gaps inside the runs
    }
    {
        DescriptorBatch batch;
        for (int fd : held)
            batch.add(fd); // more than one batch's worth: flushes on the way
    }
    for (int fd : held)
        EXPECT_FALSE(isOpen(fd)) << fd;
    for (int fd : others) {
        EXPECT_TRUE(isOpen(fd)) << fd;
        ::close(fd);
    }
}
