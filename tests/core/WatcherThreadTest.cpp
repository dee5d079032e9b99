#include "WatcherThread.h"
#include "OracleFixture.h"
#include "ProcessLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace tolm;
using tolm::test::fileContent;

namespace {

// How many descriptors of this process are open on the file at path.
std::size_t openHere(const std::string& path)
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == path)
            ++count;
    return count;
}

// Whether an inotify instance of this process watches the folder at path.
bool watchedHere(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::ostringstream inode;
    inode << " ino:" << std::hex << st.st_ino << ' ';
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo", error)) {
        std::ifstream info(entry.path());
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("inotify ") && (line + ' ').find(inode.str()) != std::string::npos)
                return true;
    }
    return false;
}

// The watcher of the tray on its thread, with what it told: how fresh the list is, and each
// revision it put in place.
class WatcherThreadTest : public tolm::test::OracleFixture {
protected:
    WatcherThreadTest()
        : OracleFixture("watched")
    {
        home = tree.mkdirp("drive/home/ann");
    }

    std::unique_ptr<WatcherThread> start()
    {
        WatcherThread::Hooks hooks;
        hooks.freshness = [this](std::size_t folders, const std::optional<ScanRecord>& lastScan) {
            std::lock_guard lock(m_mutex);
            m_watched = folders;
            m_scanned = lastScan.has_value();
        };
        hooks.listReplaced = [this] {
            std::lock_guard lock(m_mutex);
            ++m_replaced;
        };
        return WatcherThread::start(
            DriveMap::fromSpecification("C=" + drive), tree.path("watched"), home, hooks);
    }

    std::size_t watched()
    {
        std::lock_guard lock(m_mutex);
        return m_watched;
    }
    bool scanned()
    {
        std::lock_guard lock(m_mutex);
        return m_scanned;
    }
    std::size_t replaced()
    {
        std::lock_guard lock(m_mutex);
        return m_replaced;
    }
    bool listed(const std::string& name) { return keptList().find(name) != std::string::npos; }

    // Waits up to half a minute for the condition; the machine may be busy.
    static bool eventually(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    ProcessLock otherWatcher() { return ProcessLock::take(tree.path("watched/tolmwin.watch")); }

    std::string home;

private:
    std::mutex m_mutex;
    std::size_t m_watched = 0;
    bool m_scanned = false;
    std::size_t m_replaced = 0;
};

} // namespace

TEST_F(WatcherThreadTest, StartedBeforeThereIsAListItWatchesTheFirstOneAScanPutsInPlace)
{
    std::unique_ptr<WatcherThread> watcher = start();
    ASSERT_NE(watcher, nullptr);
    // Waiting for a list by now.
    ASSERT_TRUE(eventually([&] { return watchedHere(tree.path("watched")); }));
    EXPECT_TRUE(otherWatcher().held()) << "nothing watched yet, so the lock is free";
    scan("watched");
    ASSERT_TRUE(eventually([&] { return scanned(); })) << "never took the first list";
    std::filesystem::create_directories(home + "/made-while-watched");
    // Told after the revision is in place.
    ASSERT_TRUE(eventually([&] { return listed("made-while-watched") && watched() == 4; }));
    EXPECT_EQ(watched(), 4u) << "C:\\, home, ann and the new folder";
    EXPECT_GE(replaced(), 1u);
    EXPECT_FALSE(otherWatcher().held()) << "one watcher of a directory of files at a time";
    watcher.reset();
    EXPECT_TRUE(otherWatcher().held()) << "the lock went with it";
}

TEST_F(WatcherThreadTest, ItTakesOverWhenTheOtherWatcherOfItsFilesEnds)
{
    scan("watched");
    std::optional<ProcessLock> other = otherWatcher();
    ASSERT_TRUE(other->held());
    std::unique_ptr<WatcherThread> watcher = start();
    ASSERT_NE(watcher, nullptr);
    // Refused the lock once by now, and waiting.
    const std::string lockPath = tree.path("watched/tolmwin.watch");
    ASSERT_TRUE(eventually([&] { return openHere(lockPath) == 2; }));
    // Made while the other watcher keeps the list: the one taking over rescans first.
    std::filesystem::create_directories(home + "/made-before-the-take-over");
    other.reset();
    ASSERT_TRUE(eventually([&] { return scanned(); })) << "never took over";
    EXPECT_TRUE(listed("made-before-the-take-over"));
    std::filesystem::create_directories(home + "/made-after-it");
    EXPECT_TRUE(eventually([&] { return listed("made-after-it"); }));
    EXPECT_EQ(keptList(), oracle());
}

TEST_F(WatcherThreadTest, StoppedWhileItWaitsItEndsAtOnceAndNeverWatches)
{
    std::unique_ptr<WatcherThread> watcher = start();
    ASSERT_NE(watcher, nullptr);
    watcher.reset();
    scan("watched");
    EXPECT_TRUE(otherWatcher().held());
    EXPECT_FALSE(scanned());
}
