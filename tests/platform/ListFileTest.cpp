/*
 * Drives ListFile on real files in a temporary tree, checking which opens shut each other out,
 * what stands at the list's name after a failure, and which bytes come out. Locks are met by a
 * second open in the same process and by forked children that hold a file or are killed with it.
 * Contents are read by name to see what is installed now, and through an open ListFile to see what
 * its holder still has. A closing brace is often the event under test: letting a ListFile go
 * releases its locks, drops an unfinished block and removes an uninstalled list.
 */
#include "ListFile.h"
#include "FixtureTree.h"
#include "IoError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::fileExists;
using Status = ListFile::Status;

namespace {

class ListFileTest : public ::testing::Test {
protected:
    // Reads through the file's own descriptor, not its name, so it shows the file that was opened
    // even after another has taken its place. It rewinds first and leaves the offset at the end.
    std::string readAll(const ListFile& file)
    {
        std::string out;
        char buffer[256];
        ssize_t n;
        ::lseek(file.fd(), 0, SEEK_SET);
        while ((n = ::read(file.fd(), buffer, sizeof buffer)) > 0)
            out.append(buffer, size_t(n));
        return out;
    }

    // Runs hold in a child process that keeps the file as hold opened it until told to go.
    template <typename Hold> pid_t holdInChild(Hold hold)
    {
        // Two pipes, one for each direction: the child reports on ready that its open is done,
        // then blocks on go until release() writes to it.
        int ready[2], go[2];
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns the pid.
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            // Opened after the fork, so the parent shares no descriptor with the child and meets
            // its locks as a stranger would.
            ListFile file = hold();
            char c = file.isOpen() ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        // Blocks until the child has tried its open; without this wait the caller could try the
        // file before it is held.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y') << "the child could not open the file";
        // The field keeps one descriptor, so a held child has to be released before the next one
        // is started.
        m_go = go[1];
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(go[0]);
        return pid;
    }

    // Returns only after the child has been waited for, so its locks are gone when the caller
    // tries the file again. The child leaves by _exit, which runs no destructors: the locks end
    // with the process, not through ListFile's own cleanup.
    void release(pid_t child)
    {
        char c = 'g';
        (void)!::write(m_go, &c, 1);
        ::close(m_go);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    // Declared before list and temp, whose initialisers use it.
    tolm::test::FixtureTree tree;
    // Exists from the start with one line of 5 bytes: C, colon, backslash, CR, LF.
    std::string list = tree.touch("tolmwin.dat", "C:\\\r\n");
    // A name only; tests that need a file there make it themselves.
    std::string temp = tree.path("tolmwin.tmp");
    int m_go = -1;
};

} // namespace

TEST_F(ListFileTest, ReadersShareButShutOutAppendsAndAppendsShutOutEveryone)
{
    {
        ListFile a = ListFile::openForReading(list);
        ListFile b = ListFile::openForReading(list);
        EXPECT_TRUE(a.isOpen());
        EXPECT_TRUE(b.isOpen());
        EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Busy);
    }
    {
        ListFile append = ListFile::openForAppend(list);
        ASSERT_TRUE(append.isOpen());
        // Holder and refused openers are in one process here, so the exclusion has to work between
        // two opens, not just between two processes.
        EXPECT_EQ(ListFile::openForReading(list).status(), Status::Busy);
        EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Busy);
    }
    // The temporary ListFile dies within this check, so it does not stand in the way of the append
    // opened below.
    EXPECT_TRUE(ListFile::openForAppend(list).isOpen()) << "closing releases the locks";
    ListFile tempWriter = ListFile::create(temp);
    EXPECT_TRUE(ListFile::openForAppend(list).isOpen())
        << "the two files do not exclude each other";
}

TEST_F(ListFileTest, AnotherProcessHoldingTheListIsSeenAsBusy)
{
    pid_t child = holdInChild([&] { return ListFile::openForAppend(list); });
    EXPECT_EQ(ListFile::openForReading(list).status(), Status::Busy);
    EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Busy);
    EXPECT_THROW(ListFile::replace(temp, list), IoError);
    release(child);

    child = holdInChild([&] { return ListFile::create(temp); });
    EXPECT_EQ(ListFile::create(temp).status(), Status::Busy);
    release(child);
    // Works although the child ended without running a destructor: whatever it left at the name
    // does not block a new creator.
    EXPECT_TRUE(ListFile::create(temp).isOpen());
}

TEST_F(ListFileTest, AppendNeedsAnExistingFileAndCreatesNone)
{
    std::string missing = tree.path("none.dat");
    // An absent file has a status of its own, apart from Busy and Failed.
    EXPECT_EQ(ListFile::openForAppend(missing).status(), Status::Missing);
    EXPECT_EQ(ListFile::openForReading(missing).status(), Status::Missing);
    EXPECT_FALSE(fileExists(missing));
}

TEST_F(ListFileTest, ACreatedFileIsHeldUntilInstalledAndRemovedWhenLetGoUninstalled)
{
    tree.touch("tolmwin.tmp", "stale stale stale\r\n");
    {
        ListFile file = ListFile::create(temp);
        ASSERT_TRUE(file.isOpen());
        // The exact comparison below also shows that nothing of the stale file is left, neither
        // before nor after the new lines.
        file.write("C:\\\r\n");
        file.finish();
        EXPECT_EQ(ListFile::create(temp).status(), Status::Busy) << "held between blocks";
        EXPECT_EQ(ListFile::openForAppend(temp).status(), Status::Busy);
        file.write("D:\\\r\n");
        // finish() ends a block, not the file: the second block lands behind the first, and the
        // lock is kept in between.
        file.finish();
        EXPECT_EQ(fileContent(temp), "C:\\\r\nD:\\\r\n");
    }
    EXPECT_FALSE(fileExists(temp)) << "a run that never installed its list leaves none";

    ListFile file = ListFile::create(temp);
    file.write("E:\\\r\n");
    file.finish();
    {
        ListFile append = ListFile::openForAppend(list);
        // A refused install leaves the file open and intact, so the same object can install once
        // the append has gone.
        EXPECT_THROW(file.install(list), ListBusy);
    }
    file.install(list);
    EXPECT_EQ(fileContent(list), "E:\\\r\n");
    EXPECT_FALSE(fileExists(temp));
    // The object is still in scope here, so it is install() that let go of the lock, not the
    // destructor.
    EXPECT_TRUE(ListFile::openForReading(list).isOpen()) << "let go once installed";
}

TEST_F(ListFileTest, NoOpenFollowsALinkPlantedAtTheListsName)
{
    std::string target = tree.touch("target", "precious\r\n");
    ::unlink(list.c_str());
    ASSERT_EQ(::symlink(target.c_str(), list.c_str()), 0);
    EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Failed);
    // ELOOP is what open gives with O_NOFOLLOW when the last part of the path is a symbolic link.
    EXPECT_EQ(ListFile::openForReading(list).error(), ELOOP);
    EXPECT_EQ(fileContent(target), "precious\r\n");
}

// Written through, a link planted at the temporary list's name would change a file outside the
// directory, however it was opened; so the new list takes the place of whatever stands there.
TEST_F(ListFileTest, TheTemporaryListIsANewFileWhateverStoodAtItsName)
{
    std::string target = tree.touch("target", "precious\r\n");
    struct Case {
        const char* what;
        // Returns 0 once the thing stands at temp, as the system calls do; the stale list uses the
        // comma operator to give the same.
        std::function<int()> plant;
    } cases[] = {
        { "symbolic link", [&] { return ::symlink(target.c_str(), temp.c_str()); } },
        { "hard link", [&] { return ::link(target.c_str(), temp.c_str()); } },
        { "FIFO", [&] { return ::mkfifo(temp.c_str(), 0644); } },
        { "stale list", [&] { return tree.touch("tolmwin.tmp", "C:\\\r\nC:\\old\r\n"), 0; } },
    };
    for (const Case& c : cases) {
        // Needs the name free, since symlink, link and mkfifo fail on an existing one; the removal
        // at the end of the round before sees to that.
        ASSERT_EQ(c.plant(), 0) << c.what;
        {
            ListFile file = ListFile::create(temp);
            ASSERT_TRUE(file.isOpen()) << c.what << ": " << std::strerror(file.error());
            file.write("D:\\\r\n");
            file.finish();
            struct stat st;
            ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
            // lstat does not follow a link, so a symbolic link or a FIFO would fail the type test,
            // and writing through the hard link would show a link count of 2.
            EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << c.what;
            // The stale list has 13 bytes and the new one 5, so a file written over without being
            // cut would show its old tail.
            EXPECT_EQ(fileContent(temp), "D:\\\r\n") << c.what;
        }
        EXPECT_FALSE(fileExists(temp)) << c.what << ": an uninstalled list goes";
        EXPECT_EQ(fileContent(target), "precious\r\n") << c.what;
    }
}

// However creators meet, in one process or several, a created file stays at its name with only
// its holder's lines in it for as long as it is held: the others find it Busy and never remove it.
TEST_F(ListFileTest, CreatorsThatMeetNeverTakeAHeldFile)
{
    // The creators start together, so that a slow start cannot leave one of them alone.
    int start[2];
    // Serves as a starting gate: nothing is written to it, and the children's reads return 0 once
    // the last write end is closed. That is why each child closes its own copy first.
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < 6; ++c) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            if (::read(start[0], &go, 1) != 0)
                ::_exit(3);
            // The pid makes the content tell whose file stands at the name.
            const std::string mine = std::to_string(::getpid()) + "\r\n";
            int held = 0;
            // Past its 300 rounds until it has held the file once: on a busy machine the others
            // may all have tried while one holder waited for a core.
            for (int i = 0; i < 300 || (!held && i < 1000000); ++i) {
                // Lives for one round; going out of scope uninstalled, it frees the name for the
                // others.
                ListFile file = ListFile::create(temp);
                if (!file.isOpen()) {
                    ::sched_yield();
                    continue;
                }
                ++held;
                file.write(mine);
                // Read by name without finish(), so it fails both if another creator has replaced
                // the file and if the written bytes have not reached it.
                if (fileContent(temp) != mine)
                    ::_exit(1);
                file.write(mine);
                if (fileContent(temp) != mine + mine)
                    ::_exit(1);
            }
            ::_exit(held ? 0 : 2); // 2: others always held it
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]); // go
    int holders = 0;
    for (pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        // Exit code 1 or death by a signal fails here. Codes 2 (never held) and 3 (the gate
        // failed) pass, but do not count as holders.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1)
            << "status " << status << ": another creator took a held file";
        holders += WEXITSTATUS(status) == 0;
    }
    // With a single holder there would have been no meeting to test.
    EXPECT_GE(holders, 2) << "fewer than two creators ever held the file";
}

// An open that waited for a FIFO's other end would never return; a socket or a directory is no
// list either. Each is refused at once, saying what stands there, and left as it is.
TEST_F(ListFileTest, AFifoASocketOrADirectoryAtTheListsNameIsRefusedAtOnce)
{
    struct Case {
        const char* what;
        std::function<int()> plant;
        const char* says;
    } cases[] = {
        { "FIFO", [&] { return ::mkfifo(list.c_str(), 0644); }, "is a named pipe (FIFO)" },
        { "socket",
            [&] {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                // The address is zeroed and the copy stops one byte short, so the path stays
                // terminated.
                std::strncpy(address.sun_path, list.c_str(), sizeof address.sun_path - 1);
                int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                // bind makes the name in the filesystem, and the name outlives the close: a socket
                // stands there with nobody listening.
                int rc = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
                ::close(s);
                return rc;
            },
            "is a socket" },
        { "directory", [&] { return ::mkdir(list.c_str(), 0755); }, "is a directory" },
    };
    // Turns the outcome into text: the message of the IoError, or "no error", so that an open
    // which throws nothing fails the comparison instead of passing unnoticed.
    auto refusal = [](const std::function<void()>& open) {
        try {
            open();
        } catch (const IoError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    for (const Case& c : cases) {
        // Clears the fixture's list in the first round and the thing planted by the round before
        // in later ones.
        tree.remove("tolmwin.dat");
        ASSERT_EQ(c.plant(), 0) << c.what;
        const std::string says = list + " " + c.says + ", not a regular file";
        EXPECT_EQ(refusal([&] { ListFile::openForReading(list); }), says);
        EXPECT_EQ(refusal([&] { ListFile::openForAppend(list); }), says);
        {
            ListFile file = ListFile::create(temp);
            file.write("C:\\\r\n");
            // Both ways of putting a new list in place, install() and replace(), must refuse with
            // the same words as the opens.
            EXPECT_EQ(refusal([&] { file.install(list); }), says);
            tree.touch("tolmwin.new", "C:\\\r\n");
            EXPECT_EQ(refusal([&] { ListFile::replace(tree.path("tolmwin.new"), list); }), says);
        }
        struct stat st;
        ASSERT_EQ(::lstat(list.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << c.what << ": left as it is";
        EXPECT_FALSE(fileExists(temp)) << c.what;
    }
}

TEST_F(ListFileTest, AnAppendKilledAtAnyPointLeavesWholeBlocks)
{
    // The child appends a block of many lines and is killed at once, at a different moment
    // each round; the list is always the old blocks, with or without the whole new one.
    const std::string block = [] {
        // One line of 5 bytes and 2000 numbered ones make 30895 bytes, so the append takes long
        // enough for a kill to land inside it.
        std::string b = "D:\\\r\n";
        for (int i = 0; i < 2000; ++i)
            b += "D:\\folder-" + std::to_string(i) + "\r\n";
        return b;
    }();
    std::string expected = fileContent(list);
    int whole = 0;
    // The kill comes after 0, 150, 300 and so on up to 5850 microseconds, which spreads it over
    // the stages of the append.
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ListFile file = ListFile::openForAppend(list);
            // Pieces of 97 bytes, 319 writes in all, mostly end in the middle of a line, so a
            // partly visible block would be noticed.
            for (std::size_t at = 0; at < block.size(); at += 97)
                file.write(std::string_view(block).substr(at, 97));
            file.finish();
            ::_exit(0);
        }
        ::usleep(useconds_t(round * 150));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string now = fileContent(list);
        if (now == expected + block) {
            // A whole block becomes part of the old content that the next rounds must preserve.
            expected = now;
            ++whole;
        } else {
            ASSERT_EQ(now, expected) << "round " << round;
        }
    }
    // Has to come before the check below, because it is this append that clears away a killed
    // child's copy.
    EXPECT_TRUE(ListFile::openForAppend(list).isOpen()) << "no lock outlives its process";
    EXPECT_FALSE(fileExists(list + ".new")) << "the next append removed the killed one's copy";
    // Only reported, not checked: how many appends beat the kill depends on the speed of the
    // machine.
    RecordProperty("whole_appends", whole);
}

TEST_F(ListFileTest, AnUnfinishedBlockIsCutOff)
{
    {
        ListFile file = ListFile::openForAppend(list);
        // One complete line and half of another: both go, since the unit kept is the finished
        // block and not the line.
        file.write("D:\\\r\nD:\\hal");
    } // unwound without finish(), as after a full disk or a killed job
    EXPECT_EQ(fileContent(list), "C:\\\r\n");
}

TEST_F(ListFileTest, ReplacementIsNotStoppedByAReaderWhoKeepsTheOldList)
{
    tree.touch("tolmwin.tmp", "C:\\\r\nC:\\new\r\n");
    ListFile reader = ListFile::openForReading(list);
    ASSERT_TRUE(reader.isOpen());
    // A reader shuts out an append but not a replacement, which gives the name to another file and
    // leaves the reader's bytes alone.
    ListFile::replace(temp, list);
    EXPECT_EQ(fileContent(list), "C:\\\r\nC:\\new\r\n");
    EXPECT_FALSE(fileExists(temp));
    EXPECT_EQ(readAll(reader), "C:\\\r\n");
}

TEST_F(ListFileTest, ReplacementFailsWhileAnAppendOrAWriterOfTheTemporaryListRuns)
{
    tree.touch("tolmwin.tmp", "C:\\\r\nC:\\new\r\n");
    {
        ListFile append = ListFile::openForAppend(list);
        EXPECT_THROW(ListFile::replace(temp, list), IoError);
    }
    {
        // Now the list is free and the source is held: a temporary list that is still being
        // written must not be installed.
        ListFile writer = ListFile::openForAppend(temp);
        EXPECT_THROW(ListFile::replace(temp, list), IoError);
    }
    EXPECT_EQ(fileContent(list), "C:\\\r\n") << "a failed replacement leaves the list whole";
    tree.remove("tolmwin.tmp");
    EXPECT_THROW(ListFile::replace(temp, list), IoError);
    EXPECT_EQ(fileContent(list), "C:\\\r\n");
}

TEST_F(ListFileTest, ARevisionRefusesNoReaderAndIsDroppedWhenAnotherWriterReplacedTheList)
{
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives names in no set order, so they are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        ListFile revision = ListFile::openForRevision(list);
        ASSERT_TRUE(revision.isOpen());
        EXPECT_TRUE(ListFile::openForReading(list).isOpen()) << "readers go on reading";
        EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Busy) << "as for any reader";
        // Takes the first 3 bytes of the old list, the drive and its backslash; the write that
        // follows supplies the line end and the new line.
        revision.copyFromSource(0, 3);
        revision.write("\r\nC:\\new\r\n");
        EXPECT_EQ(fileContent(list), "C:\\\r\n") << "nothing shows before it is finished";
        revision.finish();
    }
    EXPECT_EQ(fileContent(list), "C:\\\r\nC:\\new\r\n");
    EXPECT_EQ(entries(), (std::vector<std::string> { "tolmwin.dat" }));
    {
        ListFile revision = ListFile::openForRevision(list);
        revision.write("C:\\\r\nC:\\lost\r\n");
        tree.touch("tolmwin.tmp", "C:\\\r\nC:\\scanned\r\n");
        ListFile::replace(temp, list);
        // The list at the name is no longer the one the revision was opened on, so finishing would
        // discard the scan's lines; it throws and closes the revision instead.
        EXPECT_THROW(revision.finish(), ListChanged);
        EXPECT_THROW(revision.copyFromSource(0, 3), IoError) << "a dropped revision is closed";
    }
    EXPECT_EQ(fileContent(list), "C:\\\r\nC:\\scanned\r\n") << "the scan's list stands";
    EXPECT_EQ(entries(), (std::vector<std::string> { "tolmwin.dat" }));
    {
        ListFile append = ListFile::openForAppend(list);
        EXPECT_EQ(ListFile::openForRevision(list).status(), Status::Busy);
    }
    EXPECT_EQ(ListFile::openForRevision(tree.path("none")).status(), Status::Missing);
}

// The list that a revision replaced is written over by the next one where no reader holds it:
// the list is then that revision alone, cut where it ends; one that a reader still reads stays
// as it was. A spare that goes leaves nothing beside the list.
TEST_F(ListFileTest, TheNextRevisionWritesOverTheReplacedListUnlessAReaderHoldsIt)
{
    // Writes bytes as the whole new list, offering spare as the file to write into, and hands back
    // the file it displaced as the spare for the next call.
    auto revise = [&](ListFile spare, const std::string& bytes) {
        ListFile revision = ListFile::openForRevision(list, std::move(spare));
        revision.write(bytes);
        revision.finish();
        return revision.takeReplaced();
    };
    // The inode number identifies the file behind the name, which tells a file written over from a
    // new one with the same content.
    auto inodeOf = [](const std::string& path) {
        struct stat st { };
        ::stat(path.c_str(), &st);
        return st.st_ino;
    };
    // With 33 bytes against the 15 of the third list, which is written into the same file, a
    // missing cut would leave old lines at the end.
    const std::string first = "C:\\\r\nC:\\a long first list\r\nC:\\b\r\n";
    tree.touch("tolmwin.dat", first);
    const ino_t original = inodeOf(list);
    // No spare yet, so the second list gets a new file and the original comes back as the spare.
    ListFile spare = revise({}, "C:\\\r\nC:\\second\r\n");
    ASSERT_TRUE(spare.isOpen());
    spare = revise(std::move(spare), "C:\\\r\nC:\\third\r\n");
    EXPECT_EQ(inodeOf(list), original) << "written over";
    EXPECT_EQ(fileContent(list), "C:\\\r\nC:\\third\r\n");

    ListFile reader = ListFile::openForReading(list);
    ASSERT_TRUE(reader.isOpen());
    spare = revise(std::move(spare), "C:\\\r\nC:\\fourth\r\n");
    spare = revise(std::move(spare), "C:\\\r\nC:\\fifth\r\n"); // the third's file is still read
    EXPECT_EQ(readAll(reader), "C:\\\r\nC:\\third\r\n");
    EXPECT_EQ(fileContent(list), "C:\\\r\nC:\\fifth\r\n");
    // The reader still holds the original open, so its inode number cannot have been given to a
    // new file.
    EXPECT_NE(inodeOf(list), original);

    // Lets go of the last spare before the directory is read.
    spare = ListFile();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "tolmwin.dat" }));
}
