/*
 * Carries a find job's output from its thread to the widgets. Frequent changes go through queue
 * into one pending record under the mutex, and a single queued call drains it on the main thread,
 * at once or when the frame timer fires. Calls that must be seen in order run through
 * mainThreadCall and flush that record before they touch the window.
 */
#include "FindResultsSink.h"

#include "FindJob.h"
#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "FormSupport.h"
#include "MainThreadCall.h"
#include "TForm5.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace tolm {

FindResultsSink::FindResultsSink(TForm5& form)
    : m_form(form)
{
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, &FindResultsSink::flush);
}

FindResultsSink::~FindResultsSink() = default;

template <class Change> void FindResultsSink::queue(Change&& change)
{
    // The change runs with the mutex held, so it must not call queue or flush itself: the mutex is
    // not recursive.
    std::lock_guard lock(m_mutex);
    change(m_pending);
    if (m_scheduled)
        return;
    // Stays set until flush takes the record, so a thousand changes before then post one call.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &FindResultsSink::drainWhenDue, Qt::QueuedConnection);
}

int FindResultsSink::frameMilliseconds() const
{
    QScreen* screen = m_form.screen() ? m_form.screen() : QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 60.0;
    // At 60 Hz this gives 16 ms. The inner limit keeps a reported rate of 0 from dividing by zero.
    return std::max(1, static_cast<int>(1000.0 / std::max<qreal>(rate, 1.0)));
}

// Called once per batch of changes: applies them now unless the last repaint was less than a
// frame ago, in which case the rest of the frame collects more first.
void FindResultsSink::drainWhenDue()
{
    // Before the first flush a whole frame counts as elapsed, so the first change shows without
    // delay.
    const qint64 since = m_sinceApply.isValid() ? m_sinceApply.elapsed() : frameMilliseconds();
    if (since < frameMilliseconds()) {
        if (!m_frame.isActive())
            m_frame.start(static_cast<int>(frameMilliseconds() - since));
        return;
    }
    flush();
}

void FindResultsSink::flush()
{
    Pending pending;
    {
        // Only the swap is locked: the job can go on queueing while the widgets are updated.
        std::lock_guard lock(m_mutex);
        std::swap(pending, m_pending);
        m_scheduled = false;
    }
    // The record the timer was waiting to show has just been taken.
    m_frame.stop();
    apply(pending);
    m_sinceApply.restart();
}

void FindResultsSink::apply(Pending& pending)
{
    if (!pending.ends.empty()) {
        std::vector<std::string_view> batch;
        batch.reserve(pending.ends.size());
        std::size_t start = 0;
        for (std::size_t end : pending.ends) {
            // Ends of 2 and 5 give the bytes 0 to 1 and 2 to 4. The views point into
            // pending.bytes, which must stay unchanged until addEntries returns.
            batch.emplace_back(pending.bytes.data() + start, end - start);
            start = end;
        }
        m_form.results->addEntries(batch);
    }
    if (pending.matches) {
        m_form.Label1->setText(QString::fromStdString(FindJob::matchesText(*pending.matches)));
        // The label grows with its text, as the count does.
        m_form.Label1->adjustSize();
    }
    if (pending.status)
        m_form.Panel2->setText(QString::fromStdString(*pending.status));
    if (pending.steps)
        m_form.ProgressBar1->setValue(m_form.progress().position(*pending.steps));
    if (pending.focus)
        m_form.ListBox1->setFocus();
}

void FindResultsSink::jobStarted()
{
    m_steps = 0;
    mainThreadCall([this] {
        flush();
        m_form.findStarted();
    });
}

void FindResultsSink::showResultsWindow()
{
    mainThreadCall([this] {
        flush();
        presentWindow(&m_form);
    });
}

void FindResultsSink::showMessage(BoxKind kind, const std::string& text)
{
    mainThreadCall([this, kind, text] {
        flush();
        m_form.showFindMessage(kind, text);
    });
}

void FindResultsSink::setMatchCount(std::uint64_t count)
{
    queue([count](Pending& p) { p.matches = count; });
}

void FindResultsSink::setStatus(std::string_view status)
{
    // The characters are copied before queue returns, so the caller's buffer need not outlive the
    // call.
    queue([status](Pending& p) { p.status.emplace(status); });
}

void FindResultsSink::stepProgress()
{
    const std::uint64_t steps = ++m_steps;
    // The total is queued, not an increment: a later value can replace an earlier one in the
    // record and no step is lost.
    queue([steps](Pending& p) { p.steps = steps; });
}

void FindResultsSink::resetProgress()
{
    m_steps = 0;
    queue([](Pending& p) { p.steps = 0; });
}

void FindResultsSink::addResult(std::string_view entry)
{
    queue([entry](Pending& p) {
        p.bytes.append(entry);
        p.ends.push_back(p.bytes.size());
    });
}

void FindResultsSink::focusResults()
{
    queue([](Pending& p) { p.focus = true; });
}

} // namespace tolm
