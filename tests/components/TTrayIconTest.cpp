/*
 * Drives a tray icon against a recording shell and compares the calls the shell receives with what
 * each change should send. Setters come out as add, modify and delete entries, while simulated
 * mouse messages travel the other way and end in the handlers, which fill events. Some work is
 * deferred to the event loop, so a test runs processEvents() before reading the log where that
 * work matters. The last tests set properties from worker threads and expect the shell to be
 * called on the main thread still.
 */
#include "EventLoop.h"

#include "TTrayIcon.h"
#include "TrayShellRecorder.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tolm;
using tolm::test::serveUntil;
using Log = std::vector<std::string>;

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    TrayShellRecorder shell;
    // Declared after shell and so destroyed before it: removing a shown icon on destruction still
    // calls into the recorder.
    std::unique_ptr<TTrayIcon> tray = std::make_unique<TTrayIcon>(shell);
    Log events;

    void SetUp() override
    {
        tray->OnClick = [this](TTrayIcon* sender) {
            EXPECT_EQ(sender, tray.get());
            events.push_back("click");
        };
        tray->OnDblClick = [this](TTrayIcon*) { events.push_back("double click"); };
        tray->OnRightClick = [this](TTrayIcon* sender, Qt::MouseButton button,
                                 Qt::KeyboardModifiers shift, int x, int y) {
            EXPECT_EQ(sender, tray.get());
            EXPECT_EQ(button, Qt::RightButton);
            EXPECT_EQ(shift, Qt::NoModifier);
            events.push_back("right click " + std::to_string(x) + "," + std::to_string(y));
        };
    }
};

// Setting the state it already has sends nothing: of the five setActive calls, only the first true
// and the first false after it reach the shell.
TEST_F(TrayIconTest, ActiveAddsOnceAndDeletesOnlyAShownIcon)
{
    tray->setToolTip("Tolm for Windows 95");
    tray->setActive(false);
    tray->setActive(true);
    tray->setActive(true);
    EXPECT_TRUE(tray->Active());
    tray->setActive(false);
    tray->setActive(false);
    EXPECT_EQ(shell.log(), (Log { "add Tolm for Windows 95", "delete" }));
    EXPECT_FALSE(shell.iconShown());
}

TEST_F(TrayIconTest, EveryAddAndModifyCarriesAFreshRecord)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    const QIcon icon(picture);
    tray->setIcon(icon);
    tray->setToolTip("Scanning C:");
    EXPECT_TRUE(shell.log().empty()); // hidden: stored for the next add
    tray->setActive(true);
    tray->setToolTip("Scanning D:");

    const std::vector<TrayShellRecorder::Call> calls = shell.calls();
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, TrayOperation::Add);
    EXPECT_EQ(calls[1].operation, TrayOperation::Modify);
    for (const TrayShellRecorder::Call& call : calls) {
        EXPECT_NE(call.record.window, nullptr);
        // Equal cache keys mean the same icon data, so the modify that only changed the tip must
        // still carry the icon.
        EXPECT_EQ(call.record.icon.cacheKey(), tray->Icon().cacheKey());
        EXPECT_TRUE(call.onMainThread);
    }
    EXPECT_EQ(calls[0].record.toolTip, "Scanning C:");
    EXPECT_EQ(calls[1].record.toolTip, "Scanning D:");

    // The component's own icon given back changes nothing.
    shell.clear();
    tray->setIcon(tray->Icon());
    EXPECT_EQ(shell.log(), (Log { "modify Scanning D:" })); // a copy is a new value
}

TEST_F(TrayIconTest, ToolTipIsCutToSixtyTwoCharactersNeverInsideOne)
{
    // The limit counts characters, not bytes. In the third case 61 letters and two characters of
    // two UTF-8 bytes each make 65 bytes; 61 letters and one whole such character are kept, which
    // is 62 characters in 63 bytes.
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        { std::string(70, 'x'), std::string(62, 'x') },
        { std::string(62, 'y'), std::string(62, 'y') },
        { std::string(61, 'a') + "\xc3\xa9\xc3\xa9", std::string(61, 'a') + "\xc3\xa9" },
        { "", "" },
    };
    tray->setActive(true);
    for (const auto& c : cases) {
        tray->setToolTip(c.given);
        EXPECT_EQ(tray->ToolTip(), c.kept);
        // The icon is shown, so each tip goes out at once and the last call recorded belongs to
        // it.
        EXPECT_EQ(shell.calls().back().record.toolTip, c.kept);
    }
}

TEST_F(TrayIconTest, AnAddWithAnEmptyTipAppliesTheTipAgainOncePendingWorkIsDone)
{
    tray->setActive(true);
    EXPECT_EQ(shell.log(), (Log { "add " }));
    // Runs the step that an add with an empty tip leaves on the event loop; it shows up as a
    // second entry, "modify ".
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.log(), (Log { "add ", "modify " }));

    tray->setActive(false);
    tray->setToolTip("Tolm");
    shell.clear();
    tray->setActive(true);
    QCoreApplication::processEvents();
    // A tip that isn't empty needs no second step, so the add stands alone even after events were
    // served.
    EXPECT_EQ(shell.log(), (Log { "add Tolm" }));
}

TEST_F(TrayIconTest, MouseMessagesBecomeEventsInTheShellsOrder)
{
    tray->setActive(true);
    shell.setCursorPos(QPoint(640, 470));
    for (const TrayMouse action : { TrayMouse::LeftUp, TrayMouse::LeftDoubleClick,
             TrayMouse::LeftUp, TrayMouse::MiddleUp, TrayMouse::RightUp })
        shell.sendMouse(action);
    // The release that follows a double click counts as a click of its own, and the middle button
    // produces no event.
    EXPECT_EQ(events, (Log { "click", "double click", "click", "right click 640,470" }));
    // The modify for the empty tip is still pending, as nothing here has run the event loop.
    EXPECT_EQ(shell.log(), (Log { "add " })); // no menu: nothing opened
}

TEST_F(TrayIconTest, ARightClickOpensTheMenuAtTheMouseThenReports)
{
    QMenu menu;
    tray->setPopupMenu(&menu);
    tray->setActive(true); // its empty tip is applied again by the pending work the click runs
    shell.clear();
    shell.setCursorPos(QPoint(12, 34));
    shell.sendMouse(TrayMouse::RightUp);
    EXPECT_EQ(shell.log(), (Log { "foreground", "modify ", "popup 12,34" }));
    EXPECT_EQ(events, (Log { "right click 12,34" }));

    tray->OnRightClick = nullptr;
    shell.clear();
    shell.sendMouse(TrayMouse::RightUp);
    // No modify between the two this time: the first click already ran the work that the add had
    // queued. The menu opens without a handler too.
    EXPECT_EQ(shell.log(), (Log { "foreground", "popup 12,34" }));
}

TEST_F(TrayIconTest, ARightClickWithNeitherMenuNorHandlerDoesNothingAndAGoneMenuIsForgotten)
{
    auto menu = std::make_unique<QMenu>();
    tray->setPopupMenu(menu.get());
    // Destroyed while still assigned, so the component has to notice it and answer null, not a
    // dangling pointer.
    menu.reset();
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    tray->OnRightClick = nullptr;
    tray->setActive(true);
    shell.clear();
    shell.sendMouse(TrayMouse::RightUp);
    EXPECT_TRUE(shell.log().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(TrayIconTest, DestructionRemovesAShownIconOnly)
{
    tray->setActive(true);
    tray.reset();
    // No events were served, so the deferred modify of the empty tip is absent.
    EXPECT_EQ(shell.log(), (Log { "add ", "delete" }));
    EXPECT_FALSE(shell.iconShown());

    TrayShellRecorder other;
    {
        TTrayIcon hidden(other);
        hidden.setShowDesigning(true); // no form designer at run time: stored only
        EXPECT_TRUE(hidden.ShowDesigning());
    }
    EXPECT_TRUE(other.log().empty());
}

TEST_F(TrayIconTest, WorkersSetToolTipAndActiveWhileTheShellIsDrivenOnTheMainThread)
{
    std::atomic<int> done = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                tray->setToolTip("Scanning drive " + std::to_string(w) + "." + std::to_string(i));
                // False on every tenth pass (i = 9, 19, ... 199), so adds, deletes and modifies
                // from four threads interleave.
                tray->setActive(i % 10 != 9);
            }
            ++done;
        });
    serveUntil([&] {
        (void)tray->ToolTip(); // the main thread reads while workers write
        return done == 4;
    });
    for (std::thread& worker : workers)
        worker.join();
    // Each worker's last pass, i = 199, hides the icon, so it has to be shown again before the
    // final state is checked.
    tray->setActive(true);
    tray->setToolTip("Tolm for Windows 95");
    QCoreApplication::processEvents();

    for (const TrayShellRecorder::Call& call : shell.calls())
        EXPECT_TRUE(call.onMainThread);
    EXPECT_TRUE(shell.iconShown());
    EXPECT_EQ(shell.calls().back().record.toolTip, "Tolm for Windows 95");
}

// A scan names each drive from its worker faster than the main thread looks: every text still
// reaches the shell, in order, however late the main thread gets to it.
TEST_F(TrayIconTest, EveryToolTipThatAWorkerSetsReachesTheShellInOrder)
{
    tray->setToolTip("Tolm for Windows 95");
    tray->setActive(true);
    QCoreApplication::processEvents();
    shell.clear();
    Log expected;
    std::thread scan([&] {
        for (char letter = 'C'; letter <= 'Z'; ++letter) {
            const std::string tip = std::string("Tolm Scanning Drive ") + letter + ".";
            tray->setToolTip(tip);
            // Only the worker touches expected until join(), so the list needs no lock.
            expected.push_back("modify " + tip);
        }
        tray->setToolTip("Tolm for Windows 95");
        expected.push_back("modify Tolm for Windows 95");
    });
    // Joined without serving events: a setToolTip that waited for the main thread would hang here.
    // By now 25 texts are outstanding, one for each letter from C to Z and the closing one.
    scan.join();
    // The main thread sets one of its own before the worker's have been played.
    tray->setToolTip("Tolm for Windows 95");
    // The same text as the worker's last, yet an entry of its own at the end: repeats aren't
    // merged, and the main thread's tip doesn't overtake those already waiting.
    expected.push_back("modify Tolm for Windows 95");
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.log(), expected);
    EXPECT_EQ(tray->ToolTip(), "Tolm for Windows 95");
}

} // namespace
