/*
 * Makes the starting, joining and locking of a TWinThread's threads go wrong and checks which
 * error is raised and that the component stays usable. A launcher wrapped around the system one
 * refuses or delays one numbered start, or reports its joins as failed. The start test runs four
 * such cases, each followed by an ordinary Execute on the same object. The lock test injects no
 * launcher and has threads end while they hold the lock.
 */
#include "EventLoop.h"

#include "Exception.h"
#include "TWinThread.h"
#include "ThreadLauncher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace tolm;
using tolm::test::serveUntil;
using tolm::test::waitUntil;

namespace {

// The system's launcher with one start that fails or is late, or with waits that fail.
class FaultyLauncher : public ThreadLauncher {
public:
    int failStart = 0; // 1 is the worker of the first Execute, 2 its watcher
    int lateStart = 0; // begins only once released
    bool failJoin = false;
    std::atomic<bool> released = false;

    std::optional<pthread_t> start(std::size_t stackSize, std::function<void()> body) override
    {
        // Counted from 1 and never reset, so a fault hits a single start and a later Execute goes
        // through.
        const int number = ++m_starts;
        if (number == failStart)
            return std::nullopt;
        // The thread is created and its handle returned as usual; only its body is held back,
        // which makes the start late and not failed.
        if (number == lateStart)
            body = [this, body = std::move(body)] {
                waitUntil([this] { return released.load(); });
                body();
            };
        return ThreadLauncher::system().start(stackSize, std::move(body));
    }

    bool join(pthread_t thread) override
    {
        // Joins for real before reporting failure, so the thread is reclaimed either way.
        const bool joined = ThreadLauncher::system().join(thread);
        return joined && !failJoin;
    }

private:
    int m_starts = 0;
};

struct StartFailure {
    const char* name;
    int failStart;
    int lateStart;
    const char* text;
};

class WinThreadStartFailureTest : public ::testing::TestWithParam<StartFailure> { };

TEST_P(WinThreadStartFailureTest, RaisesItsTextAndLeavesNothingListed)
{
    const StartFailure& failure = GetParam();
    // Outlives the component's block, because a delayed body still reads released through it.
    FaultyLauncher launcher;
    launcher.failStart = failure.failStart;
    launcher.lateStart = failure.lateStart;
    std::atomic<int> ran = 0;
    int terminated = 0;
    {
        TWinThread wt(launcher);
        wt.TimeOut = 20; // a late thread is released only after the test
        wt.ThreadProc = [&](TWinThread*, TWinThreadParam) { return ++ran; };
        wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam) { return ++terminated; };
        try {
            wt.Execute(1);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), failure.text);
        }
        EXPECT_EQ(wt.ThreadCount(), 0);
        EXPECT_TRUE(wt.KillAll());
        // Lets a late thread go on while the component is in use again; it must end without
        // running the job.
        launcher.released = true;

        // The component still works afterwards.
        wt.Execute(2);
        serveUntil([&] { return wt.ThreadCount() == 0; });
    } // reclaims the threads of the failed start
    QCoreApplication::processEvents();
    // Only Execute(2) may count: neither the refused start nor the late thread reaches ThreadProc
    // or ThreadTerminate.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(terminated, 1);
}

// The two numbers are failStart and lateStart; 0 matches no start, since counting begins at 1.
INSTANTIATE_TEST_SUITE_P(Faults, WinThreadStartFailureTest,
    ::testing::Values(StartFailure { "WorkerNotCreated", 1, 0, "Could not create thread" },
        StartFailure { "WatcherNotCreated", 2, 0, "Could not create thread 2" },
        StartFailure { "WorkerLate", 0, 1, "Spawn event not triggered" },
        StartFailure { "WatcherLate", 0, 2, "Spawn event not triggered" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinThreadWaitFailureTest, IsReportedWithTheWatchersRecordAndStillUnlistsTheWorker)
{
    FaultyLauncher launcher;
    launcher.failJoin = true;
    TWinThread wt(launcher);
    std::string text;
    TWinThreadInfo record;
    int terminated = 0;
    wt.ThreadProc = [](TWinThread*, TWinThreadParam) { return 0; };
    wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam) { return ++terminated; };
    wt.ThreadException = [&](TWinThread*, const TWinThreadInfo& info, const std::exception& e) {
        record = info;
        text = e.what();
    };
    const THandle worker = wt.Execute(9);
    // Waits for both, since an empty list alone doesn't show that the handler has run.
    serveUntil([&] { return wt.ThreadCount() == 0 && !text.empty(); });
    EXPECT_EQ(text, "Wait for thread failed");
    EXPECT_FALSE(record.Suspend);
    // The watcher's parameter is the handle of the worker it waits for, which tells its record
    // from the worker's own.
    EXPECT_EQ(record.Param, static_cast<std::int32_t>(worker));
    EXPECT_NE(record.Handle, worker);
    // A failed wait goes to ThreadException in place of ThreadTerminate.
    EXPECT_EQ(terminated, 0);
}

TEST(WinThreadLockTest, IsReentrantAndRecoversFromAHolderThatEndedWithIt)
{
    TWinThread wt;
    wt.Lock();
    wt.Lock();
    EXPECT_EQ(wt.ThreadCount(), 0);
    wt.Unlock();
    wt.Unlock();

    std::thread([&] { wt.Lock(); }).join(); // ends holding the lock
    try {
        wt.Lock();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Could not obtain lock mutex");
    }
    // Not held for ever by the thread that raised: another thread gets it.
    std::thread([&] {
        wt.Lock();
        wt.Unlock();
    }).join();
    EXPECT_EQ(wt.ThreadCount(), 0);

    // A job that ends holding the lock does not block its own watcher.
    wt.ThreadProc = [](TWinThread* sender, TWinThreadParam) {
        sender->Lock();
        return 0;
    };
    wt.Execute(0);
    // Ends only if the watcher can unlist the job despite the lock left held.
    serveUntil([&] { return wt.ThreadCount() == 0; });
}

} // namespace
