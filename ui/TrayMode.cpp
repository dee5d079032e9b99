#include "TrayMode.h"

#include "Autoscan.h"
#include "DriveScanner.h"
#include "FormSupport.h"
#include "ScanController.h"
#include "SessionService.h"
#include "SettingsFile.h"
#include "TForm1.h"
#include "TTimer.h"
#include "TTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>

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

TrayMode::TrayMode(TForm1& form1)
    : QObject(&form1)
    , Open1(item(form1.PopupMenu1, "Open1", "&Open Tolm for Win95"))
    , DiskFree1(item(form1.PopupMenu1, "DiskFree1", "Disk &Free"))
    , N3(separator(form1.PopupMenu1, "N3"))
    , N1(separator(form1.PopupMenu1, "N1"))
    , About1(item(form1.PopupMenu1, "About1", "&Help"))
    , About2(item(form1.PopupMenu1, "About2", "About Tolm for Win95"))
    , N4(separator(form1.PopupMenu1, "N4"))
    , RestartComputer1(item(form1.PopupMenu1, "RestartComputer1", "Restart Computer"))
    , ShutDownWIN1(item(form1.PopupMenu1, "ShutDownWIN1", "Shutdown Computer"))
    , N2(separator(form1.PopupMenu1, "N2"))
    , Setup1(item(form1.PopupMenu1, "Setup1", "Setup Scan Parameters"))
    , ExitTolmforWin951(item(form1.PopupMenu1, "ExitTolmforWin951", "E&xit Tolm for Win95"))
    , m_form1(form1)
{
    QMenu* menu = form1.PopupMenu1;
    for (QAction* action : menu->actions())
        menu->removeAction(action);
    menu->addActions({ Open1, DiskFree1, form1.ScanNOW1, N3, form1.DisableAutoscan1, N1, About1,
        About2, N4, RestartComputer1, ShutDownWIN1, N2, Setup1, ExitTolmforWin951 });

    const std::pair<QAction*, void (TrayMode::*)()> handlers[] = {
        { Open1, &TrayMode::Open1Click },
        { DiskFree1, &TrayMode::DiskFree1Click },
        { form1.ScanNOW1, &TrayMode::ScanNOW1Click },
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
    // DisableAutoscan1 is a checkable action: choosing it toggles its own check mark.
    connect(form1.Timer1, &TTimer::OnTimer, this,
        [this] { m_form1.guarded([this] { Timer1Timer(); }); });
    form1.TrayIcon1->OnClick
        = [this](TTrayIcon*) { m_form1.guarded([this] { TrayIcon1Click(); }); };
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
    m_form1.Timer1->setInterval(milliseconds);
}

void TrayMode::leaveForTray()
{
    // Without a notification area nothing would bring a hidden window back: it stays, and the
    // next way to the tray, once the desktop has one, hides it. The icon is active either way
    // and appears with the notification area.
    if (!m_form1.trayAvailable()) {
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
    m_form1.TrayIcon1->setActive(true);
    m_form1.Timer1->setEnabled(true);
    std::string delay
        = m_form1.settingsFile().readLine(SettingsFile::DelayLine, SettingsFile::NoLimit);
    std::optional<int> interval = Autoscan::intervalForGoingToTray(delay);
    if (!interval) {
        Setup1Click();
        return;
    }
    setAutoscanInterval(*interval);
    leaveForTray();
}

void TrayMode::startInTray()
{
    if (m_form1.trayAvailable())
        m_form1.hide();
    m_form1.CheckBox2->setChecked(true);
    m_form1.TrayIcon1->setActive(true);
    m_form1.Timer1->setEnabled(true);
    std::string delay
        = m_form1.settingsFile().readLine(SettingsFile::DelayLine, SettingsFile::NoLimit);
    setAutoscanInterval(Autoscan::intervalForTrayStart(delay));
    leaveForTray();
}

bool TrayMode::FormClose()
{
    if (m_form1.CheckBox2->isChecked()) {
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
    m_form1.RadioButton1->setChecked(true);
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
    m_form1.CheckBox2->setChecked(true);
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

void TrayMode::DisableAutoscan1Click()
{
    m_form1.DisableAutoscan1->toggle();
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
    if (m_form1.DisableAutoscan1->isChecked())
        return;
    std::string exclusions
        = m_form1.settingsFile().readLine(SettingsFile::ExclusionsLine, SettingsFile::WriterLimit);
    // A running job keeps its request: this tick is skipped.
    m_form1.scans().start(
        { DriveScanner::ScanModeAllExcept, Autoscan::excludedLetters(exclusions) });
}

} // namespace tolm
