#include "LeafFolderProbe.h"
#include "Directory.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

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

// Only a folder, not a link to one, with no subfolder at all and a mode that lets its owner list
// or enter it, is told without being opened; everything else is left to the open.
TEST_F(LeafFolderProbeTest, TellsOnlyFoldersWithoutSubfoldersThatTheModeLetsIn)
{
    dir.mkdirs("leaf");
    dir.write("withfiles/a.txt", "a");
    dir.mkdirs("parent/child");
    dir.mkdirs("hiddenbelow/.git");
    dir.write("file", "f");
    ASSERT_EQ(::symlink((dir / "leaf").c_str(), (dir / "link").c_str()), 0);
    struct Case {
        const char* name;
        mode_t mode; // 0 keeps the mode as made
        bool leaf;
    };
    // A folder that can only be entered keeps its line; the owner's bits count for the owner,
    // not the others' bits.
    const Case cases[] = {
        { "leaf", 0, true },
        { "withfiles", 0, true },
        { "parent", 0, false },
        { "hiddenbelow", 0, false },
        { "file", 0, false },
        { "link", 0, false },
        { "missing", 0, false },
        { "leaf", 0100, true },
        { "leaf", 0400, true },
        { "leaf", 07, false },
    };
    for (const Case& c : cases) {
        if (c.mode) {
            ASSERT_EQ(::chmod((dir / c.name).c_str(), c.mode), 0);
        }
        EXPECT_EQ(probe.isLeaf(root, c.name), c.leaf) << c.name << " " << std::oct << c.mode;
        if (c.mode)
            ::chmod((dir / c.name).c_str(), 0755);
    }
}

// For a folder that the process does not own, the system tells whether it may be read, not the
// mode bits: root may read a folder of another user's whose bits grant nothing.
TEST_F(LeafFolderProbeTest, AsksTheSystemAboutFoldersOfOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a folder to another user";
    dir.mkdirs("theirs");
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / "theirs").c_str(), 0), 0);
    EXPECT_TRUE(probe.isLeaf(root, "theirs"));
}

// Where link counts mean nothing for folders, or probes are refused, a probe tells nothing.
TEST(LeafFolderProbe, TellsNothingOnOtherFilesystemsOrWhenRefused)
{
    Directory proc = Directory::open("/proc");
    ASSERT_TRUE(proc.isOpen());
    EXPECT_FALSE(LeafFolderProbe(proc).works());
    EXPECT_FALSE(LeafFolderProbe(proc).isLeaf(proc, "sys"));

    ScratchDir dir;
    dir.mkdirs("leaf");
    Directory root = Directory::open(dir.path());
    LeafFolderProbe::refuseForTesting(true);
    const LeafFolderProbe refused(root);
    LeafFolderProbe::refuseForTesting(false);
    EXPECT_FALSE(refused.works());
    EXPECT_FALSE(refused.isLeaf(root, "leaf"));
}
