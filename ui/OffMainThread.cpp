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
    // The window repaints, but what the user types or clicks meanwhile waits in the queue for
    // the work's end, as it would behind a busy thread: otherwise keys typed after a folder
    // opened would be overwritten by the field that Start fills in when it ends. Boxes that the
    // work brings up run loops of their own and take input.
    // An application that quits ends every loop: the work is then waited for.
    while (!done && loop.exec(QEventLoop::ExcludeUserInputEvents) == 0 && !done) { }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace tolm
