/*
 * Takes one body from Pending through Running to Done while its sender sleeps on a condition
 * variable. run() on the receiving thread and wait() on the sending one both settle m_state under
 * m_mutex, so a body is either started or given up, not both. callOnMainThread() chains the steps:
 * create, post, wait, then rethrow.
 */
#include "HandOver.h"

#include "HandOverQueue.h"
#include "KillPoint.h"

#include <QCoreApplication>
#include <QThread>

#include <optional>
#include <vector>

namespace tolm {

std::shared_ptr<HandOver> HandOver::create(std::function<void()> body)
{
    return std::make_shared<HandOver>(std::move(body));
}

HandOver::HandOver(std::function<void()> body)
    : m_body(std::move(body))
{ }

void HandOver::post(HandOverQueue& queue)
{
    queue.push(shared_from_this());
}

void HandOver::postToMainThread()
{
    post(HandOverQueue::mainThread());
}

void HandOver::run()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::Pending)
            return;
        m_state = State::Running;
    }
    std::exception_ptr error;
    try {
        m_body();
    } catch (...) {
        error = std::current_exception();
    }
    {
        // Set together, so a sender that sees Done also finds the error.
        std::lock_guard lock(m_mutex);
        m_state = State::Done;
        m_error = error;
    }
    m_cv.notify_all();
}

void HandOver::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_cv.notify_all();
}

bool HandOver::wait(std::initializer_list<std::stop_token> tokens)
{
    struct Wake {
        HandOver* self;
        void operator()() const { self->wake(); }
    };
    // Registered before the lock is taken: a token that is already stopped calls wake() at once.
    std::vector<std::optional<std::stop_callback<Wake>>> callbacks(tokens.size());
    // Slots are built in place because a stop_callback cannot be moved.
    auto slot = callbacks.begin();
    for (const std::stop_token& token : tokens)
        (slot++)->emplace(token, Wake { this });

    // Declared after callbacks, so it unlocks first: destroying a callback waits for a wake()
    // running on another thread, which needs this mutex.
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_state == State::Done || m_stopped; });
    // Done wins over a stop that came meanwhile.
    if (m_state == State::Done)
        return true;
    // A Running body is left to finish, though the sender still gets false.
    if (m_state == State::Pending)
        m_state = State::GivenUp;
    return false;
}

std::exception_ptr HandOver::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void HandOver::callOnMainThread(std::function<void()> body)
{
    auto handOver = create(std::move(body));
    handOver->postToMainThread();
    if (!handOver->wait({ threadKillToken() }))
        throw JobKilled {};
    if (std::exception_ptr error = handOver->error())
        std::rethrow_exception(error);
}

bool HandOver::onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace tolm
