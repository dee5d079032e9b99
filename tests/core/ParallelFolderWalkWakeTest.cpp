#include "Directory.h"
#include "DriveScanner.h"
#include "FixtureTree.h"
#include "FolderExclusions.h"
#include "ParallelFolderWalk.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tolm;

namespace {

// Far longer than any wait of a walk that works: only the fault runs into it.
constexpr auto Patience = std::chrono::seconds(10);

// The state letter of one of this process's threads (S: asleep), or '?' when it cannot be read.
char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(") ");
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

class ParallelFolderWalkWakeTest : public ::testing::Test {
protected:
    void TearDown() override { WorkerPool::setLauncher(nullptr); }

    tolm::test::FixtureTree c, scratch;
    const FolderExclusions noExclusions;
};

} // namespace

// A thread without work sleeps until work is offered: here the second thread has found nothing
// and gone to sleep before the first lists the root, whose two folders it then offers. Each
// folder, once entered, waits for the other to be entered on another thread, so that a sleeper
// that nobody wakes shows as one thread entering both.
TEST_F(ParallelFolderWalkWakeTest, AThreadAsleepForWantOfWorkTakesTheWorkOfferedLater)
{
    c.mkdirp("x");
    c.mkdirp("y");
    std::mutex mutex;
    std::condition_variable changed;
    pid_t second = 0; // the second thread's id, once it runs
    bool secondAsleep = false;
    std::map<std::string, std::thread::id> enteredBy;

    int launched = 0;
    WorkerPool::setLauncher([&](std::function<void()> body) {
        if (launched++ == 0) {
            // The first thread, which lists the root, starts once the second sleeps.
            return std::thread([&, body = std::move(body)] {
                const auto until = std::chrono::steady_clock::now() + Patience;
                for (;;) {
                    {
                        std::lock_guard lock(mutex);
                        if (second && threadState(second) == 'S') {
                            secondAsleep = true;
                            break;
                        }
                    }
                    if (std::chrono::steady_clock::now() > until)
                        break;
                    std::this_thread::yield();
                }
                body();
            });
        }
        return std::thread([&, body = std::move(body)] {
            {
                std::lock_guard lock(mutex);
                second = ::gettid();
            }
            body();
        });
    });

    ParallelFolderWalk::ScannerSide side;
    std::string lines;
    side.write = [&](std::string_view more) { lines.append(more); };
    // Asked on the thread that enters the folder, as the root is near a mount point.
    side.isMountPoint = [&](const std::string& line, bool&) {
        std::unique_lock lock(mutex);
        enteredBy[line] = std::this_thread::get_id();
        changed.notify_all();
        changed.wait_for(lock, Patience, [&] { return enteredBy.size() == 2; });
        return false;
    };
    ParallelFolderWalk walk(2, DriveScanner::maxLineLength, noExclusions, scratch.root());
    const Directory root = Directory::open(c.root());
    walk.run(root, "C:\\", true, side);

    ASSERT_TRUE(secondAsleep) << "the second thread never slept: nothing here was shown";
    ASSERT_EQ(enteredBy.size(), 2u) << lines;
    EXPECT_NE(enteredBy["C:\\x"], enteredBy["C:\\y"]) << "one thread walked both folders";
    EXPECT_TRUE(lines == "C:\\x\r\nC:\\y\r\n" || lines == "C:\\y\r\nC:\\x\r\n") << lines;
}
