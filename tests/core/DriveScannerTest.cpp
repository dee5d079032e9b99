#include "DriveScanner.h"
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "KillPoint.h"
#include "LeafFolderProbe.h"
#include "ListFile.h"
#include "ListLine.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <stop_token>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace tolm;
using tolm::test::crlfLines;
using tolm::test::fileContent;
using tolm::test::fileExists;
using Lines = std::vector<std::string>;

namespace {

// ofCharacter gives an optional; reading it in a constant expression means that a character
// without a drive number would stop the build.
constexpr DriveNumber C = *DriveNumber::ofCharacter('C');
constexpr DriveNumber D = *DriveNumber::ofCharacter('D');
constexpr DriveNumber E = *DriveNumber::ofCharacter('E');

// Depth first: each folder line's parent is on the chain of folders that leads to the line
// before it, so a subtree is never interrupted by a sibling's.
bool isDepthFirst(const Lines& block)
{
    // A block starts with its root line, three bytes such as "C:\".
    if (block.empty() || block.front().size() != 3)
        return false;
    std::vector<std::string> chain { block.front() };
    for (size_t i = 1; i < block.size(); ++i) {
        // The parent of "C:\a\b" is "C:\a", but cutting "C:\a" leaves "C:", so the root gets its
        // backslash back to equal the first line.
        std::string parent = block[i].substr(0, block[i].rfind('\\'));
        if (parent.size() == 2)
            parent += '\\';
        // Folders that are finished leave the chain for good. After C:\, C:\a, C:\c the chain is
        // C:\, C:\c, so a following C:\a\b finds no parent, empties the chain and fails.
        while (!chain.empty() && chain.back() != parent)
            chain.pop_back();
        if (chain.empty())
            return false;
        chain.push_back(block[i]);
    }
    return true;
}

Lines sorted(Lines lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

class DriveScannerTest : public ::testing::Test {
protected:
    // The callback captures the fixture and not the local scanner, so it stays valid when the
    // scanner is returned. Lines of all scanners made here gather in one status vector.
    DriveScanner scanner(const std::string& drives)
    {
        DriveScanner s(DriveMap::fromSpecification(drives), windir.root(), boxes);
        s.setStatusCallback([this](const std::string& line) { status.push_back(line); });
        return s;
    }
    Lines temp() { return crlfLines(fileContent(windir.path("tolmwin.tmp"))); }
    // Scans drive C with only free descriptors left under the limit of open files; returns
    // the error's text, empty when there was none.
    std::string scanWithFreeDescriptors(DriveScanner& s, int free, bool first)
    {
        // open returns the lowest free number, which tells where the free descriptors begin. With
        // next = 12 and free = 4 the limit becomes 16, leaving 12 to 15.
        int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(next);
        rlimit saved {};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit limit = saved;
        // Lowers the soft limit alone; with the hard limit as it was, the process may raise it
        // again afterwards.
        limit.rlim_cur = rlim_t(next + free);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "cannot set the limit";
        std::string error;
        try {
            s.ButtonXClick(C, first);
        } catch (const IoError& e) {
            // Kept as text so that the old limit is back before the caller checks anything or
            // opens a list.
            error = e.what();
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        return error;
    }
    Lines list() { return crlfLines(fileContent(windir.path("tolmwin.dat"))); }

    tolm::test::FixtureTree windir;
    tolm::test::FixtureTree c, d;
    RecordingMessageBox boxes;
    Lines status;
};

} // namespace

// Hidden folders, files and links must be missing, and with the hidden folders what lies below
// them. Following "up", a link to its own parent, or "loop" would send the walk round in circles.
// Only the comparison of names is sorted; the block as written is then checked for order and
// against the status lines.
TEST_F(DriveScannerTest, WritesOneDepthFirstBlockOfEveryFolderAndNothingElse)
{
    c.mkdirp("Windows/System/Drivers");
    c.mkdirp("Windows/Fonts");
    c.mkdirp("Users/ann/Music");
    c.mkdirp("Hidden System"); // nothing on Linux hides a folder but its name
    c.mkdirp(".cache/deep");
    c.mkdirp("Users/ann/.config/app");
    c.mkdirp("caf\xc3\xa9");
    c.touch("Windows/win.ini", "x");
    c.touch("readme.txt");
    c.symlink(c.path("Windows"), "link-to-windows");
    c.symlink("loop", "loop"); // a symbolic link loop
    c.mkdirp("Users/ann/Music/x");
    c.symlink("..", "Users/ann/Music/x/up");

    DriveScanner s = scanner("C=" + c.root());
    bool first = true;
    EXPECT_FALSE(s.ButtonXClick(C, first));
    EXPECT_FALSE(first);
    Lines block = temp();
    EXPECT_EQ(sorted(block),
        (Lines { "C:\\", "C:\\Hidden System", "C:\\Users", "C:\\Users\\ann",
            "C:\\Users\\ann\\Music", "C:\\Users\\ann\\Music\\x", "C:\\Windows",
            "C:\\Windows\\Fonts", "C:\\Windows\\System", "C:\\Windows\\System\\Drivers",
            "C:\\caf\xc3\xa9" }));
    EXPECT_EQ(block.front(), "C:\\");
    EXPECT_TRUE(isDepthFirst(block));
    EXPECT_EQ(status, Lines(block.begin() + 1, block.end())) << "one status per line, root aside";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DriveScannerTest, LeavesOutNamesTheLineCannotHoldWithTheirSubtrees)
{
    c.mkdirp("ok");
    for (const char* name : { "back\\slash", "cr\rname", "lf\nname", "tab\tname", "del\x7fname" })
        c.mkdirp(std::string(name) + "/below");
    for (int i = 0; i < 22; ++i)
        c.mkdirp("many/b\\" + std::to_string(10 + i));
    c.mkdirp(".hidden\\name"); // left out for being hidden: nothing to say
    c.touch("file\\name"); // no folder

    DriveScanner s = scanner("C=" + c.root());
    testing::internal::CaptureStderr();
    bool first = true;
    s.ButtonXClick(C, first);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sorted(temp()), (Lines { "C:\\", "C:\\many", "C:\\ok" }));
    // Each named as a path, whose separators are slashes, with its bytes escaped; sorted, so
    // that the walk on several threads names the same ones.
    std::string expected = "tolmwin: 27 folders of C: are left out with everything below them: "
                           "a list line cannot hold a name with a backslash or a control "
                           "character\n";
    for (const char* name :
        { "back\\\\slash", "cr\\x0dname", "del\\x7fname", "lf\\x0aname", "tab\\x09name" })
        expected += "  " + c.root() + "/" + name + "\n";
    for (int i = 0; i < 15; ++i)
        expected += "  " + c.root() + "/many/b\\\\" + std::to_string(10 + i) + "\n";
    expected += "  and 7 more\n";
    EXPECT_EQ(said, expected);
}

// A folder of the longest host path a path may have keeps its line, however deep, on one thread
// and on several; one byte more and the folder is left out with its subtree, and named once on
// standard error.
TEST_F(DriveScannerTest, KeepsTheLongestPathAndNamesWhatPassesIt)
{
    // Folders of up to 200 bytes down to a folder whose path, with "/a", is PathLengthLimit long.
    std::string chain;
    std::size_t rest = PathLengthLimit - c.root().size() - 2;
    for (char name = 'k'; rest > 0; name = name == 'z' ? 'k' : name + 1) {
        std::size_t length = std::min<std::size_t>(200, rest - 1);
        if (rest - (length + 1) == 1)
            --length;
        chain += (chain.empty() ? "" : "/") + std::string(length, name);
        rest -= length + 1;
    }
    c.mkdirp(chain + "/a");
    ASSERT_EQ(c.path(chain + "/a").size(), PathLengthLimit);
    // What no path can name any more is made relative to the deepest folder that a path can.
    const int end = ::open(c.path(chain).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(end, 0);
    ASSERT_EQ(::mkdirat(end, "bb", 0755), 0);
    const int a = ::openat(end, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::mkdirat(a, "below", 0755), 0);
    const std::string said = "tolmwin: 2 folders of C: are left out with everything below them: "
                             "the path would pass the system's limit of "
        + std::to_string(PathLengthLimit) + " bytes\n  " + c.path(chain) + "/bb\n  " + c.path(chain)
        + "/a/below\n";

    const Lines expected = [&] {
        Lines lines { "C:\\" };
        std::string line = "C:";
        for (std::size_t from = 0; from <= chain.size();) {
            const std::size_t slash = std::min(chain.find('/', from), chain.size());
            line += "\\" + chain.substr(from, slash - from);
            lines.push_back(line);
            from = slash + 1;
        }
        lines.push_back(line + "\\a");
        return lines;
    }();
    for (unsigned threads : { 1u, 8u }) {
        DriveScanner s = scanner("C=" + c.root());
        s.setWalkThreads(threads);
        testing::internal::CaptureStderr();
        bool first = true;
        s.ButtonXClick(C, first);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said) << threads << " threads";
        EXPECT_EQ(temp(), expected) << threads << " threads";
        EXPECT_EQ(*DriveMap::fromSpecification("C=" + c.root()).hostPath(expected.back()),
            c.path(chain + "/a"));
        testing::internal::CaptureStderr();
        s.beginRun();
        first = true;
        s.ButtonXClick(C, first);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said again by a later scan";
    }
    EXPECT_EQ(::unlinkat(a, "below", AT_REMOVEDIR), 0);
    EXPECT_EQ(::unlinkat(end, "bb", AT_REMOVEDIR), 0);
    ::close(a);
    ::close(end);
}

TEST_F(DriveScannerTest, TheLineLimitOfADriveLeavesItsHostPathAPathOfThisSystem)
{
    for (const std::string& root :
        std::vector<std::string> { "/", "/mnt/data", "/home/ann/" + std::string(300, 'x') }) {
        const std::size_t limit = DriveScanner::lineLimitFor(root);
        const std::string line = "D:\\" + std::string(limit - RootLineLength, 'n');
        EXPECT_EQ(DriveMap::fromSpecification("D=" + root).hostPath(line)->size(), PathLengthLimit)
            << root;
        EXPECT_LE(limit, DriveScanner::maxLineLength) << root;
    }
    EXPECT_EQ(DriveScanner::maxLineLength, DriveScanner::lineLimitFor("/"));
}

// A drive is entered before its file is created. If a missing directory created the list or
// cleared the flag, the next drive would append instead of starting afresh. Both kinds of absence,
// a directory that does not exist and a letter without a drive, return false, since neither means
// busy.
TEST_F(DriveScannerTest, DriveThatCannotBeEnteredIsSkippedAndTheNextOneStartsTheFile)
{
    d.mkdirp("data");
    DriveScanner s = scanner("C=" + c.path("missing") + ",D=" + d.root());
    bool first = true;
    EXPECT_FALSE(s.ButtonXClick(C, first));
    EXPECT_TRUE(first) << "a skipped drive leaves the flag to the next one";
    EXPECT_FALSE(fileExists(windir.path("tolmwin.tmp")));
    EXPECT_FALSE(s.ButtonXClick(E, first)) << "E has no drive at all";
    EXPECT_FALSE(s.ButtonXClick(D, first));
    EXPECT_EQ(temp(), (Lines { "D:\\", "D:\\data" }));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DriveScannerTest, AFullScanWritesBlocksInTurnAndTheSwapPutsExactlyThemInPlace)
{
    c.mkdirp("a");
    d.touch("only-a-file");
    windir.touch("tolmwin.dat", "C:\\\r\nC:\\old\r\n");
    DriveScanner s = scanner("C=" + c.root() + ",E=" + d.root());
    s.beginRun();
    bool first = true;
    // Letters without a drive are passed as well and write nothing, so the list holds the blocks
    // of C and E alone.
    for (DriveNumber drive : DriveNumber::CToZ())
        s.ButtonXClick(drive, first);
    EXPECT_EQ(list(), (Lines { "C:\\", "C:\\old" })) << "the list stays until the swap";
    // An open reader must not stop the swap, so the handle is kept until the test ends.
    ListFile reader = ListFile::openForReading(s.listPath());
    s.FixTempFileSwap();
    EXPECT_EQ(list(), (Lines { "C:\\", "C:\\a", "E:\\" }));
    EXPECT_FALSE(fileExists(s.tempPath()));
}

TEST_F(DriveScannerTest, SwapAfterARunThatWroteNoBlockTouchesNothing)
{
    windir.touch("tolmwin.dat", "C:\\\r\n");
    windir.touch("tolmwin.tmp", "D:\\\r\n");
    DriveScanner s = scanner("C=" + c.path("missing"));
    s.beginRun();
    bool first = true;
    s.ButtonXClick(C, first);
    s.FixTempFileSwap();
    EXPECT_EQ(list(), Lines { "C:\\" });
    EXPECT_EQ(temp(), Lines { "D:\\" });
}

TEST_F(DriveScannerTest, AppendingADriveTwiceAddsTwoBlocksWithTheLetterAsGiven)
{
    d.mkdirp("Photos");
    windir.touch("tolmwin.dat", "C:\\\r\n");
    DriveScanner s = scanner("C=" + c.root() + ",D=" + d.root());
    // In this mode the block goes straight to the end of the installed list, so the flag starts
    // false and no temporary list appears.
    s.setScanMode(DriveScanner::ScanModeAppend);
    bool first = false;
    EXPECT_FALSE(s.ButtonXClick(D, first));
    // The small letter finds the same drive, but the lines carry it as given, and the earlier
    // block stays in place.
    EXPECT_FALSE(s.ButtonXClick(*DriveNumber::ofCharacter('d'), first));
    EXPECT_EQ(list(), (Lines { "C:\\", "D:\\", "D:\\Photos", "d:\\", "d:\\Photos" }));
    EXPECT_FALSE(fileExists(s.tempPath()));
    s.FixTempFileSwap();
    EXPECT_EQ(list().size(), 5u) << "an append run has nothing to swap";
}

// True from ButtonXClick means that the target was busy. Each holder lives in its own scope, so
// the first is released before the second opens the list; otherwise the second case would not test
// what it names.
TEST_F(DriveScannerTest, BusyTargetShowsTheBusyMessageAndWritesNothing)
{
    DriveScanner s = scanner("C=" + c.root());
    s.setScanMode(DriveScanner::ScanModeAppend);
    bool first = false;
    windir.touch("tolmwin.dat", "C:\\\r\n");
    {
        ListFile reader = ListFile::openForReading(s.listPath());
        EXPECT_TRUE(s.ButtonXClick(C, first)) << "append while a reader holds the list";
    }
    {
        ListFile append = ListFile::openForAppend(s.listPath());
        EXPECT_TRUE(s.ButtonXClick(C, first)) << "append while another append runs";
    }
    EXPECT_EQ(list(), Lines { "C:\\" });
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const RecordingMessageBox::Box& box : boxes.boxes()) {
        EXPECT_EQ(box.text, "File Busy !!.");
        EXPECT_EQ(box.kind, BoxKind::Error);
        EXPECT_EQ(box.buttons, BoxButtons::Ok);
    }
}

TEST_F(DriveScannerTest, AFailedCreationClearsTheFlagSoLaterDrivesTryToAppend)
{
    d.mkdirp("x");
    DriveScanner s = scanner("C=" + c.root() + ",D=" + d.root());
    // Holds the temporary list, so C cannot create it. The flag is cleared even so, D then tries
    // to append to the same held file, and that gives the second box.
    ListFile otherWriter = ListFile::create(s.tempPath());
    bool first = true;
    EXPECT_TRUE(s.ButtonXClick(C, first));
    EXPECT_FALSE(first);
    EXPECT_TRUE(s.ButtonXClick(D, first));
    EXPECT_EQ(boxes.texts(), (Lines { "File Busy !!.", "File Busy !!." }));
    // With no block written, a swap has nothing to install.
    EXPECT_FALSE(s.wroteBlock());
}

TEST_F(DriveScannerTest, FolderThatVanishesDuringTheWalkIsLeftOut)
{
    for (const char* name : { "a", "b", "c", "d" })
        c.mkdirp(std::string(name) + "/sub");
    DriveScanner s = scanner("C=" + c.root());
    // The walk on one thread: threads that walk ahead may have been through them before they go.
    s.setWalkThreads(1);
    std::string kept;
    // The callback runs in the middle of the walk. At the first folder it removes the other three,
    // whichever name the directory gave first, and later calls find kept filled and do nothing.
    s.setStatusCallback([&](const std::string& line) {
        if (kept.empty()) {
            kept = line.substr(3);
            for (const char* name : { "a", "b", "c", "d" })
                if (kept != name)
                    c.remove(name);
        }
    });
    bool first = true;
    s.ButtonXClick(C, first);
    EXPECT_EQ(temp(), (Lines { "C:\\", "C:\\" + kept, "C:\\" + kept + "\\sub" }));
}

// The mount point itself is a folder of the drive and gets a line, but "inside", on the mounted
// filesystem, gets none. For D the comparison must start from the directory that the link leads
// to; the link as a folder entry of C has no line.
TEST_F(DriveScannerTest, DoesNotDescendIntoAnotherFileSystemMountedInsideTheDrive)
{
    c.mkdirp("mnt/disk");
    c.mkdirp("other");
    if (::mount("tmpfs", c.path("mnt/disk").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    c.mkdirp("mnt/disk/inside");
    c.symlink(c.root(), "drive-link");
    // Also when the drive's directory is reached through a symbolic link.
    DriveScanner s = scanner("C=" + c.root() + ",D=" + c.path("drive-link"));
    bool first = true;
    s.ButtonXClick(C, first);
    // The flag is false by now, so this block is added after C's in the same temporary list.
    s.ButtonXClick(D, first);
    ::umount(c.path("mnt/disk").c_str());
    EXPECT_EQ(sorted(temp()),
        (Lines { "C:\\", "C:\\mnt", "C:\\mnt\\disk", "C:\\other", "D:\\", "D:\\mnt",
            "D:\\mnt\\disk", "D:\\other" }));
}

// Each line takes at least 30 bytes with its CR LF, so 400 of them need over 12000, far above the
// limit of 4096, and the write fails part of the way through the block.
TEST_F(DriveScannerTest, AWriteErrorCutsTheBlockOffAndLeavesTheListWhole)
{
    for (int i = 0; i < 400; ++i)
        c.mkdirp("folder-with-a-long-name-" + std::to_string(i));
    const std::string old = "C:\\\r\nC:\\kept\r\n";
    windir.touch("tolmwin.dat", old);
    DriveScanner s = scanner("C=" + c.root());
    s.setScanMode(DriveScanner::ScanModeAppend);

    {
        tolm::test::FileSizeLimit fullDisk(4096);
        bool first = false;
        // In append mode a part of the block may already be in the installed list, and it must be
        // cut off again to give the old bytes back.
        EXPECT_THROW(s.ButtonXClick(C, first), IoError);
        s.beginRun();
        first = true;
        // The second failure hits the temporary list instead. No block counts as written, so the
        // later swap leaves the old list alone.
        s.setScanMode(DriveScanner::ScanModeAll);
        EXPECT_THROW(s.ButtonXClick(C, first), IoError);
    }

    EXPECT_EQ(fileContent(s.listPath()), old);
    EXPECT_FALSE(s.wroteBlock());
    s.FixTempFileSwap();
    EXPECT_EQ(fileContent(s.listPath()), old);
}

TEST_F(DriveScannerTest, AKilledScanUnwindsAndLeavesTheListNeitherHeldNorChanged)
{
    c.mkdirp("a/b/c");
    windir.touch("tolmwin.dat", "C:\\\r\n");
    DriveScanner s = scanner("C=" + c.root());
    s.setScanMode(DriveScanner::ScanModeAppend);
    std::atomic<bool> kill { false };
    setThreadKillFlag(&kill);
    // Replaces the recording callback and sets the flag at the first folder, when the block has
    // been started but not finished.
    s.setStatusCallback([&](const std::string&) { kill = true; });
    bool first = false;
    EXPECT_THROW(s.ButtonXClick(C, first), JobKilled);
    // The registered pointer refers to a local variable, so it must be taken back before the test
    // returns.
    setThreadKillFlag(nullptr);
    EXPECT_EQ(list(), Lines { "C:\\" });
    EXPECT_TRUE(ListFile::openForAppend(s.listPath()).isOpen()) << "no lock is left behind";
}

TEST_F(DriveScannerTest, AKillThatLandsInTheLastFolderStillUnwindsAndInstallsNothing)
{
    // The kill comes while the last folder of the drive is listed: no folder entry follows
    // that would see it, yet the block must not be finished nor the list replaced.
    c.mkdirp("a/last");
    windir.touch("tolmwin.dat", "C:\\old\r\n");
    DriveScanner s = scanner("C=" + c.root());
    std::atomic<bool> kill { false };
    setThreadKillFlag(&kill);
    // False for C:\a and true for the last folder, so the flag is set when no further line is to
    // come.
    s.setStatusCallback([&](const std::string& line) { kill = line == "C:\\a\\last"; });
    s.beginRun();
    bool first = true;
    EXPECT_THROW(s.ButtonXClick(C, first), JobKilled);
    EXPECT_FALSE(s.wroteBlock());
    // The flag is still set, so the swap must see it by itself and throw rather than install.
    EXPECT_THROW(s.FixTempFileSwap(), JobKilled);
    setThreadKillFlag(nullptr);
    EXPECT_EQ(list(), Lines { "C:\\old" });
    EXPECT_FALSE(fileExists(s.tempPath())) << "the killed run's temporary list is gone";
}

TEST_F(DriveScannerTest, ALowLimitOfOpenFilesStillScansAShallowTreeWhole)
{
    // More folders than the close batch would hold, under a limit far below it: the batch
    // must leave room for the walk.
    for (int i = 0; i < 100; ++i)
        c.mkdirp("f" + std::to_string(i) + "/g");
    DriveScanner s = scanner("C=" + c.root());
    EXPECT_EQ(scanWithFreeDescriptors(s, 6, true), "");
    // 100 folders with one below each, plus the root: nothing may be dropped although only six
    // descriptors were free.
    EXPECT_EQ(temp().size(), 1u + 200u);
}

// On several threads too: see ParallelFolderWalkTest.
TEST_F(DriveScannerTest, RunningOutOfDescriptorsIsAnErrorThatSaysWhatToDo)
{
    // Two chains twelve deep, so whichever comes first, a walk that holds the folders above it
    // open needs more than the four descriptors left.
    c.mkdirp("1/2/3/4/5/6/7/8/9/10/11/12");
    c.mkdirp("a/b/c/d/e/f/g/h/i/j/k/l");
    windir.touch("tolmwin.dat", "C:\\\r\n");
    DriveScanner s = scanner("C=" + c.root());
    s.setWalkThreads(1);
    s.setScanMode(DriveScanner::ScanModeAppend);
    std::string message = scanWithFreeDescriptors(s, 4, false);
    EXPECT_TRUE(message.starts_with("Cannot scan C:\\")) << message;
    // The text must name the command that raises the limit, since the user can act on that.
    EXPECT_NE(message.find("ulimit -n"), std::string::npos) << message;
    EXPECT_EQ(list(), Lines { "C:\\" }) << "no partial block of a truncated walk";
}

// Threads deep down a deep tree at the same time keep only so many folders open: a limit of
// open files that the walk on one thread gets by with is enough for several threads.
TEST_F(DriveScannerTest, ALimitOfOpenFilesThatOneThreadGetsByWithIsEnoughForSeveral)
{
    // Each branch has its own folder and 90 below it, 91 in all. Six threads that each held a
    // whole branch open would need 546 descriptors against the 160 granted, while a single branch
    // fits.
    std::string chain;
    for (int i = 0; i < 90; ++i)
        chain += "/x";
    for (const char* branch : { "a", "b", "c", "d", "e", "f" })
        c.mkdirp(branch + chain);
    Lines sequential;
    for (unsigned threads : { 1u, 6u }) {
        DriveScanner s = scanner("C=" + c.root());
        s.setWalkThreads(threads);
        EXPECT_EQ(scanWithFreeDescriptors(s, 160, true), "") << threads << " threads";
        // The pass with one thread runs first and provides the list that the second pass must
        // equal.
        if (threads == 1)
            sequential = temp();
        EXPECT_EQ(temp().size(), 1u + 6u * 91u);
        EXPECT_EQ(temp(), sequential);
    }
}

TEST_F(DriveScannerTest, ScansOnSeveralThreadsAtOnceShareNothingAndAgree)
{
    for (int i = 0; i < 30; ++i)
        c.mkdirp("top-" + std::to_string(i) + "/mid/leaf");
    tolm::test::FixtureTree otherWindir;
    DriveScanner first = scanner("C=" + c.root());
    // Built without scanner(), whose callback would have two threads append to the same status
    // vector. The second windir gives it a temporary list of its own.
    DriveScanner second(DriveMap::fromSpecification("C=" + c.root()), otherWindir.root(), boxes);
    auto scan = [](DriveScanner& s) {
        bool flag = true;
        for (int round = 0; round < 5; ++round) {
            // Set back each round so that the list is created anew; left false, five rounds would
            // append five blocks instead of leaving one.
            flag = true;
            s.ButtonXClick(C, flag);
        }
    };
    std::thread a(scan, std::ref(first));
    std::thread b(scan, std::ref(second));
    a.join();
    b.join();
    Lines one = temp();
    EXPECT_EQ(one.size(), 1u + 30u * 3u);
    EXPECT_EQ(crlfLines(fileContent(second.tempPath())), one);
}

// The walk on several threads writes the sequential walk's list byte for byte, with the same
// status lines in the same order, and either walk writes what it writes when it opens every
// folder, not sparing those without subfolders: on irregular fan-out, a deep chain, names at the
// length limit, folders (with subfolders and without) that can only be read, only be entered or
// not even that, links and files beside folders, and other filesystems mounted inside when that
// is permitted.
TEST_F(DriveScannerTest, TheWalkOnSeveralThreadsWritesTheSequentialWalksBytes)
{
    // A fixed seed, so that a difference found once can be met again on the same tree.
    std::mt19937 random(1515);
    std::vector<std::string> folders { "" };
    for (int i = 0; i < 1500; ++i) {
        // A new folder below a random earlier one, preferring recent ones: some wide, some deep.
        const std::string& parent = folders[folders.size() - 1
            - random() % std::min<size_t>(folders.size(), 1 + random() % 40)];
        std::string path = (parent.empty() ? "" : parent + "/") + "n" + std::to_string(i);
        // A path of at most 199 bytes makes a line of at most 202, so none of these folders is
        // dropped for its length; that case is left to the two built below.
        if (path.size() < 200) {
            c.mkdirp(path);
            folders.push_back(path);
        }
        if (random() % 10 == 0)
            c.touch((parent.empty() ? "" : parent + "/") + "file" + std::to_string(i));
    }
    std::string chain = "chain";
    for (int i = 0; i < 120; ++i)
        chain += "/x";
    c.mkdirp(chain);
    // Here and in lim2 the long name still gets its line, at 257 and 258 bytes, while the folder
    // "b" below it is over the limit.
    c.mkdirp("lim/" + std::string(250, 'a') + "/b"); // lines of 257 and 259 bytes
    c.mkdirp("lim2/" + std::string(250, 'a') + "/b"); // 258 and 260
    c.mkdirp("searchonly/below");
    c.mkdirp("closed/below");
    c.symlink(c.path("lim"), "link-to-lim");
    c.mkdirp("mnt/inside");
    const bool mounted = ::mount("tmpfs", c.path("mnt").c_str(), "tmpfs", 0, "size=1m") == 0;
    // Made after the mount, so these folders lie on the mounted filesystem and must not appear,
    // while "inside" is covered by it. Without the right to mount, the test goes on with ordinary
    // folders.
    if (mounted)
        c.mkdirp("mnt/other/deeper");
    c.mkdirp("leafmnt/under"); // hidden by an empty filesystem, which has no subfolder
    const bool leafMounted
        = ::mount("tmpfs", c.path("leafmnt").c_str(), "tmpfs", 0, "size=1m") == 0;
    // 0111 can be entered but not read, 0444 read but not entered, and 0007 gives rights to others
    // and none to the owner. Root is not held back by these bits, so they matter in a run as an
    // ordinary user.
    const std::pair<const char*, mode_t> modes[]
        = { { "searchonly", 0111 }, { "closed", 0 }, { "leaves/searchonly", 0111 },
              { "leaves/closed", 0 }, { "leaves/readonly", 0444 }, { "leaves/othersonly", 0007 } };
    for (const auto& [path, mode] : modes)
        c.mkdirp(path);
    c.mkdirp("leaves/.hidden");
    c.touch("leaves/readonly/file");
    // A second loop, because the folders and the file inside them have to be made while their
    // parents still allow it.
    for (const auto& [path, mode] : modes)
        ::chmod(c.path(path).c_str(), mode);

    // Returns the bytes and the status lines together, so that one comparison covers both. The
    // shared status vector is emptied first, or it would still hold the previous scan.
    auto scan = [&](unsigned threads) {
        DriveScanner s = scanner("C=" + c.root());
        s.setWalkThreads(threads);
        status.clear();
        bool first = true;
        s.ButtonXClick(C, first);
        return std::make_pair(fileContent(s.tempPath()), status);
    };
    // With the probe refused, the walk opens each folder, and that result is the reference. The
    // probe is allowed again before the other scans, which have to reach the same bytes with its
    // help.
    LeafFolderProbe::refuseForTesting(true);
    const auto opened = scan(1);
    LeafFolderProbe::refuseForTesting(false);
    EXPECT_TRUE(isDepthFirst(crlfLines(opened.first)));
    // Guards against a reference that is itself cut short, with which the comparisons below would
    // prove little.
    EXPECT_GT(crlfLines(opened.first).size(), 600u);
    EXPECT_EQ(scan(1), opened);
    for (unsigned threads : { 2u, 3u, 8u, 16u }) {
        const auto parallel = scan(threads);
        EXPECT_EQ(parallel.first, opened.first) << threads << " threads";
        EXPECT_EQ(parallel.second, opened.second) << threads << " threads";
    }
    // An ordinary user could not empty "closed" again without these rights.
    for (const auto& [path, mode] : modes)
        ::chmod(c.path(path).c_str(), 0755);
    if (mounted)
        ::umount(c.path("mnt").c_str());
    if (leafMounted)
        ::umount(c.path("leafmnt").c_str());
}

// A kill at any folder of a walk on several threads unwinds the job there: nothing finished,
// nothing left behind, whichever folders the threads were listing meanwhile.
TEST_F(DriveScannerTest, AKillDuringTheWalkOnSeveralThreadsUnwinds)
{
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            c.mkdirp("t" + std::to_string(i) + "/m" + std::to_string(j) + "/leaf");
    windir.touch("tolmwin.dat", "C:\\old\r\n");
    // The tree has 20 + 400 + 400 = 820 folders below the root, so the kills come at the first
    // line, early, halfway and at the very last.
    for (size_t at : { 1u, 7u, 400u, 820u }) {
        DriveScanner s = scanner("C=" + c.root());
        s.setWalkThreads(8);
        // A stop request cannot be withdrawn, so each round needs a new source, and the thread's
        // token is replaced by an empty one afterwards.
        std::stop_source kill;
        setThreadKillToken(kill.get_token());
        size_t lines = 0;
        s.setStatusCallback([&](const std::string&) {
            if (++lines == at)
                kill.request_stop();
        });
        s.beginRun();
        bool first = true;
        EXPECT_THROW(s.ButtonXClick(C, first), JobKilled) << at;
        setThreadKillToken({});
        // Other threads may have listed folders far ahead by then, but none of those may be
        // reported once the kill has come.
        EXPECT_EQ(lines, at) << "no line after the kill";
        EXPECT_FALSE(s.wroteBlock());
        EXPECT_EQ(list(), Lines { "C:\\old" });
        EXPECT_FALSE(fileExists(s.tempPath())) << at;
    }
}
