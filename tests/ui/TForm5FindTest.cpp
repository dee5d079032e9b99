#include "TForm5.h"
#include "TForm5Support.h"

#include "DirectorySearch.h"
#include "DriveMap.h"
#include "FindJob.h"
#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "KillPoint.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "ScratchDir.h"
#include "TWinThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace tolm;

namespace {

// A slow tree: each folder's names as the test gives them; at the folder named stallAt the
// search reports its names and then waits until the job is killed. A folder's entries reach the
// window when its listing ends, so those of the stalled folder never do.
class SlowSearch : public DirectorySearch {
public:
    std::map<std::string, std::vector<std::string>> folders;
    std::string stallAt;

    bool search(const std::string& hostPath, bool, const EntryCallback& onEntry) override
    {
        auto it = folders.find(hostPath);
        if (it == folders.end())
            return false;
        for (const std::string& name : it->second)
            if (!onEntry(name))
                return true;
        if (hostPath == stallAt) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait(lock, threadKillToken(), [] { return false; });
            killPoint();
        }
        return true;
    }
};

// The results window with a real find worker, as the main window wires them, over a list of
// three folders; the main window's side is recorded.
class TForm5FindTest : public ::testing::Test {
protected:
    TForm5FindTest()
    {
        drives.set('C', "/c");
        search.folders = { { "/c", { "ROOT.TXT" } }, { "/c/A", { ".", "..", "a2.txt", "a1.txt" } },
            { "/c/B", { ".", "..", "b.txt" } } };
        listPath = scratch.write("tolmwin.dat", "C:\\\r\nC:\\A\r\nC:\\B\r\n");

        TForm5::MainWindowSide mainWindowSide;
        mainWindowSide.mainWindow = &mainWindow;
        mainWindowSide.setTrayActive = [this](bool active) { trayActive = active; };
        mainWindowSide.threadSafetyOn = [this] { busy = true; };
        mainWindowSide.threadSafetyOff = [this] { busy = false; };
        mainWindowSide.threadCount = [this] { return WinThread1.ThreadCount(); };
        mainWindowSide.killAll = [this] { WinThread1.KillAll(); };
        form.setMainWindowSide(mainWindowSide);

        WinThread1.ThreadProc = [this](TWinThread*, TWinThreadParam) {
            FindJob(drives, search, form.findSink(), capacity)
                .run(listPath, mask, form.jobListFile());
            return 1;
        };
        WinThread1.ThreadTerminate = [this](TWinThread*, TWinThreadParam) {
            form.findEnded();
            ++terminated;
            return 1;
        };
    }

    ~TForm5FindTest() override { WinThread1.KillAll(); }

    // FindthefilesClick's part: size the bar, start the job, show the window.
    void startFind()
    {
        form.Label1->clear();
        form.Panel2->clear();
        form.setProgressRange(FindJob::countLines(listPath).value_or(0));
        WinThread1.Execute(0);
        form.show();
    }

    // Serves the window until the job has shown what it can before the stalled folder.
    void serveUntilShown(const QString& label)
    {
        test::serveUntil([&] {
            form.flushFindUpdates();
            return form.Label1->text() == label && form.Panel2->text() == "Working";
        });
    }

    void finishFind()
    {
        test::serveUntil([this] { return WinThread1.ThreadCount() == 0; });
        form.flushFindUpdates();
    }

    QStringList rows() const { return test::resultRows(*form.results); }

    ScratchDir scratch;
    std::string listPath;
    DriveMap drives;
    SlowSearch search;
    std::string mask = "*.*";
    std::uint64_t capacity = FindJob::DefaultCapacity;
    RecordingCommandLine commands;
    RecordingMessageBox boxes;
    QWidget mainWindow;
    bool trayActive = true;
    bool busy = false;
    int terminated = 0;
    TWinThread WinThread1; // outlives the window, as the main window's does
    TForm5 form { commands, boxes };
};

} // namespace

TEST_F(TForm5FindTest, FindShowsEveryMatchSortedWithItsCountAndDone)
{
    mask = "*.txt";
    startFind();
    finishFind();
    EXPECT_EQ(
        rows(), QStringList({ "C:\\A\\a1.txt", "C:\\A\\a2.txt", "C:\\B\\b.txt", "C:\\ROOT.TXT" }));
    EXPECT_EQ(form.Label1->text(), "Matches Found: 4");
    EXPECT_EQ(form.Panel2->text(), "Done");
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.focusWidget(), form.ListBox1);
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_EQ(terminated, 1);
    // The busy state, the disabled main window and the removed icon last until the window closes.
    EXPECT_TRUE(busy);
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_FALSE(trayActive);
    form.close();
    EXPECT_FALSE(busy);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(trayActive);
}

TEST_F(TForm5FindTest, ListGoneAtTheJobsStartIsFileBusyWithAnEmptyList)
{
    listPath = scratch / "missing.dat";
    startFind();
    finishFind();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Plain);
    EXPECT_EQ(boxes.boxes()[0].text, "File Busy");
    EXPECT_EQ(form.results->rowCount(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(busy);
    EXPECT_FALSE(mainWindow.isEnabled());
}

TEST_F(TForm5FindTest, FullListShowsTooManyFilesAfterTheEntriesSoFar)
{
    capacity = 3;
    startFind();
    finishFind();
    ASSERT_EQ(boxes.texts(), std::vector<std::string> { "Too Many Files" });
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(form.results->rowCount(), 3);
    EXPECT_EQ(form.Label1->text(), "Matches Found: 3");
    EXPECT_EQ(form.Panel2->text(), "Working");
    EXPECT_EQ(form.ProgressBar1->value(), 2); // the second line was being searched
}

TEST_F(TForm5FindTest, StopInTheMiddleKeepsWhatWasFound)
{
    search.stallAt = "/c/A";
    startFind();
    serveUntilShown("Matches Found: 1");
    form.Button3->click();
    EXPECT_EQ(WinThread1.ThreadCount(), 0);
    EXPECT_EQ(terminated, 0); // a killed job has no ThreadTerminate
    EXPECT_EQ(rows(), QStringList({ "C:\\ROOT.TXT" }));
    EXPECT_EQ(form.Label1->text(), "Matches Found: 1");
    EXPECT_EQ(form.Panel2->text(), "Stopped");
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_FALSE(form.jobListFile().isOpen());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(busy);
    // Nothing of the job comes after the Stop.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Panel2->text(), "Stopped");
    EXPECT_EQ(form.results->rowCount(), 1);
}

TEST_F(TForm5FindTest, CloseOrTheCloseBoxInTheMiddleEndTheJobAtOnce)
{
    for (bool closeBox : { false, true }) {
        search.stallAt = "/c/B";
        startFind();
        serveUntilShown("Matches Found: 5");
        if (closeBox)
            form.close();
        else
            form.Button1->click();
        EXPECT_EQ(WinThread1.ThreadCount(), 0);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.jobListFile().isOpen());
        EXPECT_TRUE(mainWindow.isEnabled());
        EXPECT_TRUE(trayActive);
        EXPECT_FALSE(busy);
        // Close empties the list; the close box leaves it until the window is shown again.
        EXPECT_EQ(form.results->rowCount(), closeBox ? 5 : 0) << closeBox;
        QCoreApplication::processEvents();
        EXPECT_EQ(form.results->rowCount(), closeBox ? 5 : 0) << closeBox;
    }
    EXPECT_EQ(terminated, 0);
}

TEST_F(TForm5FindTest, ProgressStepsOncePerLineScaledOntoTheBar)
{
    std::string lines = "C:\\\r\n";
    for (int i = 0; i < 70000; ++i)
        lines += "C:\\A\r\n";
    listPath = scratch.write("tolmwin.dat", lines + "C:\\B\r\nC:\\A\r\n");
    search.folders = { { "/c/A", { "x" } }, { "/c/B", { "x" } } };
    search.stallAt = "/c/B";
    mask = "x";
    startFind();
    EXPECT_EQ(form.ProgressBar1->maximum(), 65535);
    // 70,001 of the 70,003 lines done, and their 70,000 matches shown.
    serveUntilShown("Matches Found: 70000");
    EXPECT_EQ(form.ProgressBar1->value(), 70001ull * 65535 / 70003);
    EXPECT_EQ(form.results->rowCount(), 70000);
    form.Button3->click();
}
