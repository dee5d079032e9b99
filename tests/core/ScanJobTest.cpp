/*
 * Runs whole scan jobs over small real directory trees and checks what each leaves behind: the
 * calls on the window's sink in order, the message boxes, and the bytes of the list and the
 * temporary list. A test first puts the list files, and any obstacle, in place under win, then
 * calls run, which returns the outcome once the job is over, and then compares. A fixture test
 * runs a single job, so the sink and the boxes hold that job's record alone. Sibling folders come
 * in no fixed order, so blocks that have them are compared through lines.
 */
#include "ScanJob.h"

#include "DriveMap.h"
#include "DriveScanner.h"
#include "IoError.h"
#include "ListFile.h"
#include "RecordingMessageBox.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace tolm;

namespace {

// Records what the job does to the window, in order.
class RecordingSink : public ScanJob::Sink {
public:
    void ThreadSafetyON() override { events.push_back("on"); }
    void ThreadSafetyOFF() override { events.push_back("off"); }
    void setTrayToolTip(const std::string& text) override
    {
        // Recorded twice: tips gives the sequence of texts alone, events shows where each one
        // falls among the on, off and stop calls.
        tips.push_back(text);
        events.push_back("tip " + text);
    }
    void stopAllScans() override { events.push_back("stop"); }

    std::vector<std::string> events;
    std::vector<std::string> tips;
};

// Two drives, C and D, each a small tree, and a Windows directory beside them.
class ScanJobTest : public ::testing::Test {
protected:
    ScanJobTest()
    {
        dir.mkdirs("c/Music/Jazz");
        dir.mkdirs("c/Work");
        dir.mkdirs("d/Photos");
        dir.mkdirs("win");
        // The letters from E to Z stay unmapped, so a full scan names them in tool tips but writes
        // no block for them.
        DriveMap drives;
        drives.set('C', dir / "c");
        drives.set('D', dir / "d");
        scanner = std::make_unique<DriveScanner>(drives, dir / "win", boxes);
    }

    ScanJob::Outcome run(DriveScanner::ScanMode mode, std::string excluded = {},
        DriveNumber append = DriveNumber::C())
    {
        return ScanJob::run({ mode, std::move(excluded), append }, *scanner, sink);
    }

    // The tips of a job that goes through the whole alphabet: 24 letters from C to Z and then the
    // idle text, 25 in all, whether or not a letter is mapped or excluded.
    static std::vector<std::string> everyLetterThenIdle()
    {
        std::vector<std::string> tips;
        for (char letter = 'C'; letter <= 'Z'; ++letter)
            tips.push_back(ScanJob::scanningToolTip(letter));
        tips.push_back(ScanJob::IdleToolTip);
        return tips;
    }

    // Declared before scanner, as boxes is, and so destroyed after it: the directories and the
    // message box outlive the scanner that was built with them.
    ScratchDir dir;
    RecordingMessageBox boxes;
    RecordingSink sink;
    std::unique_ptr<DriveScanner> scanner;
};

const char* const blockC = "C:\\\r\nC:\\Music\r\nC:\\Music\\Jazz\r\nC:\\Work\r\n";
// D has one folder below its root, so just one order is possible and tests may compare this block
// byte for byte, unlike blockC with its two siblings.
const char* const blockD = "D:\\\r\nD:\\Photos\r\n";

// The walk returns entries in the filesystem's order; compare lines as sets within a block.
std::vector<std::string> lines(const std::string& text)
{
    // Every line of text, the last included, has to end in CR LF, since the line end found is what
    // moves start on. For "C:\" at the beginning, end is 3 and the next line starts at 5.
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // Sorting keeps duplicates, so a folder listed twice still makes the comparison fail.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ScanJobRules, ExcludedLettersAreAPlainSubstringTest)
{
    struct Case {
        const char* excluded;
        const char* skipped;
        const char* scanned;
    };
    // The excluded text is not parsed as a list: "CDROM" shuts out C, D, M, O and R one by one,
    // and the comma in "D,E" simply matches no letter. An empty text excludes nothing.
    const Case cases[] = {
        { "D,E", "DE", "CFZ" },
        { "CDROM", "CDMOR", "EFNPZ" },
        { "", "", "CDZ" },
        { "FG", "FG", "CDEH" },
    };
    for (const Case& c : cases) {
        for (const char* p = c.skipped; *p; ++p)
            EXPECT_TRUE(ScanJob::excludes(c.excluded, *p)) << c.excluded << " " << *p;
        for (const char* p = c.scanned; *p; ++p)
            EXPECT_FALSE(ScanJob::excludes(c.excluded, *p)) << c.excluded << " " << *p;
    }
    // The letter is shown as given, not turned into upper case; the append test below relies on
    // this.
    EXPECT_EQ(ScanJob::scanningToolTip('d'), "Tolm Scanning Drive d.");
}

TEST_F(ScanJobTest, AllDrivesNamesEveryLetterAndReplacesTheListWithBothBlocks)
{
    // An older list with a folder that no longer exists: were the job to append, or to keep old
    // lines, C:\Old would show up in the comparison.
    dir.write("win/tolmwin.dat", "C:\\\r\nC:\\Old\r\n");
    EXPECT_EQ(run(DriveScanner::ScanModeAll), ScanJob::Outcome::Completed);
    EXPECT_EQ(sink.tips, everyLetterThenIdle());
    EXPECT_EQ(sink.events.front(), "on");
    // A completed job leaves the busy state on; off is expected only from the jobs that stop
    // early.
    EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "off"), 0);

    std::string list = dir.read("win/tolmwin.dat");
    std::string c = blockC;
    // Has to end the test here on a shorter list, because substr throws when its start lies beyond
    // the end of the string.
    ASSERT_GE(list.size(), c.size());
    // Cutting at the length of blockC works in whatever order the siblings come, since their order
    // does not change the block's size.
    EXPECT_EQ(lines(list.substr(0, c.size())), lines(c));
    EXPECT_EQ(list.substr(c.size()), "D:\\\r\nD:\\Photos\r\n");
    EXPECT_EQ(dir.read("win/tolmwin.tmp"), "<missing>");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ScanJobTest, AllExceptSkipsTheNamedDrivesButStillNamesThem)
{
    EXPECT_EQ(run(DriveScanner::ScanModeAllExcept, "C"), ScanJob::Outcome::Completed);
    EXPECT_EQ(sink.tips, everyLetterThenIdle());
    EXPECT_EQ(dir.read("win/tolmwin.dat"), blockD);
}

TEST_F(ScanJobTest, AllExceptOfEveryDriveLeavesBothListFilesAsTheyWere)
{
    // Both files get content beforehand, so the test would notice an empty list replacing the old
    // one, as well as a temporary list that was created anew or removed.
    dir.write("win/tolmwin.dat", "C:\\\r\n");
    dir.write("win/tolmwin.tmp", "partial");
    EXPECT_EQ(run(DriveScanner::ScanModeAllExcept, "CDEFGHIJKLMNOPQRSTUVWXYZ"),
        ScanJob::Outcome::Completed);
    EXPECT_EQ(sink.tips, everyLetterThenIdle());
    EXPECT_EQ(dir.read("win/tolmwin.dat"), "C:\\\r\n");
    EXPECT_EQ(dir.read("win/tolmwin.tmp"), "partial");
}

TEST_F(ScanJobTest, DriveCOnlyWritesTheCBlock)
{
    EXPECT_EQ(run(DriveScanner::ScanModeDriveC), ScanJob::Outcome::Completed);
    // The texts are spelled out rather than taken from scanningToolTip and IdleToolTip, so a
    // change of wording there fails here.
    EXPECT_EQ(
        sink.tips, (std::vector<std::string> { "Tolm Scanning Drive C.", "Tolm for Windows 95" }));
    EXPECT_EQ(lines(dir.read("win/tolmwin.dat")), lines(blockC));
}

TEST_F(ScanJobTest, AppendOfALowerCaseLetterAddsABlockNamedByThatLetter)
{
    // The list already holds this drive's block. Appending does not look for it: the same folder
    // is listed a second time, under the small letter.
    dir.write("win/tolmwin.dat", blockD);
    // Shows that an append leaves the temporary list alone, whereas a full scan replaces it.
    dir.write("win/tolmwin.tmp", "untouched");
    EXPECT_EQ(run(DriveScanner::ScanModeAppend, "", *DriveNumber::ofCharacter('d')),
        ScanJob::Outcome::Completed);
    EXPECT_EQ(
        sink.tips, (std::vector<std::string> { "Tolm Scanning Drive d.", "Tolm for Windows 95" }));
    EXPECT_EQ(dir.read("win/tolmwin.dat"), std::string(blockD) + "d:\\\r\nd:\\Photos\r\n");
    EXPECT_EQ(dir.read("win/tolmwin.tmp"), "untouched");
}

TEST_F(ScanJobTest, ABusyListStopsTheJobWithoutItsRemainingDrives)
{
    dir.write("win/tolmwin.dat", "C:\\\r\n");
    // Has to stay open until run has returned, since this open reader is what makes the list busy.
    ListFile reader = ListFile::openForReading(dir / "win/tolmwin.dat");
    EXPECT_EQ(run(DriveScanner::ScanModeAppend, "", *DriveNumber::ofCharacter('D')),
        ScanJob::Outcome::Stopped);
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "File Busy !!." });
    // The tip comes before the attempt on the list, and off before stop. No idle tip follows,
    // which sets this ending apart from a completed job.
    EXPECT_EQ(sink.events,
        (std::vector<std::string> { "on", "tip Tolm Scanning Drive D.", "off", "stop" }));
    EXPECT_EQ(dir.read("win/tolmwin.dat"), "C:\\\r\n");
}

TEST_F(ScanJobTest, ABusyTemporaryListStopsAFullScanAndKeepsTheList)
{
    dir.write("win/tolmwin.dat", "C:\\\r\n");
    // Stands for another scan under way, and is likewise held open throughout the run.
    ListFile otherScan = ListFile::create(dir / "win/tolmwin.tmp");
    EXPECT_EQ(run(DriveScanner::ScanModeAll), ScanJob::Outcome::Stopped);
    // C is the first letter, so the job gives up there and D is never named.
    EXPECT_EQ(sink.events,
        (std::vector<std::string> { "on", "tip Tolm Scanning Drive C.", "off", "stop" }));
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "File Busy !!." });
    EXPECT_EQ(dir.read("win/tolmwin.dat"), "C:\\\r\n");
}

TEST_F(ScanJobTest, ATemporaryListThatCannotBeCreatedIsAnErrorWithItsReason)
{
    // Not busy: a directory in the way, which is not removed to make room.
    dir.write("win/tolmwin.dat", "C:\\\r\n");
    dir.mkdirs("win/tolmwin.tmp/inside");
    // Stays empty if run returns normally, and then both searches for the text below fail, so the
    // throw needs no check of its own.
    std::string message;
    try {
        run(DriveScanner::ScanModeAll);
    } catch (const IoError& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("Cannot create " + (dir / "win/tolmwin.tmp")), std::string::npos)
        << message;
    // The system's own text for the error, which tells the user what is in the way.
    EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
    EXPECT_TRUE(boxes.texts().empty()) << "not File Busy";
    EXPECT_EQ(dir.read("win/tolmwin.dat"), "C:\\\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "win/tolmwin.tmp/inside"));
}

// A request that was never set: other values cannot be written any more.
TEST_F(ScanJobTest, ModeNoneOnlySetsTheBusyState)
{
    EXPECT_EQ(run(DriveScanner::ScanModeNone), ScanJob::Outcome::Completed);
    // Not even the idle tip is set, though the job counts as completed.
    EXPECT_EQ(sink.events, (std::vector<std::string> { "on" }));
    EXPECT_EQ(dir.read("win/tolmwin.dat"), "<missing>");
}

} // namespace
