/*
 * Checks how a directory is classed as a drive type and when a drive letter yields its space. The
 * type test joins a made-up mount table with a fixture tree of block device entries, so its
 * results do not depend on the machine's own disks. The space test asks the real file system that
 * holds a temporary folder.
 */
#include "SystemDriveInfo.h"
#include "FixtureTree.h"
#include "MountTable.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(SystemDriveInfo, TellsTheDriveTypeFromTheMountThatHoldsTheDirectory)
{
    tolm::test::FixtureTree sys;
    sys.mkdirp("8:0/sda1"); // the disk of a USB stick, with one partition
    sys.touch("8:0/removable", "1\n");
    // The partition has no removable file of its own: 8:1 leads to 8:0/sda1, and the 1 is found in
    // the folder above it.
    sys.symlink(sys.path("8:0/sda1"), "8:1");
    sys.mkdirp("8:16");
    sys.touch("8:16/removable", "0\n");
    // 8:33 has no entry in the fixture, so Removable for /media/ann/CARD cannot come from a
    // removable file.
    MountTable table = MountTable::parse("1 0 8:16 / / rw - ext4 /dev/sdb rw\n"
                                         "2 1 0:50 / /net/home rw - nfs4 server:/home rw\n"
                                         "3 1 0:51 / /mnt/share rw - cifs //nas/share rw\n"
                                         "4 1 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
                                         "5 1 8:1 / /mnt/stick rw - vfat /dev/sda1 rw\n"
                                         "6 1 8:33 / /media/ann/CARD rw - exfat /dev/sdc1 rw\n"
                                         "7 1 0:52 / /mnt/remote rw - fuse.sshfs ann@host: rw\n");
    struct Case {
        const char* directory;
        DriveType type;
    } cases[] = {
        { "/", DriveType::Fixed },
        { "/home/ann", DriveType::Fixed },
        { "/net/home/ann", DriveType::Remote },
        { "/mnt/share", DriveType::Remote },
        { "/mnt/remote/x", DriveType::Remote },
        { "/mnt/cd", DriveType::CdRom },
        { "/mnt/stick/photos", DriveType::Removable },
        { "/media/ann/CARD", DriveType::Removable },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemDriveInfo::typeOf(c.directory, table, sys.root()), c.type) << c.directory;
}

TEST(SystemDriveInfo, GivesSpaceOnlyForAReadableMappedDrive)
{
    tolm::test::FixtureTree tree;
    SystemDriveInfo info(
        DriveMap::fromSpecification("C=" + tree.root() + ",D=" + tree.path("missing")));
    // C is mapped to an existing folder, D to a missing one and E not at all.
    std::optional<DriveSpace> c = info.space('C');
    ASSERT_TRUE(c);
    EXPECT_GT(c->totalBytes, 0u);
    EXPECT_LE(c->freeBytes, c->totalBytes);
    EXPECT_FALSE(info.space('D'));
    EXPECT_FALSE(info.space('E'));
}
