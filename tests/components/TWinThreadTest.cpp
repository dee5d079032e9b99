/*
 * Checks TWinThread one promise at a time: which thread its events run on, what KillAll does to
 * jobs in different states, where exceptions go and what WaitFor reports. Most tests use a fixture
 * that records each ThreadTerminate, start jobs with Execute and hold them at a flag until the
 * state under test is reached. Worker events need the main thread, so a test either serves its
 * event loop with serveUntil or deliberately withholds it. The flags that jobs share with the test
 * body are atomics, while the recorded events are touched on the main thread alone.
 */
#include "EventLoop.h"

#include "Exception.h"
#include "IoError.h"
#include "KillPoint.h"
#include "MainThreadCall.h"
#include "TWinThread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tolm;
using tolm::test::onMainThread;
using tolm::test::serveUntil;
using tolm::test::waitUntil;

namespace {

// Loops until the job is killed (or released), as a job's unit of work would.
void spinUntilKilled(const std::atomic<bool>* release = nullptr)
{
    // Without a release flag the loop has no end of its own, so the only way out is the exception
    // from killPoint.
    while (!(release && *release)) {
        killPoint();
        usleep(100);
    }
}

// WaitFor on a thread that is not the owner's, which therefore serves nothing meanwhile.
std::uint32_t waitForElsewhere(TWinThread& wt)
{
    // Written by the helper thread and read after join, which orders the two accesses, so no
    // atomic is needed.
    std::uint32_t result = 0;
    std::thread([&] { result = wt.WaitFor(); }).join();
    return result;
}

// Supplies a component whose ThreadTerminate checks its sender and thread and keeps what it was
// given. A test that needs other behaviour replaces the handler, and then terminated holds only
// what the new handler puts there.
class WinThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wt.ThreadTerminate = [this](TWinThread* sender, TWinThreadParam info) {
            EXPECT_EQ(sender, &wt);
            EXPECT_TRUE(onMainThread());
            terminated.push_back(info);
            countInTerminate.push_back(wt.ThreadCount());
            return 0;
        };
    }

    void TearDown() override
    {
        // The locals of the test body are already gone here, so a job or handler that captured
        // them must have finished before the body returned; this catches only what the fixture
        // itself can still serve.
        EXPECT_TRUE(wt.KillAll());
        serveUntil([&] { return wt.ThreadCount() == 0; });
    }

    std::vector<TWinThreadParam> terminated; // main thread only
    // ThreadCount as seen from inside each ThreadTerminate, in step with terminated.
    std::vector<std::int32_t> countInTerminate;
    TWinThread wt; // last: its destructor must not outlive what the events use
};

TEST_F(WinThreadTest, ExecuteWithoutThreadProcStartsNothing)
{
    // Without ThreadProc there is nothing to run, and Execute answers with handle 0 and counts no
    // worker.
    wt.ThreadTerminate = nullptr;
    EXPECT_EQ(wt.Execute(5), 0u);
    EXPECT_EQ(wt.ThreadCount(), 0);
    EXPECT_TRUE(wt.KillAll());
}

TEST_F(WinThreadTest, RunsTheJobOffTheMainThreadAndReportsItsEndOnceOnTheMainThread)
{
    std::atomic<bool> release = false;
    std::mutex mutex;
    std::map<std::int32_t, TWinThreadParam> seen;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam info) {
        EXPECT_FALSE(onMainThread());
        {
            // Both workers may insert into the map at the same time.
            std::lock_guard lock(mutex);
            seen[info.Param] = info;
        }
        // Holds both jobs so that the count of 2 below does not depend on how fast they run.
        waitUntil([&] { return release.load(); });
        return 0;
    };
    const THandle first = wt.Execute(11);
    const THandle second = wt.Execute(-7);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(wt.ThreadCount(), 2);

    release = true;
    serveUntil([&] { return wt.ThreadCount() == 0; });
    ASSERT_EQ(terminated.size(), 2u);
    // The jobs may end in either order, so the results are compared by handle and not by position.
    std::map<THandle, std::int32_t> byHandle;
    for (const TWinThreadParam& info : terminated) {
        EXPECT_EQ(info.Owner, &wt);
        byHandle[info.Handle] = info.Param;
    }
    EXPECT_EQ(byHandle, (std::map<THandle, std::int32_t> { { first, 11 }, { second, -7 } }));
    // Read without the mutex, which is fine once the count is zero and both jobs have ended.
    EXPECT_EQ(seen[11].Handle, first);
    EXPECT_EQ(seen[11].Owner, &wt);
    // The worker that is ending still counts inside its ThreadTerminate.
    for (const std::int32_t count : countInTerminate)
        EXPECT_GE(count, 1);
}

TEST_F(WinThreadTest, SmallStackSizesGetEnoughStackForADeepWalk)
{
    // Starts one job with the given StackSize and returns the stack that the job measures on its
    // own thread. It must wait for the job to end before returning, because the job writes to a
    // local of this lambda.
    const auto stackOfJob = [&](std::int32_t stackSize) {
        std::atomic<std::size_t> size = 0;
        wt.StackSize = stackSize;
        wt.ThreadProc = [&](TWinThread*, TWinThreadParam) {
            pthread_attr_t attr;
            // Fills attr with the attributes of the running thread, which hold the real stack size
            // and not the one asked for; attr then has to be destroyed.
            pthread_getattr_np(pthread_self(), &attr);
            std::size_t bytes = 0;
            pthread_attr_getstacksize(&attr, &bytes);
            pthread_attr_destroy(&attr);
            size = bytes;
            return 0;
        };
        wt.Execute(0);
        serveUntil([&] { return wt.ThreadCount() == 0; });
        return size.load();
    };
    // A request of 8192 bytes is raised to the minimum, while the 16 MiB one on the next line must
    // not be cut down.
    EXPECT_GE(stackOfJob(8192), TWinThread::MinimumStackSize);
    EXPECT_GE(stackOfJob(16 * 1024 * 1024), 16u * 1024 * 1024);
    EXPECT_GE(stackOfJob(0), 1024u * 1024); // the system's default
}

TEST_F(WinThreadTest, KillAllWithNoWorkerReturnsAtOnceAndDeliversNothing)
{
    // With no worker to wait for, KillAll still counts as a success.
    EXPECT_TRUE(wt.KillAll());
    QCoreApplication::processEvents();
    EXPECT_TRUE(terminated.empty());
}

TEST_F(WinThreadTest, KilledJobsGetNoThreadTerminateUnlessCallOnKill)
{
    // Both settings run on the same component, which also shows that it can be used again after a
    // KillAll.
    for (const bool callOnKill : { false, true }) {
        SCOPED_TRACE(callOnKill);
        terminated.clear();
        wt.CallOnKill = callOnKill;
        wt.ThreadProc = [](TWinThread*, TWinThreadParam) {
            spinUntilKilled();
            ADD_FAILURE() << "a killed job went on";
            return 0;
        };
        for (int i = 0; i < 5; ++i)
            wt.Execute(i);
        // The deliveries under CallOnKill need the main thread, which waits in KillAll.
        EXPECT_TRUE(wt.KillAll());
        // The count is zero as soon as KillAll returns, before the event loop has run again.
        EXPECT_EQ(wt.ThreadCount(), 0);
        QCoreApplication::processEvents();
        // Checked after events are served, so a late delivery for a killed job would be counted
        // too.
        EXPECT_EQ(terminated.size(), callOnKill ? 5u : 0u);
    }
}

TEST_F(WinThreadTest, KillAllInterruptsAJobBlockedInASlowSystemCall)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<bool> entered = false;
    // Starts at 1, a value that read can give only when a byte arrives, and none is ever written;
    // 0 or -1 would show that the job got past the read.
    std::atomic<int> readResult = 1;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam) {
        // Set before the read, so the kill may land just before the job blocks as well as while it
        // is blocked.
        entered = true;
        char byte;
        for (;;) {
            const ssize_t n = read(fds[0], &byte, 1);
            // The kill shows up as an interrupted call. The loop then goes to killPoint, which
            // does not return in a killed job.
            if (n < 0 && errno == EINTR) {
                killPoint();
                continue;
            }
            readResult = static_cast<int>(n);
            return 0;
        }
    };
    wt.Execute(0);
    waitUntil([&] { return entered.load(); });
    EXPECT_TRUE(wt.KillAll());
    EXPECT_EQ(wt.ThreadCount(), 0);
    EXPECT_EQ(readResult, 1); // it never read: it was unwound
    close(fds[0]);
    close(fds[1]);
}

TEST_F(WinThreadTest, KillAllEndsAJobThatWaitsForTheMainThreadAndDropsItsHandOver)
{
    std::atomic<bool> entered = false;
    std::atomic<bool> ran = false;
    std::atomic<bool> after = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam) {
        entered = true;
        // The main thread does not run its event loop here, so the job is stuck in this call until
        // it is killed.
        mainThreadCall([&ran] { ran = true; });
        after = true;
        return 0;
    };
    wt.Execute(0);
    waitUntil([&] { return entered.load(); });
    EXPECT_TRUE(wt.KillAll()); // the main thread never serves the hand-over meanwhile
    // Would run the hand-over if it were still queued, and so set ran.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(after);
    EXPECT_TRUE(terminated.empty());
}

TEST_F(WinThreadTest, KillAllOnTheMainThreadDeliversAPendingThreadTerminateOfAJobThatEndedByItself)
{
    wt.ThreadProc = [](TWinThread*, TWinThreadParam) { return 0; };
    const THandle handle = wt.Execute(3);
    // When this returns the job has ended, but its ThreadTerminate has not run, because the main
    // thread served nothing meanwhile.
    EXPECT_EQ(waitForElsewhere(wt), TWinThread::WaitObject0); // its watcher now waits for us
    // Called on the very thread that the pending event needs, so KillAll has to deliver it itself
    // or wait forever.
    EXPECT_TRUE(wt.KillAll());
    EXPECT_EQ(wt.ThreadCount(), 0);
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_EQ(terminated[0].Handle, handle);
    QCoreApplication::processEvents();
    // Still one after serving events: the delivery made inside KillAll is not repeated.
    EXPECT_EQ(terminated.size(), 1u);
}

TEST_F(WinThreadTest, KillAllInsideThreadTerminateKillsTheOthersWithoutWaitingForItself)
{
    std::atomic<bool> release = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam info) {
        // Job 1 ends by itself and so triggers the handler; job 2 keeps spinning so that KillAll
        // inside the handler has something to kill.
        if (info.Param == 1)
            waitUntil([&] { return release.load(); });
        else
            spinUntilKilled();
        return 0;
    };
    std::optional<bool> result;
    std::int32_t countAfter = -1;
    wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam info) {
        terminated.push_back(info);
        // The worker of job 1 cannot finish before this handler returns, so a KillAll that waited
        // for it would never end.
        result = wt.KillAll();
        countAfter = wt.ThreadCount();
        return 0;
    };
    wt.Execute(1);
    wt.Execute(2);
    release = true;
    serveUntil([&] { return result.has_value(); });
    EXPECT_TRUE(*result);
    EXPECT_EQ(countAfter, 1); // the worker whose ThreadTerminate is running
    serveUntil([&] { return wt.ThreadCount() == 0; });
    // Only job 1 is reported: job 2 was killed, and CallOnKill is not set.
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_EQ(terminated[0].Param, 1);
}

TEST_F(WinThreadTest, AJobThatCallsKillAllOnItsComponentUnwindsAndLaterJobsAreReported)
{
    std::atomic<bool> otherRunning = false;
    std::atomic<bool> reached = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam info) {
        if (info.Param == 2) {
            otherRunning = true;
            spinUntilKilled();
        } else if (info.Param == 1) {
            // Makes sure that job 2 is really running when the kill comes from its sibling.
            waitUntil([&] { return otherRunning.load(); });
            wt.KillAll();
            // Reached only if KillAll returned to a worker of the same component; it has to unwind
            // the caller instead.
            reached = true;
        }
        return 0;
    };
    wt.Execute(2);
    wt.Execute(1);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    EXPECT_FALSE(reached);
    EXPECT_TRUE(terminated.empty());

    // The kill applies to the jobs of that moment: a job started afterwards runs and is reported
    // as usual.
    const THandle later = wt.Execute(3);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_EQ(terminated[0].Handle, later);
}

TEST_F(WinThreadTest, AnExceptionFromTheJobGoesToThreadExceptionThenThreadTerminate)
{
    std::vector<std::string> events;
    wt.ThreadProc = [](TWinThread*, TWinThreadParam info) -> std::int32_t {
        if (info.Param == 1)
            throw IoError("Disk full");
        // ThreadException takes a std::exception, so a thrown int reaches it as one whose text is
        // "Unknown error".
        throw 42; // not an exception class at all
    };
    wt.ThreadException
        = [&](TWinThread* sender, const TWinThreadInfo& info, const std::exception& e) {
              EXPECT_EQ(sender, &wt);
              EXPECT_TRUE(onMainThread());
              // Suspend is true when the exception came from the job itself; an error from the
              // ThreadTerminate handler arrives with false.
              EXPECT_TRUE(info.Suspend);
              EXPECT_EQ(info.Owner, &wt);
              events.push_back("exception " + std::to_string(info.Param) + ": " + e.what());
          };
    wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam info) {
        events.push_back("terminate " + std::to_string(info.Param));
        return 0;
    };
    wt.Execute(1);
    // Job 1 is finished before job 2 starts, which makes the order of the four events certain.
    serveUntil([&] { return wt.ThreadCount() == 0; });
    wt.Execute(2);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    EXPECT_EQ(events,
        (std::vector<std::string> { "exception 1: Disk full", "terminate 1",
            "exception 2: Unknown error", "terminate 2" }));

    events.clear();
    // Without a handler the exception is dropped, but the end of the job is still reported.
    wt.ThreadException = nullptr; // discarded silently
    wt.Execute(1);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    EXPECT_EQ(events, (std::vector<std::string> { "terminate 1" }));
}

TEST_F(WinThreadTest, HandlersOnTheMainThreadMayKillAllAndTheirErrorsAreReported)
{
    std::atomic<bool> spinning = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam info) -> std::int32_t {
        if (info.Param == 1) {
            spinning = true;
            spinUntilKilled();
        }
        if (info.Param == 2) {
            // Waits until job 1 spins, so that the KillAll in the handler meets a running job.
            while (!spinning)
                usleep(100);
            throw IoError("Disk full");
        }
        return 0;
    };
    std::optional<bool> killed;
    std::vector<std::string> reports;
    wt.ThreadException = [&](TWinThread*, const TWinThreadInfo& info, const std::exception& e) {
        reports.push_back(std::string(info.Suspend ? "job: " : "watcher: ") + e.what());
        // Only the first report kills; the handler runs a second time for the error thrown by
        // ThreadTerminate.
        if (!killed)
            killed = wt.KillAll(); // the raising worker waits for this very handler
    };
    wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam info) -> std::int32_t {
        // Thrown on the main thread out of a handler, this comes back through ThreadException
        // under the label "watcher" and must not escape into the event loop.
        if (info.Param == 2)
            throw IoError("Cannot store the letters");
        return 0;
    };
    wt.Execute(1);
    wt.Execute(2);
    // Waits for the second report as well as for the count, since both belong to the sequence
    // compared below.
    serveUntil([&] { return reports.size() == 2 && wt.ThreadCount() == 0; });
    EXPECT_EQ(killed, true);
    EXPECT_EQ(reports,
        (std::vector<std::string> { "job: Disk full", "watcher: Cannot store the letters" }));
}

TEST_F(WinThreadTest, WhatAKilledJobRaisesOnItsWayOutIsNotReported)
{
    std::atomic<bool> running = false;
    int reported = 0;
    wt.ThreadException
        = [&](TWinThread*, const TWinThreadInfo&, const std::exception&) { ++reported; };
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam) -> std::int32_t {
        running = true;
        // Polls killRequested, which tells of the kill without throwing, so the job can leave with
        // an exception of its own, as one does whose system call was interrupted.
        while (!killRequested())
            usleep(100);
        throw IoError("Interrupted system call");
    };
    wt.Execute(0);
    waitUntil([&] { return running.load(); });
    EXPECT_TRUE(wt.KillAll());
    QCoreApplication::processEvents();
    // The IoError came after the kill, so it counts as part of the unwinding and not as a failure
    // of the job.
    EXPECT_EQ(reported, 0);
}

TEST_F(WinThreadTest, TwoComponentsWorkIndependently)
{
    // Declared in the test body, so it is destroyed before the fixture's component and before any
    // use of TearDown.
    TWinThread other;
    int otherTerminated = 0;
    other.ThreadTerminate = [&](TWinThread*, TWinThreadParam) { return ++otherTerminated; };
    other.ThreadProc = [](TWinThread*, TWinThreadParam) { return 0; };
    std::atomic<bool> release = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam) {
        spinUntilKilled(&release);
        return 0;
    };
    wt.Execute(0);
    other.Execute(0);
    // Serving until one component is empty must not end the job of the other, which is held at its
    // flag.
    serveUntil([&] { return other.ThreadCount() == 0; });
    EXPECT_EQ(otherTerminated, 1);
    EXPECT_EQ(wt.ThreadCount(), 1);
    // A KillAll on the empty component has to leave the other one's worker alone.
    EXPECT_TRUE(other.KillAll());
    EXPECT_EQ(wt.ThreadCount(), 1);
    release = true;
    serveUntil([&] { return wt.ThreadCount() == 0; });
    EXPECT_EQ(terminated.size(), 1u);
}

TEST_F(WinThreadTest, WaitForReportsEndTimeOutAndNothingToWaitFor)
{
    // With no worker there is nothing to wait for, which is a failure and not a timeout.
    EXPECT_EQ(wt.WaitFor(0), TWinThread::WaitFailed);
    std::atomic<bool> release = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam) {
        waitUntil([&] { return release.load(); });
        return 0;
    };
    wt.Execute(0);
    // A limit of 0 only asks for the state and returns at once.
    EXPECT_EQ(wt.WaitFor(0), TWinThread::WaitTimeout);
    EXPECT_EQ(wt.WaitFor(20), TWinThread::WaitTimeout);
    release = true;
    // Waits on another thread so that ThreadTerminate is not served here, which leaves the ended
    // worker listed for the next check.
    EXPECT_EQ(waitForElsewhere(wt), TWinThread::WaitObject0);
    // Ended but still listed until its ThreadTerminate has run.
    EXPECT_EQ(wt.WaitFor(0), TWinThread::WaitObject0);
    serveUntil([&] { return wt.ThreadCount() == 0; });
}

// What a job may do that needs the component's lock or its owner's thread.
struct NeedOfAJob {
    // Also becomes the end of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    std::function<void(TWinThread&)> job;
    std::vector<std::string> served; // what the owner's thread runs meanwhile
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages.
void PrintTo(const NeedOfAJob& need, std::ostream* out)
{
    *out << need.name;
}

// Joins the recording fixture with a parameter, so the same wait is tried against each need in
// turn.
class WaitForOnTheOwnerThreadTest : public WinThreadTest,
                                    public ::testing::WithParamInterface<NeedOfAJob> { };

TEST_P(WaitForOnTheOwnerThreadTest, LetsAJobThatNeedsTheLockOrTheOwnerEnd)
{
    std::vector<std::string> served;
    wt.ThreadException = [&](TWinThread*, const TWinThreadInfo&, const std::exception& e) {
        served.push_back(std::string("exception: ") + e.what());
    };
    wt.SafeExecCode
        = [&](std::int32_t param) { served.push_back("safe exec " + std::to_string(param)); };
    // Holds the job until the owner is about to wait, so that what the job needs falls into the
    // time of WaitFor.
    std::atomic<bool> waiting = false;
    wt.ThreadProc = [&](TWinThread* sender, TWinThreadParam) {
        waitUntil([&] { return waiting.load(); });
        GetParam().job(*sender);
        return 0;
    };
    const THandle handle = wt.Execute(0);
    waiting = true;
    // Would deadlock if WaitFor simply blocked: the job waits for something that the owner's
    // thread holds or has to run.
    EXPECT_EQ(wt.WaitFor(), TWinThread::WaitObject0);
    // Compared before any other event loop runs, which proves that the handlers ran inside WaitFor
    // itself.
    EXPECT_EQ(served, GetParam().served);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    ASSERT_EQ(terminated.size(), 1u);
    EXPECT_EQ(terminated[0].Handle, handle);
}

INSTANTIATE_TEST_SUITE_P(Needs, WaitForOnTheOwnerThreadTest,
    ::testing::Values(NeedOfAJob { "Lock",
                          [](TWinThread& wt) {
                              usleep(5000); // lets the owner get into its wait first
                              wt.Lock();
                              wt.Unlock();
                          },
                          {} },
        NeedOfAJob { "ThreadException", [](TWinThread&) { throw IoError("Disk full"); },
            { "exception: Disk full" } },
        NeedOfAJob {
            "SafeExecCode", [](TWinThread& wt) { wt.SendSafeExecCode(4); }, { "safe exec 4" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinThreadTest, WaitForInsideThreadExceptionDoesNotWaitForTheJobThatRaised)
{
    std::atomic<bool> release = false;
    wt.ThreadProc = [&](TWinThread*, TWinThreadParam info) -> std::int32_t {
        if (info.Param == 1)
            throw IoError("Disk full");
        waitUntil([&] { return release.load(); });
        return 0;
    };
    std::optional<std::uint32_t> result;
    wt.ThreadException = [&](TWinThread*, const TWinThreadInfo&, const std::exception&) {
        // Frees job 2 first, because it is the one that WaitFor is left with.
        release = true;
        result = wt.WaitFor(); // the job that raised waits for this very handler
    };
    // Job 2 goes first so that it already exists when job 1 raises and its handler looks for
    // something to wait for.
    wt.Execute(2);
    wt.Execute(1);
    serveUntil([&] { return result.has_value() && wt.ThreadCount() == 0; });
    EXPECT_EQ(*result, TWinThread::WaitObject0);
    EXPECT_EQ(terminated.size(), 2u);
}

TEST_F(WinThreadTest, SafeExecCodeRunsOnTheMainThreadWhileTheSenderWaits)
{
    std::vector<std::int32_t> params;
    std::atomic<bool> sent = false;
    wt.SafeExecCode = [&](std::int32_t param) {
        EXPECT_TRUE(onMainThread());
        params.push_back(param);
    };
    wt.ThreadProc = [&](TWinThread* sender, TWinThreadParam) {
        sender->SendSafeExecCode(7);
        // Set only after SendSafeExecCode has returned, that is, once the handler has run.
        sent = true;
        return 0;
    };
    wt.Execute(0);
    serveUntil([&] { return wt.ThreadCount() == 0; });
    EXPECT_TRUE(sent);
    // No event loop is served after this call, yet 8 must be in the list, so it cannot have been
    // queued.
    wt.SendSafeExecCode(8); // on the main thread it runs at once
    EXPECT_EQ(params, (std::vector<std::int32_t> { 7, 8 }));
}

TEST(WinThreadDestructionTest, DeliversNoThreadTerminateAndDoesNotWaitForTheMainThread)
{
    // Outlives the inner block, because the handler holds a reference to it and the destructor
    // runs at the end of that block.
    int delivered = 0;
    {
        TWinThread wt;
        wt.ThreadTerminate = [&](TWinThread*, TWinThreadParam) { return ++delivered; };
        wt.ThreadProc = [](TWinThread*, TWinThreadParam) { return 0; };
        wt.Execute(0);
        wt.Execute(1);
        EXPECT_EQ(waitForElsewhere(wt), TWinThread::WaitObject0);
    } // the watchers wait for the main thread, which is here
    // Runs whatever the destroyed component may have left in the queue; a delivery from there
    // would raise the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

} // namespace
