#include "ListWatcher.h"
#include "OracleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::FixtureTree;
using tolm::test::RandomChanges;

namespace {

// The home folder inside the drive, whose list a watcher keeps.
class ListWatcherTest : public tolm::test::OracleFixture {
protected:
    ListWatcherTest()
        : OracleFixture("watched")
    {
        home = tree.mkdirp("drive/home/ann");
    }

    std::string watchedList() { return keptList(); }

    // Lets the watcher handle what came until nothing is pending and nothing more comes.
    static void settle(ListWatcher& watcher)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const int wait = watcher.handleAndSplice();
            if (wait < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                if (watcher.handleAndSplice() < 0)
                    return;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        ADD_FAILURE() << "the watcher never settled";
    }

    // Copies the folders of from into to as cp -a does, each before its subfolders, with the
    // watcher splicing what came after every few, as it would while a long copy runs.
    static void copyWhileWatching(
        const std::string& from, const std::string& to, ListWatcher& watcher)
    {
        int made = 0;
        auto copy = [&](auto& self, const std::string& source, const std::string& target) -> void {
            std::filesystem::create_directory(target);
            if (++made % 4 == 0)
                watcher.handleAndSplice();
            for (const auto& entry : std::filesystem::directory_iterator(source))
                self(self, entry.path().string(), target + "/" + entry.path().filename().string());
        };
        copy(copy, from, to);
    }

    ListWatcher::Options options(std::size_t limit = 0)
    {
        ListWatcher::Options o;
        o.home = home;
        o.watchLimit = limit;
        return o;
    }

    std::string home;
};

} // namespace

// The oracle: the watcher finds every change by itself, and after quiet its list is the one a
// scan writes.
TEST_F(ListWatcherTest, AfterRandomChangesAndQuietTheListIsTheOneAScanWrites)
{
    RandomChanges changes(drive, tree.path("outside"), seedOf(0));
    changes.populate(150);
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options());
    int replaced = 0;
    watcher.setListReplaced([&] { ++replaced; });
    watcher.start();
    EXPECT_EQ(watchedList(), oracle()) << "the start reads the drives again";
    const std::string list = watchedList();
    EXPECT_EQ(watcher.watched(), std::size_t(std::count(list.begin(), list.end(), '\n')))
        << "every folder of the list";
    EXPECT_EQ(watcher.unwatched(), 0u);
    for (int round = 0; round < 12; ++round) {
        for (int step = 0; step < 15; ++step)
            changes.step([](const std::string&, bool) {});
        settle(watcher);
        ASSERT_EQ(watchedList(), oracle()) << "after\n" << changes.log();
    }
    EXPECT_GT(replaced, 5);
}

TEST_F(ListWatcherTest, AFolderMadeDeepInAWatchedOneIsWatchedBeforeItIsRead)
{
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options());
    watcher.start();
    // Made at once, before the watcher reads anything: the watch of "a" comes after b exists.
    std::filesystem::create_directories(home + "/a/b/c");
    settle(watcher);
    std::filesystem::create_directories(home + "/a/b/c/d/e");
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
    EXPECT_NE(watchedList().find("C:\\home\\ann\\a\\b\\c\\d\\e\r\n"), std::string::npos);
}

TEST_F(ListWatcherTest, TheBudgetGoesToTheHomeTreeFirstAndBreadthFirst)
{
    tree.mkdirp("drive/aaa/1/2/3");
    tree.mkdirp("drive/home/ann/x/y/z");
    tree.mkdirp("drive/home/bob");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options(6));
    watcher.start();
    EXPECT_EQ(watcher.watched(), 6u);
    EXPECT_EQ(watcher.unwatched(), 11u - 6u);
    // C:\, home, ann, x, y, z: the home folder's way and tree, nothing of aaa or bob.
    std::filesystem::create_directories(home + "/x/y/z/new");
    std::filesystem::create_directories(drive + "/aaa/1/2/3/unseen");
    settle(watcher);
    const std::string list = watchedList();
    EXPECT_NE(list.find("C:\\home\\ann\\x\\y\\z\\new\r\n"), std::string::npos);
    EXPECT_EQ(list.find("unseen"), std::string::npos) << "beyond the budget: left to a scan";
}

// Wide enough for the folders of a level to be read on several threads, and cut within one.
TEST_F(ListWatcherTest, AWideTreeIsWatchedLevelByLevelUntilTheBudgetEnds)
{
    for (int i = 0; i < 300; ++i) {
        const std::string name = "d" + std::to_string(i);
        tree.mkdirp("drive/home/ann/" + name + "/x/z");
        tree.mkdirp("drive/home/ann/" + name + "/y/z");
        tree.mkdirp("drive/rest/" + name + "/z");
    }
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher::Options quick = options(3 + 300 + 150); // C:\, home, ann, its 300, 150 more
    quick.gap = std::chrono::milliseconds(20);
    ListWatcher watcher(s, quick);
    watcher.start();
    EXPECT_EQ(watcher.watched(), 453u);
    // Removed everywhere, a few at a time (so that each is read apart): only a watched folder
    // tells.
    for (int i = 0; i < 300; ++i) {
        for (const char* below : { "/x/z", "/y/z" })
            std::filesystem::remove(home + "/d" + std::to_string(i) + below);
        std::filesystem::remove(drive + "/rest/d" + std::to_string(i) + "/z");
        if (i % 25 == 24)
            settle(watcher);
    }
    const std::string list = watchedList();
    std::size_t left = 0;
    for (std::size_t at = list.find("\\z\r\n"); at != std::string::npos;
         at = list.find("\\z\r\n", at + 1))
        ++left;
    EXPECT_EQ(left, 300u + 450u) << "all of the rest's, and those below the 450 folders of "
                                    "home's last level that have no watch";
}

TEST_F(ListWatcherTest, AFolderMadeInHomeTakesTheWatchOfTheDeepestOneElsewhere)
{
    tree.mkdirp("drive/aaa/1/2");
    tree.mkdirp("drive/home/ann/x");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options(7));
    watcher.start();
    EXPECT_EQ(watcher.watched(), 7u) << "C:\\, home, ann, x, then aaa, 1, 2";
    std::filesystem::create_directories(home + "/x/new");
    settle(watcher);
    std::filesystem::create_directories(home + "/x/new/made-later");
    settle(watcher);
    EXPECT_NE(watchedList().find("C:\\home\\ann\\x\\new\\made-later\r\n"), std::string::npos);
    EXPECT_EQ(watcher.watched(), 7u);
    std::filesystem::create_directories(drive + "/aaa/1/2/unseen");
    settle(watcher);
    EXPECT_EQ(watchedList().find("unseen"), std::string::npos) << "2 gave its watch";
}

TEST_F(ListWatcherTest, AFolderMovedIntoHomeFromTheRestKeepsItsWatchesWhenHomeGrows)
{
    tree.mkdirp("drive/aaa/1/2");
    tree.mkdirp("drive/home/ann/x");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options(7));
    watcher.start();
    std::filesystem::rename(drive + "/aaa/1", home + "/x/1"); // 1 and 2 are home's now
    settle(watcher);
    std::filesystem::create_directories(home + "/new");
    settle(watcher);
    std::filesystem::create_directories(home + "/x/1/2/made-later");
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle()) << "aaa gave its watch, not 2";
}

// With the budget used up, a copy into home leaves folders without a watch, in which the copy
// goes on making folders that no event tells of: they are read again after it.
TEST_F(ListWatcherTest, ACopyLargerThanTheBudgetIntoHomeIsReadAgainWhereItHasNoWatches)
{
    tree.mkdirp("drive/home/ann/docs");
    tree.mkdirp("drive/data/1/2/3");
    for (const char* top : { "a", "b", "c", "d" })
        for (const char* mid : { "e", "f", "g" })
            for (const char* low : { "h", "i", "j" })
                tree.mkdirp(std::string("source/") + top + "/" + mid + "/" + low + "/k");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher::Options quick = options(12); // C:\, home, ann, docs, data, 1, 2, 3 and 4 more
    quick.quiet = quick.gap = std::chrono::milliseconds(0); // each handling splices
    ListWatcher watcher(s, quick);
    watcher.start();
    copyWhileWatching(tree.path("source"), home + "/copied", watcher);
    settle(watcher);
    EXPECT_EQ(watcher.watched(), 12u);
    EXPECT_EQ(watchedList(), oracle());
    EXPECT_NE(watchedList().find("C:\\home\\ann\\copied\\d\\g\\j\\k\r\n"), std::string::npos);
}

// A folder moved between a watched folder and one without a watch raises an event at one end
// only: what it left or reached is looked at again.
TEST_F(ListWatcherTest, AFolderMovedToOrFromWhereNothingIsWatchedIsFoundThere)
{
    tree.mkdirp("drive/home/ann/x/below");
    tree.mkdirp("drive/home/ann/y");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options(6)); // no room for what comes outside home
    watcher.start();
    std::filesystem::create_directories(drive + "/outside/box");
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>> {
             { home + "/x", drive + "/outside/box/x" },
             { drive + "/outside/box/x/below", home + "/y/below" },
             { drive + "/outside/box", home + "/y/box" },
         }) {
        std::filesystem::rename(from, to);
        settle(watcher);
        EXPECT_EQ(watchedList(), oracle()) << from << " -> " << to;
    }
}

TEST_F(ListWatcherTest, AQueueThatOverflowedRescansTheDrive)
{
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options());
    watcher.start();
    // Nobody reads while more events come than the queue holds (16384 unless set lower): two
    // folders' permissions in turn, so that the kernel merges none of them.
    for (const char* name : { "/a", "/b" })
        std::filesystem::create_directories(home + name);
    settle(watcher);
    for (int i = 0; i < 12000; ++i) {
        for (const char* name : { "/a", "/b" })
            std::filesystem::permissions(home + name,
                i % 2 ? std::filesystem::perms::owner_all : std::filesystem::perms::all);
    }
    std::filesystem::create_directories(drive + "/elsewhere/deep"); // its events are lost
    std::filesystem::create_directories(home + "/a/new");
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
}

TEST_F(ListWatcherTest, ChangesDuringAScanThatReplacesTheListGoIntoItsList)
{
    tree.mkdirp("drive/home/ann/old");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options());
    watcher.start();
    // Another scan of the same list walks the drive, the folders change, the watcher splices
    // them into the old list, and then the scan puts its own in place.
    DriveScanner other = scanner("watched");
    other.beginRun();
    bool first = true;
    other.ButtonXClick(DriveNumber::C(), first);
    std::filesystem::create_directories(home + "/made-meanwhile");
    std::filesystem::remove_all(home + "/old");
    settle(watcher);
    EXPECT_NE(watchedList().find("made-meanwhile"), std::string::npos);
    other.FixTempFileSwap();
    EXPECT_EQ(watchedList().find("made-meanwhile"), std::string::npos) << "the scan's list";
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
}

TEST_F(ListWatcherTest, ANewExclusionFileRescansWithItsRules)
{
    tree.mkdirp("drive/home/ann/keep");
    tree.mkdirp("drive/home/ann/drop/below");
    scan("watched");
    DriveScanner s = scanner("watched");
    ListWatcher watcher(s, options());
    watcher.start();
    for (const char* dir : { "watched", "scanned" })
        ExclusionRules::write(tree.path(dir), { "drop" });
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
    EXPECT_EQ(watchedList().find("drop"), std::string::npos);
    std::filesystem::create_directories(home + "/drop/below/new"); // no longer watched
    std::filesystem::create_directories(home + "/keep/new");
    settle(watcher);
    EXPECT_EQ(watchedList(), oracle());
}
