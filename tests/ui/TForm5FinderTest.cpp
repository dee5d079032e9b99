/*
 * Runs whole finds from the main window into the results window. A mask goes into ComboBox1, the
 * click on Button1 starts a job on WinThread1, and that job reads its folders from tolmwin.dat, so
 * a test writes that list before startFind unless its absence is the point. The job works beside
 * the main thread: finishFind serves events until the thread count is back to 0 and then flushes
 * the updates, and rows() is read after that.
 */
#include "FindController.h"
#include "MainWindowFixture.h"

#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "TForm5.h"
#include "TForm5Support.h"
#include "TrayMode.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace tolm;

namespace {

// The main window with its results window, as the start-up wires them, over drive C of the
// scratch Windows directory.
class TForm5FinderTest : public MainWindowFixture {
protected:
    TForm5FinderTest() { form.setFindWindow(&form5); }

    // This body runs before form5 and the base's main window are destroyed, so the close handling
    // still finds both alive.
    ~TForm5FinderTest() override { form5.close(); }

    void startFind(const char* mask)
    {
        ui.RadioButton3->setChecked(true);
        ui.ComboBox1->setEditText(QString::fromLatin1(mask));
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
    }

    // A thread count of 0 says that the job has ended, not that its last results are in the list;
    // the flush puts them there.
    void finishFind()
    {
        test::serveUntil([this] { return form.finds().WinThread1->ThreadCount() == 0; });
        form5.flushFindUpdates();
    }

    QStringList rows() const { return test::resultRows(*form5.results); }

    TForm5 form5 { commands, messages };
};

} // namespace

TEST_F(TForm5FinderTest, WithoutAListTheDrivesMustBeScannedFirst)
{
    startFind("*.*");
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(messages.boxes()[0].text, "You must scan your drives first ");
    EXPECT_EQ(form.finds().WinThread1->ThreadCount(), 0);
    EXPECT_FALSE(form5.isVisible());
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(TForm5FinderTest, StartInFindFilesModeFillsTheResultsWindow)
{
    windir.dir.write("c/AUTOEXEC.BAT", "");
    windir.dir.write("c/WINDOWS/README.TXT", "");
    windir.dir.write("c/WINDOWS/SYSTEM/readme.txt", "");
    windir.write("tolmwin.dat", "C:\\\r\nC:\\WINDOWS\r\nC:\\WINDOWS\\SYSTEM\r\n");
    // Switched on beforehand so that the find has something to switch off and Close something to
    // bring back.
    form.Tray->TrayIcon1->setActive(true);
    startFind("readme.txt");
    EXPECT_TRUE(form5.isVisible());
    // The range is the number of list lines: C:\, C:\WINDOWS and C:\WINDOWS\SYSTEM make 3.
    EXPECT_EQ(form5.ProgressBar1->maximum(), 3);
    finishFind();
    // The mask readme.txt matches README.TXT too, since case is ignored, and each entry keeps the
    // case of its file name.
    EXPECT_EQ(
        rows(), QStringList({ "C:\\WINDOWS\\README.TXT", "C:\\WINDOWS\\SYSTEM\\readme.txt" }));
    EXPECT_EQ(form5.Label1->text(), "Matches Found: 2");
    EXPECT_EQ(form5.Panel2->text(), "Done");
    // WinThread1ThreadTerminate closed the list and disabled Stop; the rest waits for Close.
    EXPECT_FALSE(form5.jobListFile().isOpen());
    EXPECT_FALSE(form5.Button3->isEnabled());
    EXPECT_FALSE(form.isEnabled());
    EXPECT_FALSE(ui.RadioButton3->isEnabled());
    EXPECT_FALSE(form.Tray->TrayIcon1->Active());
    EXPECT_TRUE(messages.boxes().empty());

    form5.Button1->click();
    EXPECT_FALSE(form5.isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(ui.RadioButton3->isEnabled());
    EXPECT_TRUE(form.Tray->TrayIcon1->Active());
    EXPECT_EQ(form5.results->rowCount(), 0);
}

TEST_F(TForm5FinderTest, AStartBeforeTheRunningFindHasDisabledTheWindowStartsNoSecond)
{
    windir.dir.write("c/WINDOWS/README.TXT", "");
    windir.write("tolmwin.dat", "C:\\\r\nC:\\WINDOWS\r\n");
    // The job disables the main window through the main thread, which has not run yet: a
    // second Start (a repeated Enter) comes first.
    startFind("readme.txt");
    startFind("readme.txt");
    // Had the second Start gone through, the count would be 2 and the list could hold the match
    // twice.
    EXPECT_EQ(form.finds().WinThread1->ThreadCount(), 1);
    finishFind();
    EXPECT_EQ(rows(), QStringList({ "C:\\WINDOWS\\README.TXT" }));
}

TEST_F(TForm5FinderTest, AnEmptyListFindsNothingAtOnce)
{
    windir.write("tolmwin.dat", "");
    startFind("*.*");
    finishFind();
    EXPECT_EQ(form5.progress().maximum(), 0);
    EXPECT_EQ(form5.Label1->text(), "Matches Found: 0");
    EXPECT_EQ(form5.Panel2->text(), "Done");
    EXPECT_EQ(form5.results->rowCount(), 0);
}

// The results window keeps the main window disabled; the tray menu stays live beside it.
TEST_F(TForm5FinderTest, TheTrayMenusExitActsWhileTheResultsAreOpen)
{
    windir.dir.write("c/WINDOWS/README.TXT", "");
    windir.write("tolmwin.dat", "C:\\\r\nC:\\WINDOWS\r\n");
    startFind("readme.txt");
    finishFind();
    ASSERT_TRUE(form5.isVisible());
    ASSERT_FALSE(form.isEnabled());

    QMenu* menu = form.Tray->PopupMenu1;
    menu->popup(QPoint(20, 20));
    // The click below is aimed at the place of an action inside the menu, so the menu has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QSignalSpy quit(form.Tray, &TrayMode::quitRequested);
    QAction* exit = form.Tray->ExitTolmforWin951;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(exit).center());
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(form.finds().WinThread1->ThreadCount(), 0);
}
