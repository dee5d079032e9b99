#include "OffMainThread.h"

#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <exception>
#include <thread>

namespace tolm {

void runOffMainThread(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> done { false };
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // An application that quits ends every loop: the work is then waited for.
    while (!done && loop.exec() == 0 && !done) { }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tolm
