#pragma once

#include <QObject>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

class QStatusBar;

namespace tolm {

// The main window's status line. A job on any thread may send its progress; the main thread
// shows only the latest of several texts sent quickly, and leaves a note standing for a while
// before progress may cover it.
class StatusLine : public QObject {
    Q_OBJECT

public:
    // bar must outlive the status line; it lives on bar's thread.
    explicit StatusLine(QStatusBar* bar, QObject* parent = nullptr);

    // Sets the text. Callable from any thread; a worker does not wait.
    void setText(const std::string& text);
    // Shows a note that a job's texts leave standing for a while. Main thread only.
    void showNote(const char* text);
    // Takes the note away if it is still shown, so that a job's text may show at once.
    void clearNote(const char* text);
    QString text() const;

private:
    void flush();

    QStatusBar* const m_bar;
    std::mutex m_mutex;
    std::optional<std::string> m_pending; // a job's latest text, not shown yet
    bool m_posted = false;
    std::chrono::steady_clock::time_point m_noteUntil;
};

} // namespace tolm
