/*
 * Runs 3000 short jobs on two TWinThread components while KillAll strikes them at random, from the
 * main thread and from the jobs themselves, then checks how each job ended against the events
 * delivered for it. A job records its own outcome in the ledger from its worker thread, and the
 * ThreadTerminate and ThreadException handlers count their calls beside it. The two sides are
 * compared only after both components are down to no threads, so nothing is still writing when the
 * ledger is read.
 */
#include "EventLoop.h"

#include "IoError.h"
#include "KillPoint.h"
#include "MainThreadCall.h"
#include "TWinThread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <vector>

using namespace tolm;
using tolm::test::serveUntil;

namespace {

// Count closes the list and is the modulus in kindOf, so a new kind goes before it.
enum class Kind : std::int32_t { Quick, HandOver, Raise, Spin, Blocked, KillOwn, KillOther, Count };
// NotRun is zero, so a fresh slot of the ledger already means that its job recorded nothing. The
// values also index counts at the end of the test.
enum class Outcome : int { NotRun, Returned, Unwound, Raised };

constexpr int kJobs = 3000;
constexpr int kMaxRunning = 48;

// One job per id; the kind is in the id (id % Kind::Count), so the job needs no shared table.
struct Ledger {
    // Atomic because the worker threads write it while the main thread lives on; each job touches
    // only the slot of its own id.
    std::array<std::atomic<Outcome>, kJobs> outcome {};
    std::vector<int> terminated = std::vector<int>(kJobs); // main thread only
    std::vector<int> raised = std::vector<int>(kJobs);
    std::vector<int> component = std::vector<int>(kJobs);
    // Blocked jobs read from the first end. The second must stay open until they are gone, because
    // closing it would turn their read into an end of file.
    int silentPipe[2] = { -1, -1 };
};

Kind kindOf(std::int32_t id)
{
    // With seven kinds, id 9 gives 9 % 7 = 2, which is Raise.
    return static_cast<Kind>(id % static_cast<std::int32_t>(Kind::Count));
}

void smallWork(std::int32_t id)
{
    // The 7 equals the number of kinds, so the rounds follow the kind: a Quick job passes no kill
    // point here, a HandOver job one and a KillOther job six.
    for (int i = 0; i < id % 7; ++i) {
        killPoint();
        usleep(20);
    }
}

// Blocks in a read from a pipe that nobody writes, until the kill interrupts it.
void blockInRead(int fd)
{
    char byte;
    // A signal makes the read fail with EINTR; killPoint then unwinds a killed job, and for a
    // stray signal the read starts again.
    while (read(fd, &byte, 1) < 0 && errno == EINTR)
        killPoint();
    ADD_FAILURE() << "read from an unwritten pipe returned";
}

std::int32_t runJob(Ledger& ledger, TWinThread& own, TWinThread& other, std::int32_t id)
{
    try {
        smallWork(id);
        switch (kindOf(id)) {
        case Kind::Quick:
            break;
        case Kind::HandOver:
            mainThreadCall([] {});
            break;
        case Kind::Raise:
            // Recorded before the throw, because the IoError leaves the function without reaching
            // the Returned line at its end.
            ledger.outcome[id] = Outcome::Raised;
            throw IoError("raised");
        case Kind::Spin:
            for (;;) {
                killPoint();
                usleep(50);
            }
        case Kind::Blocked:
            blockInRead(ledger.silentPipe[0]);
            break;
        case Kind::KillOwn:
            own.KillAll();
            ADD_FAILURE() << "KillAll returned to one of its own workers";
            break;
        case Kind::KillOther:
            // Jobs of both components do this, so calls to KillAll can cross each other and the
            // ones from the main thread.
            other.KillAll();
            break;
        case Kind::Count:
            break;
        }
    } catch (const JobKilled&) {
        ledger.outcome[id] = Outcome::Unwound;
        // The kill must travel on to the component; swallowed here, the job would look like one
        // that ended by itself.
        throw;
    }
    ledger.outcome[id] = Outcome::Returned;
    return 0;
}

TEST(WinThreadStressTest, EveryJobEndsOnceAndOnlySelfEndedOrCalledOnKillJobsAreReported)
{
    Ledger ledger;
    ASSERT_EQ(pipe(ledger.silentPipe), 0);
    // Declared after the ledger and so destroyed before it, which matters because the handlers
    // hold references into the ledger.
    std::array<std::unique_ptr<TWinThread>, 2> components { std::make_unique<TWinThread>(),
        std::make_unique<TWinThread>() };
    // Only component 1 reports killed jobs; the check at the end relies on this index.
    components[1]->CallOnKill = true;
    for (int c = 0; c < 2; ++c) {
        TWinThread& own = *components[c];
        TWinThread& other = *components[1 - c];
        own.StackSize = 8192;
        own.ThreadProc = [&](TWinThread*, TWinThreadParam info) {
            return runJob(ledger, own, other, info.Param);
        };
        own.ThreadTerminate = [&](TWinThread*, TWinThreadParam info) {
            ++ledger.terminated[info.Param];
            return 0;
        };
        own.ThreadException = [&](TWinThread*, const TWinThreadInfo& info, const std::exception&) {
            ++ledger.raised[info.Param];
        };
    }

    // The seed fixes the numbers but not how they are spent: the kill above kMaxRunning draws an
    // extra one, and whether it happens depends on thread timing.
    std::mt19937 random(20261222);
    const auto running
        = [&] { return components[0]->ThreadCount() + components[1]->ThreadCount(); };
    for (std::int32_t id = 0; id < kJobs; ++id) {
        const int c = static_cast<int>(random() % 2);
        ledger.component[id] = c;
        components[c]->Execute(id);
        // One draw in sixteen kills a random component and three in sixteen serve events;
        // otherwise ends and hand-overs pile up unserved.
        switch (random() % 16) {
        case 0:
            components[random() % 2]->KillAll();
            break;
        case 1:
        case 2:
        case 3:
            QCoreApplication::processEvents();
            break;
        default:
            break;
        }
        // Spin and Blocked jobs do not end without a kill, so this keeps the number of live
        // threads bounded.
        if (running() > kMaxRunning)
            components[random() % 2]->KillAll();
    }
    for (auto& component : components)
        EXPECT_TRUE(component->KillAll());
    serveUntil([&] { return running() == 0; });
    EXPECT_EQ(components[0]->ThreadCount(), 0);
    EXPECT_EQ(components[1]->ThreadCount(), 0);
    // Lets any event still queued arrive before the counts are read, so that a second report for a
    // job would show.
    QCoreApplication::processEvents();
    close(ledger.silentPipe[0]);
    close(ledger.silentPipe[1]);

    int counts[4] = {};
    for (std::int32_t id = 0; id < kJobs; ++id) {
        SCOPED_TRACE(id);
        const Outcome outcome = ledger.outcome[id];
        const bool callOnKill = ledger.component[id] == 1;
        ++counts[static_cast<int>(outcome)];
        switch (outcome) {
        case Outcome::Returned:
            EXPECT_EQ(ledger.terminated[id], 1);
            EXPECT_EQ(ledger.raised[id], 0);
            break;
        case Outcome::Unwound:
            EXPECT_EQ(ledger.terminated[id], callOnKill ? 1 : 0);
            EXPECT_EQ(ledger.raised[id], 0);
            break;
        case Outcome::Raised: {
            // Reported, or killed just before it raised and taken for the kill's echo.
            const bool reported = ledger.raised[id] == 1 && ledger.terminated[id] == 1;
            const bool killed
                = ledger.raised[id] == 0 && ledger.terminated[id] == (callOnKill ? 1 : 0);
            EXPECT_TRUE(reported || killed);
            break;
        }
        case Outcome::NotRun:
            ADD_FAILURE() << "job never ran";
            break;
        }
        // These three kinds have no normal way out: two loop or block until killed, and the third
        // is unwound by its own KillAll.
        if (kindOf(id) == Kind::Spin || kindOf(id) == Kind::Blocked
            || kindOf(id) == Kind::KillOwn) {
            EXPECT_EQ(outcome, Outcome::Unwound);
        }
    }
    // The mix really happened.
    EXPECT_GT(counts[static_cast<int>(Outcome::Returned)], kJobs / 10);
    // Spin, Blocked and KillOwn alone give 429 + 428 + 428 = 1285 unwound jobs, well over the 300
    // asked for.
    EXPECT_GT(counts[static_cast<int>(Outcome::Unwound)], kJobs / 10);
    EXPECT_GT(counts[static_cast<int>(Outcome::Raised)], 0);
}

} // namespace
