// The index that a scan writes as it writes its list, end to end on the real tolmwin: the very
// index that "tolmwin index" makes of the list in place, for one drive or several, every core
// or one; and a scan killed at any moment leaves a list and an index that agree.

#include "FixtureTree.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using test::ProgramRun;

namespace {

using Lines = std::vector<std::string>;

class ScanIndexTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    std::map<std::string, std::optional<std::string>> m_env;
    std::string m_list = m_dir.path("win/tolmwin.dat");
    std::string m_index = m_dir.path("win/tolmwin.idx");

    void SetUp() override
    {
        m_dir.mkdirp("win");
        m_dir.mkdirp("d/TEMP");
        m_env = {
            { "TOLMWIN_WINDIR", m_dir.path("win") },
            { "TOLMWIN_DRIVES", "C=" + m_dir.path("c") + ",D=" + m_dir.path("d") },
            { "DISPLAY", std::nullopt },
            { "WAYLAND_DISPLAY", std::nullopt },
            { "QT_QPA_PLATFORM", "no-such-platform" },
        };
    }

    // folders folders under c/many, in folders of a hundred, with names of some length.
    void manyFolders(int folders)
    {
        for (int i = 0; i < folders; ++i)
            std::filesystem::create_directories(m_dir.path("c/many/Projects and archives "
                + std::to_string(i / 100) + "/Photos of the summer " + std::to_string(i)));
    }

    ProgramRun run(Lines argv) const { return ProgramRun::run(argv, m_env, m_dir.path("win")); }

    ListIndex::State indexState() const
    {
        ListFile list = ListFile::openForReading(m_list);
        ListIndex::State state = ListIndex::State::Missing;
        ListIndex::open(m_index, list.fd(), &state);
        return state;
    }

    // "tolmwin scanall" with the fixture's variables alone, not waited for.
    pid_t startScan() const
    {
        std::vector<std::string> variables;
        for (const auto& [name, value] : m_env) {
            if (value)
                variables.push_back(name + "=" + *value);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* argv[] = { const_cast<char*>(TOLMWIN_BINARY), const_cast<char*>("scanall"), nullptr };
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execve(TOLMWIN_BINARY, argv, envp.data());
            ::_exit(127);
        }
        return pid;
    }

    // The index that "tolmwin index" makes of the list in place, in place of the one there.
    std::string indexOfTheList() const
    {
        EXPECT_EQ(run({ TOLMWIN_BINARY, "index" }).status, 0);
        return test::fileContent(m_index);
    }
};

TEST_F(ScanIndexTest, IsTheIndexThatTolmwinIndexMakesOfTheList)
{
    manyFolders(3000); // several blocks of the list's writer
    // Lines of some thousands of bytes.
    std::string deep = "c/long";
    for (int i = 0; i < 14; ++i)
        deep += "/" + std::string(240, char('a' + i));
    m_dir.mkdirp(deep);
    struct Case {
        const char* what;
        Lines argv;
        std::string count; // of the folders "Photos of the summer 12..."
    };
    const std::vector<Case> cases = {
        { "all drives, every core", { TOLMWIN_BINARY, "scanall" }, "111\n" },
        { "all drives, one core", { "taskset", "-c", "0", TOLMWIN_BINARY, "scanall" }, "111\n" },
        { "all but D", { TOLMWIN_BINARY, "scanexcept", "D" }, "111\n" },
        { "all but C", { TOLMWIN_BINARY, "scanexcept", "C" }, "0\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_index);
        ProgramRun scan = run(c.argv);
        ASSERT_EQ(scan.status, 0) << scan.err;
        EXPECT_EQ(indexState(), ListIndex::State::Current);
        const std::string scans = test::fileContent(m_index);
        EXPECT_EQ(scans, indexOfTheList());
        EXPECT_EQ(run({ TOLMWIN_BINARY, "query", "--count", "summer 12" }).out, c.count);
    }
}

// SIGKILL at any moment of a scan, during the walk, while the list goes in place or while its
// index follows: the index in place is either stale for the list (and never believed) or the
// very index of it.
TEST_F(ScanIndexTest, AKillDuringAScanLeavesAListAndAnIndexThatAgree)
{
    manyFolders(20000);
    ASSERT_EQ(run({ TOLMWIN_BINARY, "scanall" }).status, 0);
    const std::string expected = run({ TOLMWIN_BINARY, "query", "--count", "summer 1999" }).out;
    ASSERT_EQ(expected, "11\n");
    int killedRunning = 0;
    for (int round = 0; round < 16; ++round) {
        const pid_t pid = startScan();
        ::usleep(useconds_t(300 + round * round * 200));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            ++killedRunning;
        const ListIndex::State state = indexState();
        ASSERT_TRUE(state == ListIndex::State::Current || state == ListIndex::State::Stale)
            << round;
        if (state == ListIndex::State::Current) {
            const std::string left = test::fileContent(m_index);
            EXPECT_EQ(left, indexOfTheList()) << round;
        }
        EXPECT_EQ(run({ TOLMWIN_BINARY, "query", "--count", "summer 1999" }).out, expected)
            << round;
    }
    EXPECT_GT(killedRunning, 0); // some kill came while the scan ran
    // The next scan cleans up after the killed ones.
    ASSERT_EQ(run({ TOLMWIN_BINARY, "scanall" }).status, 0);
    EXPECT_EQ(indexState(), ListIndex::State::Current);
}

} // namespace
