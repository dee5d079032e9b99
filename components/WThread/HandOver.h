#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stop_token>

namespace tolm {

class HandOverQueue;

// One piece of code that a thread hands to another thread's Qt event loop and waits for. The
// body is owned by the hand-over, never by the sender's stack: a sender that gives up (its job
// was killed) can leave at once, and a body that had not started by then is never run.
class HandOver : public std::enable_shared_from_this<HandOver> {
public:
    static std::shared_ptr<HandOver> create(std::function<void()> body);

    // Queues run() to the thread of the queue (see HandOverQueue::push).
    void post(HandOverQueue& queue);

    // Queues run() to the application's main thread.
    void postToMainThread();

    // Runs the body unless the sender has given up; an exception from it is kept for the sender.
    void run();

    // Waits until the body has returned (true), or until one of the tokens is stopped (false):
    // the sender has then given up, and a body that has not started will not run.
    bool wait(std::initializer_list<std::stop_token> tokens);

    // The exception that the body raised, or null.
    std::exception_ptr error() const;

    // Posts body to the main thread and waits for it, or for the calling thread's kill (then it
    // throws JobKilled). Rethrows what the body raised.
    static void callOnMainThread(std::function<void()> body);

    // True on the thread that runs the application's event loop (or when there is none).
    static bool onMainThread();

    explicit HandOver(std::function<void()> body);

private:
    enum class State { Pending, Running, Done, GivenUp };

    void wake();

    std::function<void()> m_body;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    State m_state = State::Pending;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

} // namespace tolm
