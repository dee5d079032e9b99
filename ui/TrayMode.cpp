#include "TrayMode.h"

#include "AppIcon.h"
#include "Autoscan.h"
#include "DriveScanner.h"
#include "FormSupport.h"
#include "ScanController.h"
#include "ScanJob.h"
#include "SessionService.h"
#include "SettingsFile.h"
#include "TForm1.h"
#include "TTimer.h"
#include "TTrayIcon.h"
#include "TrayShell.h"
#include "WatcherThread.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <chrono>

namespace tolm {

namespace {

QAction* item(QMenu* menu, const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromLatin1(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* separator(QMenu* menu, const char* name)
{
    QAction* action = item(menu, name, "");
    action->setSeparator(true);
    return action;
}

} // namespace

TrayMode::TrayMode(TForm1& form1, TrayShell& shell)
    : QObject(&form1)
    , TrayIcon1(new TTrayIcon(shell, this))
    , Timer1(new TTimer(this))
    // Not a child of the window: a disabled main window (a report or the results open) must not
    // grey the menu.
    , PopupMenu1(new QMenu)
    , ScanNOW1(item(PopupMenu1, "ScanNOW1", "&Scan Disks NOW !"))
    , DisableAutoscan1(item(PopupMenu1, "DisableAutoscan1", "Disable Autoscan"))
    , Open1(item(PopupMenu1, "Open1", "&Open Tolm for Win95"))
    , DiskFree1(item(PopupMenu1, "DiskFree1", "Disk &Free"))
    , N3(separator(PopupMenu1, "N3"))
    , N1(separator(PopupMenu1, "N1"))
    , About1(item(PopupMenu1, "About1", "&Help"))
    , About2(item(PopupMenu1, "About2", "About Tolm for Win95"))
    , N4(separator(PopupMenu1, "N4"))
    , RestartComputer1(item(PopupMenu1, "RestartComputer1", "Restart Computer"))
    , ShutDownWIN1(item(PopupMenu1, "ShutDownWIN1", "Shutdown Computer"))
    , N2(separator(PopupMenu1, "N2"))
    , Setup1(item(PopupMenu1, "Setup1", "Setup Scan Parameters"))
    , ExitTolmforWin951(item(PopupMenu1, "ExitTolmforWin951", "E&xit Tolm for Win95"))
    , m_form1(form1)
    , m_shell(shell)
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1800000);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DisableAutoscan1->setCheckable(true);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setIcon(appIcon());
    TrayIcon1->setToolTip(ScanJob::IdleToolTip);
    TrayIcon1->setPopupMenu(PopupMenu1);
    PopupMenu1->addActions({ Open1, DiskFree1, ScanNOW1, N3, DisableAutoscan1, N1, About1, About2,
        N4, RestartComputer1, ShutDownWIN1, N2, Setup1, ExitTolmforWin951 });

    const std::pair<QAction*, void (TrayMode::*)()> handlers[] = {
        { Open1, &TrayMode::Open1Click },
        { DiskFree1, &TrayMode::DiskFree1Click },
        { ScanNOW1, &TrayMode::ScanNOW1Click },
        { About1, &TrayMode::About1Click },
        { About2, &TrayMode::About2Click },
        { RestartComputer1, &TrayMode::RestartComputer1Click },
        { ShutDownWIN1, &TrayMode::ShutDownWIN1Click },
        { Setup1, &TrayMode::Setup1Click },
        { ExitTolmforWin951, &TrayMode::ExitTolmforWin951Click },
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this,
            [this, handler] { m_form1.guarded([this, handler] { (this->*handler)(); }); });
    // DisableAutoscan1 needs no handler: a checkable action toggles its own check mark.
    connect(Timer1, &TTimer::OnTimer, this, [this] { m_form1.guarded([this] { Timer1Timer(); }); });
    TrayIcon1->OnClick = [this](TTrayIcon*) { m_form1.guarded([this] { TrayIcon1Click(); }); };
    m_shell.setAvailabilityChanged([this] { m_form1.guarded([this] { trayHostChanged(); }); });
}

void TrayMode::keepListFresh(std::string home, std::function<void()> listReplaced)
{
    m_watchHome = std::move(home);
    m_listReplaced = std::move(listReplaced);
}

std::string TrayMode::toolTipFor(const std::string& text) const
{
    if (text != ScanJob::IdleToolTip || m_freshness.empty())
        return text;
    return text + "\n" + m_freshness;
}

void TrayMode::startWatcher()
{
    if (m_watcher || !m_watchHome)
        return;
    // It waits while there is no list yet or another process (tolmwin watch) keeps it fresh.
    WatcherThread::Hooks hooks;
    hooks.listReplaced = m_listReplaced;
    hooks.freshness = [this](std::size_t watched, const std::optional<ScanRecord>& lastScan) {
        // Kept within the tool tip's 62 characters.
        std::string text = "Watching " + std::to_string(watched) + " folders";
        if (lastScan)
            text += "; last scan " + lastScan->endedText(std::chrono::system_clock::now());
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                const bool idle = TrayIcon1->ToolTip() == toolTipFor(ScanJob::IdleToolTip);
                m_freshness = text;
                if (idle)
                    TrayIcon1->setToolTip(toolTipFor(ScanJob::IdleToolTip));
            },
            Qt::QueuedConnection);
    };
    m_watcher = WatcherThread::start(
        m_form1.drives(), m_form1.windowsDirectory(), *m_watchHome, std::move(hooks));
}

TrayMode::~TrayMode()
{
    m_watcher.reset();
    m_shell.setAvailabilityChanged({});
    delete PopupMenu1;
}

// A tray host that goes away (a panel that crashed, another panel) takes the icon with it: a
// window hidden in the tray would then be out of reach, with the program still running. It
// comes back with the note; the icon stays active and appears again with the next host, which
// takes the note away.
void TrayMode::trayHostChanged()
{
    if (trayAvailable()) {
        m_form1.clearNote(TForm1::noTrayNote);
        return;
    }
    if (!TrayIcon1->Active() || m_form1.isVisible() || m_trayStart)
        return;
    showMainWindow();
    m_form1.showNote(TForm1::noTrayNote);
}

bool TrayMode::trayAvailable() const
{
    return m_shell.available();
}

void TrayMode::setScanItemsEnabled(bool enabled)
{
    ScanNOW1->setEnabled(enabled);
    DisableAutoscan1->setEnabled(enabled);
}

void TrayMode::startAtFirstPaint()
{
    m_trayStart = true;
    m_form1.installEventFilter(this);
}

bool TrayMode::eventFilter(QObject* watched, QEvent* event)
{
    // Hiding the window from inside its own paint is left to the event loop.
    if (watched == &m_form1 && event->type() == QEvent::Paint && m_trayStart)
        QMetaObject::invokeMethod(this, &TrayMode::FormPaint, Qt::QueuedConnection);
    return false;
}

void TrayMode::FormPaint()
{
    if (!m_trayStart)
        return;
    m_trayStart = false;
    m_form1.removeEventFilter(this);
    m_form1.guarded([this] { startInTray(); });
}

void TrayMode::setWindows(const Windows& windows)
{
    m_windows = windows;
}

void TrayMode::setSession(SessionService* session)
{
    m_session = session;
}

void TrayMode::setAutoscanInterval(int milliseconds)
{
    // TTimer leaves a running countdown alone when the interval stays the same.
    Timer1->setInterval(milliseconds);
}

void TrayMode::leaveForTray()
{
    // Without a notification area nothing would bring a hidden window back: it stays, and the
    // next way to the tray, once the desktop has one, hides it. The icon is active either way
    // and appears with the notification area.
    if (!trayAvailable()) {
        m_form1.show();
        m_form1.showNote(TForm1::noTrayNote);
        return;
    }
    // Hiding the main window takes its taskbar entry away too.
    m_form1.hide();
    QCoreApplication::processEvents();
}

void TrayMode::goToTray()
{
    TrayIcon1->setActive(true);
    Timer1->setEnabled(true);
    std::string delay
        = m_form1.settingsFile().readLine(SettingsFile::DelayLine, SettingsFile::NoLimit);
    std::optional<int> interval = Autoscan::intervalForGoingToTray(delay);
    if (!interval) {
        Setup1Click();
        return;
    }
    setAutoscanInterval(*interval);
    leaveForTray();
    startWatcher();
}

void TrayMode::startInTray()
{
    if (trayAvailable())
        m_form1.hide();
    m_form1.setTrayInsteadOfExit(true);
    TrayIcon1->setActive(true);
    Timer1->setEnabled(true);
    std::string delay
        = m_form1.settingsFile().readLine(SettingsFile::DelayLine, SettingsFile::NoLimit);
    setAutoscanInterval(Autoscan::intervalForTrayStart(delay));
    leaveForTray();
    startWatcher();
}

bool TrayMode::FormClose()
{
    if (m_form1.trayInsteadOfExit()) {
        m_form1.guarded([this] { m_form1.Button2Click(); });
        return false;
    }
    m_form1.killJobs();
    return true;
}

void TrayMode::hideProgramWindows()
{
    for (QWidget* window : { static_cast<QWidget*>(&m_form1), m_windows.help, m_windows.diskFree,
             m_windows.findResults, m_windows.aboutBox })
        if (window && window->isVisible())
            window->hide();
}

void TrayMode::showMainWindow()
{
    m_form1.setEnabled(true);
    m_form1.show();
    m_form1.checkOpenFolder();
    QCoreApplication::processEvents();
}

void TrayMode::TrayIcon1Click()
{
    if (m_form1.isVisible()) {
        leaveForTray();
    } else {
        hideProgramWindows(); // the main window is hidden already
        showMainWindow();
        m_form1.raise();
        m_form1.activateWindow();
    }
    m_form1.setTrayInsteadOfExit(true);
}

void TrayMode::Open1Click()
{
    hideProgramWindows();
    showMainWindow();
}

void TrayMode::DiskFree1Click()
{
    hideProgramWindows();
    if (m_windows.diskFree)
        presentWindow(m_windows.diskFree);
}

void TrayMode::ScanNOW1Click()
{
    hideProgramWindows();
    Timer1Timer();
}

void TrayMode::About1Click()
{
    hideProgramWindows();
    m_form1.Button3Click();
}

void TrayMode::About2Click()
{
    hideProgramWindows();
    m_form1.Button4Click();
}

void TrayMode::RestartComputer1Click()
{
    if (m_session)
        m_session->reboot();
}

void TrayMode::ShutDownWIN1Click()
{
    if (m_session)
        m_session->powerOff();
}

void TrayMode::Setup1Click()
{
    if (m_windows.scanSetup)
        presentWindow(m_windows.scanSetup);
}

void TrayMode::ExitTolmforWin951Click()
{
    m_form1.killJobs();
    Q_EMIT quitRequested();
}

void TrayMode::Timer1Timer()
{
    if (DisableAutoscan1->isChecked())
        return;
    std::string exclusions
        = m_form1.settingsFile().readLine(SettingsFile::ExclusionsLine, SettingsFile::WriterLimit);
    // A running job keeps its request: this tick is skipped.
    m_form1.scans().start(
        { DriveScanner::ScanModeAllExcept, Autoscan::excludedLetters(exclusions) });
}

} // namespace tolm
