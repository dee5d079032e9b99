#pragma once

#include <QObject>

#include <deque>
#include <memory>
#include <mutex>

namespace tolm {

class HandOver;

// Hand-overs waiting to run on the thread of this object. The queue's own lock carries them
// across threads, and a posted event only wakes the receiving thread: nothing that a sender wrote
// is read through Qt's event queue (whose locks a thread checker cannot see).
class HandOverQueue : public QObject {
public:
    explicit HandOverQueue(QObject* parent = nullptr);
    ~HandOverQueue() override;

    // Any thread: queues handOver and wakes this object's thread, which runs it from its event
    // loop (or from drain()). Without a QCoreApplication it runs here and now.
    void push(std::shared_ptr<HandOver> handOver);

    // On this object's thread: runs every queued hand-over, those queued meanwhile included.
    void drain();

    // The queue of the application's main thread.
    static HandOverQueue& mainThread();

protected:
    bool event(QEvent* event) override;

private:
    std::mutex m_mutex;
    std::deque<std::shared_ptr<HandOver>> m_pending;
};

} // namespace tolm
