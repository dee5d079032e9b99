/*
 * Checks the command-line scan from argument parsing to the installed list. The parse tests are
 * tables of arguments and expected requests and need no fixture. The fixture tests hand the parsed
 * request to a DriveScanner over three fixture trees mapped to C, D and E, with message boxes and
 * titles recorded, and then compare the list, the temporary list, the titles and the stored
 * letters. One test forks two scans and holds the first open through pipes, so that their overlap
 * does not depend on timing.
 */
#include "CommandLineScan.h"
#include "ApplicationTitle.h"
#include "DriveScanner.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "ListFile.h"
#include "RecordingMessageBox.h"
#include "RecordingTitle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using tolm::test::crlfLines;
using tolm::test::fileContent;
using tolm::test::fileExists;
using Word = StartRequest::Word;
using Lines = std::vector<std::string>;

// The first argument alone picks the word, in any case of letters, so "x", "tray" gives None. A
// near miss such as "scanal" is None too, with no problem text. After "tray" the rest is ignored:
// its --exclude adds no pattern and "extra" is no error.
TEST(CommandLineScanParse, RecognisesTheFirstArgumentOnly)
{
    struct Case {
        Lines args;
        Word word;
        // Letters come back in upper case with their separators kept: "d,e" gives "D,E" and "de"
        // gives "DE".
        std::string letters;
        // Both spellings of the option fill one list in the order given. "--exclude=" adds an
        // empty pattern, and the word after --exclude is its value even when that word is
        // "--exclude" again.
        Lines exclusions = {};
        std::string problem = {};
    } cases[] = {
        { {}, Word::None, "" },
        { { "scanall" }, Word::ScanAll, "" },
        { { "SCANALL" }, Word::ScanAll, "" },
        { { "tray" }, Word::Tray, "" },
        { { "TRAY" }, Word::Tray, "" },
        { { "scanexcept" }, Word::ScanExcept, "" },
        { { "scanexcept", "d" }, Word::ScanExcept, "D" },
        { { "ScanExcept", "d,e" }, Word::ScanExcept, "D,E" },
        { { "other", "scanall" }, Word::None, "" },
        { { "x", "tray" }, Word::None, "" },
        { { "scanal" }, Word::None, "" },
        { { "scanall", "--exclude", "node_modules", "--exclude=!.config", "--exclude=" },
            Word::ScanAll, "", { "node_modules", "!.config", "" } },
        { { "scanexcept", "--exclude", "/srv" }, Word::ScanExcept, "", { "/srv" } },
        { { "scanexcept", "de", "--exclude", "--exclude" }, Word::ScanExcept, "DE",
            { "--exclude" } },
        { { "tray", "--exclude", "a", "extra" }, Word::Tray, "" },
        { { "scan\xc3\xa0ll" }, Word::None, "" },
    };
    for (const Case& c : cases) {
        StartRequest request = CommandLineScan::parse(c.args);
        // The first row has no arguments at all, so args[0] may be read only after the check for
        // empty.
        EXPECT_EQ(request.word, c.word) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(request.excludedLetters, c.letters);
        EXPECT_EQ(request.extraExclusions, c.exclusions);
        EXPECT_EQ(request.problem, "");
    }
}

// Options must match exactly (--excluded is unknown), a final --exclude without a value is
// refused, and the letters of scanexcept count only directly after it: in "--exclude", "x", "de"
// the last word is a stray one.
TEST(CommandLineScanParse, RefusesWhatItDoesNotKnow)
{
    struct Case {
        Lines args;
        std::string problem;
    } cases[] = {
        { { "scanall", "--exlude", "node_modules" }, "unknown option --exlude for scanall" },
        { { "ScanAll", "--exclude" }, "--exclude needs a pattern" },
        { { "scanall", "--exclude", "a", "--exclude" }, "--exclude needs a pattern" },
        { { "scanall", "--bogus" }, "unknown option --bogus for scanall" },
        { { "scanall", "node_modules" }, "scanall takes no word \"node_modules\"" },
        { { "scanexcept", "d", "e" }, "scanexcept takes no word \"e\"" },
        { { "scanexcept", "--exclude", "x", "de" }, "scanexcept takes no word \"de\"" },
        { { "SCANEXCEPT", "--excluded" }, "unknown option --excluded for scanexcept" },
        { { "scanexcept", "de", "-x" }, "unknown option -x for scanexcept" },
    };
    // The failure text reads args[1], so each row needs at least two arguments.
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineScan::parse(c.args).problem, c.problem) << c.args[1];
}

namespace {

// Keeps one scanner and its recorders for the whole test while run() makes a new CommandLineScan
// per call. Titles, boxes and saved letters therefore add up over several runs, and anything a run
// leaves behind in the scanner would show in the next one.
class CommandLineScanTest : public ::testing::Test {
protected:
    CommandLineScan::Result run(const Lines& args)
    {
        CommandLineScan scan(scanner, title);
        // Collects each call to store the letters, so a test can tell "stored once" from "not
        // stored".
        scan.setSaveLastScan([this](const std::string& letters) { saved.push_back(letters); });
        return scan.run(CommandLineScan::parse(args));
    }
    Lines list() { return crlfLines(fileContent(scanner.listPath())); }

    // These members must stay declared before scanner, whose initializer uses the roots of the
    // trees and the boxes; members are built in order of declaration.
    tolm::test::FixtureTree windir, c, d, e;
    RecordingMessageBox boxes;
    RecordingTitle title;
    DriveScanner scanner { DriveMap::fromSpecification(
                               "C=" + c.root() + ",D=" + d.root() + ",E=" + e.root()),
        windir.root(), boxes };
    Lines saved;
};

// Builds the expected titles in the order of the letters: "CD" gives "Tolm Scanning Drive C." and
// then "Tolm Scanning Drive D.".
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
    // An older list with a folder that does not exist now: if the scan appended instead of
    // replacing, "C:\old" would survive.
    windir.touch("tolmwin.dat", "C:\\\r\nC:\\old\r\n");
    run({ "scanall" });
    EXPECT_EQ(list(), (Lines { "C:\\", "D:\\", "D:\\data", "E:\\" }));
    EXPECT_FALSE(fileExists(scanner.tempPath()));
    Lines expected { "Tolm for Windows 95" };
    // Every letter gets its title, though only C, D and E are mapped and have lines in the list.
    for (const std::string& t : titlesFor("CDEFGHIJKLMNOPQRSTUVWXYZ"))
        expected.push_back(t);
    EXPECT_EQ(title.titles(), expected);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommandLineScanTest, ExcludeOptionsAddToTheFileForTheirRunOnly)
{
    windir.touch("tolmwin.exclude", "old\n");
    for (const char* folder : { "old", "build/x", "src/build", ".config" })
        d.mkdirp(folder);
    // Folders come in the order the file system lists them, so the lines are sorted before they
    // are compared with a fixed list.
    auto sortedList = [this] {
        Lines lines = list();
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    run({ "scanall", "--exclude", "build", "--exclude=!.config" });
    EXPECT_EQ(sortedList(), (Lines { "C:\\", "D:\\", "D:\\.config", "D:\\src", "E:\\" }));
    // The second run uses the same scanner without options: build is back and .config is hidden
    // again, while "old" stays out because the file still names it.
    run({ "scanexcept", "ce" });
    EXPECT_EQ(
        sortedList(), (Lines { "D:\\", "D:\\build", "D:\\build\\x", "D:\\src", "D:\\src\\build" }));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommandLineScanTest, ScanExceptSkipsEveryNamedLetterTitlesAllAndStoresTheLetters)
{
    run({ "scanexcept", "c,e" });
    EXPECT_EQ(list(), Lines { "D:\\" });
    Lines titles = title.titles();
    // Two titles come before the drives, then 24 for C to Z; the skipped C and E are titled as
    // well.
    ASSERT_EQ(titles.size(), 2u + 24u);
    EXPECT_EQ(titles[1], "Tolm Scanning...");
    EXPECT_EQ(titles[2], "Tolm Scanning Drive C.");
    EXPECT_EQ(titles.back(), "Tolm Scanning Drive Z.");
    EXPECT_EQ(saved, Lines { "C,E" });
}

// With no drive left to scan, neither the installed list nor a leftover temporary one is touched,
// yet the letters are stored. A busy scan, in the next test, stores none.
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
    // Stays open until the test ends; this is what makes the temporary list busy for the run
    // below.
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
    // The scan itself succeeds here and only the final replacement fails, so the error comes as an
    // exception and not as a Result.
    EXPECT_THROW(run({ "scanall" }), ListBusy);
    EXPECT_FALSE(fileExists(scanner.tempPath()));
}

namespace {

// Pauses its scan when it names one drive, until told to go on: the seam that makes two scans
// in two processes overlap for certain, between two drives of the first.
class PausingTitle : public ApplicationTitle {
public:
    PausingTitle(std::string pauseAt, int reached, int go)
        : m_pauseAt(std::move(pauseAt))
        , m_reached(reached)
        , m_go(go)
    { }
    // Tells the parent with one byte that the scan has reached the drive, then blocks in read
    // until the parent sends a byte back. Other titles pass straight through.
    void setTitle(const std::string& title) override
    {
        if (title != m_pauseAt)
            return;
        char c = 'p';
        (void)!::write(m_reached, &c, 1);
        (void)!::read(m_go, &c, 1);
    }
    void showProgress(const std::string&) override { }

private:
    std::string m_pauseAt;
    int m_reached, m_go;
};

} // namespace

TEST_F(CommandLineScanTest, TwoScansInTwoProcessesNeverMixTheirLists)
{
    c.mkdirp("one/two");
    d.mkdirp("three");
    e.mkdirp("four/five");
    ASSERT_EQ(run({ "scanall" }), CommandLineScan::Result::Installed);
    // The list of an undisturbed scan; the trees do not change afterwards, so each round must
    // reproduce it byte for byte.
    const std::string whole = fileContent(scanner.listPath());
    for (int round = 0; round < 30; ++round) {
        int reached[2], go[2];
        ASSERT_EQ(::pipe(reached), 0);
        ASSERT_EQ(::pipe(go), 0);
        // Each child runs a whole command-line scan; the first pauses before D or before E.
        auto spawn = [&](const std::string& pauseAt) {
            pid_t pid = ::fork();
            if (pid == 0) {
                PausingTitle pausing(pauseAt, reached[1], go[0]);
                DriveScanner own(DriveMap::fromSpecification(
                                     "C=" + c.root() + ",D=" + d.root() + ",E=" + e.root()),
                    windir.root(), boxes);
                CommandLineScan scan(own, pausing);
                int status = CommandLineScan::ExitFailed;
                try {
                    // The child leaves through _exit on every path, even after an exception. It
                    // must not return into the test, where it would run the parent's remaining
                    // steps and destroy the fixture it shares on disk.
                    status = CommandLineScan::exitStatus(
                        scan.run(CommandLineScan::parse({ "scanall" })));
                } catch (...) { }
                ::_exit(status);
            }
            return pid;
        };
        auto exitStatusOf = [](pid_t pid) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // -1 stands for a child ended by a signal; it cannot be confused with an exit status,
            // which is 0 to 255.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        };
        pid_t first = spawn(round % 2 ? "Tolm Scanning Drive E." : "Tolm Scanning Drive D.");
        // From here c is this byte and hides the fixture's tree c; the lambda above still means
        // the tree.
        char c = 0;
        // Returns once the first child is paused with its temporary list open. Only then may the
        // second start, or either of the two could be the busy one.
        ASSERT_EQ(::read(reached[0], &c, 1), 1);
        pid_t second = spawn("never");
        EXPECT_EQ(exitStatusOf(second), CommandLineScan::ExitBusy) << "round " << round;
        // The first child is released only after the second has ended, so the refusal was met
        // while the first scan was still unfinished.
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        EXPECT_EQ(exitStatusOf(first), 0) << "round " << round;
        for (int fd : { reached[0], reached[1], go[0], go[1] })
            ::close(fd);
        ASSERT_EQ(fileContent(scanner.listPath()), whole) << "round " << round;
        ASSERT_FALSE(fileExists(scanner.tempPath())) << "round " << round;
    }
}

// Not even the idle title is set, so these words must return before the scan begins.
TEST_F(CommandLineScanTest, TheTrayWordAndOtherWordsScanNothing)
{
    run({ "tray" });
    run({ "nonsense" });
    EXPECT_FALSE(fileExists(scanner.tempPath()));
    EXPECT_FALSE(fileExists(scanner.listPath()));
    EXPECT_TRUE(title.titles().empty());
}
