#include "FolderMatchList.h"
#include "MainWindowFixture.h"
#include "OpenFolderLookup.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

using namespace tolm;

namespace {

// A match query with answers set per text. The query for one text may be held: it runs until it
// is told to stop.
class FakeMatches {
public:
    // Shared: the worker's thread may still run a query while the fixture goes.
    static MatchQuery query(const std::shared_ptr<FakeMatches>& fake)
    {
        // The lambda holds its own share of the fake, so the object lives as long as the query can
        // be called.
        return [fake](const std::string& text, std::size_t limit, std::stop_token stop) {
            return fake->run(text, limit, stop);
        };
    }

    MatchAnswer run(const std::string& text, std::size_t limit, const std::stop_token& stop)
    {
        // The text is recorded before the query is held, so a test can wait for asked() to learn
        // that the search is running. The wait below gives up the lock while it sleeps, which lets
        // asked() and the other readers in meanwhile.
        std::unique_lock lock(m_mutex);
        m_asked.push_back(text);
        m_limits.push_back(limit);
        if (text == m_gated) {
            // Nothing notifies m_changed; the wait is a sleep of 5 ms between looks at the stop
            // token.
            while (!stop.stop_requested())
                m_changed.wait_for(lock, std::chrono::milliseconds(5));
            m_gatedStopped = true;
        }
        // A held query still returns its answer after the stop, so a test can see whether the
        // window drops a late one. A text without an answer gets an empty MatchAnswer.
        auto found = m_answers.find(text);
        return found == m_answers.end() ? MatchAnswer {} : found->second;
    }

    void answer(const std::string& text, std::vector<std::string> lines,
        std::optional<std::size_t> total = {})
    {
        std::lock_guard lock(m_mutex);
        m_answers[text] = MatchAnswer { false, std::move(lines), total };
    }
    void gate(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_gated = text;
    }
    std::vector<std::string> asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    std::vector<std::size_t> limits()
    {
        std::lock_guard lock(m_mutex);
        return m_limits;
    }
    bool gatedStopped()
    {
        std::lock_guard lock(m_mutex);
        return m_gatedStopped;
    }

private:
    // Guards all the fields below, which the test and the queries share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, MatchAnswer> m_answers;
    std::vector<std::string> m_asked;
    std::vector<std::size_t> m_limits;
    std::string m_gated;
    bool m_gatedStopped = false;
};

class TForm1MatchTest : public MainWindowFixture {
protected:
    TForm1MatchTest()
    {
        // The fake is in place before SetUp shows the window, so no typing can reach the real
        // search.
        form.setMatchQuery(FakeMatches::query(fake));
        windir.dir.mkdirs("c/TEMP");
        windir.dir.mkdirs("d/TEMP");
        // Start does its own lookup in this file and does not ask the fake. The list, the folders
        // made above and the fake's answer for "temp" have to agree for both ways to open the same
        // folders.
        windir.write("tolmwin.dat", list);
        fake->answer("temp", { "C:\\TEMP", "D:\\TEMP" });
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        matches = form.matchList();
        ASSERT_NE(matches, nullptr);
    }

    QLineEdit* field() { return ui.ComboBox1->lineEdit(); }
    // Key clicks count as editing by the user, which a text set by the program does not; the list
    // follows only the former.
    void type(const char* text) { QTest::keyClicks(field(), QString::fromUtf8(text)); }
    void key(Qt::Key key) { QTest::keyClick(field(), key); }
    bool listShown() const { return !matches->isHidden(); }
    bool waitForList()
    {
        return QTest::qWaitFor([this] { return listShown(); });
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < matches->count(); ++row)
            texts << matches->item(row)->text();
        return texts;
    }

    // The lines end in CR LF, and each folder comes after its parent.
    static constexpr const char* list = "C:\\\r\nC:\\TEMP\r\nD:\\\r\nD:\\TEMP\r\n";
    std::shared_ptr<FakeMatches> fake = std::make_shared<FakeMatches>();
    FolderMatchList* matches = nullptr;
};

TEST_F(TForm1MatchTest, TypingShowsTheMatchesUnderTheFieldAndChangesNothing)
{
    const std::string settings = windir.read("tolmwin.ini");
    type("temp");
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(rows(), (QStringList { "C:\\TEMP", "D:\\TEMP" }));
    EXPECT_EQ(fake->limits().back(), FolderMatchList::Limit + 1); // one more tells of more
    EXPECT_EQ(matches->currentRow(), -1);
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("temp"));
    EXPECT_TRUE(field()->hasFocus());
    // A window of its own against the main window's lower edge, in line with the field: it
    // covers none of the window's controls.
    EXPECT_TRUE(matches->isWindow());
    const QRect outer = form.frameGeometry();
    EXPECT_EQ(matches->geometry().top(), outer.bottom() + 1);
    EXPECT_EQ(matches->geometry().left(), form.mapToGlobal(ui.ComboBox1->pos()).x());
    EXPECT_EQ(matches->width(), ui.ComboBox1->width());
    EXPECT_FALSE(matches->geometry().intersects(outer));
    // Nothing is written while typing, and the list is not searched on the main thread.
    EXPECT_EQ(windir.read("tolmwin.ini"), settings);
    EXPECT_EQ(windir.read("tolmwin.dat"), list);
    EXPECT_TRUE(commands.calls().empty());
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TForm1MatchTest, ANewerTextDropsTheOlderSearch)
{
    fake->gate("te");
    fake->answer("te", { "C:\\TE" });
    type("te");
    // The first query must be running before more is typed. Otherwise "mp" would fall into the
    // same pause and "te" would not be asked at all.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return fake->asked() == std::vector<std::string> { "te" }; }));
    // The window goes on while the older search hangs, and the newer text stops it.
    type("mp");
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("temp"));
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(rows(), (QStringList { "C:\\TEMP", "D:\\TEMP" }));
    EXPECT_TRUE(fake->gatedStopped());
    // There is no query for "tem": letters typed within one pause lead to a single search for the
    // final text.
    EXPECT_EQ(fake->asked(), (std::vector<std::string> { "te", "temp" }));
    QTest::qWait(FolderMatchList::PauseMs); // whatever the older search sent has arrived
    EXPECT_EQ(rows(), (QStringList { "C:\\TEMP", "D:\\TEMP" }));
}

TEST_F(TForm1MatchTest, DownDownEnterOpensTheSecondMatchTheExplorerWayWhenChecked)
{
    ui.CheckBox1->click();
    type("temp");
    ASSERT_TRUE(waitForList());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down); // the last stays current
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    // The current row went from -1 to 0, 1, 1, 0 and 1, so the keys neither leave the list at its
    // end nor wrap round.
    EXPECT_EQ(matches->currentRow(), 1);
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("temp"));
    key(Qt::Key_Return);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer /e,D:\\TEMP" });
    // The folder that was picked becomes the cursor, while the recent entries get the text that
    // was typed.
    EXPECT_EQ(SettingsFile(windir.file("tolmwin.ini")).readCursor(), "D:\\TEMP");
    EXPECT_EQ(ui.ComboBox1->itemText(0), QStringLiteral("temp"));
}

TEST_F(TForm1MatchTest, AClickOnAMatchOpensIt)
{
    type("temp");
    ASSERT_TRUE(waitForList());
    // An item view takes its mouse events on the viewport, and visualItemRect gives its rectangle
    // in the viewport's coordinates.
    QTest::mouseClick(matches->viewport(), Qt::LeftButton, {},
        matches->visualItemRect(matches->item(1)).center());
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer D:\\TEMP" });
    EXPECT_FALSE(listShown());
}

TEST_F(TForm1MatchTest, AMatchWhoseFolderIsGoneGetsTheInvalidFolderDialog)
{
    // This folder is not created on the scratch drive, so the match is offered but cannot be
    // opened.
    fake->answer("gone", { "C:\\GONE" });
    const std::string settings = windir.read("tolmwin.ini");
    type("gone");
    ASSERT_TRUE(waitForList());
    // The answer has to be scripted before the key, because the box asks for it while the key is
    // being handled.
    messages.scriptAnswer(BoxAnswer::Ignore);
    key(Qt::Key_Down);
    // This is the Enter key of the number pad; the other tests press Return.
    key(Qt::Key_Enter);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Plain);
    EXPECT_EQ(messages.boxes()[0].buttons, BoxButtons::CancelIgnore);
    EXPECT_EQ(messages.texts()[0], OpenFolderLookup::invalidFolderText("C:\\GONE"));
    EXPECT_TRUE(commands.calls().empty());
    EXPECT_EQ(windir.read("tolmwin.ini"), settings);
}

TEST_F(TForm1MatchTest, EnterWithoutMovingIntoTheListIsStart)
{
    type("temp");
    ASSERT_TRUE(waitForList());
    key(Qt::Key_Down);
    key(Qt::Key_Up); // back out into the field
    // Down made row 0 current and Up left it, which gives the Enter key back to Start.
    EXPECT_EQ(matches->currentRow(), -1);
    key(Qt::Key_Return);
    EXPECT_FALSE(listShown());
    // The lookup takes the first exact match in tolmwin.dat and moves its cursor there, so the
    // second Start below finds D:\TEMP.
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer C:\\TEMP" });

    // Start again: the lookup goes on after its cursor, as it always did.
    field()->setText(QStringLiteral("temp"));
    key(Qt::Key_Return);
    EXPECT_EQ(commands.commandLines().back(), "explorer D:\\TEMP");
}

TEST_F(TForm1MatchTest, EscClosesTheListAndASecondEscIsExit)
{
    type("temp");
    ASSERT_TRUE(waitForList());
    // The spy is there before the first key, so that a close at the wrong Esc is counted too.
    QSignalSpy closed(&form, &TForm1::closed);
    key(Qt::Key_Escape);
    EXPECT_FALSE(listShown());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(closed.count(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(TForm1MatchTest, EscCancelsAListOnItsWayAndKeepsTheProgramAndTheText)
{
    QSignalSpy closed(&form, &TForm1::closed);
    // In the pause after typing: no search follows.
    type("temp");
    key(Qt::Key_Escape);
    // Twice the pause is long enough for a search that had not been cancelled to start and be
    // recorded.
    QTest::qWait(2 * FolderMatchList::PauseMs);
    EXPECT_FALSE(listShown());
    EXPECT_TRUE(fake->asked().empty());
    // While the search runs: it is stopped and its answer never shows.
    fake->gate("temps");
    // The field now holds "temps", the text whose query is held.
    type("s");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fake->asked().empty(); }));
    key(Qt::Key_Escape);
    // The flag is set only once the query has seen its stop token, so Esc has reached the search
    // and not just the list.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fake->gatedStopped(); }));
    QTest::qWait(FolderMatchList::PauseMs);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("temps"));
    // Nothing on its way any more: Esc is Exit again.
    key(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(TForm1MatchTest, AListTallerThanItsRoomKeepsShowingWithItsScrollBar)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("C:\\TEMP" + std::to_string(i));
    fake->answer("temp", many);
    // The rows' height is the fonts' and the style's: measured on a first showing of the list.
    type("temp");
    ASSERT_TRUE(waitForList());
    const int row = matches->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    key(Qt::Key_Escape);
    // Five rows from the screen's lower edge: room below for four of the twelve.
    const QRect screen = form.screen()->availableGeometry();
    form.move(form.x(), form.y() + screen.bottom() - 5 * row - form.frameGeometry().bottom());
    key(Qt::Key_Backspace);
    type("p");
    ASSERT_TRUE(waitForList());
    EXPECT_LT(matches->height(), 12 * row);
    EXPECT_LE(matches->geometry().bottom(), screen.bottom());
    QTest::qWait(2 * FolderMatchList::PauseMs);
    EXPECT_TRUE(listShown());
    EXPECT_TRUE(matches->verticalScrollBar()->isVisible());
    EXPECT_FALSE(matches->geometry().intersects(form.frameGeometry()));
}

// Past Rows the list scrolls over all of the matches, and past Limit a last row says how many
// more there are (or only that there are more, when they were not counted); Down goes through
// every match and stops at the last one, Enter and a click as before.
TEST_F(TForm1MatchTest, MoreMatchesThanRowsScrollAndALastRowTellsOfMore)
{
    const QString uncounted = "More than 500 folders match: type more of the name";
    struct Case {
        std::size_t matches;
        bool more;
        std::optional<std::size_t> total;
        QString last;
    } cases[] = {
        { 40, false, {}, "C:\\TEMP39" }, { FolderMatchList::Limit + 1, true, {}, uncounted },
        { FolderMatchList::Limit + 1, true, 1234, "734 more folders match: type more of the name" },
        { FolderMatchList::Limit + 1, true, 501, "1 more folder matches: type more of the name" },
        { FolderMatchList::Limit + 1, true, 480, uncounted }, // the list changed meanwhile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last.toStdString());
        std::vector<std::string> many;
        for (std::size_t i = 0; i < c.matches; ++i)
            many.push_back("C:\\TEMP" + std::to_string(i));
        fake->answer("temp", many, c.total);
        const std::size_t candidates = c.more ? FolderMatchList::Limit : c.matches;
        windir.dir.mkdirs("c/TEMP" + std::to_string(candidates - 1)); // the one that opens
        field()->clear();
        type("temp");
        ASSERT_TRUE(waitForList());
        EXPECT_EQ(matches->candidates().size(), candidates);
        ASSERT_EQ(std::size_t(matches->count()), candidates + (c.more ? 1 : 0));
        EXPECT_EQ(matches->item(matches->count() - 1)->text(), c.last);
        const int row = matches->sizeHintForRow(0);
        EXPECT_EQ(matches->height(), int(FolderMatchList::Rows) * row + 2 * matches->frameWidth());
        EXPECT_TRUE(matches->verticalScrollBar()->isVisible());
        EXPECT_EQ(
            matches->verticalScrollBar()->maximum(), matches->count() - int(FolderMatchList::Rows));

        for (std::size_t i = 0; i < candidates + 3; ++i)
            key(Qt::Key_Down);
        EXPECT_EQ(matches->currentRow(), int(candidates) - 1); // never onto the last row's note
        EXPECT_TRUE(matches->visualItemRect(matches->currentItem())
                        .intersects(matches->viewport()->rect()));
        if (c.more) {
            // A click on the note picks nothing.
            const QPoint note
                = matches->visualItemRect(matches->item(matches->count() - 1)).center();
            QTest::mouseClick(matches->viewport(), Qt::LeftButton, {}, note);
            EXPECT_TRUE(listShown());
        }
        const std::size_t opened = commands.commandLines().size();
        key(Qt::Key_Return);
        ASSERT_EQ(commands.commandLines().size(), opened + 1);
        EXPECT_EQ(
            commands.commandLines().back(), "explorer C:\\TEMP" + std::to_string(candidates - 1));
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TForm1MatchTest, TheRowUnderTheMouseIsTheCurrentOneAndAClickPicksIt)
{
    type("temp");
    ASSERT_TRUE(waitForList());
    const QPoint second = matches->visualItemRect(matches->item(1)).center();
    QTest::mouseMove(matches->viewport(), second);
    // The move alone must make the row current; the click comes afterwards so that it cannot be
    // the cause.
    ASSERT_TRUE(QTest::qWaitFor([this] { return matches->currentRow() == 1; }));
    QTest::mouseClick(matches->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(commands.commandLines().back(), "explorer D:\\TEMP");
}

TEST_F(TForm1MatchTest, NoListForAnEmptyTextAnotherModeOrTheRecentFolders)
{
    // Emptied while the list shows.
    type("temp");
    ASSERT_TRUE(waitForList());
    field()->selectAll();
    // The text goes in one edit, and the list has to be hidden at once, without waiting for a
    // pause.
    key(Qt::Key_Backspace);
    EXPECT_FALSE(listShown());

    // Another mode chosen while the pause runs: no search at all.
    const size_t asked = fake->asked().size();
    // The mode changes right after the last letter, before the pause can end. The number of
    // queries from before shows that none was sent.
    type("temp");
    ui.RadioButton3->click();
    QTest::qWait(2 * FolderMatchList::PauseMs);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(fake->asked().size(), asked);

    // Typing in the Find Files mode.
    type("temp");
    QTest::qWait(2 * FolderMatchList::PauseMs);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(fake->asked().size(), asked);

    // The recent-folders drop-down closes the list and keeps it away.
    ui.RadioButton1->click();
    // The rest of the earlier typing is cleared, because the fake has matches for "temp" alone.
    field()->clear();
    type("temp");
    ASSERT_TRUE(waitForList());
    ui.ComboBox1->showPopup();
    EXPECT_FALSE(listShown());
    ui.ComboBox1->hidePopup();
}

TEST_F(TForm1MatchTest, TextsTheWindowSetsShowNoList)
{
    // The text is one the fake has matches for, so an empty list can only mean that no search was
    // made.
    ui.ComboBox1->setEditText(QStringLiteral("temp"));
    form.RadioButton1Click();
    QTest::qWait(2 * FolderMatchList::PauseMs);
    EXPECT_FALSE(listShown());
    EXPECT_TRUE(fake->asked().empty());
}

TEST_F(TForm1MatchTest, TheListIsNamedAndItsCurrentMatchIsTheFocusedOne)
{
    type("temp");
    ASSERT_TRUE(waitForList());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(matches);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Matching folders"));
    EXPECT_EQ(list->childCount(), 2);
    QAccessibleInterface* second = list->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("D:\\TEMP"));
    // The keyboard focus stays in the field while the keys move through the list. The current row
    // has to report itself as focused, so that a screen reader follows it.
    EXPECT_TRUE(second->state().focused);
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(list->child(0)->state().focused);
}

} // namespace

namespace {

// The window's own search of a directory list.
class TForm1ListMatchTest : public MainWindowFixture {
protected:
    TForm1ListMatchTest()
    {
        // Making c/TEMP/old makes c/TEMP too, so the folders in the list below exist on the
        // scratch drives.
        for (const char* folder : { "c/TEMP/old", "c/TEMPFILES", "d/TEMP" })
            windir.dir.mkdirs(folder);
        windir.write("tolmwin.dat",
            "C:\\\r\nC:\\TEMP\r\nC:\\TEMP\\old\r\nC:\\TEMPFILES\r\nD:\\\r\nD:\\TEMP\r\n");
    }

    QLineEdit* field() { return ui.ComboBox1->lineEdit(); }
    FolderMatchList* matches() { return form.matchList(); }
    // Types text into an empty field and waits for the search's answer.
    void typeAndWait(const char* text)
    {
        // The spy is connected before the first key so that a quick answer is not missed. The
        // signal comes for an empty result as well, which lets the tests without matches wait in
        // the same way.
        QSignalSpy answered(matches()->worker(), &MatchWorker::answered);
        field()->clear();
        QTest::keyClicks(field(), QString::fromUtf8(text));
        ASSERT_TRUE(answered.wait(5000));
    }
    std::vector<std::string> shown()
    {
        // A hidden list counts as empty, whatever candidates it still holds from an earlier
        // search.
        return matches()->isHidden() ? std::vector<std::string> {} : matches()->candidates();
    }
    void start() { QTest::mouseClick(ui.Button1, Qt::LeftButton); }
};

TEST_F(TForm1ListMatchTest, TheMatchesComeInTheOrderStartOpensThem)
{
    typeAndWait("temp");
    // Folders named just like the text come first, on both drives, then the name that begins with
    // it, then the folder that merely lies inside a match. Upper and lower case are not told
    // apart.
    EXPECT_EQ(shown(),
        (std::vector<std::string> { "C:\\TEMP", "D:\\TEMP", "C:\\TEMPFILES", "C:\\TEMP\\old" }));
    EXPECT_EQ(matches()->item(0)->text(), QStringLiteral("C:\\TEMP"));

    // After a Start the order begins after the folder it opened.
    start();
    ASSERT_EQ(commands.commandLines(), std::vector<std::string> { "explorer C:\\TEMP" });
    typeAndWait("temp");
    // The cursor is on C:\TEMP, so D:\TEMP moves ahead of it. Only the exact names change places;
    // the weaker matches stay behind them.
    EXPECT_EQ(shown(),
        (std::vector<std::string> { "D:\\TEMP", "C:\\TEMP", "C:\\TEMPFILES", "C:\\TEMP\\old" }));

    // A text with a backslash matches whole paths only.
    typeAndWait("temp\\o");
    EXPECT_EQ(shown(), std::vector<std::string> { "C:\\TEMP\\old" });
}

TEST_F(TForm1ListMatchTest, EnterOnTheFirstMatchDoesWhatStartDoes)
{
    start(); // with no text: refused
    field()->setText(QStringLiteral("temp"));
    start(); // C:\TEMP, the cursor now
    // The settings are kept with the cursor on C:\TEMP, so that both ways of opening can begin
    // from the same state.
    const std::string before = windir.read("tolmwin.ini");
    commands.clear();
    field()->setText(QStringLiteral("temp"));
    start();
    const std::vector<RecordingCommandLine::Call> started = commands.calls();
    const std::string afterStart = windir.read("tolmwin.ini");
    ASSERT_EQ(commands.commandLines(), std::vector<std::string> { "explorer D:\\TEMP" });

    // Putting the file back undoes the second Start, and the next match is D:\TEMP again.
    windir.write("tolmwin.ini", before);
    commands.clear();
    form.RadioButton1Click(); // the recent folders as they were
    typeAndWait("temp");
    ASSERT_FALSE(shown().empty());
    // One Down makes the first row current, so Return opens a match here and is not Start.
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(commands.calls(), started);
    EXPECT_EQ(windir.read("tolmwin.ini"), afterStart);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ui.ComboBox1->itemText(0), QStringLiteral("temp"));
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("temp"));
    // The one message comes from the Start without text at the top; neither way of opening added
    // another.
    EXPECT_EQ(messages.texts(), std::vector<std::string> { "Enter folder to open first" });
}

TEST_F(TForm1ListMatchTest, NoListWithoutADirectoryListOrAMatch)
{
    typeAndWait("xyz");
    EXPECT_TRUE(shown().empty());

    // Typing without a directory list stays silent. The message checked below comes from Start
    // alone.
    std::remove(windir.file("tolmwin.dat").c_str());
    typeAndWait("temp");
    EXPECT_TRUE(shown().empty());
    start();
    EXPECT_EQ(messages.texts(), std::vector<std::string> { "You must scan your drives first " });
}

// The last row's number is the list's count of the lines that match, less the rows shown.
TEST_F(TForm1ListMatchTest, TheLastRowSaysHowManyMoreOfTheListMatch)
{
    std::string list = "C:\\\r\nC:\\OTHER\r\n";
    for (int i = 0; i < 537; ++i)
        list += "C:\\TEMP" + std::to_string(i) + "\r\nC:\\X" + std::to_string(i) + "\r\n";
    windir.write("tolmwin.dat", list);
    typeAndWait("temp");
    ASSERT_EQ(shown().size(), FolderMatchList::Limit);
    EXPECT_EQ(matches()->item(matches()->count() - 1)->text(),
        QStringLiteral("37 more folders match: type more of the name"));
}

} // namespace
