/*
 * Checks that copying an entry of the results list puts its host path on the clipboard, by key and
 * by menu action. Entries go in through the find sink and appear after a flush; the form then
 * turns the current one into a path with the callback set here, which looks up the drive map.
 */
#include "TForm5.h"

#include "DriveMap.h"
#include "FindEntryPath.h"
#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "FindSink.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

// Ctrl+C and "Copy Path" put the current entry's host path on the clipboard, never the entry in
// the list's drive-letter form, and run no command.
class TForm5CopyPathTest : public ::testing::Test {
protected:
    TForm5CopyPathTest()
    {
        drives.set('C', "/srv/c drive");
        TForm5::MainWindowSide mainWindowSide;
        mainWindowSide.hostPathOf
            = [this](const std::string& entry) { return FindEntryPath::hostPath(drives, entry); };
        form.setMainWindowSide(mainWindowSide);
        // The clipboard is shared by the whole process, so a known text is set for each test;
        // finding it unchanged proves that nothing was copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // After the window is shown, which empties the list.
    void addEntries()
    {
        // The second name holds spaces, quotes and a dollar sign, which must arrive as they are,
        // with no shell quoting added.
        for (const char* entry : { "C:\\AUTOEXEC.BAT", "C:\\Music\\a 'b' $(c).mp3" })
            form.findSink().addResult(entry);
        form.flushFindUpdates();
    }

    QAction* copyPathAction() const
    {
        for (QAction* action : form.ListBox1->actions()) {
            if (action->text() == QStringLiteral("Copy Path"))
                return action;
        }
        return nullptr;
    }

    DriveMap drives;
    RecordingCommandLine commands;
    RecordingMessageBox boxes;
    TForm5 form { commands, boxes };
};

} // namespace

TEST_F(TForm5CopyPathTest, CtrlCCopiesTheCurrentEntrysHostPath)
{
    form.show();
    addEntries();
    form.ListBox1->setFocus();
    // For this row "C:" becomes "/srv/c drive" and the backslashes become slashes. Copying row 0
    // afterwards must replace that text.
    form.ListBox1->setCurrentIndex(form.results->index(1));
    QTest::keyClick(form.ListBox1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(), QStringLiteral("/srv/c drive/Music/a 'b' $(c).mp3"));
    form.ListBox1->setCurrentIndex(form.results->index(0));
    QTest::keyClick(form.ListBox1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/srv/c drive/AUTOEXEC.BAT"));
    EXPECT_TRUE(commands.commandLines().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(TForm5CopyPathTest, TheContextMenuEntryDoesTheSame)
{
    addEntries();
    // With this policy Qt builds the context menu from the list's own actions, which is where
    // copyPathAction looks.
    EXPECT_EQ(form.ListBox1->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = copyPathAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QKeySequence::Copy));
    action->trigger(); // no current entry: nothing is copied
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    form.ListBox1->setCurrentIndex(form.results->index(0));
    action->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/srv/c drive/AUTOEXEC.BAT"));
}
