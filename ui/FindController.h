#pragma once

#include "TWinThread.h"

#include <QObject>
#include <string>

namespace tolm {

class DriveMap;
class MessageBoxService;
class TForm5;

// The main window's file finder: the find job on WinThread1, its results window and its
// completion.
class FindController : public QObject {
    Q_OBJECT

public:
    // messages must be a main-thread backend; it, drives and parent outlive the controller.
    // listPath: the directory list that the finds read.
    FindController(
        MessageBoxService& messages, const DriveMap& drives, std::string listPath, QObject* parent);
    ~FindController() override;

    // The results window (created after the main window); it must outlive the finds.
    void setFindWindow(TForm5* form);
    // The Start of the Find Files mode for mask: starts the find and shows the results window,
    // unless there is none or a find runs already.
    void FindthefilesClick(const std::string& mask);
    // Stops a running find; a stopped find runs no completion.
    void kill();

    std::int32_t WinThread1ThreadProc(TWinThread* Sender, TWinThreadParam ThreadInfo);
    std::int32_t WinThread1ThreadTerminate(TWinThread* Sender, TWinThreadParam ThreadInfo);

    TWinThread* const WinThread1;

private:
    MessageBoxService& m_messages;
    const DriveMap& m_drives;
    const std::string m_listPath;
    TForm5* m_form5 = nullptr;
    std::string m_findMask; // set before WinThread1 starts, read by its job
};

} // namespace tolm
