/*
 * Drives TrayShellQt through notifyIcon, the add, modify and delete calls of a tray shell, and
 * looks at the QSystemTrayIcon that results. Clicks go the other way: the Qt icon's activated
 * signal becomes a trayMouse call on the window named in the record. The first two tests emit or
 * inspect directly and need no tray; the last one clicks on a real tray host and is disabled by
 * default.
 */
#include "EventLoop.h"

#include "StatusNotifierItem.h"
#include "TrayShellQt.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tolm;

namespace {

// Stands in for the owner of an icon and keeps the mouse actions in the order they arrive. With
// deleteFrom set it also deletes its own icon from inside the callback.
struct RecordingWindow : TrayWindow {
    std::vector<TrayMouse> mouse;
    TrayShell* deleteFrom = nullptr;
    TrayIconRecord record;

    void trayMouse(TrayMouse action) override
    {
        mouse.push_back(action);
        if (deleteFrom) // as a click handler that hides the icon would
            deleteFrom->notifyIcon(TrayOperation::Delete, record);
    }
};

// The window pointer is what identifies the icon: later calls with a new record but the same
// window reach the same icon.
TrayIconRecord recordFor(TrayWindow* window, const char* tip)
{
    TrayIconRecord record;
    record.window = window;
    record.toolTip = tip;
    return record;
}

TEST(TrayShellQtTest, PlaysAddModifyDeleteOnAQtTrayIconAndRefusesWhatTheShellWould)
{
    TrayShellQt shell;
    RecordingWindow window;
    // Nothing has been added for this window yet, so both calls are refused.
    EXPECT_FALSE(shell.notifyIcon(TrayOperation::Modify, recordFor(&window, "x")));
    EXPECT_FALSE(shell.notifyIcon(TrayOperation::Delete, recordFor(&window, "x")));

    EXPECT_TRUE(shell.notifyIcon(TrayOperation::Add, recordFor(&window, "Tolm for Windows 95")));
    // A second Add for the same window is refused and must leave the first tip in place, which is
    // checked below.
    EXPECT_FALSE(shell.notifyIcon(TrayOperation::Add, recordFor(&window, "again")));
    QSystemTrayIcon* icon = shell.iconFor(&window);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QString("Tolm for Windows 95"));

    // The two escaped bytes are one UTF-8 character, so the tip has to be decoded as UTF-8. The
    // icon pointer from before is used again, so Modify must keep the same object.
    EXPECT_TRUE(shell.notifyIcon(TrayOperation::Modify, recordFor(&window, "Scanning C:\xc3\xa9")));
    EXPECT_EQ(icon->toolTip(), QString::fromUtf8("Scanning C:\xc3\xa9"));

    // Delete goes by the window; the empty tip plays no part.
    EXPECT_TRUE(shell.notifyIcon(TrayOperation::Delete, recordFor(&window, "")));
    EXPECT_EQ(shell.iconFor(&window), nullptr);
    QCoreApplication::processEvents();
}

TEST(TrayShellQtTest, TurnsActivationsIntoTheShellsMouseActions)
{
    TrayShellQt shell;
    RecordingWindow window;
    ASSERT_TRUE(shell.notifyIcon(TrayOperation::Add, recordFor(&window, "")));
    QSystemTrayIcon* icon = shell.iconFor(&window);
    ASSERT_NE(icon, nullptr);
    // Five reasons go in and four actions come out: Unknown has no counterpart and must not reach
    // the window.
    for (const auto reason : { QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick,
             QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown })
        Q_EMIT icon->activated(reason);
    EXPECT_EQ(window.mouse,
        (std::vector<TrayMouse> { TrayMouse::LeftUp, TrayMouse::LeftDoubleClick, TrayMouse::RightUp,
            TrayMouse::MiddleUp }));

    // A handler may delete the icon that it is notified for.
    window.deleteFrom = &shell;
    // Carries the same window, so the Delete from inside the callback finds the icon that is just
    // being clicked.
    window.record = recordFor(&window, "");
    // The icon is deleted while it is still emitting this signal, so the object has to last until
    // the emission is over even though the shell no longer lists it.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(shell.iconFor(&window), nullptr);
    QCoreApplication::processEvents();
}

// Needs an X display with a tray host; tests/e2e/trayhost.sh runs it under Xvfb with trayer.
TEST(TrayShellQtTest, DISABLED_ARealTrayHostEmbedsTheIconAndReportsClicks)
{
    // The host may start later than the test, so this waits for a tray before adding the icon.
    tolm::test::serveUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    TrayShellQt shell;
    RecordingWindow window;
    TrayIconRecord record = recordFor(&window, "Tolm for Windows 95");
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGreen);
    record.icon = QIcon(picture);
    ASSERT_TRUE(shell.notifyIcon(TrayOperation::Add, record));
    QSystemTrayIcon* icon = shell.iconFor(&window);
    ASSERT_NE(icon, nullptr);
    // Clicked where it is until the host has embedded it there and the click arrives.
    int polls = 0;
    tolm::test::serveUntil([&] {
        if (!window.mouse.empty())
            return true;
        const QPoint centre = icon->geometry().center();
        // Clicks on the first poll and on every 500th after it, which leaves time for a click to
        // arrive. While the geometry is empty there is nowhere to click, but the poll still
        // counts.
        if (polls++ % 500 == 0 && !icon->geometry().isEmpty()) {
            const std::string at = std::to_string(centre.x()) + " " + std::to_string(centre.y());
            // Needs xdotool on the path; a real pointer click also tests the way through the tray
            // host.
            EXPECT_EQ(std::system(("xdotool mousemove " + at + " click 1").c_str()), 0);
        }
        return false;
    });
    EXPECT_EQ(window.mouse.front(), TrayMouse::LeftUp);

    EXPECT_TRUE(shell.notifyIcon(TrayOperation::Delete, record));
    QCoreApplication::processEvents();
}

} // namespace
