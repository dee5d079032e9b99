#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;

namespace tolm {

class SessionService;
class TForm1;

// The program's life in the notification area: going to the tray and the start there, the
// tray icon's click, the pop-up menu's items and the autoscan step. Part of the main window,
// which calls it from its Exit operation, its first paint and its close handler.
class TrayMode : public QObject {
    Q_OBJECT

public:
    // The windows that the menu shows and hides; each may stay null.
    struct Windows {
        QWidget* help = nullptr; // Form2
        QWidget* diskFree = nullptr; // Form3
        QWidget* findResults = nullptr; // Form5
        QWidget* aboutBox = nullptr; // AboutBox
        QWidget* scanSetup = nullptr; // ScanSetup
    };

    // Builds PopupMenu1's items around the main window's ScanNOW1 and DisableAutoscan1.
    explicit TrayMode(TForm1& form1);

    void setWindows(const Windows& windows);
    // Restart and shutdown go there; without one, the two items do nothing. Not owned.
    void setSession(SessionService* session);

    // The Exit operation with "&Tray instead of exit" checked. Throws IoError when the settings
    // file cannot be read or the delay is refused; the icon and the timer are active by then.
    void goToTray();
    // The start in the tray, run once by the first paint when "tray" was asked for. Throws as
    // goToTray(), leaving the window hidden and the timer at its old interval.
    void startInTray();
    // The close handler: true lets the main window close (after stopping every job); false
    // keeps it, and the Exit operation has gone to the tray instead.
    bool FormClose();

    void TrayIcon1Click();
    void Open1Click();
    void DiskFree1Click();
    void ScanNOW1Click();
    void DisableAutoscan1Click();
    void About1Click();
    void About2Click();
    void RestartComputer1Click();
    void ShutDownWIN1Click();
    void Setup1Click();
    void ExitTolmforWin951Click();
    // The autoscan step: an all-except scan with the autoscan exclusions, unless autoscan is
    // disabled. A tick while a scan job runs is skipped; the next tick comes an interval later.
    void Timer1Timer();

    QAction* const Open1;
    QAction* const DiskFree1;
    QAction* const N3;
    QAction* const N1;
    QAction* const About1;
    QAction* const About2;
    QAction* const N4;
    QAction* const RestartComputer1;
    QAction* const ShutDownWIN1;
    QAction* const N2;
    QAction* const Setup1;
    QAction* const ExitTolmforWin951;

Q_SIGNALS:
    // "E&xit Tolm for Win95": every job has been stopped; the message loop is to end.
    void quitRequested();

private:
    void hideProgramWindows();
    void setAutoscanInterval(int milliseconds);
    void leaveForTray();
    void showMainWindow();

    TForm1& m_form1;
    Windows m_windows;
    SessionService* m_session = nullptr;
};

} // namespace tolm
