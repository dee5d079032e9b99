#include "WatcherThread.h"

#include "DriveScanner.h"
#include "FolderWatch.h"
#include "KillPoint.h"
#include "ListWatcher.h"
#include "ProcessLock.h"
#include "ScanRecord.h"
#include "StderrMessageBox.h"
#include "WindowsDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tolm {

namespace {

// The lock of the one watcher of the list in directory, once there is a list and no other
// process holds it. Meanwhile it waits for a file of the directory to change (a scan that puts
// the first list in place, the other watcher's lock closed as it ends) and looks again. Not held
// when stopFd became readable first.
ProcessLock lockWhenThereIsAList(const std::string& directory, int stopFd)
{
    const std::string list = joinPath(directory, "tolmwin.dat");
    FolderWatch files;
    FolderWatch::Id id = FolderWatch::None;
    const FolderWatch::Added watched = files.watchFiles(directory, id);
    ProcessLock lock;
    for (bool opened = false;;) {
        // Looked at after the watch is set, so that no change between the two is missed.
        if (::access(list.c_str(), F_OK) == 0) {
            if (!opened || lock.error()) {
                lock = ProcessLock::take(joinPath(directory, ListWatcher::LockName));
                opened = true;
            }
            if (lock.takeAgain())
                return lock;
        }
        if (watched != FolderWatch::Added::Watched && watched != FolderWatch::Added::Known)
            return {};
        pollfd fds[2] = { { files.descriptor(), POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return {};
        killPoint();
        if (fds[1].revents)
            return {};
        files.read([](const FolderWatch::Event&) {});
    }
}

} // namespace

std::unique_ptr<WatcherThread> WatcherThread::start(
    DriveMap drives, std::string windowsDirectory, std::string home, Hooks hooks)
{
    std::unique_ptr<WatcherThread> watcher(new WatcherThread);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    watcher->m_stopRead.reset(fds[0]);
    watcher->m_stopWrite.reset(fds[1]);
    watcher->m_thread = std::jthread(
        [w = watcher.get(), drives = std::move(drives), directory = std::move(windowsDirectory),
            home = std::move(home), hooks = std::move(hooks)](std::stop_token stop) mutable {
            w->run(
                stop, std::move(drives), std::move(directory), std::move(home), std::move(hooks));
        });
    return watcher;
}

void WatcherThread::run(std::stop_token stop, DriveMap drives, std::string windowsDirectory,
    std::string home, Hooks hooks)
{
    // A stop unwinds a walk at its next folder, and ends the wait at once.
    setThreadKillToken(stop);
    StderrMessageBox boxes;
    try {
        // Let go when the watcher ends, whatever ended it, so that tolmwin watch can take over.
        const ProcessLock lock = lockWhenThereIsAList(windowsDirectory, m_stopRead.get());
        if (!lock.held())
            return;
        DriveScanner scanner(std::move(drives), windowsDirectory, boxes);
        ListWatcher::Options options;
        options.home = std::move(home);
        ListWatcher watcher(scanner, options);
        auto tell = [&] {
            if (hooks.freshness)
                hooks.freshness(watcher.watched(), ScanRecord::read(windowsDirectory));
        };
        watcher.setListReplaced([&] {
            if (hooks.listReplaced)
                hooks.listReplaced();
            tell();
        });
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
