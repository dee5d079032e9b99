#include "TForm5.h"
#include "TForm5Support.h"

#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "FindSink.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "ScratchDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

// The results window with recording fakes for everything it reaches: the command lines, the
// message boxes and the main window's side, whose calls are logged in order.
class TForm5Test : public ::testing::Test {
protected:
    // The main window starts disabled, as it is during a find, so that a test can see closing
    // enable it. killAll sets running to 0, and threadCount reports that afterwards: a second look
    // at the count in the same close finds no job and logs no second "kill".
    TForm5Test()
    {
        TForm5::MainWindowSide mainWindowSide;
        mainWindowSide.mainWindow = &mainWindow;
        mainWindowSide.setTrayActive
            = [this](bool active) { log.push_back(active ? "tray on" : "tray off"); };
        mainWindowSide.threadSafetyOn = [this] { log.push_back("busy on"); };
        mainWindowSide.threadSafetyOff = [this] { log.push_back("busy off"); };
        mainWindowSide.exitOperation = [this] { log.push_back("exit"); };
        mainWindowSide.threadCount = [this] { return running; };
        mainWindowSide.killAll = [this] {
            log.push_back("kill");
            running = 0;
        };
        form.setMainWindowSide(mainWindowSide);
        mainWindow.setEnabled(false);
    }

    // Takes the job's own way in, through the sink, and flushes once at the end, so the entries of
    // one call arrive as one batch and can be read on return.
    void addEntries(std::initializer_list<const char*> entries)
    {
        for (const char* entry : entries)
            form.findSink().addResult(entry);
        form.flushFindUpdates();
    }

    QStringList rows() const { return test::resultRows(*form.results); }

    void selectRow(int row) { form.ListBox1->setCurrentIndex(form.results->index(row)); }

    ScratchDir scratch;
    RecordingCommandLine commands;
    RecordingMessageBox boxes;
    QWidget mainWindow;
    std::vector<std::string> log;
    std::int32_t running = 0;
    // Declared last, so it is built after the recorders that it is given and destroyed before them
    // and before log and running, which its callbacks use.
    TForm5 form { commands, boxes };
};

} // namespace

TEST_F(TForm5Test, HasItsControlsWhereTheLayoutPutsThem)
{
    EXPECT_EQ(form.windowTitle(), "Tolm for Windows 95 FileFind");
    EXPECT_EQ(form.size(), QSize(577, 371));
    // One row for each control: its place inside its parent and its caption. The list and the
    // progress bar have no caption, and their empty entry is not compared.
    struct Control {
        QWidget* widget;
        QRect geometry;
        QString caption;
    } controls[] = {
        { form.ListBox1, { 8, 8, 561, 177 }, {} },
        { form.Panel1, { 8, 192, 561, 33 }, "" },
        { form.GroupBox1, { 208, 224, 361, 89 }, "Options" },
        { form.CheckBox1, { 16, 16, 265, 17 }, "Open folder containing selected file" },
        { form.CheckBox3, { 16, 40, 337, 17 }, "Open folder with explorer" },
        { form.CheckBox2, { 16, 64, 289, 17 }, "Start selected file with associated viewer" },
        { form.Panel2, { 8, 232, 145, 25 }, "" },
        { form.ProgressBar1, { 8, 256, 145, 9 }, {} },
        { form.Label1, { 8, 296, 111, 16 }, "Matches Found : " },
        { form.Button3, { 288, 320, 91, 25 }, "Stop" },
        { form.Button2, { 384, 320, 89, 25 }, "E&xit" },
        { form.Button1, { 480, 320, 89, 25 }, "&Close" },
        { form.Panel3, { 0, 352, 577, 17 },
            "Doubleclicking a file / pathname will execute selected option" },
    };
    for (const Control& c : controls) {
        // The option boxes keep their places across, and go down as far as the style's frame
        // line needs (below).
        const bool option = c.widget->parentWidget() == form.GroupBox1;
        // Across and in size an option box must match exactly, but its y is a lower bound:
        // CheckBox1 may stand at 16 or further down.
        if (option) {
            EXPECT_EQ(c.widget->x(), c.geometry.x());
            EXPECT_EQ(c.widget->size(), c.geometry.size());
            EXPECT_GE(c.widget->y(), c.geometry.y());
        } else {
            EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->metaObject()->className();
        }
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(c.widget))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
            caption = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(c.widget))
            caption = group->title();
        else
            continue;
        EXPECT_EQ(caption, c.caption);
        // Every caption is readable in full with the fonts of this system.
        const int indicator = qobject_cast<QCheckBox*>(c.widget) ? 20 : 0;
        // An ampersand marks the shortcut letter and takes no width, so "E&xit" is measured as
        // "Exit". An option box also gives 20 to its indicator: of the 265 of CheckBox1, 245 are
        // left for the text.
        EXPECT_LE(QFontMetrics(c.widget->font()).horizontalAdvance(QString(caption).remove('&'))
                + indicator,
            c.widget->width())
            << caption.toStdString();
    }
    EXPECT_TRUE(form.CheckBox1->font().bold());
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    // This range stands until a find sets its own through setProgressRange.
    EXPECT_EQ(form.ProgressBar1->maximum(), 65535);
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_EQ(form.ListBox1->rowHeight(), 15);
    // Tab order: Close, Exit, the options, the list, Stop.
    QWidget* expected[] = { form.Button1, form.Button2, form.CheckBox1, form.CheckBox3,
        form.CheckBox2, form.ListBox1, form.Button3 };
    // The focus chain is a ring through all widgets of the window, panels and labels included. The
    // inner loop steps over those that Tab does not stop at.
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        QWidget* next = expected[i - 1]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i]) << i;
    }
}

// Under every style at hand, and with a title font twice as large, the option boxes lie between
// the "Options" frame line (with its title) and the frame's lower edge, one under the other.
TEST_F(TForm5Test, TheOptionBoxesClearTheFrameLineUnderEveryStyle)
{
    const QString before = QApplication::style()->name();
    QFont big = QApplication::font();
    big.setPointSizeF(big.pointSizeF() * 2);
    for (const QString& name : QStyleFactory::keys()) {
        for (const bool large : { false, true }) {
            QApplication::setStyle(name);
            if (large)
                QApplication::setFont(big, "QGroupBox");
            TForm5 window(commands, boxes);
            QStyleOptionGroupBox option;
            option.initFrom(window.GroupBox1);
            option.text = window.GroupBox1->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label = window.GroupBox1->style()->subControlRect(
                QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, window.GroupBox1);
            const QRect frame = window.GroupBox1->style()->subControlRect(
                QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, window.GroupBox1);
            const QWidget* order[] = { window.CheckBox1, window.CheckBox3, window.CheckBox2 };
            EXPECT_GT(order[0]->y(), qMax(label.bottom(), frame.top()))
                << name.toStdString() << (large ? " large" : "");
            for (int i = 1; i < 3; ++i)
                EXPECT_GE(order[i]->y(), order[i - 1]->geometry().bottom() + 1);
            // Each box whole: at least as tall as the style's indicator.
            for (const QWidget* box : order)
                EXPECT_GE(box->height(),
                    box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box))
                    << name.toStdString() << (large ? " large" : "");
            EXPECT_LE(order[2]->geometry().bottom(), frame.bottom());
            QApplication::setFont(QApplication::font(), "QGroupBox");
        }
    }
    QApplication::setFont(QFont(), "QGroupBox");
    QApplication::setStyle(before);
}

TEST_F(TForm5Test, ShowingClearsTheListAndResetsTwoOptions)
{
    addEntries({ "C:\\A.TXT" });
    selectRow(0);
    // Each box gets the opposite of what showing should set, so a reset that does not happen is
    // noticed. CheckBox3 is tried both ways, here checked and below unchecked, to tell "left
    // alone" from "set to a fixed value".
    form.CheckBox1->setChecked(false);
    form.CheckBox2->setChecked(true);
    form.CheckBox3->setChecked(true);
    form.show();
    EXPECT_EQ(form.results->rowCount(), 0);
    EXPECT_TRUE(form.Panel1->text().isEmpty()); // no entry picked in the new list
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_TRUE(form.CheckBox3->isChecked()); // as the user left it
    form.hide();
    form.CheckBox3->setChecked(false);
    form.show();
    EXPECT_FALSE(form.CheckBox3->isChecked());
}

// The order ignores case: by bytes, "c:\windows\a.txt" would come after "D:\x", as a small c is
// greater than a capital D. The second batch has to be sorted in among the first, not appended to
// it.
TEST_F(TForm5Test, EntriesStandSortedWhateverTheOrderOfFinding)
{
    addEntries({ "C:\\WINDOWS\\B.TXT", "D:\\x" });
    addEntries({ "c:\\windows\\a.txt", "C:\\A.TXT" });
    EXPECT_EQ(
        rows(), QStringList({ "C:\\A.TXT", "c:\\windows\\a.txt", "C:\\WINDOWS\\B.TXT", "D:\\x" }));
}

TEST_F(TForm5Test, CurrentItemAndSelectionStayOnTheirEntriesAsEntriesArrive)
{
    addEntries({ "C:\\M", "C:\\Z" });
    selectRow(1); // C:\Z
    // Adds C:\M to the selection without moving the current item, so that the two can be followed
    // separately.
    form.ListBox1->selectionModel()->select(form.results->index(0), QItemSelectionModel::Select);
    addEntries({ "C:\\A", "C:\\B", "C:\\N" });
    // The new entries make the list A, B, M, N, Z: C:\Z moves from row 1 to row 4 and C:\M from
    // row 0 to row 2. Current item and selection must move with them, or the next action would run
    // on another file.
    EXPECT_EQ(form.ListBox1->currentIndex().data().toString(), "C:\\Z");
    QStringList selected;
    for (const QModelIndex& index : form.ListBox1->selectionModel()->selectedIndexes())
        selected << index.data().toString();
    // The selection model promises no order for its indexes.
    selected.sort();
    EXPECT_EQ(selected, QStringList({ "C:\\M", "C:\\Z" }));
}

// The actions run in the order CheckBox2, CheckBox3, CheckBox1, which is not their order on
// screen. The first case has all three checked and fixes that order; the others show that each
// works alone. The flags of a case are listed as box1, box3, box2.
TEST_F(TForm5Test, DoubleClickRunsTheCheckedActionsInTheirOrder)
{
    const std::string entry = "C:\\WINDOWS\\NOTEPAD.EXE";
    struct Case {
        bool box1, box3, box2;
        std::vector<RecordingCommandLine::Call> calls;
    } cases[] = {
        { true, true, true,
            { { "start " + entry, ShowMode::Hide },
                { "explorer /select," + entry + ", /e, " + entry, ShowMode::Normal },
                { "explorer /select," + entry, ShowMode::Normal } } },
        { true, false, false, { { "explorer /select," + entry, ShowMode::Normal } } },
        { false, true, false,
            { { "explorer /select," + entry + ", /e, " + entry, ShowMode::Normal } } },
        { false, false, true, { { "start " + entry, ShowMode::Hide } } },
    };
    addEntries({ entry.c_str() });
    for (const Case& c : cases) {
        commands.clear();
        // Cleared so that the text must come from the double click itself: from the second case
        // on, row 0 is already current, and selecting it again signals no change.
        form.Panel1->clear();
        form.CheckBox1->setChecked(c.box1);
        form.CheckBox3->setChecked(c.box3);
        form.CheckBox2->setChecked(c.box2);
        selectRow(0);
        form.ListBox1DblClick();
        EXPECT_EQ(commands.calls(), c.calls);
        EXPECT_EQ(form.Panel1->text().toStdString(), entry);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TForm5Test, NoOptionCheckedAsksWhatToDo)
{
    addEntries({ "C:\\A.TXT" });
    // CheckBox1 is checked in a new window and the other two are not, so this leaves no option on.
    form.CheckBox1->setChecked(false);
    selectRow(0);
    form.ListBox1DblClick();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(boxes.boxes()[0].text, "What am I supposed to do ?");
    EXPECT_EQ(boxes.boxes()[0].buttons, BoxButtons::Ok);
    EXPECT_TRUE(commands.calls().empty());
}

TEST_F(TForm5Test, MouseAndKeysActOnTheCurrentEntryOnly)
{
    form.show();
    // Enter in an empty list does nothing.
    form.ListBox1->setFocus();
    QTest::keyClick(form.ListBox1, Qt::Key_Return);
    EXPECT_TRUE(commands.calls().empty());

    addEntries({ "C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT" });
    // A double click on the second row acts on it.
    const QPoint second(10, form.ListBox1->rowHeight() + 5);
    // A real double click: press and release, then the double click and its release.
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, second);
    // The point is 5 below the top of the second row: with rows of 15 its y is 20, and that row
    // spans 15 to 29. The whole sequence of events must give one command line, not one for each
    // press.
    QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer /select,C:\\B.TXT" });
    // Moving by keys shows the new current entry; Enter acts on it.
    commands.clear();
    QTest::keyClick(form.ListBox1, Qt::Key_Down);
    EXPECT_EQ(form.Panel1->text(), "C:\\C.TXT");
    QTest::keyClick(form.ListBox1, Qt::Key_Return);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer /select,C:\\C.TXT" });
    // Several selected: the action is for the current one alone.
    commands.clear();
    // Shift with Up moves the current entry from C.TXT back to B.TXT and keeps C.TXT selected, so
    // the selection holds two rows while B.TXT is the current one.
    QTest::keyClick(form.ListBox1, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(form.ListBox1->selectionModel()->selectedIndexes().size(), 2);
    // Key_Enter is the key of the number pad; the main Enter key, Key_Return, was tried above.
    QTest::keyClick(form.ListBox1, Qt::Key_Enter);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer /select,C:\\B.TXT" });
}

TEST_F(TForm5Test, EntryBytesReachTheCommandLineUnchanged)
{
    // A lone byte E9 followed by a space is no valid UTF-8. Text for display turns it into a
    // replacement character that cannot be turned back, so the action has to use the stored bytes
    // and not the text of the row. The space also ends the hex escape in this literal.
    const char* latin1 = "C:\\caf\xE9 menu.txt"; // not UTF-8: shown with a replacement mark
    addEntries({ latin1 });
    form.CheckBox1->setChecked(true);
    selectRow(0);
    form.ListBox1DblClick();
    EXPECT_EQ(commands.commandLines(),
        std::vector<std::string> { std::string("explorer /select,") + latin1 });
}

TEST_F(TForm5Test, CloseGivesTheMainWindowBackAndEmptiesTheList)
{
    form.show();
    addEntries({ "C:\\A.TXT" });
    form.Button1->click();
    // The first pair comes from the button and the second from the close event that the button
    // sets off; the close box alone logs that second pair, in the same order.
    EXPECT_EQ(log, (std::vector<std::string> { "tray on", "busy off", "busy off", "tray on" }));
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(form.results->rowCount(), 0);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm5Test, EscActsAsClose)
{
    form.show();
    addEntries({ "C:\\A.TXT" });
    // Sent to the list, not to the window, since the list is where the focus usually is while
    // results are looked through.
    QTest::keyClick(form.ListBox1, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.results->rowCount(), 0);
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(TForm5Test, CloseBoxKeepsTheEntriesUntilTheNextShow)
{
    form.show();
    addEntries({ "C:\\A.TXT" });
    form.close();
    EXPECT_EQ(log, (std::vector<std::string> { "busy off", "tray on" }));
    EXPECT_TRUE(mainWindow.isEnabled());
    // The close box takes the way of the close event alone, which does not empty the list; the
    // next show does.
    EXPECT_EQ(form.results->rowCount(), 1);
    form.show();
    EXPECT_EQ(form.results->rowCount(), 0);
}

TEST_F(TForm5Test, ExitRunsTheMainWindowsExitOperation)
{
    form.show();
    form.Button2->click();
    // The same two pairs as for Close, with the exit operation between them: the tray icon is back
    // and the busy state over before it runs.
    EXPECT_EQ(
        log, (std::vector<std::string> { "tray on", "busy off", "exit", "busy off", "tray on" }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
}

// Both buttons kill the job before anything else, while the close box first ends the busy state.
// In all three cases "kill" appears once, because the count is 0 by the time the close event looks
// after a button, and the job's list file is closed.
TEST_F(TForm5Test, ClosingKillsARunningJobFirst)
{
    struct Case {
        const char* name;
        std::function<void(TForm5&)> close;
        std::vector<std::string> log;
    } cases[] = {
        { "Close", [](TForm5& f) { f.Button1->click(); },
            { "kill", "tray on", "busy off", "busy off", "tray on" } },
        { "Exit", [](TForm5& f) { f.Button2->click(); },
            { "kill", "tray on", "busy off", "exit", "busy off", "tray on" } },
        { "close box", [](TForm5& f) { f.close(); }, { "busy off", "kill", "tray on" } },
    };
    for (const Case& c : cases) {
        form.show();
        // Emptied after show(), so that the log holds this closing and nothing of the case before.
        log.clear();
        running = 1;
        // Stands in for the list that a running job holds open.
        form.jobListFile() = ListFile::openForReading(scratch.write("tolmwin.dat", "C:\\\r\n"));
        ASSERT_TRUE(form.jobListFile().isOpen());
        c.close(form);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_FALSE(form.jobListFile().isOpen()) << c.name;
    }
}

TEST_F(TForm5Test, StopEndsTheJobAndKeepsWhatItFound)
{
    form.show();
    // Without a range of its own, one step would hardly move the bar; with 10 the return to 0
    // means something.
    form.setProgressRange(10);
    running = 1;
    // These three updates are not flushed here: Stop has to do that after the kill and before its
    // own changes. The other way round, "Working" would overwrite "Stopped" and the bar would show
    // the step again.
    form.findSink().setStatus("Working");
    form.findSink().stepProgress();
    form.findSink().addResult("C:\\A.TXT");
    form.jobListFile() = ListFile::openForReading(scratch.write("tolmwin.dat", "C:\\\r\n"));
    form.Button3->setEnabled(true);
    // The log then holds "kill" alone, with no tray or busy call: Stop ends the job but does not
    // give the main window back.
    form.Button3->click();
    // What the job handed over before the kill is shown, then Stop's own changes.
    EXPECT_EQ(log, std::vector<std::string> { "kill" });
    EXPECT_EQ(rows(), QStringList { "C:\\A.TXT" });
    EXPECT_EQ(form.Panel2->text(), "Stopped");
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_FALSE(form.jobListFile().isOpen());
    EXPECT_FALSE(mainWindow.isEnabled()); // until the window is closed
    EXPECT_EQ(form.focusWidget(), form.ListBox1);
}

TEST_F(TForm5Test, ListScrollsOverEveryEntryAsTheyArrive)
{
    form.show();
    QScrollBar* bar = form.ListBox1->verticalScrollBar();
    // Whole rows that fit; the scroll bar counts in rows as well. With a viewport 173 high and
    // rows of 15, visible is 11, and 100 entries give a maximum of 89.
    const int visible = form.ListBox1->viewport()->height() / form.ListBox1->rowHeight();
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i)
        names.push_back("C:\\F" + std::to_string(1000 + i));
    auto add = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            form.findSink().addResult(names[i]);
        form.flushFindUpdates();
        // Lets the view do its pending layout, from which the scroll bar gets its range.
        QCoreApplication::processEvents();
    };
    add(0, 100); // the first batch into the empty list
    EXPECT_EQ(bar->maximum(), 100 - visible);
    add(100, 150);
    EXPECT_EQ(bar->maximum(), 150 - visible);
    // The last entry can be brought into view and is the one painted at the bottom.
    form.ListBox1->scrollTo(form.results->index(149));
    // The last visible row starts at (visible - 1) rows down, and 2 more lies within it. Numbers
    // from 1000 on have four digits throughout, so sorted order is the order of adding and row 149
    // is the last name.
    EXPECT_EQ(
        form.ListBox1->indexAt(QPoint(5, (visible - 1) * form.ListBox1->rowHeight() + 2)).row(),
        149);
    form.show(); // already visible: nothing is cleared
    EXPECT_EQ(form.results->rowCount(), 150);
    form.hide();
    form.show();
    EXPECT_EQ(bar->maximum(), 0);
}

// What is on screen: the window's backing store, not a fresh rendering of the widgets.
QImage onScreen(QWidget& window)
{
    // Sends the waiting update requests first, so that the picture has what the window painted by
    // itself for the changes so far.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

// Whether a rectangle of the picture holds anything but its background (some text).
bool holdsInk(const QImage& picture, const QRect& rect)
{
    // The top left pixel counts as the background, so the rectangle must lie inside the picture
    // and its corner must be free of text.
    const QRgb background = picture.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (picture.pixel(x, y) != background)
                return true;
    return false;
}

TEST_F(TForm5Test, ASingleLateEntryIsPaintedAtOnce)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // With the empty list already painted, the row can get its text only if the arrival of the
    // entry asks for a repaint.
    onScreen(form); // the empty list painted
    addEntries({ "C:\\WINDOWS\\ONLY.TXT" });
    // visualRect() is relative to the viewport and the picture shows the whole window, hence the
    // mapping. One pixel is taken off all round so that a line along the row's edge does not pass
    // for text.
    const QRect row = form.ListBox1->visualRect(form.results->index(0));
    const QRect inWindow(form.ListBox1->viewport()->mapTo(&form, row.topLeft()), row.size());
    EXPECT_TRUE(holdsInk(onScreen(form), inWindow.adjusted(1, 1, -1, -1)));
}

TEST_F(TForm5Test, TakingTheFocusPicksNoEntry)
{
    form.show();
    // A widget reports the focus only in the active window, so without this the hasFocus() check
    // below could not hold.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    addEntries({ "C:\\A.TXT", "C:\\B.TXT" });
    // The focus is put elsewhere first, so that the list really receives it from Stop. A Qt item
    // view without a current item picks its first one on taking the focus; here that would let
    // Enter run an action on an entry that the user never chose.
    form.Button1->setFocus();
    form.Button3Click(); // Stop gives the list the focus, as the end of a find does
    ASSERT_TRUE(form.ListBox1->hasFocus());
    EXPECT_FALSE(form.ListBox1->currentIndex().isValid());
    EXPECT_TRUE(form.Panel1->text().isEmpty());
    QTest::keyClick(form.ListBox1, Qt::Key_Return);
    EXPECT_TRUE(commands.calls().empty());
    // The first arrow key picks the first entry.
    QTest::keyClick(form.ListBox1, Qt::Key_Down);
    EXPECT_EQ(form.Panel1->text(), "C:\\A.TXT");
}
