#include "LeafFolderProbe.h"
#include "Directory.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolm;

namespace {

// A probe of a temporary folder, on a filesystem whose link counts count subfolders.
class LeafFolderProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!probe.works())
            GTEST_SKIP() << dir.path()
                         << " is on a filesystem whose link counts count no subfolders";
    }

    ScratchDir dir;
    Directory root = Directory::open(dir.path());
    const LeafFolderProbe probe { root };
};

} // namespace

// Only a folder, not a link to one, with no subfolder at all is told without being opened: with
// its line when the process may change into it, with none when it may not. Everything else is
// left to the open.
TEST_F(LeafFolderProbeTest, TellsOnlyFoldersWithoutSubfoldersAndWhetherTheyMayBeEntered)
{
    using Result = LeafFolderProbe::Result;
    dir.mkdirs("leaf");
    dir.write("withfiles/a.txt", "a");
    dir.mkdirs("parent/child");
    dir.mkdirs("hiddenbelow/.git");
    dir.write("file", "f");
    ASSERT_EQ(::symlink((dir / "leaf").c_str(), (dir / "link").c_str()), 0);
    // Root may change into any folder whatever its bits; anyone else only where its owner's
    // execute bit lets it.
    const Result withoutExecute = ::geteuid() == 0 ? Result::Leaf : Result::Unsearchable;
    struct Case {
        const char* name;
        mode_t mode; // 0 keeps the mode as made
        Result result;
    };
    const Case cases[] = {
        { "leaf", 0, Result::Leaf },
        { "withfiles", 0, Result::Leaf },
        { "parent", 0, Result::Unknown },
        { "hiddenbelow", 0, Result::Unknown },
        { "file", 0, Result::Unknown },
        { "link", 0, Result::Unknown },
        { "missing", 0, Result::Unknown },
        { "leaf", 0100, Result::Leaf },
        { "leaf", 0400, withoutExecute },
        { "leaf", 0644, withoutExecute },
        { "leaf", 07, withoutExecute },
    };
    for (const Case& c : cases) {
        if (c.mode) {
            ASSERT_EQ(::chmod((dir / c.name).c_str(), c.mode), 0);
        }
        EXPECT_EQ(probe.probe(root, c.name), c.result) << c.name << " " << std::oct << c.mode;
        if (c.mode)
            ::chmod((dir / c.name).c_str(), 0755);
    }
}

// For a folder that the process does not own, the system tells whether it may be entered, not
// the mode bits: root may enter a folder of another user's whose bits grant nothing.
TEST_F(LeafFolderProbeTest, AsksTheSystemAboutFoldersOfOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a folder to another user";
    dir.mkdirs("theirs");
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / "theirs").c_str(), 0), 0);
    EXPECT_EQ(probe.probe(root, "theirs"), LeafFolderProbe::Result::Leaf);
}

// A filesystem mounted there since the mount table was read is told as such, without a look
// into it: the link count is the other filesystem's.
TEST_F(LeafFolderProbeTest, TellsAMountRoot)
{
    dir.mkdirs("mnt");
    if (::mount("tolm-test", (dir / "mnt").c_str(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const LeafFolderProbe::Result result = probe.probe(root, "mnt");
    ::umount2((dir / "mnt").c_str(), MNT_DETACH);
    EXPECT_EQ(result, LeafFolderProbe::Result::MountRoot);
}

// Where link counts mean nothing for folders, or probes are refused, a probe tells nothing.
TEST(LeafFolderProbe, TellsNothingOnOtherFilesystemsOrWhenRefused)
{
    Directory proc = Directory::open("/proc");
    ASSERT_TRUE(proc.isOpen());
    EXPECT_FALSE(LeafFolderProbe(proc).works());
    EXPECT_EQ(LeafFolderProbe(proc).probe(proc, "sys"), LeafFolderProbe::Result::Unknown);

    ScratchDir dir;
    dir.mkdirs("leaf");
    Directory root = Directory::open(dir.path());
    LeafFolderProbe::refuseForTesting(true);
    const LeafFolderProbe refused(root);
    LeafFolderProbe::refuseForTesting(false);
    EXPECT_FALSE(refused.works());
    EXPECT_EQ(refused.probe(root, "leaf"), LeafFolderProbe::Result::Unknown);
}
