#include "CommandLineScan.h"
#include "DriveScanner.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "ListFile.h"
#include "RecordingMessageBox.h"
#include "RecordingTitle.h"

#include <gtest/gtest.h>

using namespace tolm;
using tolm::test::crlfLines;
using tolm::test::fileContent;
using tolm::test::fileExists;
using Word = StartRequest::Word;
using Lines = std::vector<std::string>;

TEST(CommandLineScanParse, RecognisesTheFirstArgumentOnly)
{
    struct Case {
        Lines args;
        Word word;
        std::string letters;
    } cases[] = {
        { {}, Word::None, "" },
        { { "scanall" }, Word::ScanAll, "" },
        { { "SCANALL" }, Word::ScanAll, "" },
        { { "ScanAll", "extra" }, Word::ScanAll, "" },
        { { "tray" }, Word::Tray, "" },
        { { "TRAY" }, Word::Tray, "" },
        { { "scanexcept" }, Word::ScanExcept, "" },
        { { "scanexcept", "d", "e" }, Word::ScanExcept, "D" },
        { { "ScanExcept", "d,e" }, Word::ScanExcept, "D,E" },
        { { "other", "scanall" }, Word::None, "" },
        { { "x", "tray" }, Word::None, "" },
        { { "scanal" }, Word::None, "" },
        { { "scan\xc3\xa0ll" }, Word::None, "" },
    };
    for (const Case& c : cases) {
        StartRequest request = CommandLineScan::parse(c.args);
        EXPECT_EQ(request.word, c.word) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(request.excludedLetters, c.letters);
    }
}

namespace {

class CommandLineScanTest : public ::testing::Test {
protected:
    CommandLineScan::Result run(const Lines& args)
    {
        CommandLineScan scan(scanner, title);
        scan.setSaveLastScan([this](const std::string& letters) { saved.push_back(letters); });
        return scan.run(CommandLineScan::parse(args));
    }
    Lines list() { return crlfLines(fileContent(scanner.listPath())); }

    tolm::test::FixtureTree windir, c, d, e;
    RecordingMessageBox boxes;
    RecordingTitle title;
    DriveScanner scanner { DriveMap::fromSpecification(
                               "C=" + c.root() + ",D=" + d.root() + ",E=" + e.root()),
        windir.root(), boxes };
    Lines saved;
};

Lines titlesFor(const std::string& letters)
{
    Lines titles;
    for (char letter : letters)
        titles.push_back(std::string("Tolm Scanning Drive ") + letter + ".");
    return titles;
}

} // namespace

TEST_F(CommandLineScanTest, ScanAllWritesDrivesCToZAndReplacesTheList)
{
    d.mkdirp("data");
    windir.touch("tolmwin.dat", "C:\\\r\nC:\\old\r\n");
    run({ "scanall" });
    EXPECT_EQ(list(), (Lines { "C:\\", "D:\\", "D:\\data", "E:\\" }));
    EXPECT_FALSE(fileExists(scanner.tempPath()));
    Lines expected { "Tolm for Windows 95" };
    for (const std::string& t : titlesFor("CDEFGHIJKLMNOPQRSTUVWXYZ"))
        expected.push_back(t);
    EXPECT_EQ(title.titles(), expected);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommandLineScanTest, ScanExceptSkipsEveryNamedLetterTitlesAllAndStoresTheLetters)
{
    run({ "scanexcept", "c,e" });
    EXPECT_EQ(list(), Lines { "D:\\" });
    Lines titles = title.titles();
    ASSERT_EQ(titles.size(), 2u + 24u);
    EXPECT_EQ(titles[1], "Tolm Scanning...");
    EXPECT_EQ(titles[2], "Tolm Scanning Drive C.");
    EXPECT_EQ(titles.back(), "Tolm Scanning Drive Z.");
    EXPECT_EQ(saved, Lines { "C,E" });
}

TEST_F(CommandLineScanTest, ExcludingEveryDriveLeavesBothFilesAsTheyWere)
{
    windir.touch("tolmwin.dat", "C:\\\r\n");
    windir.touch("tolmwin.tmp", "X:\\\r\n");
    run({ "scanexcept", "CDE" });
    EXPECT_EQ(list(), Lines { "C:\\" });
    EXPECT_EQ(fileContent(scanner.tempPath()), "X:\\\r\n");
    EXPECT_EQ(saved, Lines { "CDE" });
}

TEST_F(CommandLineScanTest, ABusyTemporaryListStopsAtOnceSaysSoOnceAndWritesNothing)
{
    windir.touch("tolmwin.dat", "C:\\\r\n");
    ListFile otherScan = ListFile::create(scanner.tempPath());
    otherScan.write("X:\\\r\n");
    EXPECT_EQ(run({ "scanexcept", "q" }), CommandLineScan::Result::Busy);
    EXPECT_EQ(
        CommandLineScan::exitStatus(CommandLineScan::Result::Busy), CommandLineScan::ExitBusy);
    EXPECT_EQ(boxes.texts(), Lines { CommandLineScan::busyText(scanner.tempPath()) });
    EXPECT_EQ(list(), Lines { "C:\\" });
    EXPECT_EQ(fileContent(scanner.tempPath()), "X:\\\r\n") << "the other scan's list is untouched";
    EXPECT_TRUE(saved.empty()) << "no scan, no letters";
}

TEST_F(CommandLineScanTest, ExitsZeroOnlyWhenTheListWasInstalled)
{
    EXPECT_EQ(run({ "scanexcept", "CDE" }), CommandLineScan::Result::NothingScanned);
    EXPECT_NE(CommandLineScan::exitStatus(CommandLineScan::Result::NothingScanned), 0);
    EXPECT_EQ(run({ "scanall" }), CommandLineScan::Result::Installed);
    EXPECT_EQ(CommandLineScan::exitStatus(CommandLineScan::Result::Installed), 0);
    // The replacement refused while an append holds the list: an error, the new list gone.
    ListFile append = ListFile::openForAppend(scanner.listPath());
    EXPECT_THROW(run({ "scanall" }), ListBusy);
    EXPECT_FALSE(fileExists(scanner.tempPath()));
}

TEST_F(CommandLineScanTest, TheTrayWordAndOtherWordsScanNothing)
{
    run({ "tray" });
    run({ "nonsense" });
    EXPECT_FALSE(fileExists(scanner.tempPath()));
    EXPECT_FALSE(fileExists(scanner.listPath()));
    EXPECT_TRUE(title.titles().empty());
}
