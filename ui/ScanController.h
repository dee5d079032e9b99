#pragma once

#include "DriveScanner.h"
#include "MainThreadMessageBox.h"
#include "ScanJob.h"
#include "TWinThread.h"

#include <QObject>
#include <exception>
#include <functional>
#include <string>

namespace tolm {

class DriveMap;
class MessageBoxService;

// The main window's scan job: at most one at a time, run on WinThread2, and its completion.
class ScanController : public QObject, private ScanJob::Sink {
    Q_OBJECT

public:
    // What the job needs of the main window. The first three are called on the job's thread.
    struct WindowSide {
        std::function<void()> threadSafetyOn; // waits until the window is busy
        std::function<void()> threadSafetyOff;
        std::function<void(const std::string&)> setTrayToolTip;
        // The completion's part in the window, after ThreadSafetyOFF (main thread).
        std::function<void()> scanEnded;
    };

    // messages must be a main-thread backend; it, drives and parent outlive the controller.
    ScanController(MessageBoxService& messages, const DriveMap& drives,
        const std::string& windowsDirectory, WindowSide windowSide, QObject* parent);
    ~ScanController() override;

    // Starts a scan job for request unless one is running (then false, and nothing changes).
    // Throws Exception when the job's thread cannot be started.
    bool start(const ScanRequest& request);
    const ScanRequest& scanRequest() const { return m_scanRequest; }
    // Stops a running job; a stopped job runs no completion.
    void kill();

    // The scanner that the jobs run.
    DriveScanner& scanner() { return m_scanner; }

    std::int32_t WinThread2ThreadProc(TWinThread* Sender, TWinThreadParam ThreadInfo);
    std::int32_t WinThread2ThreadTerminate(TWinThread* Sender, TWinThreadParam ThreadInfo);

    TWinThread* const WinThread2;

private:
    void ThreadSafetyON() override;
    void ThreadSafetyOFF() override;
    void setTrayToolTip(const std::string& text) override;
    void stopAllScans() override;
    void completeScan();

    MessageBoxService& m_messages;
    const DriveMap& m_drives;
    const std::string m_windowsDirectory;
    const WindowSide m_windowSide;
    MainThreadMessageBox m_jobMessages;
    DriveScanner m_scanner;
    ScanRequest m_scanRequest;
    std::exception_ptr m_scanError; // the job's failure, shown by its completion
};

} // namespace tolm
