#pragma once

#include "FindProgress.h"
#include "ListFile.h"
#include "MessageBoxService.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tolm {

class CommandLineService;
class FindResultsModel;
class FindResultsSink;
class FindResultsView;
class FindSink;

// The find results window: the sorted list of what the file finder finds, with the number of
// matches, the job's status and progress, the three actions on an entry, and Stop, Close and
// Exit. The controls keep the program's names and are public, as the finder and the tests reach
// them by name.
class TForm5 : public QWidget {
    Q_OBJECT

public:
    // What the window needs of the main window and of its find worker WinThread1. Every hook
    // may stay empty (a window on its own, in a test).
    struct MainWindowSide {
        QWidget* mainWindow = nullptr; // disabled during a find, enabled again on closing
        std::function<void(bool)> setTrayActive; // TrayIcon1.Active
        std::function<void()> threadSafetyOn; // the busy state
        std::function<void()> threadSafetyOff;
        std::function<void()> exitOperation; // the main window's Button2Click
        std::function<std::int32_t()> threadCount; // WinThread1.ThreadCount
        std::function<void()> killAll; // WinThread1.KillAll
        // The host path of an entry, for the clipboard; none when it has none.
        std::function<std::optional<std::string>(const std::string& entry)> hostPathOf;
    };

    // Both services must outlive the window.
    TForm5(CommandLineService& commands, MessageBoxService& messages, QWidget* parent = nullptr);
    ~TForm5() override;

    void setMainWindowSide(MainWindowSide mainWindowSide);

    void FormShow();
    // Runs on every way of closing; the window closes when it returns true.
    bool FormCloseQuery();
    void ListBox1Click();
    void ListBox1DblClick();
    void ListBox1KeyPress(char key);
    // Ctrl+C and the list's context menu entry "Copy Path": the current entry's host path to
    // the clipboard, to be pasted into a shell.
    void CopyPathClick();
    void Button3Click(); // Stop
    void Button2Click(); // Exit
    void Button1Click(); // Close

    // The file finder's side.

    // Where the find job writes; called on the job's thread.
    FindSink& findSink();
    // The job's list file: opened by the job, closed by WinThread1ThreadTerminate or by the
    // window when it ends the job.
    ListFile& jobListFile() { return m_jobList; }
    void closeJobListFile();
    // Sizes the progress bar for a list of that many lines (one step per line).
    void setProgressRange(std::uint64_t lines);
    const FindProgress& progress() const { return m_progress; }
    // Shows at once every change that the job has handed over so far (main thread).
    void flushFindUpdates();
    // Step 1 of the job: Stop enabled, tray icon off, busy state on, main window disabled.
    void findStarted();
    // The job's completion (WinThread1ThreadTerminate): every update shown, the list file
    // closed, Stop disabled; the rest waits for Close.
    void findEnded();
    // A box of the job, answered OK.
    void showFindMessage(BoxKind kind, const std::string& text);

    FindResultsModel* const results;

    FindResultsView* const ListBox1;
    QLabel* const Panel1;
    QGroupBox* const GroupBox1;
    QCheckBox* const CheckBox1;
    QCheckBox* const CheckBox3;
    QCheckBox* const CheckBox2;
    QLabel* const Panel2;
    QProgressBar* const ProgressBar1;
    QLabel* const Label1;
    QPushButton* const Button3;
    QPushButton* const Button2;
    QPushButton* const Button1;
    QLabel* const Panel3;

    static constexpr int ItemHeight = 15;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void clearOptionsFrameLine();
    bool jobRunning() const;
    void endRunningJob();
    void setMainWindowEnabled(bool enabled);
    void showEntry(const std::string& entry);

    CommandLineService& m_commands;
    MessageBoxService& m_messages;
    MainWindowSide m_mainWindowSide;
    FindProgress m_progress;
    ListFile m_jobList;
    std::unique_ptr<FindResultsSink> m_sink;
};

} // namespace tolm
