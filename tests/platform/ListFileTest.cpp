#include "ListFile.h"
#include "FixtureTree.h"
#include "IoError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::fileExists;
using Status = ListFile::Status;

namespace {

class ListFileTest : public ::testing::Test {
protected:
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
        int ready[2], go[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ListFile file = hold();
            char c = file.isOpen() ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y') << "the child could not open the file";
        m_go = go[1];
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(go[0]);
        return pid;
    }

    void release(pid_t child)
    {
        char c = 'g';
        (void)!::write(m_go, &c, 1);
        ::close(m_go);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    tolm::test::FixtureTree tree;
    std::string list = tree.touch("tolmwin.dat", "C:\\\r\n");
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
        EXPECT_EQ(ListFile::openForReading(list).status(), Status::Busy);
        EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Busy);
    }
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
    EXPECT_TRUE(ListFile::create(temp).isOpen());
}

TEST_F(ListFileTest, AppendNeedsAnExistingFileAndCreatesNone)
{
    std::string missing = tree.path("none.dat");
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
        file.write("C:\\\r\n");
        file.finish();
        EXPECT_EQ(ListFile::create(temp).status(), Status::Busy) << "held between blocks";
        EXPECT_EQ(ListFile::openForAppend(temp).status(), Status::Busy);
        file.write("D:\\\r\n");
        file.finish();
        EXPECT_EQ(fileContent(temp), "C:\\\r\nD:\\\r\n");
    }
    EXPECT_FALSE(fileExists(temp)) << "a run that never installed its list leaves none";

    ListFile file = ListFile::create(temp);
    file.write("E:\\\r\n");
    file.finish();
    {
        ListFile append = ListFile::openForAppend(list);
        EXPECT_THROW(file.install(list), ListBusy);
    }
    file.install(list);
    EXPECT_EQ(fileContent(list), "E:\\\r\n");
    EXPECT_FALSE(fileExists(temp));
    EXPECT_TRUE(ListFile::openForReading(list).isOpen()) << "let go once installed";
}

TEST_F(ListFileTest, NoOpenFollowsALinkPlantedAtTheName)
{
    std::string target = tree.touch("target", "precious\r\n");
    for (const std::string& name : { list, temp }) {
        ::unlink(name.c_str());
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    }
    EXPECT_EQ(ListFile::create(temp).status(), Status::Failed);
    EXPECT_EQ(ListFile::create(temp).error(), ELOOP);
    EXPECT_EQ(ListFile::openForAppend(list).status(), Status::Failed);
    EXPECT_EQ(ListFile::openForReading(list).status(), Status::Failed);
    EXPECT_EQ(fileContent(target), "precious\r\n");
}

TEST_F(ListFileTest, AnAppendKilledAtAnyPointLeavesWholeBlocks)
{
    // The child appends a block of many lines and is killed at once, at a different moment
    // each round; the list is always the old blocks, with or without the whole new one.
    const std::string block = [] {
        std::string b = "D:\\\r\n";
        for (int i = 0; i < 2000; ++i)
            b += "D:\\folder-" + std::to_string(i) + "\r\n";
        return b;
    }();
    std::string expected = fileContent(list);
    int whole = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ListFile file = ListFile::openForAppend(list);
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
            expected = now;
            ++whole;
        } else {
            ASSERT_EQ(now, expected) << "round " << round;
        }
    }
    EXPECT_TRUE(ListFile::openForAppend(list).isOpen()) << "no lock outlives its process";
    EXPECT_FALSE(fileExists(list + ".new")) << "the next append removed the killed one's copy";
    RecordProperty("whole_appends", whole);
}

TEST_F(ListFileTest, AnUnfinishedBlockIsCutOff)
{
    {
        ListFile file = ListFile::openForAppend(list);
        file.write("D:\\\r\nD:\\hal");
    } // unwound without finish(), as after a full disk or a killed job
    EXPECT_EQ(fileContent(list), "C:\\\r\n");
}

TEST_F(ListFileTest, ReplacementIsNotStoppedByAReaderWhoKeepsTheOldList)
{
    tree.touch("tolmwin.tmp", "C:\\\r\nC:\\new\r\n");
    ListFile reader = ListFile::openForReading(list);
    ASSERT_TRUE(reader.isOpen());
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
        ListFile writer = ListFile::openForAppend(temp);
        EXPECT_THROW(ListFile::replace(temp, list), IoError);
    }
    EXPECT_EQ(fileContent(list), "C:\\\r\n") << "a failed replacement leaves the list whole";
    tree.remove("tolmwin.tmp");
    EXPECT_THROW(ListFile::replace(temp, list), IoError);
    EXPECT_EQ(fileContent(list), "C:\\\r\n");
}
