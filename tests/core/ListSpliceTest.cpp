/*
 * Checks that folder changes spliced into an existing list give, byte for byte, the list that a
 * full scan writes. A test scans once, changes the tree on disk, tells a ListSplice which folders
 * changed, applies it through a DriveScanner and compares the file with the oracle. Changes gather
 * in the splice until apply, and one splice can serve several applies, keeping the lineage by
 * which lines are found again. The last tests cover a list with nothing to splice and a splice
 * killed halfway.
 */
#include "ListSplice.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListIndexBuilder.h"
#include "OracleFixture.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::FixtureTree;
using tolm::test::RandomChanges;

namespace {

class ListSpliceTest : public tolm::test::OracleFixture {
protected:
    ListSpliceTest()
        : OracleFixture("spliced")
    { }

    std::string line(const std::string& hostPath) const
    {
        std::string relative = hostPath.substr(drive.size());
        std::replace(relative.begin(), relative.end(), '/', '\\');
        return relative.empty() ? "C:\\" : "C:" + relative;
    }

    // Every line of the list at path found where it stands by the lineage that the splices left.
    static void expectEveryLineFound(ListLineage& lineage, const std::string& path)
    {
        // Equal lines share one entry, with their offsets in ascending order because the file is
        // read from its start. The lineage has to return all of them in that order.
        const std::string bytes = fileContent(path);
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        lineage.open(bytes, ListIndex::stampOf(fd.get()), ListIndex::pathFor(path));
        std::map<std::string, std::vector<std::uint64_t>> lines;
        for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            lines[bytes.substr(at, end - at)].push_back(at);
        for (const auto& [line, places] : lines)
            EXPECT_EQ(lineage.find(line), places) << line;
        lineage.close();
    }

    // Gives RandomChanges a function that notes each folder it changed in splice. It holds splice
    // by reference, so splice must outlive it.
    RandomChanges::Changed into(ListSplice& splice)
    {
        return [this, &splice](const std::string& folder, bool whole) {
            splice.add(
                line(folder), whole ? ListSplice::Change::Whole : ListSplice::Change::Entries);
        };
    }
};

} // namespace

// The oracle: however the changes fall, the spliced list is the one a scan writes. The splices
// of a round find their folders through the scan's index, through one made after a splice
// (odd rounds), or, once it is of no list that they wrote, by reading the list whole.
TEST_F(ListSpliceTest, RandomChangesSplicedGiveTheListThatAScanWrites)
{
    for (unsigned threads : { 1u, 4u }) {
        for (unsigned round = 0; round < 10; ++round) {
            // Both folders are emptied, so nothing is left over from the round before. The seed
            // depends on the round alone, so one and four threads face the same rounds.
            for (const std::string& folder : { drive, tree.path("outside") }) {
                std::filesystem::remove_all(folder);
                std::filesystem::create_directories(folder);
            }
            RandomChanges changes(drive, tree.path("outside"), seedOf(round));
            changes.populate(120);
            scan("spliced");
            DriveScanner s = scanner("spliced", threads);
            // Made outside the loop, so that the four splices share one lineage and each builds on
            // what the last one left.
            ListSplice pending;
            for (int splice = 0; splice < 4; ++splice) {
                // Comes after two splices, so the new index is made from a list that a splice
                // wrote and not from one of the scan.
                if (splice == 2 && round % 2)
                    ListIndexBuilder::buildFor(s.listPath());
                // Eight steps gather before one apply, so a folder noted early may have changed
                // again or gone by then.
                for (int step = 0; step < 8; ++step)
                    changes.step(into(pending));
                // Every result but Busy passes here, as the comparison with the oracle decides.
                ASSERT_NE(pending.apply(s), ListSplice::Result::Busy);
                ASSERT_EQ(fileContent(s.listPath()), oracle()) << threads << " threads, after\n"
                                                               << changes.log();
                expectEveryLineFound(pending.lineage(), s.listPath());
            }
        }
    }
}

// The cases build on each other in one tree and their order matters: share is moved out of usr
// after src was moved in. The first splice takes the first five cases together, the second the
// last two.
TEST_F(ListSpliceTest, ChangesOfEveryKindInOneSplice)
{
    tree.mkdirp("drive/home/ann/Music/old");
    tree.mkdirp("drive/home/ann/src/tolm/build");
    tree.mkdirp("drive/skipped/below");
    tree.mkdirp("drive/usr/share");
    scan("spliced");
    DriveScanner s = scanner("spliced");
    ListSplice splice;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<std::string, ListSplice::Change>> folders;
    };
    namespace fs = std::filesystem;
    // Each case names the folder whose entries changed, not what was made or removed in it. For
    // a/b/c only tolm is told, so the splice must find b and c itself; a move tells both parents.
    // In the last case Music is told although its parent is gone as well, and nobody tells /home.
    const Case cases[] = {
        { "made at the top", [&] { tree.mkdirp("drive/new"); },
            { { "", ListSplice::Change::Entries } } },
        { "made deep", [&] { tree.mkdirp("drive/home/ann/src/tolm/a/b/c"); },
            { { "/home/ann/src/tolm", ListSplice::Change::Entries } } },
        { "excluded names",
            [&] {
                tree.mkdirp("drive/home/node_modules/x");
                tree.mkdirp("drive/home/.hidden");
                tree.mkdirp("drive/home/.config/app");
            },
            { { "/home", ListSplice::Change::Entries } } },
        { "removed", [&] { fs::remove_all(tree.path("drive/home/ann/Music/old")); },
            { { "/home/ann/Music", ListSplice::Change::Entries } } },
        { "moved within",
            [&] { fs::rename(tree.path("drive/home/ann/src"), tree.path("drive/usr/src")); },
            { { "/home/ann", ListSplice::Change::Entries },
                { "/usr", ListSplice::Change::Entries } } },
        { "into the excluded path",
            [&] { fs::rename(tree.path("drive/usr/share"), tree.path("drive/skipped/share")); },
            { { "/usr", ListSplice::Change::Entries },
                { "/skipped", ListSplice::Change::Entries } } },
        { "a changed folder gone", [&] { fs::remove_all(tree.path("drive/home/ann")); },
            { { "/home/ann/Music", ListSplice::Change::Entries } } },
    };
    for (const Case& c : cases) {
        c.change();
        for (const auto& [folder, change] : c.folders)
            splice.add(line(drive + folder), change);
        // Only these two cases apply; the others leave their changes waiting in the splice.
        if (std::string(c.what) == "moved within"
            || std::string(c.what) == "a changed folder gone") {
            ASSERT_EQ(splice.apply(s), ListSplice::Result::Replaced) << c.what;
            EXPECT_EQ(fileContent(s.listPath()), oracle()) << c.what;
        }
    }
    EXPECT_EQ(fileContent(s.listPath()), oracle());
}

TEST_F(ListSpliceTest, AWholeDriveChangeRescansItAndOtherDrivesStayAsTheyWere)
{
    tree.mkdirp("drive/a/b");
    const std::string other = "D:\\\r\nD:\\stays\r\n";
    scan("spliced");
    DriveScanner s = scanner("spliced");
    {
        // The lines of D go straight into the file, as no scan here would write them.
        ListFile list = ListFile::openForAppend(s.listPath());
        list.write(other);
        list.finish();
    }
    tree.mkdirp("drive/a/c/d");
    ListSplice splice;
    splice.add("C:\\", ListSplice::Change::Whole);
    splice.add("D:\\stays", ListSplice::Change::Entries); // D has no drive behind it here
    EXPECT_EQ(splice.apply(s), ListSplice::Result::Replaced);
    // The oracle knows the scanned drive only, so the lines of D are added to what is expected.
    EXPECT_EQ(fileContent(s.listPath()), oracle() + other);
    // The change on D is used up too, though nothing could be done for it; it must not wait for
    // ever.
    EXPECT_TRUE(splice.empty());
}

TEST_F(ListSpliceTest, WithoutAListOrAChangeInItsDrivesNothingIsWritten)
{
    DriveScanner s = scanner("spliced");
    ListSplice splice;
    // No scan has run, so there is no list file yet, and apply has to report that without
    // throwing.
    splice.add("C:\\a", ListSplice::Change::Entries);
    EXPECT_EQ(splice.apply(s), ListSplice::Result::NothingToDo) << "no list";
    // Installs a list that exists but has no lines, and so names no drive that a change could
    // belong to.
    ListFile::create(s.tempPath()).install(s.listPath());
    splice.add("E:\\a", ListSplice::Change::Entries);
    EXPECT_EQ(splice.apply(s), ListSplice::Result::NothingToDo) << "an empty list";
    EXPECT_EQ(fileContent(s.listPath()), "");
}

TEST_F(ListSpliceTest, AKilledSpliceLeavesTheListWholeAndNothingBeside)
{
    // The folders give the scanner enough work to report twenty statuses; with fewer the kill
    // would never come.
    for (int i = 0; i < 50; ++i)
        tree.mkdirp("drive/many/f" + std::to_string(i) + "/g");
    const std::string before = scan("spliced");
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(tree.path("spliced")))
            found.push_back(entry.path().filename().string());
        // A directory is read in no fixed order, so the names are sorted before they are compared.
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> filesBefore = names();
    DriveScanner s = scanner("spliced", 1);
    std::atomic<bool> kill { false };
    // A plain int will do because the scanner has one thread; callbacks from several would race on
    // it.
    int statuses = 0;
    s.setStatusCallback([&](const std::string&) {
        // The kill is timed by the count of statuses and not by a clock, so it falls amid the work
        // on a machine of any speed.
        if (++statuses == 20)
            kill = true;
    });
    setThreadKillFlag(&kill);
    ListSplice splice;
    splice.add("C:\\", ListSplice::Change::Entries);
    splice.add("C:\\many", ListSplice::Change::Whole);
    EXPECT_THROW(splice.apply(s), JobKilled);
    // The flag is a local variable, so the thread must let go of its address before the test
    // returns.
    setThreadKillFlag(nullptr);
    EXPECT_EQ(fileContent(s.listPath()), before);
    // A temporary file left behind by the killed splice would show up as an extra name.
    EXPECT_EQ(names(), filesBefore);
    EXPECT_FALSE(splice.empty()) << "the changes wait for the next splice";
}
