#pragma once

#include <QObject>

class QTimer;

namespace tolm {

// A repeating timer whose countdown starts again only when its interval or its enabled state
// changes: setting the same values again leaves the running countdown alone.
class TTimer : public QObject {
    Q_OBJECT

public:
    // Disabled, with an interval of 1000 ms.
    explicit TTimer(QObject* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    int Interval() const { return m_interval; }
    // Milliseconds between ticks; a value below 1 stops the ticks until the interval changes.
    void setInterval(int milliseconds);

    // How often a countdown has started (each enabling, each change of interval while enabled).
    int countdownStarts() const { return m_countdownStarts; }

Q_SIGNALS:
    // One tick, on the thread that owns the timer.
    void OnTimer();

private:
    void restart();

    QTimer* const m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
    int m_countdownStarts = 0;
};

} // namespace tolm
