#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace tolm {

class SessionService;
class TForm1;
class TTimer;
class TTrayIcon;
class TrayShell;
class WatcherThread;

// The program's life in the notification area: the tray icon with its pop-up menu and the
// autoscan timer, going to the tray and the start there, the icon's click, the menu's items and
// the autoscan step. Part of the main window, which calls it from its Exit operation, its
// creation and its close handler.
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

    // Builds the icon, PopupMenu1 and Timer1; shell must outlive the tray mode.
    TrayMode(TForm1& form1, TrayShell& shell);
    ~TrayMode() override;

    void setWindows(const Windows& windows);
    // From the start in the tray or going there on, a watcher keeps the list fresh (the home
    // folder's tree first) and the idle tool tip says how fresh it is; off unless called.
    // listReplaced is called on the watcher's thread after each revision it put in place.
    void keepListFresh(std::string home, std::function<void()> listReplaced = {});
    // The tool tip for text: the idle one with how fresh the list is, while it is watched.
    std::string toolTipFor(const std::string& text) const;
    // Restart and shutdown go there; without one, the two items do nothing. Not owned.
    void setSession(SessionService* session);

    // The Exit operation with "&Tray instead of exit" checked. Throws IoError when the settings
    // file cannot be read or the delay is refused; the icon and the timer are active by then.
    void goToTray();
    // The start in the tray, run once by the first paint when "tray" was asked for. Throws as
    // goToTray(), leaving the window hidden and the timer at its old interval.
    void startInTray();
    // Asks for startInTray() at the main window's next paint, once.
    void startAtFirstPaint();
    bool trayStartPending() const { return m_trayStart; }
    // The main window's paint handler: carries out a pending start in the tray (errors go to
    // the window's error handler) and does nothing else.
    void FormPaint();
    // The busy state of the menu's scan items.
    void setScanItemsEnabled(bool enabled);
    // The close handler: true lets the main window close (after stopping every job); false
    // keeps it, and the Exit operation has gone to the tray instead.
    bool FormClose();

    void TrayIcon1Click();
    void Open1Click();
    void DiskFree1Click();
    void ScanNOW1Click();
    void About1Click();
    void About2Click();
    void RestartComputer1Click();
    void ShutDownWIN1Click();
    void Setup1Click();
    void ExitTolmforWin951Click();
    // The autoscan step: an all-except scan with the autoscan exclusions, unless autoscan is
    // disabled. A tick while a scan job runs is skipped; the next tick comes an interval later.
    void Timer1Timer();

    TTrayIcon* const TrayIcon1;
    TTimer* const Timer1;
    QMenu* const PopupMenu1; // owned; a window of its own
    QAction* const ScanNOW1;
    QAction* const DisableAutoscan1;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool trayAvailable() const;
    void hideProgramWindows();
    void setAutoscanInterval(int milliseconds);
    void leaveForTray();
    void showMainWindow();
    void trayHostChanged();
    void startWatcher();

    TForm1& m_form1;
    TrayShell& m_shell;
    Windows m_windows;
    bool m_trayStart = false;
    SessionService* m_session = nullptr;
    std::optional<std::string> m_watchHome; // set: keep the list fresh
    std::function<void()> m_listReplaced;
    std::string m_freshness; // how fresh the list is, from the watcher
    std::unique_ptr<WatcherThread> m_watcher; // last: stopped before the rest goes
};

} // namespace tolm
