#include "ScanController.h"

#include "DriveMap.h"
#include "FormSupport.h"
#include "IoError.h"
#include "JobThread.h"
#include "KillPoint.h"
#include "SettingsFile.h"

namespace tolm {

ScanController::ScanController(MessageBoxService& messages, const DriveMap& drives,
    const std::string& windowsDirectory, WindowSide windowSide, QObject* parent)
    : QObject(parent)
    , WinThread2(newJobThread(this, "WinThread2", &ScanController::WinThread2ThreadProc,
          &ScanController::WinThread2ThreadTerminate))
    , m_messages(messages)
    , m_drives(drives)
    , m_windowsDirectory(windowsDirectory)
    , m_windowSide(std::move(windowSide))
    , m_jobMessages(messages)
    , m_scanner(drives, windowsDirectory, m_jobMessages)
{ }

ScanController::~ScanController()
{
    // The job uses the scanner to the last; the component waits only for jobs that end alone.
    kill();
}

void ScanController::kill()
{
    if (WinThread2->ThreadCount() > 0)
        WinThread2->KillAll();
}

// At most one scan job: two would share the request, the scanner and the temporary list.
bool ScanController::start(const ScanRequest& request)
{
    if (WinThread2->ThreadCount() > 0)
        return false;
    m_scanRequest = request;
    // Filesystems come and go while the program runs; the scanner's copy of the map follows.
    m_drives.reread();
    WinThread2->Execute(0);
    return true;
}

std::int32_t ScanController::WinThread2ThreadProc(TWinThread*, TWinThreadParam)
{
    m_scanError = nullptr;
    try {
        ScanJob::run(m_scanRequest, m_scanner, *this);
    } catch (const JobKilled&) {
        throw;
    } catch (...) {
        // Whatever ended the scan (a list that could not be written, a thread that could not
        // start, memory) is reported, not swallowed.
        m_scanError = std::current_exception();
    }
    return 1;
}

std::int32_t ScanController::WinThread2ThreadTerminate(TWinThread*, TWinThreadParam)
{
    guardedCall(m_messages, [this] { completeScan(); });
    return 1;
}

void ScanController::completeScan()
{
    // The scan wrote the list's map anew: the window's lines resolve through it from now on.
    m_drives.reread();
    // A failed store of the letters is reported, but must not leave the program busy.
    std::exception_ptr saveError;
    if (m_scanRequest.mode == DriveScanner::ScanModeAllExcept) {
        try {
            SettingsFile::inDirectory(m_windowsDirectory).SaveLastScan(m_scanRequest.excluded);
        } catch (const std::exception&) {
            saveError = std::current_exception();
        }
    }
    m_windowSide.threadSafetyOff();
    m_windowSide.scanEnded();
    if (std::exception_ptr scanError = std::exchange(m_scanError, nullptr))
        std::rethrow_exception(scanError);
    if (saveError)
        std::rethrow_exception(saveError);
}

void ScanController::ThreadSafetyON()
{
    m_windowSide.threadSafetyOn();
}

void ScanController::ThreadSafetyOFF()
{
    m_windowSide.threadSafetyOff();
}

void ScanController::setTrayToolTip(const std::string& text)
{
    m_windowSide.setTrayToolTip(text);
}

void ScanController::stopAllScans()
{
    WinThread2->KillAll();
}

} // namespace tolm
