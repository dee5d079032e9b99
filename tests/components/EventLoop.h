#pragma once

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

namespace tolm::test {

inline bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the main thread's event loop until done() holds. No time limit: a hang is a failure that
// the test runner's timeout reports.
template <class Done> void serveUntil(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Waits on this thread (serving no events) until done() holds.
template <class Done> void waitUntil(Done done)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

} // namespace tolm::test
