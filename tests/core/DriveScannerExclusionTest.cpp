/*
 * Checks which folders a scan leaves out because of the exclusion file, the defaults and the
 * command line, and how bad lines are reported. Most tests write a tolmwin.exclude, scan a fixture
 * tree and compare the raw bytes of the temporary list with a block built by an independent walk
 * of the same tree. That walk follows the directory's own order, so the comparison covers order as
 * well as content, and repeating it with several walking threads shows that threading changes
 * neither. Tests that scan /var look for single names, since its content differs between machines.
 */
#include "DriveScanner.h"
#include "ExclusionRules.h"
#include "FixtureTree.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <sstream>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::FixtureTree;
using Lines = std::vector<std::string>;

namespace {

// Drives C, D and E.
constexpr auto C = DriveNumber::CToZ()[0];
constexpr auto D = DriveNumber::CToZ()[1];
constexpr auto E = DriveNumber::CToZ()[2];

// The block that a walk of root in the order of its listings writes when exactly the folders
// listed (relative, with '/') get lines: what the scanner must write, byte for byte.
std::string blockInListingOrder(
    char letter, const std::string& root, const std::set<std::string>& listed)
{
    // The root always has its own line, even when no folder is listed; for C it is "C:\" and CR
    // LF.
    std::string block = std::string { letter, ':', '\\' } + "\r\n";
    // A lambda cannot name itself, so it receives itself as self in order to recurse.
    auto walk = [&](auto& self, const std::string& relative) -> void {
        DIR* dir = ::opendir((root + (relative.empty() ? "" : "/" + relative)).c_str());
        if (!dir)
            return;
        while (dirent* entry = ::readdir(dir)) {
            const std::string path = (relative.empty() ? "" : relative + "/") + entry->d_name;
            // Descends into listed folders only, so a listed child needs all its parents in the
            // set or it gets no line. This also passes over "." and "..", plain files and hidden
            // folders.
            if (!listed.count(path))
                continue;
            std::string line = std::string { letter, ':', '\\' } + path;
            // Starts after the three characters of the drive prefix: "C:\" with "src/app" becomes
            // "C:\src\app".
            std::replace(line.begin() + 3, line.end(), '/', '\\');
            block += line + "\r\n";
            self(self, path);
        }
        ::closedir(dir);
    };
    walk(walk, "");
    return block;
}

// Gives each test a tree with node_modules at three depths, a backup branch and hidden folders,
// and scanners that all report into the same boxes.
class DriveScannerExclusionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : { "node_modules/pkg", "src/node_modules",
                 "src/app/node_modules/lib", "src/app/main", "src/lib", "backup/keep/deep",
                 "backup/old", ".config/app", ".cache/x", ".git/objects", "docs" })
            c.mkdirp(folder);
        // A plain file next to a folder of nearly the same name: it must never get a line.
        c.touch("src/app/main.c");
    }
    void writeExclusions(const std::string& text) { windir.touch("tolmwin.exclude", text); }
    DriveScanner scanner(const std::string& drives)
    {
        return DriveScanner(DriveMap::fromSpecification(drives), windir.root(), boxes);
    }
    // The blocks that a run of s over letters writes, on threads walking threads.
    std::string run(DriveScanner& s, std::vector<DriveNumber> letters, unsigned threads)
    {
        s.setWalkThreads(threads);
        s.beginRun();
        // One flag for the whole run, declared outside the loop and handed to the call for each
        // drive.
        bool first = true;
        for (DriveNumber drive : letters)
            EXPECT_FALSE(s.ButtonXClick(drive, first));
        // Read while the run is still open; the run is then abandoned, so these tests look at the
        // temporary list and not at an installed one.
        std::string bytes = fileContent(s.tempPath());
        s.abandonRun();
        return bytes;
    }
    std::string scan(const std::string& drives, std::vector<DriveNumber> letters, unsigned threads)
    {
        DriveScanner s = scanner(drives);
        return run(s, std::move(letters), threads);
    }

    FixtureTree windir, c;
    RecordingMessageBox boxes;
};

} // namespace

TEST_F(DriveScannerExclusionTest, NamesAndHostPathsLeaveTheirSubtreesOutOnOneThreadAndOnSeveral)
{
    writeExclusions("# built trees and backups\n"
                    "node_modules\n"
        + c.path("backup")
        + "\n"
          "!keep\n" // below an excluded folder: stays out, its parent has no line
          "!.config\n"
          "src/lib\n" // cannot be read
          "/var/../tmp\n");
    // src/lib stays listed because its line is ignored. node_modules is gone at all three depths,
    // since a bare name matches anywhere, while .cache and .git stay hidden because only .config
    // was let in.
    const std::string expected = blockInListingOrder('C', c.root(),
        { "src", "src/app", "src/app/main", "src/lib", ".config", ".config/app", "docs" });
    for (unsigned threads : { 1u, 2u, 8u }) {
        // Each scan() makes a new scanner, which reports the same problems again; without
        // clearing, the texts would pile up over the loop.
        boxes.clear();
        EXPECT_EQ(scan("C=" + c.root(), { C }, threads), expected) << threads << " threads";
        const std::string file = windir.path("tolmwin.exclude");
        EXPECT_EQ(boxes.texts(),
            Lines { file
                + ":6: a folder name cannot hold a slash (a path begins with one): src/lib; the "
                  "line is ignored\n"
                + file + ":7: a path with a . or .. in it: /var/../tmp; the line is ignored" });
    }
}

TEST_F(DriveScannerExclusionTest, AProblemIsReportedOnceHoweverManyRunsMeetIt)
{
    writeExclusions("a/b\n");
    // One scanner serves all three runs, because what has been reported is remembered from run to
    // run within it.
    DriveScanner s = scanner("C=" + c.root());
    run(s, { C }, 1);
    run(s, { C }, 1);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().at(0).kind, BoxKind::Information);
    writeExclusions("a/b\nc/d\n"); // read afresh by each run: only the new problem is news
    run(s, { C }, 1);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.texts()[1].find(":2: "), std::string::npos);
    EXPECT_EQ(boxes.texts()[1].find(":1: "), std::string::npos);
}

TEST_F(DriveScannerExclusionTest, LetInLinesBringHiddenFoldersIn)
{
    // What a scan lists without any rule of its own: everything but the folders whose names begin
    // with a dot, and their subtrees.
    const std::set<std::string> visible { "node_modules", "node_modules/pkg", "src",
        "src/node_modules", "src/app", "src/app/node_modules", "src/app/node_modules/lib",
        "src/app/main", "src/lib", "backup", "backup/keep", "backup/keep/deep", "backup/old",
        "docs" };
    std::set<std::string> all = visible;
    all.insert({ ".config", ".config/app", ".cache", ".cache/x", ".git", ".git/objects" });
    std::set<std::string> config = visible;
    config.insert({ ".config", ".config/app" });
    // The rows refer to the sets above and do not copy them. "!.*" lets in every hidden folder,
    // "!.config" just the one, and an empty file none.
    const struct {
        const char* file;
        const std::set<std::string>& listed;
    } cases[] = { { "!.*\n", all }, { "!.config\n", config }, { "", visible } };
    for (const auto& each : cases) {
        writeExclusions(each.file);
        const std::string expected = blockInListingOrder('C', c.root(), each.listed);
        for (unsigned threads : { 1u, 4u })
            EXPECT_EQ(scan("C=" + c.root(), { C }, threads), expected)
                << each.file << threads << " threads";
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DriveScannerExclusionTest, ADriveRootedAtOrInsideAnExcludedPathIsScannedWhole)
{
    // The second path ends in a slash and must work like the first.
    writeExclusions(c.path("src") + "\n" + c.path("backup") + "/\n");
    // The same folders vanish from C but are listed in full through D, rooted at the excluded src,
    // and through E, rooted inside the excluded backup. A path rule acts on folders met below a
    // root, not on the root or what lies above it.
    const std::string expected
        = blockInListingOrder('C', c.root(), { "node_modules", "node_modules/pkg", "docs" })
        + blockInListingOrder('D', c.path("src"),
            { "node_modules", "app", "app/node_modules", "app/node_modules/lib", "app/main",
                "lib" })
        + blockInListingOrder('E', c.path("backup/keep"), { "deep" });
    const std::string drives
        = "C=" + c.root() + ",D=" + c.path("src") + ",E=" + c.path("backup/keep");
    for (unsigned threads : { 1u, 4u })
        EXPECT_EQ(scan(drives, { C, D, E }, threads), expected) << threads << " threads";
}

TEST_F(DriveScannerExclusionTest, WithoutTheFileTheDefaultsLeaveOutTheTempAndSpoolTrees)
{
    // The fixture lies below /tmp, a default exclusion: a drive rooted there is scanned whole.
    const std::set<std::string> visible { "node_modules", "node_modules/pkg", "src",
        "src/node_modules", "src/app", "src/app/node_modules", "src/app/node_modules/lib",
        "src/app/main", "src/lib", "backup", "backup/keep", "backup/keep/deep", "backup/old",
        "docs" };
    // Guards the premise: with the fixture elsewhere, the next check would pass without proving
    // anything about a root below an excluded path.
    ASSERT_EQ(c.root().rfind("/tmp/", 0), 0u) << "the fixture should lie below /tmp";
    EXPECT_EQ(scan("D=" + c.root(), { D }, 1), blockInListingOrder('D', c.root(), visible));

    // Below a root they work: a drive for /var has no line for its tmp, cache or spool.
    const std::string var = scan("C=/var", { C }, 1);
    // No fixed expectation is possible for a real directory, so the scan on four threads is held
    // against the one on a single thread.
    EXPECT_EQ(scan("C=/var", { C }, 4), var);
    EXPECT_EQ(var.rfind("C:\\\r\n", 0), 0u);
    for (const char* left : { "tmp", "cache", "spool" }) {
        // The pattern takes in the line's start and end, so a folder such as "tmpfiles" is not
        // mistaken for "tmp". The next check looks for anything below the folder.
        EXPECT_EQ(var.find(std::string("\nC:\\") + left + "\r\n"), std::string::npos) << left;
        EXPECT_EQ(var.find(std::string("\nC:\\") + left + "\\"), std::string::npos) << left;
    }
    if (::access("/var/lib", F_OK) == 0) {
        EXPECT_NE(var.find("\nC:\\lib\r\n"), std::string::npos);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DriveScannerExclusionTest, AFileOfOneLineKeepsTheDefaultsAndALaterLineLetsOneIn)
{
    // Reduces a block to the names directly below the root: "C:\lib" gives "lib", while "C:\lib\x"
    // has a further backslash and the root line is only three characters long, so both are
    // dropped.
    auto topLines = [](const std::string& block) {
        std::set<std::string> top;
        for (const std::string& line : test::crlfLines(block))
            if (line.size() > 3 && line.find('\\', 3) == std::string::npos)
                top.insert(line.substr(3));
        return top;
    };
    // The file adds to the defaults instead of replacing them: tmp, cache and spool stay out
    // though it does not mention them.
    writeExclusions("node_modules\n");
    const std::set<std::string> kept = topLines(scan("C=/var", { C }, 1));
    EXPECT_EQ(topLines(scan("C=/var", { C }, 4)), kept);
    for (const char* left : { "tmp", "cache", "spool" })
        EXPECT_FALSE(kept.count(left)) << left;
    EXPECT_TRUE(kept.count("lib"));

    // One default is lifted by name and one by full path; cache is named by neither and must stay
    // out.
    writeExclusions("node_modules\n!tmp\n!/var/spool\n");
    const std::set<std::string> letIn = topLines(scan("C=/var", { C }, 1));
    EXPECT_TRUE(letIn.count("tmp"));
    EXPECT_TRUE(letIn.count("spool"));
    EXPECT_FALSE(letIn.count("cache"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DriveScannerExclusionTest, ManyBadLinesMakeOneShortBoxWhoseBytesAreSafeToShow)
{
    std::string file = "\xef\xbb\xbfnode_modules\n"; // a BOM: the first line still counts
    file += std::string("bad/\0nul\n", 9) + "\x1b]0;title\x07/\n";
    for (int i = 0; i < 197; ++i)
        file += "bad/" + std::to_string(i) + "\n";
    file += "*\n"; // line 201
    writeExclusions(file);
    const std::string list = scan("C=" + c.root(), { C }, 1);
    EXPECT_EQ(list, std::string("C:\\\r\n")) << "every folder matches *";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Information);
    std::vector<std::string> lines;
    std::istringstream text(boxes.texts()[0]);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 21u) << boxes.texts()[0];
    const std::string path = windir.path("tolmwin.exclude");
    // The warning about "*" comes first although it is the last line of the file; in file order
    // the limit of 20 would have cut it off.
    EXPECT_EQ(lines[0],
        path
            + ":201: every folder's name matches this, so the scan lists the drives' roots alone: "
              "*");
    // Control bytes appear as visible escapes, so the text of the box holds no raw NUL or escape
    // byte.
    EXPECT_EQ(lines[1],
        path
            + ":2: a control character cannot stand in a folder's name or path: bad/\\x00nul; "
              "the line is ignored");
    EXPECT_EQ(lines[2],
        path
            + ":3: a control character cannot stand in a folder's name or path: "
              "\\x1b]0;title\\x07/; the line is ignored");
    EXPECT_EQ(lines[19],
        path
            + ":20: a folder name cannot hold a slash (a path begins with one): "
              "bad/16; the line is ignored");
    EXPECT_EQ(lines[20], "and 180 more");
}

TEST_F(DriveScannerExclusionTest, AFileLongerThanAMebibyteIsAnErrorAndTheDefaultsApply)
{
    // Five bytes for "docs" and its line break put the file just over 1024 * 1024. The rule itself
    // is valid, yet docs stays in the expected list: the file is dropped as a whole, not cut at
    // the limit.
    writeExclusions("docs\n" + std::string(1024 * 1024, '#'));
    const std::set<std::string> visible { "node_modules", "node_modules/pkg", "src",
        "src/node_modules", "src/app", "src/app/node_modules", "src/app/node_modules/lib",
        "src/app/main", "src/lib", "backup", "backup/keep", "backup/keep/deep", "backup/old",
        "docs" };
    EXPECT_EQ(scan("C=" + c.root(), { C }, 1), blockInListingOrder('C', c.root(), visible));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // An unreadable file is an Error, whereas ignored lines in the other tests are only
    // Information.
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.texts()[0],
        windir.path("tolmwin.exclude")
            + ": cannot be read (it is longer than 1 MiB); the default exclusions alone apply");
}

TEST_F(DriveScannerExclusionTest, LinesOfTheCommandLineComeAfterTheFilesAndWinOverThem)
{
    writeExclusions("node_modules\n");
    DriveScanner s = scanner("C=" + c.root());
    // The later "!node_modules" beats the file's rule, but only the top one returns: those below
    // src go with src. The second argument takes the place of the file name in messages, and the
    // position in the list that of the line number, hence "--exclude:4" for "x/y".
    s.setExtraExclusions({ "!node_modules", "src", c.path("backup"), "x/y" }, "--exclude");
    const std::string expected
        = blockInListingOrder('C', c.root(), { "node_modules", "node_modules/pkg", "docs" });
    EXPECT_EQ(run(s, { C }, 1), expected);
    // The extra lines are set once and hold for both runs, and the bad one is still reported a
    // single time.
    EXPECT_EQ(run(s, { C }, 4), expected);
    EXPECT_EQ(boxes.texts(),
        Lines { "--exclude:4: a folder name cannot hold a slash (a path begins with one): x/y; the "
                "line is ignored" });
}
