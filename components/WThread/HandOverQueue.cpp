#include "HandOverQueue.h"

#include "HandOver.h"

#include <QCoreApplication>
#include <QEvent>

namespace tolm {

HandOverQueue::HandOverQueue(QObject* parent)
    : QObject(parent)
{ }

HandOverQueue::~HandOverQueue()
{
    // Orders the senders' wake-up events before Qt frees those still posted.
    std::lock_guard lock(m_mutex);
}

void HandOverQueue::push(std::shared_ptr<HandOver> handOver)
{
    if (!QCoreApplication::instance()) {
        handOver->run();
        return;
    }
    // Made before the push, so that the queue's lock orders it before the receiver frees it.
    auto* wake = new QEvent(QEvent::User);
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(handOver));
    }
    QCoreApplication::postEvent(this, wake);
}

void HandOverQueue::drain()
{
    for (;;) {
        std::shared_ptr<HandOver> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return;
            next = std::move(m_pending.front());
            m_pending.pop_front();
        }
        next->run(); // may drain again from a nested event loop
    }
}

bool HandOverQueue::event(QEvent* event)
{
    // The event itself is not looked at: reading it here could race with its sender as far as a
    // thread checker knows, and every event is as good a reason as any to look at the queue.
    drain();
    return QObject::event(event);
}

HandOverQueue& HandOverQueue::mainThread()
{
    // Never destroyed: hand-overs may be sent until the very end of the program.
    static HandOverQueue* queue = [] {
        auto* created = new HandOverQueue;
        if (const QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *queue;
}

namespace {

// Made by the main thread as the application starts, not by whichever worker first hands over.
void createMainThreadQueue()
{
    HandOverQueue::mainThread();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(createMainThreadQueue)

} // namespace tolm
