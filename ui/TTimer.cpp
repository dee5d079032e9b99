/*
 * Both setters end in restart(), the one place that starts or stops the QTimer, and return early
 * when the value is unchanged.
 */
#include "TTimer.h"

#include <QTimer>

namespace tolm {

TTimer::TTimer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &TTimer::OnTimer);
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void TTimer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

void TTimer::restart()
{
    // Stopping first lets disabling, or an interval of 0, end a running countdown.
    m_timer->stop();
    if (!m_enabled || m_interval < 1)
        return;
    m_timer->start(m_interval);
    ++m_countdownStarts;
}

} // namespace tolm
