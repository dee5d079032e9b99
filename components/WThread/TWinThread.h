#pragma once

#include "HandOverQueue.h"
#include "SpawnEvent.h"

#include <QObject>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace tolm {

class ThreadLauncher;
class TWinThread;

// A thread handle as Execute returns it: unique in the process, never 0.
using THandle = std::uint32_t;

// What the component passes to ThreadProc and ThreadTerminate, by value.
struct TWinThreadParam {
    TWinThread* Owner = nullptr;
    std::int32_t Param = 0;
    THandle Handle = 0;
};

using TWinThreadEvent = std::function<std::int32_t(TWinThread* Sender, TWinThreadParam ThreadInfo)>;

// The record that the component keeps for every thread it starts, worker or watcher.
struct TWinThreadInfo {
    TWinThread* Owner = nullptr;
    TWinThreadEvent Proc;
    std::int32_t Param = 0; // a worker: the value given to Execute; a watcher: its worker's Handle
    THandle Handle = 0;
    tolm::SpawnEvent* SpawnEvent = nullptr;
    bool Suspend = false; // true for a worker, which waits after starting until Execute releases it
};

using TWinThreadException = std::function<void(
    TWinThread* Sender, const TWinThreadInfo& ThreadInfo, const std::exception& E)>;
using TSafeExecCode = std::function<void(std::int32_t Param)>;

// Runs jobs on background threads and reports their end on the thread that owns the component
// (the main thread). Each Execute starts a worker, which runs ThreadProc, and a watcher, which
// waits for it, has ThreadTerminate run on the owner's thread, and then unlists it.
//
// Killing is cooperative: a killed job sees killPoint() throw JobKilled (and its waits for the
// main thread end, and a slow system call fails with EINTR), and unwinds. A job counts as killed
// when it leaves ThreadProc through JobKilled, or raises after its kill was asked; a job that
// returns has ended by itself and gets its ThreadTerminate.
//
// A worker's states; ThreadCount counts it in all of them but the last:
//
//   started --released--> running --returns-------------------------------> ended
//      |                     |--raises--> delivering ThreadException -----> ended
//      |                     '--KillAll--> killed: unwinds ---------------> ended
//      '--failed start--> unlisted; its job never runs
//   ended --> delivering ThreadTerminate (a killed job: only with CallOnKill) --> unlisted
//
// started: waits until Execute has its watcher too. delivering: the worker's thread (for
// ThreadException) or its watcher (for ThreadTerminate) waits for the owner's thread to run
// the handler. WaitFor waits until ended, KillAll until unlisted; on the owner's thread both
// run the pending deliveries meanwhile.
//
// Bind the events before the first Execute: the component's threads read them.
class TWinThread : public QObject {
public:
    // The results of WaitFor.
    static constexpr std::uint32_t WaitObject0 = 0;
    static constexpr std::uint32_t WaitTimeout = 0x102;
    static constexpr std::uint32_t WaitFailed = 0xFFFFFFFF;

    // A positive StackSize below this is raised to it: the walk of a deep folder tree needs far
    // more than the 8192 bytes that the windows ask for.
    static constexpr std::size_t MinimumStackSize = 4 * 1024 * 1024;

    explicit TWinThread(QObject* parent = nullptr);
    // Does not take ownership of launcher, which must outlive the component.
    explicit TWinThread(ThreadLauncher& launcher, QObject* parent = nullptr);

    // Waits for every listed worker to end by itself (kill them first when they may be waiting
    // for the main thread), then for the watchers. Delivers no ThreadTerminate meanwhile.
    ~TWinThread() override;

    // Starts ThreadProc with Param on a new worker and returns its handle, which stays valid
    // until the worker is unlisted. Returns 0 and starts nothing without a ThreadProc. Throws
    // Exception on failure; nothing of a failed start stays listed.
    THandle Execute(std::int32_t Param);

    // The number of listed workers; a worker counts until its ThreadTerminate has returned.
    std::int32_t ThreadCount();

    // Kills every listed worker and returns when they are gone (true). On the owner's thread it
    // runs this component's pending deliveries meanwhile; a worker whose ThreadTerminate or
    // ThreadException is running further up the caller's own stack is not waited for. Called by one
    // of this component's own workers, it kills the others and then unwinds the caller (JobKilled).
    bool KillAll();

    // Waits until every listed worker has ended: WaitObject0; WaitTimeout when the time is up;
    // WaitFailed when no worker is listed. A negative time means no limit. Holds no lock while
    // it waits. On the owner's thread it runs this component's pending deliveries meanwhile, and
    // a worker whose ThreadException is running further up the caller's own stack is not waited
    // for.
    std::uint32_t WaitFor();
    std::uint32_t WaitFor(std::int32_t Milliseconds);

    // The component's lock; a thread that holds it may take it again. Throws Exception "Could
    // not obtain lock mutex" when its last holder ended without releasing it (the lock is free
    // again afterwards).
    void Lock();
    void Unlock();

    // Runs SafeExecCode with Param on the owner's thread and waits for it, or for the calling
    // job's kill (then it throws JobKilled).
    void SendSafeExecCode(std::int32_t Param);

    std::int32_t Attributes = 0; // creation flags of the worker; there are none on this system
    std::atomic<bool> CallOnKill = false;
    std::int32_t StackSize = 0;
    std::int32_t TimeOut = -1;

    TWinThreadEvent ThreadProc;
    TWinThreadEvent ThreadTerminate;
    TWinThreadException ThreadException;
    TSafeExecCode SafeExecCode;

private:
    struct Slot;
    class InternalLock;

    void lockInternal();
    bool onOwnerThread() const;
    std::size_t workerStackSize() const;
    bool launch(const std::shared_ptr<Slot>& slot, std::size_t stackSize);
    [[noreturn]] void failStart(
        std::initializer_list<std::shared_ptr<Slot>> slots, const char* text);
    void threadEntry(const std::shared_ptr<Slot>& slot);
    std::int32_t watch(const std::shared_ptr<Slot>& worker);
    void deliverException(
        const std::shared_ptr<Slot>& slot, const TWinThreadInfo& info, std::exception_ptr error);
    std::exception_ptr deliver(const std::shared_ptr<Slot>& slot, std::function<void()> handler);
    std::exception_ptr deliverTerminate(
        const std::shared_ptr<Slot>& worker, const TWinThreadInfo& info);
    void unlist(const std::shared_ptr<Slot>& worker);
    void reapWatchers();
    void reap(Slot& slot);
    void servePendingDeliveries();
    void endDelivery(Slot& worker);

    ThreadLauncher& m_launcher;
    HandOverQueue m_deliveries; // ThreadTerminate, ThreadException, SafeExecCode
    pthread_mutex_t m_lock;
    std::stop_source m_destroy;

    // Guarded by m_lock.
    std::vector<std::shared_ptr<Slot>> m_workers;
    std::vector<std::shared_ptr<Slot>> m_watchers;
    std::vector<std::shared_ptr<Slot>> m_orphans; // threads of failed starts, joined at the end

    // Guards the state of every slot; taken after m_lock, never before it.
    std::mutex m_stateMutex;
    std::condition_variable m_stateCv;
    bool m_destroying = false;
};

} // namespace tolm
