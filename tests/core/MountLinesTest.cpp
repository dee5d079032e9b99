#include "MountLines.h"
#include "MountTable.h"

#include <gtest/gtest.h>

using namespace tolm;

// The mounts below a drive's directory, nested ones included, as that drive's lines: a line is
// one of them, below one, on the way to one, or none of these.
TEST(MountLines, TellsMountPointsAndWhatLiesBelowThem)
{
    const MountTable table = MountTable::parse("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                               "2 1 8:2 / /srv rw - ext4 /dev/sda2 rw\n"
                                               "3 2 0:40 / /srv/nas rw - nfs host:/x rw\n"
                                               "4 3 0:41 / /srv/nas/a/b rw - tmpfs tmpfs rw\n"
                                               "5 1 0:42 / /media/stick rw - vfat /dev/sdb1 rw\n");
    const MountLines lines(table, "D:\\", "/srv");
    struct Case {
        const char* line;
        bool mountPoint;
        bool nearMount;
        bool atOrBelow;
    } cases[] = {
        { "D:\\nas", true, false, true },
        { "D:\\nas\\a", false, true, true },
        { "D:\\nas\\a\\b", true, false, true },
        { "D:\\nas\\a\\b\\c", false, false, true },
        { "D:\\nasty", false, false, false },
        { "D:\\na", false, false, false },
        { "D:\\other\\nas", false, false, false },
        { "D:\\other", false, false, false },
    };
    for (const Case& c : cases) {
        bool nearMount = false;
        EXPECT_EQ(lines.isMountPoint(c.line, nearMount), c.mountPoint) << c.line;
        EXPECT_EQ(nearMount, c.nearMount) << c.line;
        EXPECT_EQ(lines.isAtOrBelowOne(c.line), c.atOrBelow) << c.line;
    }
    EXPECT_TRUE(MountLines(table, "C:\\", "/media/stick").empty());
}
