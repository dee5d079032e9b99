/*
 * Checks that work handed from a worker to the main thread runs there, that its result or
 * exception comes back, and that a stop request frees the waiting worker. Each test starts a
 * caller thread while the main thread either serves events, so the call can run, or holds them
 * back, so it stays pending. Atomics carry progress between the two threads, and plain results are
 * read only after join().
 */
#include "EventLoop.h"

#include "IoError.h"
#include "KillPoint.h"
#include "MainThreadCall.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

using namespace tolm;
using tolm::test::onMainThread;
using tolm::test::serveUntil;
using tolm::test::waitUntil;

namespace {

TEST(MainThreadCallTest, RunsOnTheMainThreadAndHandsBackTheResultOrTheError)
{
    EXPECT_EQ(mainThreadCall([] { return onMainThread() ? 1 : 0; }), 1); // directly, here

    std::atomic<bool> done = false;
    std::optional<std::string> result;
    std::string error;
    std::thread caller([&] {
        result = mainThreadCall([] { return std::string(onMainThread() ? "main" : "elsewhere"); });
        try {
            mainThreadCall([] { throw IoError("Disk full"); });
        } catch (const IoError& e) {
            error = e.what();
        }
        done = true;
    });
    serveUntil([&] { return done.load(); });
    caller.join();
    EXPECT_EQ(result, "main");
    EXPECT_EQ(error, "Disk full");
}

TEST(MainThreadCallTest, AKilledCallerLeavesAndItsPendingCallNeverRuns)
{
    std::stop_source kill;
    std::atomic<bool> waiting = false;
    std::atomic<bool> ran = false;
    std::atomic<bool> unwound = false;
    std::thread caller([&] {
        setThreadKillToken(kill.get_token());
        try {
            // Set just before the call, so the stop may arrive before the wait or during it; the
            // outcome must be the same.
            waiting = true;
            mainThreadCall([&ran] { ran = true; });
        } catch (const JobKilled&) {
            unwound = true;
        }
    });
    waitUntil([&] { return waiting.load(); });
    kill.request_stop(); // the main thread has served nothing meanwhile
    caller.join();
    // Gives a call left behind its chance to run; without this, ran would be false trivially.
    QCoreApplication::processEvents();
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(ran);
}

TEST(MainThreadCallTest, AKilledCallerLeavesWhileItsCallRunsInANestedLoop)
{
    std::stop_source kill;
    std::atomic<bool> unwound = false;
    std::atomic<bool> finished = false;
    std::thread caller([&] {
        setThreadKillToken(kill.get_token());
        try {
            mainThreadCall([&, kill]() mutable {
                kill.request_stop(); // as the exit path's KillAll inside a modal box would
                // Holds the call open until its caller has unwound, so only the stop can have
                // released the caller.
                serveUntil([&] { return unwound.load(); });
                finished = true;
            });
        } catch (const JobKilled&) {
            unwound = true;
        }
    });
    serveUntil([&] { return finished.load(); });
    caller.join();
    EXPECT_TRUE(unwound);
}

} // namespace
