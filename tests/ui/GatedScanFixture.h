#pragma once

#include "KillPoint.h"
#include "MainWindowFixture.h"
#include "ScanController.h"

#include <QAction>
#include <QRadioButton>
#include <QTest>
#include <condition_variable>
#include <mutex>

namespace tolm {

// Holds a scan job at its first folder until the test opens it (or the job is killed).
class FolderGate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_cv.notify_all();
        m_cv.wait(lock, threadKillToken(), [this] { return m_open; });
        lock.unlock();
        killPoint();
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_cv;
    bool m_reached = false;
    bool m_open = false;
};

// Lets the main thread's event loop run until pred holds; gives up after a generous while so
// that a fault fails the test instead of hanging it.
template <typename Pred> bool processUntil(Pred pred)
{
    for (int i = 0; i < 20000 && !pred(); ++i)
        QTest::qWait(1);
    return pred();
}

// A shown main window whose scan jobs wait at their first folder until the gate opens, over
// drives C and D with a folder or two each.
class GatedScanFixture : public MainWindowFixture {
protected:
    GatedScanFixture()
    {
        windir.dir.mkdirs("c/Music/Jazz");
        windir.dir.mkdirs("d/Photos");
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form.scans().scanner().setStatusCallback([this](const std::string& folder) {
            form.setStatusText(folder);
            gate.pass();
        });
    }

    void TearDown() override
    {
        gate.open();
        processUntil([this] { return form.scans().WinThread2->ThreadCount() == 0; });
    }

    // Whether the controls of the busy state are all enabled (or all disabled).
    bool busyControlsEnabled(bool enabled)
    {
        const QWidget* busy[] = { ui.RadioButton3, ui.RadioButton7, ui.RadioButton4,
            ui.RadioButton5, ui.RadioButton8 };
        for (const QWidget* widget : busy) {
            if (widget->isEnabled() != enabled)
                return false;
        }
        return form.Tray->ScanNOW1->isEnabled() == enabled
            && form.Tray->DisableAutoscan1->isEnabled() == enabled;
    }

    bool jobEnded()
    {
        return processUntil([this] { return form.scans().WinThread2->ThreadCount() == 0; });
    }

    FolderGate gate;
};

} // namespace tolm
