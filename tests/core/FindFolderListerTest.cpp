#include "FindFolderLister.h"
#include "DirectorySearch.h"
#include "DriveMap.h"
#include "IoError.h"
#include "LineReader.h"
#include "WildcardMask.h"

#include <gtest/gtest.h>

#include "KillPoint.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tolm;

namespace {

// Every folder holds the names "<folder>.txt" and "other".
class NamingSearch : public DirectorySearch {
public:
    bool search(const std::string& hostPath, bool, const EntryCallback& onEntry) override
    {
        const std::string leaf = hostPath.substr(hostPath.rfind('/') + 1);
        return onEntry(leaf + ".txt") && onEntry("other");
    }
};

} // namespace

TEST(FindFolderLister, AReadErrorComesAfterEveryFolderReadBeforeIt)
{
    // 300 lines, then the list cannot be read further.
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "C:\\f" + std::to_string(i) + "\r\n";
    bool delivered = false;
    LineReader list([&](char* buffer, std::size_t capacity) -> std::size_t {
        if (delivered)
            throw IoError("Cannot read the directory list: Input/output error");
        delivered = true;
        EXPECT_GE(capacity, bytes.size());
        bytes.copy(buffer, bytes.size());
        return bytes.size();
    });
    DriveMap drives;
    drives.set('C', "/c");
    NamingSearch search;
    const WildcardMask mask("*.txt");
    FindFolderLister lister(drives, search, mask, list, 3);
    for (int i = 0; i < 300; ++i) {
        const FindFolderLister::Folder* folder = lister.next();
        ASSERT_NE(folder, nullptr) << i;
        const std::string name = "f" + std::to_string(i);
        EXPECT_EQ(folder->line, "C:\\" + name);
        ASSERT_EQ(folder->ends.size(), 1u);
        EXPECT_EQ(folder->name(0), name + ".txt");
    }
    EXPECT_THROW(lister.next(), IoError);
}

namespace {

// A search that hangs in a read as on a dead network mount: it retries the read after a
// signal until its thread is asked to stop, as the real directory reader does.
class HangingSearch : public DirectorySearch {
public:
    HangingSearch() { EXPECT_EQ(::pipe(m_pipe), 0); }
    ~HangingSearch()
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    bool search(const std::string&, bool, const EntryCallback&) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_blocked;
        }
        m_changed.notify_all();
        char byte;
        ssize_t n;
        do
            n = ::read(m_pipe[0], &byte, 1);
        while (n < 0 && errno == EINTR && !killRequested());
        return false;
    }

    void awaitBlocked(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_blocked >= count; });
    }

    // Ends every hanging read; the test's way out should the lister not end them itself.
    void release() { EXPECT_EQ(::write(m_pipe[1], "xx", 2), 2); }

private:
    int m_pipe[2] {};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_blocked = 0;
};

} // namespace

TEST(FindFolderLister, AKillEndsSearchesStuckInASystemCall)
{
    std::string bytes = "C:\\a\r\nC:\\b\r\n";
    LineReader list(bytes);
    DriveMap drives;
    drives.set('C', "/c");
    HangingSearch search;
    const WildcardMask mask("*.*");
    std::stop_source kill;
    std::atomic<bool> unwound { false };
    // The find job's thread: it waits for the first folder, which never comes, until killed.
    std::thread job([&] {
        setThreadKillToken(kill.get_token());
        try {
            FindFolderLister lister(drives, search, mask, list, 2);
            lister.next();
        } catch (const JobKilled&) { }
        unwound = true;
    });
    search.awaitBlocked(1);
    kill.request_stop();
    // Should the lister hang, the rescue ends the reads so that the test fails, not hangs.
    bool rescued = false;
    for (int i = 0; i < 200 && !unwound; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!unwound) {
        rescued = true;
        search.release();
    }
    job.join();
    EXPECT_FALSE(rescued) << "the lister's threads stayed blocked until the reads were released";
}
