#include "WatcherThread.h"

#include "DriveScanner.h"
#include "KillPoint.h"
#include "ListWatcher.h"
#include "ScanRecord.h"
#include "StderrMessageBox.h"
#include "WindowsDirectory.h"

#include <fcntl.h>
#include <unistd.h>

namespace tolm {

std::unique_ptr<WatcherThread> WatcherThread::start(
    DriveMap drives, std::string windowsDirectory, std::string home, Freshness freshness)
{
    if (::access(joinPath(windowsDirectory, "tolmwin.dat").c_str(), F_OK) != 0)
        return nullptr;
    std::unique_ptr<WatcherThread> watcher(new WatcherThread);
    watcher->m_lock = ProcessLock::take(joinPath(windowsDirectory, ListWatcher::LockName));
    int fds[2];
    if (!watcher->m_lock.held() || ::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    watcher->m_stopRead.reset(fds[0]);
    watcher->m_stopWrite.reset(fds[1]);
    watcher->m_thread
        = std::jthread([w = watcher.get(), drives = std::move(drives),
                           directory = std::move(windowsDirectory), home = std::move(home),
                           freshness = std::move(freshness)](std::stop_token stop) mutable {
              w->run(stop, std::move(drives), std::move(directory), std::move(home),
                  std::move(freshness));
          });
    return watcher;
}

void WatcherThread::run(std::stop_token stop, DriveMap drives, std::string windowsDirectory,
    std::string home, Freshness freshness)
{
    // A stop unwinds a walk at its next folder, and ends the wait at once.
    setThreadKillToken(stop);
    StderrMessageBox boxes;
    try {
        DriveScanner scanner(std::move(drives), windowsDirectory, boxes);
        ListWatcher::Options options;
        options.home = std::move(home);
        ListWatcher watcher(scanner, options);
        auto tell = [&] {
            if (freshness)
                freshness(watcher.watched(), ScanRecord::read(windowsDirectory));
        };
        watcher.setListReplaced(tell);
        watcher.start();
        tell();
        watcher.run(m_stopRead.get(), nullptr);
    } catch (const JobKilled&) {
    } catch (const std::exception& error) {
        boxes.show(BoxKind::Error, std::string("The list is no longer kept fresh: ") + error.what(),
            BoxButtons::Ok);
    }
}

WatcherThread::~WatcherThread()
{
    m_thread.request_stop();
    const char stop = 1;
    (void)!::write(m_stopWrite.get(), &stop, 1);
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tolm
