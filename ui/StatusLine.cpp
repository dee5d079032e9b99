#include "StatusLine.h"

#include <QStatusBar>
#include <QThread>
#include <QTimer>

namespace tolm {

namespace {
// How long a note keeps the status line before a job's progress may show there again.
constexpr std::chrono::seconds noteTime(3);
} // namespace

StatusLine::StatusLine(QStatusBar* bar, QObject* parent)
    : QObject(parent)
    , m_bar(bar)
{ }

void StatusLine::setText(const std::string& text)
{
    if (QThread::currentThread() == thread()) {
        {
            // Newer than whatever a job has sent and not shown yet.
            std::lock_guard lock(m_mutex);
            m_pending.reset();
        }
        m_bar->showMessage(QString::fromStdString(text));
        return;
    }
    std::lock_guard lock(m_mutex);
    m_pending = text;
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &StatusLine::flush, Qt::QueuedConnection);
}

void StatusLine::flush()
{
    std::unique_lock lock(m_mutex);
    auto now = std::chrono::steady_clock::now();
    if (m_pending && now < m_noteUntil) {
        // A note is up: the job's latest text waits for it.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_noteUntil - now);
        QTimer::singleShot(wait, this, &StatusLine::flush);
        return;
    }
    m_posted = false;
    std::optional<std::string> text = std::exchange(m_pending, std::nullopt);
    lock.unlock();
    if (text)
        m_bar->showMessage(QString::fromStdString(*text));
}

void StatusLine::showNote(const char* text)
{
    m_bar->showMessage(QString::fromLatin1(text));
    m_noteUntil = std::chrono::steady_clock::now() + noteTime;
}

void StatusLine::clearNote(const char* text)
{
    if (m_bar->currentMessage() != QString::fromLatin1(text))
        return;
    m_bar->clearMessage();
    m_noteUntil = {};
}

QString StatusLine::text() const
{
    return m_bar->currentMessage();
}

} // namespace tolm
