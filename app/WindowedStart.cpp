#include "WindowedStart.h"

#include "AppIcon.h"
#include "CommandLineScan.h"
#include "DriveMap.h"
#include "FormSupport.h"
#include "ListIndexKeeper.h"
#include "LogindSessionService.h"
#include "OpenFolderModeService.h"
#include "QtApplicationTitle.h"
#include "QtDisplay.h"
#include "QtMessageBox.h"
#include "SingleInstance.h"
#include "SystemCommandLine.h"
#include "SystemDriveInfo.h"
#include "TAboutBox.h"
#include "TForm1.h"
#include "TForm2.h"
#include "TForm3.h"
#include "TForm5.h"
#include "TScanSetup.h"
#include "TScanSetupHelp.h"
#include "TraceTrayShell.h"
#include "TrayMode.h"
#include "TrayShellQt.h"
#include "WindowActivation.h"
#include "WindowsDirectory.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tolm {

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int runWindowedStart(int& argc, char** argv)
{
    if (const std::optional<std::string> reason = missingDisplayReason()) {
        std::fprintf(stderr,
            "tolmwin: the window needs a graphical display, and %s.\n"
            "Without one, \"tolmwin scanall\" and \"tolmwin scanexcept LETTERS\" scan the "
            "drives.\n",
            reason->c_str());
        return 1;
    }
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    const QString startupId = WindowActivation::startupIdOfThisStart();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolmwin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tolmwin"));
    // Message boxes too; every window sets its own as well.
    QApplication::setWindowIcon(appIcon());
    // Only the main window's closing ends the program; the others are hidden, never closed.
    QApplication::setQuitOnLastWindowClosed(false);

    // Before any window: a second start shows nothing of its own.
    OpenFolderModeService openFolderMode;
    SingleInstance instance(openFolderMode);
    const bool trayStart = CommandLineScan::parse(arguments).word == StartRequest::Word::Tray;
    switch (instance.claim(trayStart, startupId.toStdString())) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Failed:
        return 1;
    case SingleInstance::Outcome::First:
    case SingleInstance::Outcome::Alone:
        break;
    }

    QtApplicationTitle title;
    title.setTitle(CommandLineScan::ApplicationTitleText);
    QtMessageBox messages([&title] { return title.title(); });
    std::optional<DriveMap> drives;
    std::string directory;
    try {
        directory = windowsDirectory();
        drives = DriveMap::forList(directory);
    } catch (const std::exception& error) {
        messages.show(BoxKind::Error, error.what(), BoxButtons::Ok);
        return 1;
    }
    SystemDriveInfo driveInfo(*drives);

    SystemCommandLine commands(*drives);
    TrayShellQt trayShell;
    std::optional<TraceTrayShell> tracedTray;
    if (TraceTrayShell::requested())
        tracedTray.emplace(trayShell, stderr);
    TrayShell& tray = tracedTray ? static_cast<TrayShell&>(*tracedTray) : trayShell;

    // The window, the tray and their scans live long: their lookups keep to a current index.
    ListIndexKeeper indexKeeper(listFileIn(directory));
    TForm1 Form1({ messages, commands, *drives, tray, directory });
    // In the tray the list is kept fresh, as tolmwin watch keeps it (one of them at a time).
    const char* home = std::getenv("HOME");
    Form1.Tray->keepListFresh(home ? home : "", [&indexKeeper] { indexKeeper.listChanged(); });
    Form1.FormCreate(arguments);
    TForm2 Form2;
    TForm3 Form3(driveInfo);
    TForm5 Form5(commands, messages);
    TAboutBox AboutBox;
    TScanSetup ScanSetup(Form1);
    TScanSetupHelp ScanSetupHelp;

    const auto exitOperation = [&Form1] { Form1.guarded([&Form1] { Form1.Button2Click(); }); };
    Form2.setExitOperation(exitOperation);
    Form2.setAboutOperation([&AboutBox] { presentWindow(&AboutBox); });
    Form1.setFindWindow(&Form5);
    Form3.setMainWindow(&Form1);
    Form3.setExitOperation(exitOperation);
    ScanSetup.setShowHelp([&ScanSetupHelp] { presentWindow(&ScanSetupHelp); });
    Form1.setWindows({ [&Form2] { presentWindow(&Form2); }, [&Form2] { Form2.About1Click(); },
        [&Form3] { presentWindow(&Form3); } });
    LogindSessionService session;
    Form1.Tray->setSession(&session);
    Form1.Tray->setWindows({ &Form2, &Form3, &Form5, &AboutBox, &ScanSetup });
    for (QWidget* window : std::initializer_list<QWidget*> {
             &Form1, &Form2, &Form3, &Form5, &AboutBox, &ScanSetup, &ScanSetupHelp })
        centreOnScreen(window);

    QObject::connect(&Form1, &TForm1::closed, &application, &QApplication::quit);
    // exit(), not quit(): quit() first offers every visible window a close, and the main
    // window's close handler would go to the tray instead of letting the program end.
    QObject::connect(
        Form1.Tray, &TrayMode::quitRequested, &application, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    Form1.show();
    // A StatusNotifierItem host shows the application's name as the icon's title. The windows'
    // class, which desktops match against tolmwin.desktop, was taken from the name when the
    // first window appeared and stays tolmwin.
    QApplication::setApplicationName(QStringLiteral("Tolm"));
    openFolderMode.setForm(Form1);
    return application.exec();
}

} // namespace tolm
