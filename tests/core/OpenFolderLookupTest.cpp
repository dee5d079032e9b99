/*
 * Runs a folder lookup against a list file and a settings file in a scratch directory and checks
 * what it opened, which boxes it showed and what it stored. A test puts the list in place, may set
 * the cursor, runs the lookup, then compares the recorded command lines, the box texts and the
 * settings. The cursor in the settings file is the state that passes from one lookup to the next,
 * so the order of lookups within a test matters. Some tests change the list from inside a dialog,
 * to pin down when the search opens the file again.
 */
#include "OpenFolderLookup.h"
#include "AtomicFile.h"
#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "ListLine.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace tolm;

namespace {

// The space at the end belongs to the text, since the tests compare box texts whole.
const char* const NoList = "You must scan your drives first ";
const char* const ReopenProblem = "DAT file access problem ! ";

// A message box that runs an action when a Cancel/Ignore box comes, then answers Ignore.
class ActingMessageBox : public RecordingMessageBox {
public:
    std::function<void()> onDialog;
    BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) override
    {
        // Called for its record, which texts() and boxes() give back later; its answer is dropped,
        // so no answer needs scripting here.
        RecordingMessageBox::show(kind, text, buttons);
        if (buttons == BoxButtons::Ok)
            return BoxAnswer::Ok;
        // An empty std::function throws when called, and a test may clear onDialog after the first
        // dialog.
        if (onDialog)
            onDialog();
        return BoxAnswer::Ignore;
    }
};

// Drives C and D are folders of a scratch directory; the list and the settings file lie in
// its windir. Every folder of a list line exists unless the test says otherwise.
class OpenFolderLookupTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    DriveMap m_drives;
    RecordingMessageBox m_boxes;
    RecordingCommandLine m_commands;
    // Built from m_dir, so it must stay declared after it.
    SettingsFile m_settings { m_dir.path("windir/tolmwin.ini") };

    void SetUp() override
    {
        m_drives.set('C', m_dir.mkdirp("c"));
        m_drives.set('D', m_dir.mkdirp("d"));
        // The settings file lies in this folder, so it is made before the first write.
        m_dir.mkdirp("windir");
        m_settings.writeLines(SettingsFile::freshLines());
    }

    std::string listPath() const { return m_dir.path("windir/tolmwin.dat"); }

    // Puts the list in place as a scan does, by a rename, and makes each of its folders but
    // those in missing.
    void list(const std::vector<std::string>& lines, const std::vector<std::string>& missing = {})
    {
        // The rename leaves an already opened list as it was: a reader goes on in the old file and
        // meets the new one only when it opens the path again. The tests that replace the list
        // during a dialog rest on this.
        writeFileAtomically(listPath(), test::crlfText(lines));
        for (const std::string& line : lines) {
            // A line without a host path, for which the optional is empty, gets no folder. The
            // name in missing must equal the whole line, capitals included. A folder is only left
            // unmade, not removed, so one from an earlier list, or the parent of another line,
            // exists all the same.
            std::optional<std::string> host = m_drives.hostPath(line);
            if (host && std::find(missing.begin(), missing.end(), line) == missing.end())
                std::filesystem::create_directories(*host);
        }
    }

    void cursor(const std::string& path)
    {
        // Reads every line and writes them all back, so that the other settings survive.
        // CursorLine counts from 1, the vector from 0.
        SettingsFile::Lines lines = m_settings.readLines(SettingsFile::NoLimit);
        lines[SettingsFile::CursorLine - 1] = path;
        m_settings.writeLines(lines);
    }

    OpenFolderLookup::Result lookup(
        const std::string& text, bool useExplorer = false, MessageBoxService* boxes = nullptr)
    {
        // A new object for each call keeps nothing in memory from the last one; a repeated lookup
        // goes on only from the cursor in the settings file.
        OpenFolderLookup lookup(
            boxes ? *boxes : m_boxes, m_commands, m_drives, listPath(), m_settings);
        return lookup.run(text, useExplorer);
    }

    // The folder each lookup opened ("" when none did), one lookup per text.
    std::vector<std::string> openedBy(const std::vector<std::string>& texts)
    {
        std::vector<std::string> opened;
        for (const std::string& text : texts) {
            // Without this, lines.at(0) below would be the folder of an earlier text.
            m_commands.clear();
            EXPECT_EQ(lookup(text), OpenFolderLookup::Done);
            auto lines = m_commands.commandLines();
            // Cuts the nine characters of "explorer ", so "explorer C:\TEMP" gives "C:\TEMP". This
            // fits only lookups without the Explorer form, whose command has "/e," before the
            // path.
            opened.push_back(
                lines.empty() ? "" : lines.at(0).substr(std::string("explorer ").size()));
            EXPECT_LE(lines.size(), 1u);
        }
        return opened;
    }

    std::string settingsBytes() const
    {
        return test::fileContent(m_dir.path("windir/tolmwin.ini"));
    }
};

using Paths = std::vector<std::string>;

} // namespace

// Pass 1 wants the exact name, pass 2 a part of the name, pass 3 a part of the whole line. Each
// pass reads from after the cursor to the end, then from the top through the cursor line. In the
// first case the second "windows" starts after C:\WINDOWS, finds no exact name, wraps and opens
// C:\WINDOWS again, before pass 3 could take C:\WINDOWS\SYSTEM.
TEST_F(OpenFolderLookupTest, SearchOrderRoundTheListFromTheCursor)
{
    struct Case {
        const char* what;
        Paths lines;
        const char* cursor;
        Paths texts;
        Paths opened;
    } cases[] = {
        { "exact name first, then the same folder again",
            { "C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM" }, "", { "windows", "windows" },
            { "C:\\WINDOWS", "C:\\WINDOWS" } },
        { "repeated Starts step through and wrap", { "C:\\", "C:\\TEMP", "D:\\", "D:\\TEMP" }, "",
            { "temp", "temp", "temp" }, { "C:\\TEMP", "D:\\TEMP", "C:\\TEMP" } },
        { "part of a name in pass 2", { "C:\\", "C:\\TEMPFILES" }, "", { "temp" },
            { "C:\\TEMPFILES" } },
        { "a backslash only in pass 3", { "C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM" }, "",
            { "windows\\sys" }, { "C:\\WINDOWS\\SYSTEM" } },
        { "capitals match small letters", { "C:\\", "C:\\windows" }, "", { "WINDOWS" },
            { "C:\\windows" } },
        { "a root line matches in pass 3 only", { "C:\\", "C:\\A", "D:\\" }, "", { "c:", "c:" },
            { "C:\\", "C:\\A" } },
        { "the cursor on the last line starts at the first", { "C:\\", "C:\\A1", "C:\\A2" },
            "C:\\A2", { "a" }, { "C:\\A1" } },
        { "a cursor no longer listed starts at the first", { "C:\\", "C:\\X1", "C:\\X2" },
            "C:\\GONE", { "x" }, { "C:\\X1" } },
        { "another text also begins after the cursor", { "C:\\", "C:\\X", "C:\\M", "C:\\Y\\X" },
            "c:\\m", { "x" }, { "C:\\Y\\X" } },
        { "an empty cursor is no cursor, even beside an empty line",
            { "C:\\", "C:\\X\\A", "", "C:\\Y\\A" }, "", { "a" }, { "C:\\X\\A" } },
        { "the name of a line holds the text after the path does",
            { "C:\\", "C:\\temp\\b", "C:\\tempx\\atempb" }, "", { "temp" },
            { "C:\\tempx\\atempb" } },
        { "texts in many names: the exact name after the cursor first",
            { "C:\\", "C:\\temp1", "C:\\atemp", "C:\\x\\TEMP", "C:\\tempb", "C:\\temp" },
            "C:\\atemp", { "temp", "temp", "temp" }, { "C:\\x\\TEMP", "C:\\temp", "C:\\x\\TEMP" } },
        { "a folder listed twice opens every time",
            { "C:\\", "D:\\", "D:\\DUP", "D:\\", "D:\\DUP" }, "", { "dup", "dup", "dup" },
            { "D:\\DUP", "D:\\DUP", "D:\\DUP" } },
    };
    for (const Case& c : cases) {
        list(c.lines);
        // Written anew because the case before left its last opened folder here.
        cursor(c.cursor);
        EXPECT_EQ(openedBy(c.texts), c.opened) << c.what;
        // The cursor holds the line as the list spells it, not as the text was typed.
        EXPECT_EQ(m_settings.readCursor(), c.opened.back()) << c.what;
        EXPECT_TRUE(m_boxes.boxes().empty()) << c.what;
    }
}

TEST_F(OpenFolderLookupTest, OpeningRecordsTheTextAndUsesTheExplorerForm)
{
    list({ "C:\\", "C:\\WINDOWS" });
    EXPECT_EQ(lookup("Windows", true), OpenFolderLookup::Done);
    EXPECT_EQ(m_commands.calls(),
        (std::vector<RecordingCommandLine::Call> {
            { "explorer /e,C:\\WINDOWS", ShowMode::Normal } }));
    // Indexes count from 0: the third line is the cursor, the twelfth the text as typed, capitals
    // kept. The eleventh must stay empty.
    SettingsFile::Lines lines = m_settings.readLines(SettingsFile::NoLimit);
    EXPECT_EQ(lines[2], "C:\\WINDOWS");
    EXPECT_EQ(lines[11], "Windows");
    EXPECT_EQ(lines[10], "");
}

TEST_F(OpenFolderLookupTest, NoMatchAndNoListAreReportedAndChangeNothing)
{
    // A text that matches nothing is not recorded either, so the file must stay the same to the
    // byte.
    std::string before = settingsBytes();
    EXPECT_EQ(lookup("xyz"), OpenFolderLookup::Done);
    // An empty list is still a list: the answer is that nothing matches, not that a scan is
    // needed.
    list({});
    EXPECT_EQ(lookup("xyz"), OpenFolderLookup::Done);
    // Capital E acute does not fold to small e acute.
    list({ "C:\\", "C:\\\xE9t\xE9" });
    EXPECT_EQ(lookup("\xC9T\xC9"), OpenFolderLookup::Done);
    EXPECT_EQ(m_boxes.texts(),
        (Paths { NoList, "No Such Thing As xyz.", "No Such Thing As \xC9T\xC9." }));
    for (const RecordingMessageBox::Box& box : m_boxes.boxes())
        EXPECT_EQ(box.kind, BoxKind::Information);
    EXPECT_TRUE(m_commands.calls().empty());
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(OpenFolderLookupTest, ListWithoutItsLastLineEndAndOverlongLines)
{
    // A folder as deep as a path may go is found by its own name and opened, and the cursor
    // holds its whole line, so that Start goes on after it.
    std::string deep = "C:\\";
    // What is left for the folders between the root and the last name, after the host folder, one
    // separator and "\deepest". A host folder of 20 characters takes 20 + 1 + 8 = 29 off the
    // limit.
    const std::size_t room
        = PathLengthLimit - m_dir.path("c").size() - 1 - std::string("\\deepest").size();
    // A turn adds at most 101 characters, which the condition reserves beforehand. The first adds
    // no backslash because the root ends in one: the length goes 3, 103, 204.
    for (char name = 'a'; deep.size() - RootLineLength + 101 <= room; ++name)
        deep += std::string(deep.size() > RootLineLength ? "\\" : "") + std::string(100, name);
    deep += "\\deepest";
    ASSERT_LE(m_drives.hostPath(deep)->size(), PathLengthLimit);
    ASSERT_GT(deep.size(), 3000u);
    // A line that only an edit makes longer than any path is read to the limit: what lies
    // past it names nothing.
    const std::string overlong = "C:\\" + std::string(LineReadLimit + 500, 'n') + "tail";
    // This call is here to make the folders; the file it writes is replaced below. The overlong
    // line is left out, as no file system would take a name of that length.
    list({ "C:\\", overlong, deep, "C:\\x\\deepest", "C:\\x\\tail2" }, { overlong });
    // The same lines, but the last has no line end. Finding tail2 shows that it is read all the
    // same.
    m_dir.touch("windir/tolmwin.dat",
        test::crlfText({ "C:\\", overlong, deep, "C:\\x\\deepest" }) + "C:\\x\\tail2");

    EXPECT_EQ(openedBy({ "deepest", "deepest", "deepest", "tail" }),
        (Paths { deep, "C:\\x\\deepest", deep, "C:\\x\\tail2" }));
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(OpenFolderLookupTest, InvalidFolderDialogCancelAndIgnore)
{
    list({ "C:\\", "C:\\GONE", "C:\\GONE2" }, { "C:\\GONE" });
    std::string before = settingsBytes();

    // Cancel ends the search at once, although C:\GONE2 would match in pass 2.
    m_boxes.scriptAnswer(BoxAnswer::Cancel);
    EXPECT_EQ(lookup("gone"), OpenFolderLookup::Cancelled);
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    RecordingMessageBox::Box box = m_boxes.boxes()[0];
    EXPECT_EQ(box.kind, BoxKind::Plain);
    EXPECT_EQ(box.buttons, BoxButtons::CancelIgnore);
    EXPECT_EQ(box.text,
        "C:\\GONE\rThis directory found in TOLMWIN.DAT \rrefers to an invalid directory. You \r"
        "should rescan your drives. Press \rCANCEL to go back and rescan,\r"
        "or IGNORE to continue searching \rfor other matches");
    EXPECT_TRUE(m_commands.calls().empty());
    EXPECT_EQ(settingsBytes(), before);

    // Ignored in pass 1, the same folder comes up again in pass 2, before GONE2 matches there.
    m_boxes.clear();
    m_boxes.scriptAnswer(BoxAnswer::Ignore);
    m_boxes.scriptAnswer(BoxAnswer::Ignore);
    EXPECT_EQ(openedBy({ "gone" }), (Paths { "C:\\GONE2" }));
    EXPECT_EQ(m_boxes.texts(),
        (Paths { OpenFolderLookup::invalidFolderText("C:\\GONE"),
            OpenFolderLookup::invalidFolderText("C:\\GONE") }));
}

TEST_F(OpenFolderLookupTest, ALineThatLeavesItsDriveNamesNoFolder)
{
    // Enough ".." to reach the host's own /etc from any scratch directory.
    std::string outside = "C:";
    for (int i = 0; i < 40; ++i)
        outside += "\\..";
    outside += "\\etc";
    // Named as missing so that list() makes no folder outside the scratch directory.
    list({ "C:\\", outside }, { outside });
    // "etc" is the exact name, a part of the name and a part of the line, so each of the three
    // passes may ask about it.
    for (int pass = 0; pass < 3; ++pass)
        m_boxes.scriptAnswer(BoxAnswer::Ignore);
    EXPECT_EQ(openedBy({ "etc" }), (Paths { "" }));
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts()[0], OpenFolderLookup::invalidFolderText(outside));
}

TEST_F(OpenFolderLookupTest, ListDeletedBetweenPasses)
{
    list({ "C:\\", "C:\\GONE", "C:\\OTHER" }, { "C:\\GONE" });
    std::string before = settingsBytes();
    ActingMessageBox boxes;
    // An open file can still be read after its name is removed, so pass 1 finishes and only the
    // next opening fails. The search then ends with that one message, without a No Such Thing As.
    boxes.onDialog = [&] { std::filesystem::remove(listPath()); };
    // Pass 1 reads on in the list it opened; pass 2 must open it again.
    EXPECT_EQ(lookup("gone", false, &boxes), OpenFolderLookup::Done);
    EXPECT_EQ(
        boxes.texts(), (Paths { OpenFolderLookup::invalidFolderText("C:\\GONE"), ReopenProblem }));
    EXPECT_TRUE(m_commands.calls().empty());
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(OpenFolderLookupTest, ListReplacedDuringADialogIsReadAgain)
{
    list({ "C:\\", "C:\\A", "C:\\GONE", "C:\\B" }, { "C:\\GONE" });
    cursor("C:\\A");
    ActingMessageBox boxes;
    // The first half of the search order held no match before; in the new list it does.
    boxes.onDialog = [&] { list({ "C:\\", "C:\\GONEX", "C:\\A" }); };
    EXPECT_EQ(lookup("gone", false, &boxes), OpenFolderLookup::Done);
    EXPECT_EQ(boxes.texts(), (Paths { OpenFolderLookup::invalidFolderText("C:\\GONE") }));
    EXPECT_EQ(m_commands.commandLines(), (Paths { "explorer C:\\GONEX" }));
}

// In a list replaced while the dialog is up, the halves meet where the cursor line stood by
// its number, for the half After of a later pass as for the half Before.
TEST_F(OpenFolderLookupTest, ReplacedListIsSplitAtTheCursorLinesNumber)
{
    struct Case {
        const char* what;
        Paths lines;
        Paths missing;
        Paths replacement;
        Paths boxes;
        Paths opened;
    } cases[] = {
        { "After of the next pass begins at the third line",
            { "C:\\", "C:\\A", "C:\\GONE", "C:\\B" }, { "C:\\GONE" },
            { "C:\\X", "C:\\Y", "C:\\GONEA", "C:\\GONEB" },
            { OpenFolderLookup::invalidFolderText("C:\\GONE") }, { "explorer C:\\GONEA" } },
        { "Before of the last pass ends after the second line",
            { "C:\\", "C:\\A", "C:\\GONE\\Q", "C:\\B" }, { "C:\\GONE\\Q" },
            { "C:\\X", "C:\\Y", "C:\\GONE\\R" },
            { OpenFolderLookup::invalidFolderText("C:\\GONE\\Q"), "No Such Thing As gone." }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.lines, c.missing);
        // Needed for each case, since opening C:\GONEA in the first one moves the cursor.
        cursor("C:\\A");
        m_commands.clear();
        ActingMessageBox boxes;
        boxes.onDialog = [&] {
            list(c.replacement);
            // Only the first dialog replaces the list. This drops the running lambda with its
            // captures, so nothing that uses them may follow.
            boxes.onDialog = nullptr;
        };
        EXPECT_EQ(lookup("gone", false, &boxes), OpenFolderLookup::Done);
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(m_commands.commandLines(), c.opened);
    }
}

TEST_F(OpenFolderLookupTest, MissingSettingsFileRunsWithoutACursorThenFailsToStore)
{
    list({ "C:\\", "C:\\A" });
    std::filesystem::remove(m_settings.path());
    // The folder is opened before the cursor is stored, so the command below is on record although
    // the lookup throws.
    EXPECT_THROW(lookup("a"), IoError);
    EXPECT_EQ(m_commands.commandLines(), (Paths { "explorer C:\\A" }));
}

TEST_F(OpenFolderLookupTest, AMissLooksAgainOnceInTheListThatTheLookAgainPutInPlace)
{
    list({ "C:\\", "C:\\old" });
    int asked = 0;
    // One object serves both runs, because the limit of one look again is kept in it. The name
    // hides the fixture's lookup(), which would make a new object each time.
    OpenFolderLookup lookup(m_boxes, m_commands, m_drives, listPath(), m_settings);
    lookup.setLookAgain([&] {
        // Returning true says that a new list is in place, and the search runs again in it before
        // any box is shown.
        ++asked;
        list({ "C:\\", "C:\\old", "C:\\made-since" });
        return true;
    });
    EXPECT_EQ(lookup.run("made-since", false), OpenFolderLookup::Done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_commands.commandLines(), (Paths { "explorer C:\\made-since" }));
    EXPECT_TRUE(m_boxes.boxes().empty()) << "no No Such Thing As";

    // Found nothing in the fresh list either: said once, asked no more.
    EXPECT_EQ(lookup.run("nowhere", false), OpenFolderLookup::Done);
    EXPECT_EQ(asked, 1) << "at most once";
    EXPECT_EQ(m_boxes.texts(), (Paths { "No Such Thing As nowhere." }));
    OpenFolderLookup again(m_boxes, m_commands, m_drives, listPath(), m_settings);
    // A new object may ask again, so the count goes to 2. The comma counts the call and returns
    // false: no new list, and the miss is reported once.
    again.setLookAgain([&] { return ++asked, false; });
    m_boxes.clear();
    EXPECT_EQ(again.run("nowhere", false), OpenFolderLookup::Done);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_boxes.texts(), (Paths { "No Such Thing As nowhere." }));
}
