#pragma once

#include "FindSink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolm {

class TForm5;

// The find job's way into the windows. The frequent changes (entries, the count, the status,
// the progress) are queued and shown together, at most once per screen frame, so that a million
// results keep the window responsive; the rare ones (the start, showing the window, a message)
// wait on the main thread until everything queued before them is shown. Either way the windows
// show the job's changes in the order the job made them. A killed job's waits end at once.
class FindResultsSink : public QObject, public FindSink {
    Q_OBJECT

public:
    // The window must outlive every job that writes here.
    explicit FindResultsSink(TForm5& form);
    ~FindResultsSink() override;

    void jobStarted() override;
    void showResultsWindow() override;
    void setMatchCount(std::uint64_t count) override;
    void setStatus(std::string_view status) override;
    void stepProgress() override;
    void resetProgress() override;
    void addResult(std::string_view entry) override;
    void focusResults() override;
    void showMessage(BoxKind kind, const std::string& text) override;

    // Shows at once what the job has queued (main thread).
    void flush();

private:
    struct Pending {
        std::string bytes; // the entries, back to back
        std::vector<std::size_t> ends; // where each entry ends in bytes
        std::optional<std::uint64_t> matches;
        std::optional<std::string> status;
        std::optional<std::uint64_t> steps;
        bool focus = false;
    };

    template <class Change> void queue(Change&& change);
    void drainWhenDue();
    void apply(Pending& pending);
    int frameMilliseconds() const;

    TForm5& m_form;
    std::mutex m_mutex;
    Pending m_pending; // guarded by m_mutex
    bool m_scheduled = false; // guarded by m_mutex: a drain is on its way
    std::uint64_t m_steps = 0; // the job's thread only
    QTimer m_frame;
    QElapsedTimer m_sinceApply;
};

} // namespace tolm
