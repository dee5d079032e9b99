/*
 * Checks how the main window goes to the tray and comes back, and what the tray icon, the autoscan
 * timer and the popup menu do meanwhile. Helpers write a line of tolmwin.ini just before they act,
 * because the delay and the exclusions take effect from the file as it stands then. Scans run on a
 * worker thread, so tests wait for them with jobEnded or hold them at a FolderGate. Cases that
 * need an untouched timer or a first paint build their own TForm1. The last tests take the tray
 * host away and bring it back.
 */
#include "TrayMode.h"
#include "FakeDriveInfo.h"
#include "GatedScanFixture.h"
#include "RecordingSessionService.h"
#include "ReportedError.h"
#include "SettingsFile.h"
#include "TForm3.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace tolm;

namespace {

// Plain widgets take the places of the program's other windows, so a test reads from isVisible
// what the tray code showed or hid. The session object only has to list the restart and shutdown
// requests made to it.
class TrayModeTest : public GatedScanFixture {
protected:
    TrayModeTest()
    {
        // The windows are told apart by position: help, disk free, find results, about box, scan
        // setup. A test that swaps one in must keep its place.
        form.Tray->setWindows({ &help, &diskFree, &findResults, &aboutBox, &scanSetup });
        form.Tray->setSession(&session);
        // The scan jobs of these tests run through unless a test closes the gate.
        gate.open();
    }

    void setLine(int number, const std::string& text)
    {
        SettingsFile settings(windir.file("tolmwin.ini"));
        SettingsFile::Lines lines = settings.readLines(SettingsFile::NoLimit);
        lines[number - 1] = text;
        settings.writeLines(lines);
    }

    // The Exit button with "&Tray instead of exit" checked.
    void exitToTray(const std::string& delay)
    {
        // The delay has to be in the file before the click, which is what reads it.
        setLine(SettingsFile::DelayLine, delay);
        ui.CheckBox2->setChecked(true);
        QTest::mouseClick(ui.Button2, Qt::LeftButton);
    }

    // The window as the start with "tray" leaves it: created, shown, then hidden by its paint.
    void startInTray(const std::string& delay)
    {
        // Hidden first, so that a window already on screen also goes through a real show below.
        form.hide();
        setLine(SettingsFile::DelayLine, delay);
        // Arms the start in the tray, which the next paint uses up. Without it FormPaint would
        // leave the window on screen.
        form.FormCreate({ "tray" });
        form.show();
        // Called directly, so that the start is carried out before the helper returns and no test
        // has to wait for a paint event.
        form.FormPaint();
    }

    // One tick of the autoscan timer, through its error handler as the timer runs it.
    void tick() { Q_EMIT form.Tray->Timer1->OnTimer(); }

    // The order is fixed, main window first, so that the result can be compared with an expected
    // vector by ==.
    std::vector<QWidget*> visibleWindows()
    {
        std::vector<QWidget*> visible;
        for (QWidget* w :
            { static_cast<QWidget*>(&form), &help, &diskFree, &findResults, &aboutBox, &scanSetup })
            if (w->isVisible())
                visible.push_back(w);
        return visible;
    }

    // Leaves out scanSetup, so that a test can tell when the setup item brings it up, and the main
    // window, which the tests show themselves.
    void showAll()
    {
        for (QWidget* w : { &help, &diskFree, &findResults, &aboutBox })
            w->show();
    }

    QWidget help, diskFree, findResults, aboutBox, scanSetup;
    RecordingSessionService session;
};

// A usable delay hides the window. An empty one keeps it and opens the scan setup, and a refused
// one keeps it and is reported with its text. The icon and the timer are on in each of these
// cases.
TEST_F(TrayModeTest, GoingToTheTrayFollowsTheDelay)
{
    struct Case {
        const char* delay;
        // In milliseconds. "5" is raised to ten minutes, 10 * 60000 = 600000, while "60" is taken
        // as it is, 3600000. Where no delay is accepted the timer stays at 1800000, thirty
        // minutes.
        int interval;
        bool windowHidden;
        bool setupShown;
        const char* error; // part of the reported text, or nothing
    } cases[] = {
        { "5", 600000, true, false, nullptr },
        { "60", 3600000, true, false, nullptr },
        { "", 1800000, false, true, nullptr },
        { "abc", 1800000, false, false, "'abc'" },
        { "40000", 1800000, false, false, "'40000'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // A window of its own for each case: on a shared one the hour set by "60" would still be
        // there when the later cases expect 1800000.
        TForm1 fresh({ messages, commands, windir.drives, tray, windir.path });
        MainWindowControls freshUi(fresh);
        // The widget is shared by all cases. The empty delay shows it, and it would still be
        // visible when "abc" expects it hidden.
        scanSetup.hide();
        messages.clear();
        setLine(SettingsFile::DelayLine, c.delay);
        // The fixture wired up only the tray of its own form, so this one needs the windows too.
        fresh.Tray->setWindows({ &help, &diskFree, &findResults, &aboutBox, &scanSetup });
        fresh.show();
        freshUi.CheckBox2->setChecked(true);
        QTest::mouseClick(freshUi.Button2, Qt::LeftButton);

        EXPECT_TRUE(fresh.Tray->TrayIcon1->Active());
        EXPECT_TRUE(fresh.Tray->Timer1->Enabled());
        EXPECT_EQ(fresh.Tray->Timer1->Interval(), c.interval);
        EXPECT_EQ(fresh.isHidden(), c.windowHidden);
        EXPECT_EQ(scanSetup.isVisible(), c.setupShown);
        EXPECT_TRUE(reportedError(messages, c.error));
    }
}

// Going to the tray again with the same delay must not start the countdown afresh, or a user who
// opens and hides the window often would keep putting the next scan off.
TEST_F(TrayModeTest, TheCountdownRestartsOnlyWhenTheDelayChanges)
{
    exitToTray("15");
    ASSERT_TRUE(form.isHidden());
    // Counted after the first trip, so that only the starts caused by the later ones matter.
    const int starts = form.Tray->Timer1->countdownStarts();
    form.show();
    exitToTray("15");
    EXPECT_EQ(form.Tray->Timer1->countdownStarts(), starts);
    EXPECT_EQ(form.Tray->Timer1->Interval(), 900000);
    form.show();
    exitToTray("20");
    EXPECT_EQ(form.Tray->Timer1->countdownStarts(), starts + 1);
    EXPECT_EQ(form.Tray->Timer1->Interval(), 1200000);
}

TEST_F(TrayModeTest, TheCloseBoxGoesToTheTrayWhileTrayInsteadOfExitIsChecked)
{
    QSignalSpy closed(&form, &TForm1::closed);
    setLine(SettingsFile::DelayLine, "30");
    ui.CheckBox2->setChecked(true);
    // close() returns false when the window refuses its close event, which is how the close box
    // turns into a trip to the tray.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(form.isHidden());
    EXPECT_TRUE(form.Tray->TrayIcon1->Active());

    form.show();
    ui.CheckBox2->setChecked(false);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closed.count(), 1);
}

// Unlike the Exit button, which answers an empty delay by opening the setup and staying at thirty
// minutes, the start in the tray takes 45 minutes and reports nothing. Short delays are raised to
// ten minutes here too: "3" gives 600000.
TEST_F(TrayModeTest, StartInTheTrayTakesFortyFiveMinutesForAnEmptyDelay)
{
    struct Case {
        const char* delay;
        int minutes;
    } cases[] = { { "", 45 }, { "3", 10 }, { "60", 60 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // A start in the tray is carried out once per window, so each case needs a new one.
        TForm1 fresh({ messages, commands, windir.drives, tray, windir.path });
        MainWindowControls freshUi(fresh);
        setLine(SettingsFile::DelayLine, c.delay);
        fresh.FormCreate({ "tray" });
        fresh.show();
        // The first paint carries the start out, once.
        ASSERT_TRUE(processUntil([&] { return fresh.isHidden(); }));
        // The paint has used up the request. The FormPaint call further down relies on that to
        // leave the window visible.
        EXPECT_FALSE(fresh.trayStart());
        EXPECT_TRUE(freshUi.CheckBox2->isChecked());
        EXPECT_TRUE(fresh.Tray->TrayIcon1->Active());
        EXPECT_EQ(tray.log().back(), "add Tolm for Windows 95");
        EXPECT_TRUE(fresh.Tray->Timer1->Enabled());
        EXPECT_EQ(fresh.Tray->Timer1->Interval(), c.minutes * 60000);
        fresh.show();
        fresh.FormPaint();
        EXPECT_TRUE(fresh.isVisible()) << "a later paint hid the window again";
        freshUi.CheckBox2->setChecked(false);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// A refused delay is reported but does not stop this way to the tray: the window hides all the
// same, where the Exit button would keep it on screen.
TEST_F(TrayModeTest, StartInTheTrayWithARefusedDelayKeepsTheOldInterval)
{
    // The second value is the first whole number of minutes whose milliseconds no longer fit a
    // signed 32-bit int: 35791 * 60000 = 2147460000 is below the limit of 2147483647, 35792 *
    // 60000 = 2147520000 is above it.
    for (const char* delay : { "ten", "35792" }) {
        messages.clear();
        startInTray(delay);
        EXPECT_TRUE(form.isHidden());
        EXPECT_TRUE(form.Tray->TrayIcon1->Active());
        EXPECT_TRUE(form.Tray->Timer1->Enabled());
        EXPECT_EQ(form.Tray->Timer1->Interval(), 1800000);
        EXPECT_TRUE(reportedError(messages, delay));
    }
}

TEST_F(TrayModeTest, TheIconsClickTogglesTheMainWindow)
{
    startInTray("30");
    // The box, the mode and the help window are put out of place first, so that the checks after
    // the click show that the click itself set them right.
    ui.CheckBox2->setChecked(false);
    ui.RadioButton7->setChecked(true);
    help.show();
    tray.sendMouse(TrayMouse::LeftUp);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_FALSE(help.isVisible());
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_TRUE(ui.CheckBox2->isChecked());

    // Cleared again, since hiding the window must check the box on its own and not inherit it from
    // the click before.
    ui.CheckBox2->setChecked(false);
    tray.sendMouse(TrayMouse::LeftUp);
    EXPECT_TRUE(form.isHidden());
    EXPECT_TRUE(ui.CheckBox2->isChecked());
}

TEST_F(TrayModeTest, TheMenuHoldsItsFourteenItemsInOrder)
{
    struct Item {
        const char* name;
        const char* caption; // nothing: a separator
    } items[] = {
        { "Open1", "&Open Tolm for Win95" },
        { "DiskFree1", "Disk &Free" },
        { "ScanNOW1", "&Scan Disks NOW !" },
        { "N3", nullptr },
        { "DisableAutoscan1", "Disable Autoscan" },
        { "N1", nullptr },
        { "About1", "&Help" },
        { "About2", "About Tolm for Win95" },
        { "N4", nullptr },
        { "RestartComputer1", "Restart Computer" },
        { "ShutDownWIN1", "Shutdown Computer" },
        { "N2", nullptr },
        { "Setup1", "Setup Scan Parameters" },
        { "ExitTolmforWin951", "E&xit Tolm for Win95" },
    };
    const QList<QAction*> actions = form.Tray->PopupMenu1->actions();
    // Must stop the test on a mismatch, because the loop indexes actions by the length of items
    // and would run past the end of a shorter menu.
    ASSERT_EQ(actions.size(), qsizetype(std::size(items)));
    for (size_t i = 0; i < std::size(items); ++i) {
        QAction* action = actions[qsizetype(i)];
        EXPECT_EQ(action->objectName(), QLatin1String(items[i].name));
        EXPECT_EQ(action->isSeparator(), items[i].caption == nullptr) << items[i].name;
        if (items[i].caption) {
            EXPECT_EQ(action->text(), QLatin1String(items[i].caption));
        }
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_TRUE(form.Tray->DisableAutoscan1->isCheckable());
    EXPECT_EQ(form.Tray->TrayIcon1->PopupMenu(), form.Tray->PopupMenu1);
}

TEST_F(TrayModeTest, MenuItemsHideTheProgramsWindowsFirst)
{
    // Open1 has to come last: it leaves the main window visible and the first mode selected, and
    // the checks after the loop build on both.
    struct Case {
        QAction* item;
        // Empty for the help and about items, whose effect is seen in the two counters instead.
        std::vector<QWidget*> visibleAfter;
        int help, about;
    } cases[] = {
        { form.Tray->DiskFree1, { &diskFree }, 0, 0 },
        { form.Tray->About1, {}, 1, 0 },
        { form.Tray->About2, {}, 0, 1 },
        { form.Tray->Open1, { &form }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        form.show();
        showAll();
        helpShown = aboutShown = 0;
        c.item->trigger();
        EXPECT_EQ(visibleWindows(), c.visibleAfter);
        EXPECT_EQ(helpShown, c.help);
        EXPECT_EQ(aboutShown, c.about);
    }
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_FALSE(ui.CheckBox2->isChecked()); // Open leaves it alone

    // The setup item hides nothing.
    showAll();
    form.Tray->Setup1->trigger();
    // The main window left by Open1, the four windows of showAll and scanSetup itself make six.
    EXPECT_EQ(visibleWindows().size(), 6u);
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TrayModeTest, RestartAndShutdownAskTheSession)
{
    form.Tray->RestartComputer1->trigger();
    form.Tray->ShutDownWIN1->trigger();
    EXPECT_EQ(session.requests(),
        (std::vector { RecordingSessionService::Request::Reboot,
            RecordingSessionService::Request::PowerOff }));
    EXPECT_TRUE(form.isVisible());
}

// The exclusions are read at each tick, so a line changed between two ticks applies to the second
// without a new window.
TEST_F(TrayModeTest, TheAutoscanScansAllButTheExclusionsAndStoresThem)
{
    struct Case {
        const char* exclusions;
        const char* lastScan;
        bool listsD;
    } cases[] = { { "d", "D", false }, { "", "", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exclusions);
        setLine(SettingsFile::ExclusionsLine, c.exclusions);
        tick();
        EXPECT_EQ(form.scans().scanRequest().mode, DriveScanner::ScanModeAllExcept);
        ASSERT_TRUE(jobEnded());
        std::string list = windir.read("tolmwin.dat");
        // The drive, colon, backslash, CR and LF make the five characters compared, so the list
        // must open with the root of C: whichever drive is excluded.
        EXPECT_EQ(list.substr(0, 5), "C:\\\r\n");
        EXPECT_EQ(list.find("D:\\\r\n") != std::string::npos, c.listsD);
        SettingsFile settings(windir.file("tolmwin.ini"));
        // The exclusions are stored in upper case, "d" as "D", and an empty line is stored as
        // empty.
        EXPECT_EQ(settings.readLine(SettingsFile::LastScanLine, SettingsFile::NoLimit), c.lastScan);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TrayModeTest, DisableAutoscanStopsTheTimerAndScanNow)
{
    form.Tray->DisableAutoscan1->trigger();
    EXPECT_TRUE(form.Tray->DisableAutoscan1->isChecked());
    help.show();
    tick();
    form.Tray->ScanNOW1->trigger();
    // Neither the tick nor Scan Now may have started a job. The list file checked next would not
    // tell at once, as a job could still be on its way to writing it.
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 0);
    EXPECT_EQ(windir.read("tolmwin.dat"), "<missing>");
    EXPECT_FALSE(help.isVisible()); // Scan Now still hides the windows
    EXPECT_TRUE(form.isHidden());

    form.Tray->DisableAutoscan1->trigger(); // the menu's own toggle
    EXPECT_FALSE(form.Tray->DisableAutoscan1->isChecked());
    tick();
    ASSERT_TRUE(jobEnded());
    EXPECT_NE(windir.read("tolmwin.dat"), "<missing>");
}

TEST_F(TrayModeTest, ATickWhileAScanRunsIsSkipped)
{
    FolderGate held;
    // Holds the scan inside its first status report until held is opened. The callback keeps a
    // reference to this local, so it is taken out again once the job has ended.
    form.scans().scanner().setStatusCallback([&](const std::string&) { held.pass(); });
    setLine(SettingsFile::ExclusionsLine, "q");
    tick();
    ASSERT_TRUE(processUntil([&] { return held.reached(); }));
    EXPECT_TRUE(processUntil([this] { return busyControlsEnabled(false); }));

    // A different exclusion makes a wrongly accepted tick visible: it would replace the "Q" of the
    // running request by "R".
    setLine(SettingsFile::ExclusionsLine, "r");
    tick();
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 1);
    EXPECT_EQ(form.scans().scanRequest().excluded, "Q"); // the running job's request stays
    EXPECT_TRUE(messages.boxes().empty());

    held.open();
    ASSERT_TRUE(jobEnded());
    SettingsFile settings(windir.file("tolmwin.ini"));
    EXPECT_EQ(settings.readLine(SettingsFile::LastScanLine, SettingsFile::NoLimit), "Q");
    // The next tick scans again.
    form.scans().scanner().setStatusCallback({});
    tick();
    EXPECT_EQ(form.scans().scanRequest().excluded, "R");
    ASSERT_TRUE(jobEnded());
}

TEST_F(TrayModeTest, ExitFromTheMenuEndsTheProgramEvenDuringAScan)
{
    FolderGate held;
    form.scans().scanner().setStatusCallback([&](const std::string&) { held.pass(); });
    // An older list that the scan would replace. Finding it unchanged at the end shows that the
    // stopped job wrote nothing over it.
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    exitToTray("30");
    tick();
    ASSERT_TRUE(processUntil([&] { return held.reached(); }));

    QSignalSpy quit(form.Tray, &TrayMode::quitRequested);
    QSignalSpy closed(&form, &TForm1::closed);
    form.Tray->ExitTolmforWin951->trigger();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    // Nothing has opened held, so the job cannot have run to its end: the exit stopped it, and did
    // so before trigger returned.
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 0);
    EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\nC:\\Old\r\n");
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TrayModeTest, AMissingSettingsFileStopsTheTickAndTheWayToTheTray)
{
    // The click below is done by hand, because exitToTray begins by writing a delay into the very
    // file that must be missing.
    std::remove(windir.file("tolmwin.ini").c_str());
    tick();
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 0);
    ui.CheckBox2->setChecked(true);
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Tray->TrayIcon1->Active());
    // One box from the tick and one from the Exit click. The window stays on screen, though the
    // icon is already active.
    ASSERT_EQ(messages.boxes().size(), 2u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(messages.boxes()[1].kind, BoxKind::Error);
}

// The real disk-free report disables the main window while it is open; the menu must not follow.
TEST_F(TrayModeTest, TheMenuActsWhileTheReportDisablesTheMainWindow)
{
    FakeDriveInfo drives;
    drives.set('C', DriveType::Fixed, DriveSpace { 1 << 20, 1 << 21 });
    TForm3 report(drives);
    report.setMainWindow(&form);
    // The real report takes the second place, the disk-free one, and the other windows stay as
    // they were.
    form.Tray->setWindows({ &help, &report, &findResults, &aboutBox, &scanSetup });

    form.Tray->DiskFree1->trigger();
    ASSERT_TRUE(report.isVisible());
    ASSERT_FALSE(form.isEnabled());

    QMenu* menu = form.Tray->PopupMenu1;
    menu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_TRUE(menu->isEnabled());
    QSignalSpy quit(form.Tray, &TrayMode::quitRequested);
    QAction* exit = form.Tray->ExitTolmforWin951;
    // A real click and not trigger(), which would work even if the menu widget were disabled and
    // so prove nothing about it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exit).center());
    EXPECT_EQ(quit.count(), 1);
    report.hide();
}

// A desktop without a notification area: the window stays with a note, and goes once one appears.
TEST_F(TrayModeTest, WithoutANotificationAreaTheWindowStays)
{
    const QString note = QString::fromLatin1(TForm1::noTrayNote);
    struct Case {
        const char* name;
        std::function<void()> goToTray;
    } cases[] = {
        { "Exit", [this] { exitToTray("30"); } },
        { "start in the tray", [this] { startInTray("30"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the trip, which decides by the host's presence whether the window may
        // hide.
        tray.setAvailable(false);
        c.goToTray();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.statusText(), note);
        EXPECT_TRUE(form.Tray->TrayIcon1->Active()); // it appears with the notification area
        EXPECT_TRUE(form.Tray->Timer1->Enabled());
        EXPECT_TRUE(ui.CheckBox2->isChecked());

        // The icon shows now: the note goes with the host's coming.
        tray.setAvailable(true);
        EXPECT_NE(form.statusText(), note);
        // The same trip with a host present, to show that nothing from the failed one keeps the
        // window on screen.
        exitToTray("30");
        EXPECT_TRUE(form.isHidden());
        // The next case starts from a visible window again.
        form.show();
    }
    EXPECT_TRUE(messages.boxes().empty());
}

} // namespace

namespace {

// The tray host goes while the program is in the tray: the window comes back with the note,
// the icon stays active for the next host, and a host that comes back changes nothing on screen.
TEST_F(TrayModeTest, ATrayHostThatGoesAwayBringsTheWindowBack)
{
    const QString note = QString::fromLatin1(TForm1::noTrayNote);
    exitToTray("30");
    ASSERT_TRUE(form.isHidden());
    tray.setAvailable(false);
    EXPECT_TRUE(form.isVisible());
    // The window comes back in its first mode, as it does after a click on the icon.
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_EQ(form.statusText(), note);
    EXPECT_TRUE(form.Tray->TrayIcon1->Active());
    EXPECT_TRUE(form.Tray->Timer1->Enabled());
    // Replaces the note, so that the host's return has a text before it that it must not clear.
    form.setStatusText("Scanning C:");
    tray.setAvailable(true);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.statusText(), QString("Scanning C:")); // only the note goes
    // With the window on screen, or the icon off, a host that goes changes nothing.
    tray.setAvailable(false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages.boxes().empty());
}

} // namespace
