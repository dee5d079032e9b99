/*
 * Runs the file search on a worker thread, one at a time. A start counts the lines of the
 * directory list for the progress range, launches the job and shows the results window. The job
 * reports through that window's sink, and the window is told when it ends.
 */
#include "FindController.h"

#include "DriveMap.h"
#include "FindJob.h"
#include "FormSupport.h"
#include "JobThread.h"
#include "MessageBoxService.h"
#include "SystemDirectorySearch.h"
#include "TForm5.h"

namespace tolm {

FindController::FindController(
    MessageBoxService& messages, const DriveMap& drives, std::string listPath, QObject* parent)
    : QObject(parent)
    , WinThread1(newJobThread(this, "WinThread1", &FindController::WinThread1ThreadProc,
          &FindController::WinThread1ThreadTerminate))
    , m_messages(messages)
    , m_drives(drives)
    , m_listPath(std::move(listPath))
{ }

FindController::~FindController()
{
    // The job reads members of this object, so it has to be stopped before they are destroyed.
    kill();
}

void FindController::setFindWindow(TForm5* form)
{
    m_form5 = form;
}

void FindController::kill()
{
    if (WinThread1->ThreadCount() > 0)
        WinThread1->KillAll();
}

void FindController::FindthefilesClick(const std::string& mask)
{
    // A Start that comes before the running find has disabled the main window starts no second
    // one.
    if (!m_form5 || WinThread1->ThreadCount() > 0)
        return;
    // Written only past the check for a running find, whose job would otherwise have its mask
    // changed while reading it.
    m_findMask = mask;
    const std::optional<std::uint64_t> lines = FindJob::countLines(m_listPath);
    if (!lines) {
        m_messages.show(BoxKind::Information, FindJob::NotScannedText, BoxButtons::Ok);
        return;
    }
    m_form5->setProgressRange(*lines);
    m_drives.reread(); // another process may have scanned since
    WinThread1->Execute(0);
    presentWindow(m_form5);
}

std::int32_t FindController::WinThread1ThreadProc(TWinThread*, TWinThreadParam)
{
    SystemDirectorySearch search;
    FindJob(m_drives, search, m_form5->findSink())
        .run(m_listPath, m_findMask, m_form5->jobListFile());
    return 1;
}

std::int32_t FindController::WinThread1ThreadTerminate(TWinThread*, TWinThreadParam)
{
    m_form5->findEnded();
    return 1;
}

} // namespace tolm
