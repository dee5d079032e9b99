#pragma once

#include "MatchWorker.h"
#include "ScanJob.h"
#include "SettingsFile.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace tolm {

class CommandLineService;
class DriveMap;
class FindController;
class FolderMatchList;
class FramedComboBox;
class KeyPreview;
class MessageBoxService;
class ScanController;
class StatusLine;
class TForm5;
class TrayMode;
class TrayShell;

// The main window: the mode buttons, the text field and the Start dispatcher. Its controls are
// its own; the other windows use the operations below.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // What the window needs from the rest of the program; every reference must outlive it.
    struct Services {
        MessageBoxService& messages; // a main-thread backend
        CommandLineService& commands;
        const DriveMap& drives;
        TrayShell& tray;
        std::string windowsDirectory; // holds tolmwin.dat and tolmwin.ini
    };

    // The other windows, which the start-up creates after this one (each hook may stay empty).
    struct Windows {
        std::function<void()> showHelp; // Form2
        std::function<void()> showAbout; // AboutBox, through the help window's About command
        std::function<void()> showDiskFree; // Form3
    };

    explicit TForm1(Services services);
    ~TForm1() override;

    void setWindows(Windows windows);

    // The creation handler: acts on the command-line arguments (without the program name).
    void FormCreate(const std::vector<std::string>& arguments);
    // Whether the start in the tray that FormCreate saw asked for is still to come.
    bool trayStart() const;
    // The main window's paint handler: carries out the start in the tray at the first paint
    // after FormCreate saw "tray", and does nothing at every other paint.
    void FormPaint();

    // Stops the running scan job and then the running find job; stopped jobs run no completion.
    void killJobs();

    void RadioButton1Click();
    // Selects the Open Folder mode, running RadioButton1Click also when it is selected already.
    void selectOpenFolder();
    void RadioButton3Click();
    void RadioButton2Click();
    void RadioButton7Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton8Click();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void CheckBox1Click();

    // For the tray mode and the scan setup: the Open Folder mode selected (its handler runs
    // only when it was not selected), and "&Tray instead of exit".
    void checkOpenFolder();
    bool trayInsteadOfExit() const;
    void setTrayInsteadOfExit(bool checked);

    // Opens a folder picked from the matches under ComboBox1 as Start would have opened it for
    // text, then reloads the recent-folders list.
    void openMatch(const std::string& text, const std::string& line);
    // The matches under ComboBox1, and the search behind them (tests give a fake one).
    FolderMatchList* matchList() const { return m_matches; }
    void setMatchQuery(MatchQuery query);

    // Puts text into ComboBox1, selected, with the focus.
    void setFolderText(const QString& text);

    // Reloads the recent-folders list into ComboBox1, creating or replacing an invalid settings
    // file first.
    void Edit1Change();

    // The busy state: disables (ON) or enables (OFF) the find and scan modes and the tray menu's
    // scan items. Callable from any thread; a worker waits until the main thread has done it.
    void ThreadSafetyON();
    void ThreadSafetyOFF();

    // The scan job on WinThread2: the tray's autoscan starts it, tests watch it.
    ScanController& scans() { return *m_scans; }
    // The settings file of the program's Windows directory.
    SettingsFile settingsFile() const;
    // The directory of the program's files.
    const std::string& windowsDirectory() const { return m_windowsDirectory; }
    const DriveMap& drives() const { return m_drives; }

    // The file finder: its results window (created after this one; it must outlive the finds)
    // and the Start of the Find Files mode. The find job runs on the controller's WinThread1.
    void setFindWindow(TForm5* form);
    void FindthefilesClick();
    FindController& finds() { return *m_finds; }

    // The tray icon's tool tip. Callable from any thread.
    void setTrayToolTip(const std::string& text);
    std::string trayToolTip() const;

    // The note shown when a scan is asked for while one runs.
    static const char* const scanRunningNote;
    // The note shown when the program should go to the tray but the desktop has none.
    static const char* const noTrayNote;

    // Shows a note in the status bar that a job's status texts leave standing for a while.
    void showNote(const char* text);
    void clearNote(const char* text);

    // Sets the status bar's text. Callable from any thread; a worker does not wait, and of
    // several texts sent quickly only the last is shown.
    void setStatusText(const std::string& text);
    QString statusText() const;

    // The application's general error handler: runs a handler, shows an escaping error's text in
    // an error box and lets the program go on.
    void guarded(const std::function<void()>& handler);

    // The hint that CheckBox1 shows while unchecked.
    static const char* const checkBox1Hint;

private:
    // The controls keep the program's names, as object names too: tests find them by those.
    QLabel* const Panel1;
    FramedComboBox* const ComboBox1;
    QFrame* const Bevel1;
    QRadioButton* const RadioButton1;
    QRadioButton* const RadioButton3;
    QRadioButton* const RadioButton2;
    QFrame* const Bevel2;
    QRadioButton* const RadioButton7;
    QRadioButton* const RadioButton4;
    QRadioButton* const RadioButton5;
    QRadioButton* const RadioButton8;
    QFrame* const Bevel3;
    QCheckBox* const CheckBox1;
    QCheckBox* const CheckBox2;
    QPushButton* const Button1;
    QPushButton* const Button2;
    QPushButton* const Button3;
    QPushButton* const Button4;
    QLabel* const Image1;
    QStatusBar* const StatusBar1;

public:
    // The tray mode: the icon, its menu and timer, the autoscan step.
    TrayMode* const Tray;

Q_SIGNALS:
    // The main window has closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    void fitFonts();
    void bindModes();
    void setBusyControls(bool enabled);
    void setModeState(const char* status, bool comboEnabled, bool checkBox1Enabled);
    void clearComboBox();
    void fillComboBox(const SettingsFile::Recent& items, const std::string& text);
    bool refuseEmptyText(const char* message);
    void requestScan(const ScanRequest& request);
    void scanEnded();

    MessageBoxService& m_messages;
    CommandLineService& m_commands;
    const DriveMap& m_drives;
    const std::string m_windowsDirectory;
    ScanController* const m_scans;
    FindController* const m_finds;
    Windows m_windows;
    QButtonGroup* m_modes;
    FolderMatchList* m_matches = nullptr;
    StatusLine* const m_status;
    KeyPreview* m_keys = nullptr;
    bool m_modeJustChecked = false; // a mode was checked in this turn of the event loop
    bool m_lookupRunning = false; // a Start's lookup reads the list
};

} // namespace tolm
