/*
 * A small model of one tray icon: notifyIcon moves it between shown and absent, and sendMouse
 * reads that state to decide whether a mouse action has a target. Calls are kept twice, as full
 * records and as short text lines. One mutex guards all of it and is released before calling out
 * to the icon's window or to availability listeners.
 */
#include "TrayShellRecorder.h"

#include <QCoreApplication>
#include <QThread>

namespace tolm {

namespace {

// Without an application object there is no main thread to compare with, so the answer is false.
bool calledOnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool TrayShellRecorder::notifyIcon(TrayOperation operation, const TrayIconRecord& record)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the outcome is known, so refused operations show up in the calls and the log
    // too.
    m_calls.push_back(Call { operation, record, calledOnMainThread() });
    switch (operation) {
    case TrayOperation::Add:
        m_log.push_back("add " + record.toolTip);
        if (m_iconShown)
            return false;
        m_iconShown = true;
        m_shown = record;
        return true;
    case TrayOperation::Modify:
        m_log.push_back("modify " + record.toolTip);
        if (!m_iconShown)
            return false;
        m_shown = record;
        return true;
    case TrayOperation::Delete:
        m_log.push_back("delete");
        if (!m_iconShown)
            return false;
        // m_shown keeps the old record, which is why sendMouse has to check m_iconShown first.
        m_iconShown = false;
        return true;
    }
    return false;
}

QPoint TrayShellRecorder::cursorPos()
{
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

void TrayShellRecorder::setForegroundApplication()
{
    std::lock_guard lock(m_mutex);
    m_log.push_back("foreground");
}

void TrayShellRecorder::popupMenu(QMenu&, QPoint pos)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back("popup " + std::to_string(pos.x()) + "," + std::to_string(pos.y()));
}

std::vector<std::string> TrayShellRecorder::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<TrayShellRecorder::Call> TrayShellRecorder::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

bool TrayShellRecorder::iconShown() const
{
    std::lock_guard lock(m_mutex);
    return m_iconShown;
}

// Forgets the history only: an icon that is shown stays shown, so a further Add is still refused.
void TrayShellRecorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_log.clear();
}

void TrayShellRecorder::setCursorPos(QPoint pos)
{
    std::lock_guard lock(m_mutex);
    m_cursor = pos;
}

void TrayShellRecorder::sendMouse(TrayMouse action)
{
    // Copied under the lock, so the record stays intact even if the handler modifies or deletes
    // the icon.
    TrayIconRecord shown;
    {
        std::lock_guard lock(m_mutex);
        if (!m_iconShown)
            return;
        shown = m_shown;
    }
    // Unlocked: the handler may well call the shell again.
    shown.window->trayMouse(action);
}

bool TrayShellRecorder::available()
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

void TrayShellRecorder::setAvailable(bool value)
{
    {
        std::lock_guard lock(m_mutex);
        m_available = value;
    }
    // Called unlocked because the mutex is not recursive: a listener that asks available() from
    // here would otherwise deadlock.
    availabilityChanged();
}

} // namespace tolm
