#include "TScanSetup.h"
#include "ExclusionRules.h"
#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "ReportedError.h"
#include "SettingsFile.h"
#include "TExcludedFolders.h"
#include "TrayMode.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tolm;

namespace {

class ScanSetupTest : public MainWindowFixture {
protected:
    // Puts the dialog under test in the last of the tray's five window places; the other four stay
    // null.
    ScanSetupTest() { form.Tray->setWindows({ nullptr, nullptr, nullptr, nullptr, &m_dialog }); }

    SettingsFile settings() const { return SettingsFile(windir.file("tolmwin.ini")); }

    // A valid settings file with the given last-scan letters and lines 13 to 15.
    void writeSettings(
        const char* lastScan, const char* section, const char* exclusions, const char* delay) const
    {
        SettingsFile::Lines lines = SettingsFile::freshLines();
        lines[4] = lastScan;
        lines[12] = section;
        lines[13] = exclusions;
        lines[14] = delay;
        settings().writeLines(lines);
    }

    std::string fileBytes() const { return windir.read("tolmwin.ini"); }

    // Types both fields and presses Ok.
    void ok(const char* exclusions, const char* delay)
    {
        // The dialog has to be shown before this: show() fills both fields from the file and would
        // overwrite what was typed.
        m_dialog.Edit1->setText(QString::fromLatin1(exclusions));
        m_dialog.Edit2->setText(QString::fromLatin1(delay));
        QTest::mouseClick(m_dialog.Button2, Qt::LeftButton);
    }

    TScanSetup m_dialog { form };
};

// The widget that Tab moves to from w.
QWidget* nextTabStop(QWidget* w)
{
    // Steps over widgets that Tab does not stop at, and ends at w itself if there is no other
    // stop, so the loop finishes in any window.
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

// Stored values are shown under an autoscan section: "de" and "30" in the second case. Under
// "[other]" the same values are passed over for the last scan's letters, "FG", and a delay of 45.
// The third case, with both lines empty, ends with the same two fallbacks, and the first has no
// letters to fall back on, so Edit1 stays empty.
TEST_F(ScanSetupTest, ShowsStoredValuesOrFallbacks)
{
    struct Case {
        const char *lastScan, *section, *exclusions, *delay;
        const char *shownExclusions, *shownDelay;
    } cases[] = {
        { "", "[autoscan]", "", "", "", "45" }, // a new settings file
        { "FG", "[autoscan]", "de", "30", "de", "30" },
        { "FG", "[Autoscan]", "", "", "FG", "45" },
        { "FG", "[other]", "de", "30", "FG", "45" },
    };
    for (const Case& c : cases) {
        writeSettings(c.lastScan, c.section, c.exclusions, c.delay);
        m_dialog.show();
        EXPECT_EQ(m_dialog.Edit1->text().toStdString(), c.shownExclusions) << c.section;
        EXPECT_EQ(m_dialog.Edit2->text().toStdString(), c.shownDelay) << c.section;
        // The delay has the focus with its text selected, so typing replaces it at once.
        EXPECT_EQ(m_dialog.focusWidget(), m_dialog.Edit2);
        EXPECT_EQ(m_dialog.Edit2->selectedText(), m_dialog.Edit2->text());
        m_dialog.hide();
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(ScanSetupTest, ReadsAtMost260BytesOfALine)
{
    // Of the 300 sevens, the first 260 reach the field and the rest is dropped without a message.
    std::string longDelay(300, '7');
    writeSettings("", "[autoscan]", "", longDelay.c_str());
    m_dialog.show();
    EXPECT_EQ(m_dialog.Edit2->text().toStdString(), longDelay.substr(0, 260));
}

TEST_F(ScanSetupTest, OkStoresTheFieldsAsTypedUnderAnAutoscanSection)
{
    writeSettings("FG", "[autoscan]", "", "");
    m_dialog.show();
    m_dialog.Edit1->setText("fg");
    m_dialog.Edit2->setText("abc");
    QTest::mouseClick(m_dialog.Button2, Qt::LeftButton);

    SettingsFile::Lines lines = settings().readLines(SettingsFile::NoLimit);
    EXPECT_EQ(lines[4], "FG");
    EXPECT_EQ(lines[12], "[Autoscan]");
    EXPECT_EQ(lines[13], "fg");
    EXPECT_EQ(lines[14], "abc");
    EXPECT_TRUE(ui.CheckBox2->isChecked());
}

// One run, in order: the timer keeps the interval that a case leaves.
TEST_F(ScanSetupTest, OkHandsOverToTheExitOperation)
{
    // The interval is the delay in milliseconds: 20 minutes give 20 * 60000 = 1200000. A delay of
    // 5 gives 600000, ten minutes and not five. The cases "" and "abc" both show 1800000, half an
    // hour.
    struct Case {
        bool fromTray; // the main window hidden when Ok is pressed
        const char* delay;
        int interval;
        bool windowVisible;
        bool dialogVisible;
        const char* error;
    } cases[] = {
        { false, "", 1800000, true, false, nullptr }, // no delay: the dialog itself, then closed
        { false, "abc", 1800000, true, true, "'abc'" },
        { false, "5", 600000, false, false, nullptr },
        { true, "20", 1200000, false, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        messages.clear();
        // Unchecked before each case, so that the check below proves what this Ok did and not the
        // one before.
        ui.CheckBox2->setChecked(false);
        form.setVisible(!c.fromTray);
        m_dialog.show();
        ok("fg", c.delay);
        // Holds for "abc" too: the text is stored before the attempt to read it as a number fails.
        // That failure leaves the dialog open, with the error quoting the text.
        EXPECT_EQ(settings().readLine(SettingsFile::DelayLine, SettingsFile::NoLimit), c.delay);
        EXPECT_TRUE(ui.CheckBox2->isChecked());
        EXPECT_TRUE(form.Tray->TrayIcon1->Active());
        EXPECT_TRUE(form.Tray->Timer1->Enabled());
        EXPECT_EQ(form.Tray->Timer1->Interval(), c.interval);
        EXPECT_EQ(form.isVisible(), c.windowVisible);
        EXPECT_EQ(m_dialog.isVisible(), c.dialogVisible);
        EXPECT_TRUE(reportedError(messages, c.error));
        m_dialog.hide();
    }
}

TEST_F(ScanSetupTest, CancelAndTheCloseBoxLeaveTheFileAlone)
{
    writeSettings("", "[autoscan]", "de", "30");
    const std::string before = fileBytes();
    for (bool closeBox : { false, true }) {
        m_dialog.show();
        m_dialog.Edit1->setText("xyz");
        m_dialog.Edit2->setText("99");
        if (closeBox)
            m_dialog.close();
        else
            QTest::mouseClick(m_dialog.Button1, Qt::LeftButton);
        EXPECT_FALSE(m_dialog.isVisible());
        // Compared byte for byte, so writing the same values back in another form would also be
        // noticed.
        EXPECT_EQ(fileBytes(), before);

        m_dialog.show(); // what was typed is gone
        EXPECT_EQ(m_dialog.Edit1->text(), "de");
        EXPECT_EQ(m_dialog.Edit2->text(), "30");
        m_dialog.hide();
    }
    EXPECT_FALSE(ui.CheckBox2->isChecked());
}

TEST_F(ScanSetupTest, EscPressesNothing)
{
    writeSettings("", "[autoscan]", "de", "30");
    const std::string before = fileBytes();
    m_dialog.show();
    // Unlike the results window, where Esc acts as Close, this dialog stays open and the file is
    // untouched.
    QTest::keyClick(m_dialog.Edit2, Qt::Key_Escape);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(ScanSetupTest, MissingSettingsFileIsReported)
{
    std::remove(windir.file("tolmwin.ini").c_str());
    m_dialog.show();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);

    // Ok reads the file itself and does not rely on what show() found, so its failure brings a
    // second box. It stops there, before CheckBox2 is checked.
    QTest::mouseClick(m_dialog.Button2, Qt::LeftButton);
    EXPECT_EQ(messages.boxes().size(), 2u);
    EXPECT_TRUE(m_dialog.isVisible()); // Ok stopped at the failed read
    EXPECT_FALSE(ui.CheckBox2->isChecked());
}

TEST_F(ScanSetupTest, HelpShowsTheHelpWindowAndTabOrderIsFixed)
{
    int helpShown = 0;
    m_dialog.setShowHelp([&] { ++helpShown; });
    writeSettings("", "[autoscan]", "", "");
    m_dialog.show();
    QTest::mouseClick(m_dialog.Button3, Qt::LeftButton);
    EXPECT_EQ(helpShown, 1);
    EXPECT_TRUE(m_dialog.isVisible());

    // Button1 stands at both ends to check that the order closes into a ring.
    QWidget* expected[] = { m_dialog.Button1, m_dialog.Button2, m_dialog.Edit1, m_dialog.Edit2,
        m_dialog.Button3, m_dialog.Button4, m_dialog.Button1 };
    for (size_t i = 1; i < std::size(expected); ++i)
        EXPECT_EQ(nextTabStop(expected[i - 1]), expected[i]) << i;
}

TEST_F(ScanSetupTest, TheExcludedFoldersRowAddsToTheDialogAndMovesNothing)
{
    EXPECT_EQ(m_dialog.size(), QSize(196, 200));
    EXPECT_EQ(m_dialog.Button4->text(), "Excluded &Folders...");
    EXPECT_EQ(m_dialog.Button4->geometry(), QRect(16, 168, 163, 25));
    // Button2 covers 136 to 160 and the new row starts at 168; with a height of 25 it ends at 192,
    // inside the dialog's 200.
    EXPECT_GE(m_dialog.Button4->geometry().top(), m_dialog.Button2->geometry().bottom());
    EXPECT_EQ(m_dialog.Label1->text(), "Drives to exclude in disk scan:");
    EXPECT_EQ(m_dialog.Edit1->geometry(), QRect(8, 24, 177, 21));
    EXPECT_EQ(m_dialog.Edit2->geometry(), QRect(8, 72, 177, 21));
    EXPECT_EQ(m_dialog.Button1->geometry(), QRect(16, 136, 41, 25));
    EXPECT_EQ(m_dialog.Button3->geometry(), QRect(64, 136, 67, 25));
    EXPECT_EQ(m_dialog.Button2->geometry(), QRect(136, 136, 43, 25));
    EXPECT_TRUE(m_dialog.Button2->isDefault());
}

TEST_F(ScanSetupTest, TheExcludedFoldersEditorWritesTheFileWholeOnOkAndNothingOnCancel)
{
    writeSettings("FG", "[autoscan]", "de", "30");
    const std::string settingsBefore = fileBytes();
    const std::string file = windir.file("tolmwin.exclude");
    TExcludedFolders& editor = *m_dialog.ExcludedFolders;
    m_dialog.show();
    auto open = [&] {
        QTest::mouseClick(m_dialog.Button4, Qt::LeftButton);
        EXPECT_TRUE(editor.isVisible());
    };

    // No file yet: nothing to show; the defaults stand before every file, as the hint says.
    open();
    EXPECT_EQ(editor.Label1->text().toStdString(), TExcludedFolders::hint);
    for (const std::string& line : ExclusionRules::defaultLines())
        EXPECT_NE(editor.Label1->text().indexOf(QString::fromStdString(line)), -1) << line;
    EXPECT_EQ(editor.Memo1->toPlainText(), "");
    editor.Memo1->selectAll();
    QTest::keyClicks(editor.Memo1, "node_modules");
    QTest::mouseClick(editor.Button1, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(test::fileExists(file)) << "Cancel writes nothing";

    // Typed lines, each one an entry, the last without its line end.
    open();
    editor.Memo1->selectAll();
    QTest::keyClicks(editor.Memo1, "node_modules");
    QTest::keyClick(editor.Memo1, Qt::Key_Return);
    QTest::keyClicks(editor.Memo1, "!.config");
    QTest::keyClick(editor.Memo1, Qt::Key_Return);
    QTest::keyClicks(editor.Memo1, "/srv/backup");
    QTest::mouseClick(editor.Button2, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(windir.read("tolmwin.exclude"), "node_modules\n!.config\n/srv/backup\n");
    EXPECT_TRUE(m_dialog.isVisible()) << "the scan setup goes on";
    EXPECT_EQ(fileBytes(), settingsBefore);

    // The file is replaced, never rewritten in place: a reader of the old one reads it whole.
    const int before = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    open();
    EXPECT_EQ(editor.Memo1->toPlainText(), "node_modules\n!.config\n/srv/backup");
    editor.Memo1->setPlainText("# nothing left out\n");
    QTest::mouseClick(editor.Button2, Qt::LeftButton);
    EXPECT_EQ(windir.read("tolmwin.exclude"), "# nothing left out\n");
    char old[64] = {};
    EXPECT_EQ(::read(before, old, sizeof old - 1), 34);
    EXPECT_STREQ(old, "node_modules\n!.config\n/srv/backup\n");
    ::close(before);

    // The close box is Cancel too.
    open();
    editor.Memo1->setPlainText("changed");
    editor.close();
    EXPECT_EQ(windir.read("tolmwin.exclude"), "# nothing left out\n");
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(ScanSetupTest, AFailedWriteOfTheExclusionsIsReportedAndLeavesTheOldFileWhole)
{
    writeSettings("", "[autoscan]", "", "");
    windir.write("tolmwin.exclude", "old\n");
    TExcludedFolders& editor = *m_dialog.ExcludedFolders;
    m_dialog.show();
    QTest::mouseClick(m_dialog.Button4, Qt::LeftButton);
    editor.Memo1->setPlainText(QString(200, QLatin1Char('x')));
    {
        // The 200 letters pass the limit of 100, so the write fails partway. The block lifts the
        // limit again before the checks. The old file can survive this only if the new text does
        // not go into it directly.
        test::FileSizeLimit limit(100); // as a full disk would
        QTest::mouseClick(editor.Button2, Qt::LeftButton);
    }
    EXPECT_TRUE(reportedError(messages, "tolmwin.exclude"));
    EXPECT_TRUE(editor.isVisible()) << "what was typed is not lost";
    EXPECT_EQ(windir.read("tolmwin.exclude"), "old\n");
}

TEST_F(ScanSetupTest, AnUnreadableExclusionFileIsReportedAndCannotBeOverwrittenFromTheEditor)
{
    writeSettings("", "[autoscan]", "", "");
    // A directory of that name exists but cannot be read as a file, which is not the same as no
    // file, where the defaults are shown.
    windir.dir.mkdirs("win/tolmwin.exclude");
    m_dialog.show();
    QTest::mouseClick(m_dialog.Button4, Qt::LeftButton);
    EXPECT_TRUE(reportedError(messages, "tolmwin.exclude"));
    // With Ok disabled, the editor's text cannot replace entries that were never loaded into it.
    EXPECT_FALSE(m_dialog.ExcludedFolders->Button2->isEnabled());
}
