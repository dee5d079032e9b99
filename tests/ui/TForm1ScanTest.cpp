/*
 * Drives whole scan jobs through the main window and checks what the user and the disk are left
 * with. Each test selects a mode and presses Button1, and the job then runs while the test pumps
 * events. The gate holds a job in mid-run: gate.reached() tells that it has got there and
 * gate.open() lets it go on, so a test can change files or the window in between. Results are read
 * from the controls, the recorded message boxes and the files in windir. RadioButton1 being
 * checked again serves as the sign that a job's completion ran.
 */
#include "GatedScanFixture.h"
#include "ListFile.h"
#include "WorkerPool.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <system_error>
#include <thread>

using namespace tolm;

namespace {

class TForm1ScanTest : public GatedScanFixture {
protected:
    // The mode is clicked before the text is set because a mode's click handler may empty or
    // refill ComboBox1, which would wipe text set earlier. The press on Button1 does not wait for
    // the job, so callers follow up with processUntil or jobEnded.
    void startIn(QRadioButton* mode, const char* text = "")
    {
        mode->click();
        ui.ComboBox1->setEditText(QString::fromLatin1(text));
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
    }
};

TEST_F(TForm1ScanTest, ARunningJobHoldsTheBusyStateAndRefusesASecondOne)
{
    // C:\Old stands in the old list but not in the scan's result, so its absence at the end proves
    // that the list was replaced and not extended.
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    startIn(ui.RadioButton7);
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    // The result of this wait is dropped on purpose: if the state is not reached in time, the
    // expectation after it records the failure.
    processUntil([this] { return busyControlsEnabled(false); });
    EXPECT_TRUE(busyControlsEnabled(false));
    EXPECT_TRUE(ui.RadioButton7->isChecked());
    EXPECT_TRUE(ui.Button1->isEnabled());
    EXPECT_TRUE(ui.RadioButton1->isEnabled());
    EXPECT_EQ(form.trayToolTip(), "Tolm Scanning Drive C.");

    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(form.statusText().toStdString(), TForm1::scanRunningNote);
    // Still one thread, so the refused press started nothing beside the running job.
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 1);
    EXPECT_TRUE(messages.boxes().empty());

    gate.open();
    ASSERT_TRUE(jobEnded());
    EXPECT_TRUE(busyControlsEnabled(true));
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_TRUE(ui.ComboBox1->isEnabled());
    EXPECT_TRUE(ui.ComboBox1->hasFocus());
    EXPECT_EQ(form.statusText().toStdString(),
        " Enter name or part of name of the folder you want to open, then press start");
    EXPECT_EQ(form.trayToolTip(), "Tolm for Windows 95");
    std::string list = windir.read("tolmwin.dat");
    // The first line is five characters long: C, colon, backslash, CR and LF.
    EXPECT_EQ(list.substr(0, 5), "C:\\\r\n");
    EXPECT_NE(list.find("C:\\Music\\Jazz\r\n"), std::string::npos);
    EXPECT_NE(list.find("D:\\\r\nD:\\Photos\r\n"), std::string::npos);
    EXPECT_EQ(list.find("Old"), std::string::npos);
}

TEST_F(TForm1ScanTest, AnAllExceptJobStoresItsLettersAndLeavesAHiddenWindowAlone)
{
    startIn(ui.RadioButton4, "d");
    // The typed "d" is stored as "D" here, whereas the append mode keeps the letter's case.
    EXPECT_EQ(form.scans().scanRequest().excluded, "D");
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    form.hide();
    gate.open();
    ASSERT_TRUE(jobEnded());
    EXPECT_TRUE(busyControlsEnabled(true));
    // With the window hidden, the completion clears the busy state but does not switch back to
    // RadioButton1.
    EXPECT_TRUE(ui.RadioButton4->isChecked());
    std::string settings = windir.read("tolmwin.ini");
    // The letters must form the single line between the two section headings.
    EXPECT_NE(settings.find("[lastscan]\r\nD\r\n[lastsearch]"), std::string::npos) << settings;
    EXPECT_EQ(windir.read("tolmwin.dat").find("D:\\"), std::string::npos);
}

TEST_F(TForm1ScanTest, AFailedStoreOfTheLettersIsReportedAndClearsTheBusyState)
{
    startIn(ui.RadioButton4, "q");
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    // The file is removed only once the job is held. Without it, the click on RadioButton4 would
    // already report an error, and the box counted below would not come from the job's store.
    std::remove(windir.file("tolmwin.ini").c_str());
    gate.open();
    ASSERT_TRUE(jobEnded());
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_TRUE(busyControlsEnabled(true));
}

TEST_F(TForm1ScanTest, AppendTakesTheFirstCharacterAsTyped)
{
    windir.write("tolmwin.dat", "C:\\\r\n");
    // Opened ahead of the start, so this job runs through without being held.
    gate.open();
    startIn(ui.RadioButton5, "d:\\");
    // Of "d:\" only the first character counts, and its case carries through to the appended
    // lines, "d:\" and "d:\Photos".
    EXPECT_EQ(form.scans().scanRequest().appendDrive.letter(), 'd');
    ASSERT_TRUE(jobEnded());
    EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\nd:\\\r\nd:\\Photos\r\n");
    EXPECT_TRUE(ui.RadioButton1->isChecked());
}

TEST_F(TForm1ScanTest, ABusyListStopsTheJobWithoutItsCompletion)
{
    // A reader holds the list: the scanner reports it busy.
    windir.write("tolmwin.dat", "C:\\\r\n");
    {
        // The inner block sets how long the reader is held: it lasts until the job has ended and
        // is released before the second request. The gate is still unopened, so the job ends
        // without passing it.
        ListFile reader = ListFile::openForReading(windir.file("tolmwin.dat"));
        startIn(ui.RadioButton5, "D");
        ASSERT_TRUE(jobEnded());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string> { "File Busy !!." });
    EXPECT_TRUE(busyControlsEnabled(true));
    // The mode and the tray text still belong to the stopped job, because the completion that
    // resets them did not run.
    EXPECT_TRUE(ui.RadioButton5->isChecked());
    EXPECT_EQ(form.trayToolTip(), "Tolm Scanning Drive D.");
    EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\n");

    // The stop ends the job's state: the next request starts and completes.
    gate.open();
    // Mode and text were left in place, so a plain press repeats the append of drive D.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(jobEnded());
    EXPECT_TRUE(ui.RadioButton1->isChecked());
}

TEST_F(TForm1ScanTest, AFailedReplacementIsReportedWithItsReasonAndTheCompletionStillRuns)
{
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    startIn(ui.RadioButton8);
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    {
        // An append in progress elsewhere keeps the list from being replaced.
        ListFile append = ListFile::openForAppend(windir.file("tolmwin.dat"));
        // Without a real append handle the replacement would not be blocked, and the rest would
        // test nothing.
        ASSERT_TRUE(append.isOpen());
        gate.open();
        ASSERT_TRUE(jobEnded());
    }
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_NE(messages.boxes()[0].text.find("being appended to"), std::string::npos);
    // Unlike a busy list, a failed replacement still lets the completion run, hence the return to
    // RadioButton1.
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_TRUE(busyControlsEnabled(true));
    EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\nC:\\Old\r\n");
    EXPECT_EQ(windir.read("tolmwin.tmp"), "<missing>") << "the failed run leaves no list behind";
}

// Whatever ends a scan reaches the user with its text: a walk thread that cannot start, and a
// failure of a kind other than a list that cannot be written.
TEST_F(TForm1ScanTest, EveryScanFailureIsReportedWithItsText)
{
    struct Case {
        const char* text;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "Cannot start a thread: Resource temporarily unavailable",
            [this] {
                // Both cases use the same form, so this setting carries over into the second one;
                // the launcher is taken back after each run.
                form.scans().scanner().setWalkThreads(4);
                WorkerPool::setLauncher([](std::function<void()>) -> std::thread {
                    throw std::system_error(
                        std::make_error_code(std::errc::resource_unavailable_try_again));
                });
            } },
        { "Resource temporarily unavailable",
            [this] {
                form.scans().scanner().setStatusCallback([](const std::string&) {
                    throw std::system_error(
                        std::make_error_code(std::errc::resource_unavailable_try_again));
                });
            } },
    };
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    for (const Case& failure : cases) {
        messages.clear();
        failure.arrange();
        startIn(ui.RadioButton8);
        ASSERT_TRUE(jobEnded());
        // The launcher is set through the class, not through this form, so it is removed before
        // the size check, whose failure would leave the test at once.
        WorkerPool::setLauncher(nullptr);
        ASSERT_EQ(messages.boxes().size(), 1u) << failure.text;
        EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
        EXPECT_EQ(messages.boxes()[0].text, failure.text);
        EXPECT_TRUE(busyControlsEnabled(true));
        EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\nC:\\Old\r\n");
        EXPECT_EQ(windir.read("tolmwin.tmp"), "<missing>");
    }
}

TEST_F(TForm1ScanTest, AppendingWithoutAListIsAnErrorNotFileBusy)
{
    gate.open();
    startIn(ui.RadioButton5, "D");
    ASSERT_TRUE(jobEnded());
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_NE(messages.boxes()[0].text.find("No such file"), std::string::npos)
        << messages.boxes()[0].text;
    EXPECT_TRUE(busyControlsEnabled(true));
    // A failed append must not create the list.
    EXPECT_EQ(windir.read("tolmwin.dat"), "<missing>");
}

TEST_F(TForm1ScanTest, ClosingTheWindowStopsARunningJobAndKeepsTheList)
{
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    startIn(ui.RadioButton8);
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    QSignalSpy closed(&form, &TForm1::closed);
    form.close();
    EXPECT_EQ(closed.count(), 1);
    // The gate was not opened, so close() itself has to end the held job before it returns.
    EXPECT_EQ(form.scans().WinThread2->ThreadCount(), 0);
    EXPECT_EQ(windir.read("tolmwin.dat"), "C:\\\r\nC:\\Old\r\n");
    // Stopped jobs have no completion.
    QTest::qWait(10);
    EXPECT_TRUE(ui.RadioButton8->isChecked());
}

} // namespace

namespace {

TEST_F(TForm1ScanTest, AJobsStatusNeverOverwritesANewerTextOrANote)
{
    // Joining makes sure the call has been made from the other thread before going on; the text
    // appears once the window's thread processes events.
    auto fromJob = [this](const char* text) {
        std::thread job([this, text] { form.setStatusText(text); });
        job.join();
    };
    fromJob("C:\\Music");
    QApplication::processEvents();
    EXPECT_EQ(form.statusText(), QStringLiteral("C:\\Music"));

    // Sent before the window's own text, shown after it: dropped.
    fromJob("C:\\Stale");
    ui.RadioButton8->click();
    QApplication::processEvents();
    EXPECT_EQ(form.statusText().toStdString(), " Press start to scan ONLY drive C.");

    // The job waits at its first folder; the refusal's note keeps the status line a while.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    // The first press starts the job and the second is refused, which puts up the note.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    fromJob("C:\\Music\\Jazz");
    QApplication::processEvents();
    EXPECT_EQ(form.statusText().toStdString(), TForm1::scanRunningNote);
    gate.open();
    ASSERT_TRUE(jobEnded());
}

} // namespace

TEST_F(TForm1ScanTest, TheWindowsScansReadTheExclusionFileOnceAtTheirStartAndSayAProblemOnce)
{
    windir.write("tolmwin.exclude", "Jazz\na/b\n");
    startIn(ui.RadioButton7);
    ASSERT_TRUE(processUntil([this] { return gate.reached(); }));
    windir.write("tolmwin.exclude", "Photos\n"); // for the next run, not this one
    gate.open();
    ASSERT_TRUE(jobEnded());
    std::string list = windir.read("tolmwin.dat");
    EXPECT_NE(list.find("C:\\Music\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("Jazz"), std::string::npos) << list;
    EXPECT_NE(list.find("D:\\Photos\r\n"), std::string::npos) << list;
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Information);
    EXPECT_NE(messages.boxes()[0].text.find("tolmwin.exclude:2: "), std::string::npos);

    windir.write("tolmwin.exclude", "Photos\na/b\n");
    startIn(ui.RadioButton5, "D");
    ASSERT_TRUE(jobEnded());
    list = windir.read("tolmwin.dat");
    // The last "D:\" must be the bare root. Had Photos been appended, or nothing at all, the tail
    // would read "D:\Photos" instead.
    EXPECT_EQ(list.substr(list.rfind("D:\\")), "D:\\\r\n") << "the append left Photos out";
    // The boxes were not cleared between the runs, so a count of one means that the second run
    // added none for the same "a/b" line.
    EXPECT_EQ(messages.boxes().size(), 1u) << "a problem already said is not said again";
}
