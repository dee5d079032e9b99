#include "TWinThread.h"

#include "Exception.h"
#include "HandOver.h"
#include "KillPoint.h"
#include "ThreadLauncher.h"
#include "ThreadSignal.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace tolm {

namespace {

constexpr const char* kCouldNotCreate = "Could not create thread";
constexpr const char* kSpawnNotTriggered = "Spawn event not triggered";
constexpr const char* kCouldNotCreate2 = "Could not create thread 2";
constexpr const char* kCouldNotLock = "Could not obtain lock mutex";
constexpr const char* kWaitFailed = "Wait for thread failed";
constexpr const char* kUnknownError = "Unknown error";

// How often KillAll looks again at the jobs it has killed (and signals them again).
constexpr auto kKillPoll = std::chrono::milliseconds(2);

std::atomic<THandle> g_lastHandle { 0 };

THandle nextHandle()
{
    THandle handle;
    do
        handle = ++g_lastHandle;
    while (handle == 0);
    return handle;
}

// The worker slot of the calling thread, if it is a worker of some component.
thread_local const void* t_currentWorker = nullptr;

} // namespace

struct TWinThread::Slot {
    enum class Gate { Waiting, Released, Cancelled };

    TWinThreadInfo info; // complete before the thread starts, which copies it
    tolm::SpawnEvent spawn;
    pthread_t native {};
    bool launched = false; // native is valid; written under m_lock
    std::stop_source stop;
    std::shared_ptr<Slot> worker; // a watcher's worker

    // Guarded by m_stateMutex.
    Gate gate = Gate::Waiting;
    bool ended = false; // the thread has left the job (or never started it)
    bool killAsked = false; // by KillAll, while the job ran
    bool killed = false; // the job left through the kill
    bool joined = false;
    bool delivering = false; // its ThreadTerminate or ThreadException runs on the owner's thread
};

class TWinThread::InternalLock {
public:
    explicit InternalLock(TWinThread& owner)
        : m_owner(owner)
    {
        owner.lockInternal();
    }
    ~InternalLock() { m_owner.Unlock(); }
    InternalLock(const InternalLock&) = delete;
    InternalLock& operator=(const InternalLock&) = delete;

private:
    TWinThread& m_owner;
};

TWinThread::TWinThread(QObject* parent)
    : TWinThread(ThreadLauncher::system(), parent)
{ }

TWinThread::TWinThread(ThreadLauncher& launcher, QObject* parent)
    : QObject(parent)
    , m_launcher(launcher)
{
    // Robust, so that a job that ends while it holds the lock does not leave it held for ever.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&m_lock, &attr);
    pthread_mutexattr_destroy(&attr);
    ThreadSignal::install();
}

TWinThread::~TWinThread()
{
    {
        std::lock_guard state(m_stateMutex);
        m_destroying = true;
    }
    m_destroy.request_stop(); // pending deliveries give up
    for (;;) {
        {
            InternalLock lock(*this);
            if (m_workers.empty())
                break;
        }
        std::unique_lock state(m_stateMutex);
        m_stateCv.wait_for(state, kKillPoll);
    }
    for (auto it = m_watchers.rbegin(); it != m_watchers.rend(); ++it)
        reap(**it);
    for (auto it = m_orphans.rbegin(); it != m_orphans.rend(); ++it)
        reap(**it);
    pthread_mutex_destroy(&m_lock);
}

void TWinThread::Lock()
{
    const int rc = pthread_mutex_lock(&m_lock);
    if (rc == 0)
        return;
    if (rc == EOWNERDEAD) {
        // Ownership came with the error; free the lock again instead of keeping it for ever.
        pthread_mutex_consistent(&m_lock);
        pthread_mutex_unlock(&m_lock);
    }
    throw Exception(kCouldNotLock);
}

void TWinThread::Unlock()
{
    pthread_mutex_unlock(&m_lock);
}

void TWinThread::lockInternal()
{
    const int rc = pthread_mutex_lock(&m_lock);
    if (rc == EOWNERDEAD) {
        // Only a job can end while holding the lock, and only the component changes the lists
        // that it guards: they are whole, so carry on with them.
        pthread_mutex_consistent(&m_lock);
        return;
    }
    if (rc != 0)
        throw Exception(kCouldNotLock);
}

bool TWinThread::onOwnerThread() const
{
    return QThread::currentThread() == thread();
}

std::size_t TWinThread::workerStackSize() const
{
    if (StackSize <= 0)
        return 0;
    return std::max(static_cast<std::size_t>(StackSize), MinimumStackSize);
}

THandle TWinThread::Execute(std::int32_t Param)
{
    if (!ThreadProc)
        return 0;
    InternalLock lock(*this);
    reapWatchers();

    auto worker = std::make_shared<Slot>();
    worker->info = TWinThreadInfo { this, ThreadProc, Param, nextHandle(), &worker->spawn, true };
    m_workers.push_back(worker);
    worker->spawn.reset();
    if (!launch(worker, workerStackSize())) {
        m_workers.pop_back();
        throw Exception(kCouldNotCreate);
    }
    if (!worker->spawn.waitFor(TimeOut))
        failStart({ worker }, kSpawnNotTriggered);

    auto watcher = std::make_shared<Slot>();
    watcher->worker = worker;
    watcher->info = TWinThreadInfo { this,
        [this, worker](TWinThread*, TWinThreadParam) { return watch(worker); },
        static_cast<std::int32_t>(worker->info.Handle), nextHandle(), &watcher->spawn, false };
    m_watchers.push_back(watcher);
    watcher->spawn.reset();
    if (!launch(watcher, 0)) {
        m_watchers.pop_back();
        failStart({ worker }, kCouldNotCreate2);
    }
    if (!watcher->spawn.waitFor(TimeOut))
        failStart({ worker, watcher }, kSpawnNotTriggered);

    {
        std::lock_guard state(m_stateMutex);
        worker->gate = Slot::Gate::Released;
    }
    m_stateCv.notify_all();
    return worker->info.Handle;
}

bool TWinThread::launch(const std::shared_ptr<Slot>& slot, std::size_t stackSize)
{
    const std::optional<pthread_t> native
        = m_launcher.start(stackSize, [this, slot] { threadEntry(slot); });
    if (!native)
        return false;
    slot->native = *native;
    slot->launched = true;
    return true;
}

void TWinThread::failStart(std::initializer_list<std::shared_ptr<Slot>> slots, const char* text)
{
    // The threads cannot be stopped from outside; cancelled, they leave as soon as they run, and
    // the destructor reclaims them.
    {
        std::lock_guard state(m_stateMutex);
        for (const auto& slot : slots)
            slot->gate = Slot::Gate::Cancelled;
    }
    m_stateCv.notify_all();
    for (const auto& slot : slots) {
        std::erase(m_workers, slot);
        std::erase(m_watchers, slot);
        if (slot->launched)
            m_orphans.push_back(slot);
    }
    throw Exception(text);
}

void TWinThread::threadEntry(const std::shared_ptr<Slot>& slot)
{
    const TWinThreadInfo info = slot->info;
    const TWinThreadParam param { info.Owner, info.Param, info.Handle };
    info.SpawnEvent->set();
    bool cancelled;
    {
        std::unique_lock state(m_stateMutex);
        if (info.Suspend)
            m_stateCv.wait(state, [&] { return slot->gate != Slot::Gate::Waiting; });
        cancelled = slot->gate == Slot::Gate::Cancelled;
    }
    if (!cancelled) {
        t_currentWorker = info.Suspend ? slot.get() : nullptr;
        setThreadKillToken(slot->stop.get_token());
        bool unwound = false;
        std::exception_ptr error;
        try {
            info.Proc(info.Owner, param);
        } catch (const JobKilled&) {
            unwound = true;
        } catch (...) {
            error = std::current_exception();
        }
        setThreadKillToken({});
        t_currentWorker = nullptr;
        bool report;
        {
            std::lock_guard state(m_stateMutex);
            // A job that returned has ended by itself, even if a kill came as it returned; what a
            // job raises after its kill was asked (an interrupted call) is the kill's echo.
            slot->killed = unwound || (error && slot->killAsked);
            report = error && !slot->killed && !m_destroying;
        }
        if (report)
            deliverException(slot, info, error);
    }
    {
        std::lock_guard state(m_stateMutex);
        slot->ended = true;
    }
    m_stateCv.notify_all();
}

void TWinThread::deliverException(
    const std::shared_ptr<Slot>& slot, const TWinThreadInfo& info, std::exception_ptr error)
{
    if (!ThreadException)
        return;
    deliver(slot, [this, info, error] {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ThreadException(this, info, e);
        } catch (...) {
            ThreadException(this, info, Exception(kUnknownError));
        }
    });
}

std::int32_t TWinThread::watch(const std::shared_ptr<Slot>& worker)
{
    {
        std::lock_guard state(m_stateMutex);
        worker->joined = true;
    }
    const bool joined = m_launcher.join(worker->native);
    bool deliver;
    {
        std::unique_lock state(m_stateMutex);
        if (!joined)
            m_stateCv.wait(state, [&] { return worker->ended; });
        if (worker->gate == Slot::Gate::Cancelled)
            return 0; // a failed start, unlisted by Execute
        deliver = joined && !m_destroying && (!worker->killed || CallOnKill);
    }
    std::exception_ptr handlerError;
    if (deliver && ThreadTerminate)
        handlerError = deliverTerminate(worker, worker->info);
    unlist(worker); // even after a failed wait: a stale entry would make KillAll wait for ever
    if (!joined)
        throw Exception(kWaitFailed);
    if (handlerError)
        std::rethrow_exception(handlerError);
    return 0;
}

std::exception_ptr TWinThread::deliverTerminate(
    const std::shared_ptr<Slot>& worker, const TWinThreadInfo& info)
{
    const TWinThreadParam param { info.Owner, info.Param, info.Handle };
    return deliver(worker, [this, param] { ThreadTerminate(this, param); });
}

std::exception_ptr TWinThread::deliver(
    const std::shared_ptr<Slot>& slot, std::function<void()> handler)
{
    // Once the job has left ThreadProc its kill no longer matters: only destruction cancels.
    auto handOver = HandOver::create([this, slot, handler = std::move(handler)] {
        {
            std::lock_guard state(m_stateMutex);
            if (m_destroying)
                return;
            slot->delivering = true;
        }
        try {
            handler();
        } catch (...) {
            endDelivery(*slot);
            throw;
        }
        endDelivery(*slot);
    });
    handOver->post(m_deliveries);
    if (!handOver->wait({ m_destroy.get_token() }))
        return nullptr;
    return handOver->error();
}

void TWinThread::endDelivery(Slot& worker)
{
    std::lock_guard state(m_stateMutex);
    worker.delivering = false;
}

void TWinThread::unlist(const std::shared_ptr<Slot>& worker)
{
    {
        InternalLock lock(*this);
        std::erase(m_workers, worker);
    }
    m_stateCv.notify_all();
}

void TWinThread::reapWatchers()
{
    std::vector<std::shared_ptr<Slot>> finished;
    {
        std::lock_guard state(m_stateMutex);
        std::erase_if(m_watchers, [&](const std::shared_ptr<Slot>& watcher) {
            if (!watcher->ended)
                return false;
            finished.push_back(watcher);
            return true;
        });
    }
    for (const auto& watcher : finished)
        reap(*watcher);
}

void TWinThread::reap(Slot& slot)
{
    {
        std::lock_guard state(m_stateMutex);
        if (slot.joined || !slot.launched)
            return;
        slot.joined = true;
    }
    m_launcher.join(slot.native);
}

std::int32_t TWinThread::ThreadCount()
{
    InternalLock lock(*this);
    return static_cast<std::int32_t>(m_workers.size());
}

bool TWinThread::KillAll()
{
    const bool onOwner = onOwnerThread();
    for (;;) {
        std::vector<std::stop_source> newlyKilled;
        bool self = false;
        bool waiting = false;
        {
            InternalLock lock(*this);
            std::lock_guard state(m_stateMutex);
            for (const auto& worker : m_workers) {
                // A handler of its own (ThreadTerminate, ThreadException) runs further up this
                // stack: it cannot end before this call returns.
                if (onOwner && worker->delivering)
                    continue;
                if (worker->ended) {
                    waiting = true; // left to its watcher
                    continue;
                }
                if (!worker->killAsked) {
                    worker->killAsked = true;
                    newlyKilled.push_back(worker->stop);
                }
                if (worker.get() == t_currentWorker) {
                    self = true;
                    continue;
                }
                // Again on every round: a signal that came just before the job entered a
                // blocking call did not interrupt it. The thread is alive while it has not ended.
                ThreadSignal::interrupt(worker->native);
                waiting = true;
            }
        }
        // Outside the locks: stopping runs the callbacks of the jobs' waits.
        for (std::stop_source& stop : newlyKilled)
            stop.request_stop();
        if (self)
            throw JobKilled {};
        if (!waiting)
            return true;
        if (onOwner)
            servePendingDeliveries();
        else
            killPoint();
        std::unique_lock state(m_stateMutex);
        m_stateCv.wait_for(state, kKillPoll);
    }
}

void TWinThread::servePendingDeliveries()
{
    // The watchers that wait for them can only unlist their workers once they have run.
    m_deliveries.drain();
}

std::uint32_t TWinThread::WaitFor()
{
    return WaitFor(-1);
}

std::uint32_t TWinThread::WaitFor(std::int32_t Milliseconds)
{
    std::vector<std::shared_ptr<Slot>> workers;
    {
        // Only for the reading: a job may need the lock to end.
        InternalLock lock(*this);
        workers = m_workers;
    }
    if (workers.empty())
        return WaitFailed;
    const bool onOwner = onOwnerThread();
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    const auto allEnded = [&] {
        // A job whose ThreadException runs further up this stack cannot end before we return.
        return std::all_of(workers.begin(), workers.end(),
            [&](const auto& w) { return w->ended || (onOwner && w->delivering); });
    };
    for (;;) {
        {
            std::unique_lock state(m_stateMutex);
            if (allEnded())
                return WaitObject0;
            if (Milliseconds >= 0 && std::chrono::steady_clock::now() >= deadline)
                return WaitTimeout;
            if (!onOwner) {
                // The owner's thread serves the jobs' deliveries: the end is worth waiting for.
                if (Milliseconds < 0)
                    m_stateCv.wait(state, allEnded);
                else
                    m_stateCv.wait_until(state, deadline, allEnded);
                continue;
            }
        }
        // A job that raises or sends SafeExecCode waits for this thread.
        servePendingDeliveries();
        std::unique_lock state(m_stateMutex);
        m_stateCv.wait_for(state, kKillPoll, allEnded);
    }
}

void TWinThread::SendSafeExecCode(std::int32_t Param)
{
    auto body = [this, Param] {
        if (SafeExecCode)
            SafeExecCode(Param);
    };
    if (onOwnerThread()) {
        body();
        return;
    }
    auto handOver = HandOver::create(body);
    handOver->post(m_deliveries);
    if (!handOver->wait({ threadKillToken(), m_destroy.get_token() })) {
        killPoint();
        return;
    }
    if (std::exception_ptr error = handOver->error())
        std::rethrow_exception(error);
}

} // namespace tolm
