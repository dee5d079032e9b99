/*
 * Checks how drive letters are given to directories and how list lines such as "D:\Photos" become
 * host paths. A DriveMap is built from a text of letter=directory pairs or from a parsed
 * MountTable, then asked through root() and hostPath(). Maps made by followingMountTable() share
 * their letters with their copies, so a reread() through one is seen in the other. The last tests
 * cover the MountTable lookups by path and the sorting of filesystem types into pseudo and network
 * ones. Apart from the test that reads this process's own table, the tables are literal text, so
 * the results do not depend on the machine.
 */
#include "DriveMap.h"
#include "IoError.h"
#include "MountTable.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(DriveMap, ParsesTheEnvironmentForm)
{
    // Letters match in either case, a trailing slash is dropped from "/mnt/data/" while the lone
    // "/" stays, and the space in "/srv/a b" belongs to the path.
    DriveMap map = DriveMap::fromSpecification("C=/,d=/mnt/data/,Z=/srv/a b");
    EXPECT_EQ(map.root('C'), "/");
    EXPECT_EQ(map.root('c'), "/");
    EXPECT_EQ(map.root('D'), "/mnt/data");
    EXPECT_EQ(map.root('z'), "/srv/a b");
    EXPECT_EQ(map.root('E'), std::nullopt);
    // In ASCII '[' follows 'Z' directly, so this asks one past the last letter and must get
    // nothing, not a neighbouring entry.
    EXPECT_EQ(map.root('['), std::nullopt);
}

TEST(DriveMap, RejectsMalformedFormsWithTheFaultNamed)
{
    // The comma at the end of "C=/," opens a second, empty entry, which is why the message quotes
    // "". A duplicate is found across cases and quoted as it was written, so "C=/,c=/tmp"
    // complains about c.
    struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        { "C", "\"C\" is not of the form" },
        { "C=/,", "\"\" is not of the form" },
        { "C=", "\"C=\" is not of the form" },
        { "C:/", "\"C:/\" is not of the form" },
        { "1=/tmp", "\"1\" is not a drive letter" },
        { "C=relative", "directory of C is not absolute" },
        { "C=/,c=/tmp", "letter c is given twice" },
    };
    for (const Case& c : cases) {
        try {
            DriveMap::fromSpecification(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            // The message must also name the variable, so that a user can tell which setting to
            // correct.
            EXPECT_NE(std::string(e.what()).find("TOLMWIN_DRIVES"), std::string::npos);
        }
    }
}

TEST(DriveMap, TranslatesListLinesToHostPaths)
{
    DriveMap map = DriveMap::fromSpecification("C=/,D=/mnt/data");
    // A line needs a mapped letter, a colon and a backslash to name a folder. The root "/" adds no
    // second slash, so "C:\home\ann\Music" gives "/home/ann/Music". Only components that are
    // exactly "." or ".." are refused, also when set off by forward slashes; "..x" and "..." are
    // ordinary names.
    struct Case {
        const char* line;
        std::optional<std::string> host;
    } cases[] = {
        { "C:\\", "/" },
        { "C:\\home\\ann\\Music", "/home/ann/Music" },
        { "D:\\", "/mnt/data" },
        { "d:\\Photos\\2020", "/mnt/data/Photos/2020" },
        { "E:\\x", std::nullopt },
        { "C:", std::nullopt },
        { "C:/home", std::nullopt },
        { "", std::nullopt },
        // Nothing that would leave the drive's directory names a folder.
        { "D:\\..\\..\\etc", std::nullopt },
        { "D:\\Photos\\..", std::nullopt },
        { "D:\\.\\Photos", std::nullopt },
        { "D:\\Photos/../../../etc", std::nullopt },
        { "D:\\Photos\\", "/mnt/data/Photos/" },
        { "D:\\..x\\...\\.hidden", "/mnt/data/..x/.../.hidden" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.hostPath(c.line), c.host) << c.line;
}

TEST(DriveMap, MapsRealFileSystemsOfTheMountTableInMountPointOrder)
{
    // id parent major:minor root mountpoint options optional - type source superoptions
    MountTable table = MountTable::parse(
        "22 28 0:21 / /proc rw - proc proc rw\n"
        "28 1 254:0 / / rw shared:1 - ext4 /dev/vda rw\n"
        "40 28 8:17 / /srv rw - xfs /dev/sdb1 rw\n"
        "41 28 8:1 / /home rw - ext4 /dev/sda1 rw\n"
        "42 28 0:40 / /tmp rw - tmpfs tmpfs rw\n"
        "43 28 8:1 /ann /mnt/ann\\040bind rw - ext4 /dev/sda1 rw\n" // bind of /home
        "44 28 254:0 /var /var2 rw - ext4 /dev/vda rw\n" // bind of the root filesystem
        "45 28 8:33 / /run/media/ann/STICK rw - vfat /dev/sdc1 rw\n"
        "46 28 8:49 / /run/user/1000/doc rw - ext4 /dev/sdd1 rw\n"
        "47 28 0:50 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
        "48 28 8:65 / /mnt/old rw - ext4 /dev/sde1 rw\n"
        "49 28 8:81 / /mnt/old rw - ext4 /dev/sdf1 rw\n" // hides the one before
        "garbage line\n");
    // The root filesystem takes C and the rest take letters from D on, sorted by mount point, so
    // /home comes before /srv although the table lists it later. The proc, tmpfs and squashfs
    // mounts get no letter, nor does the ext4 mount below /run/user. The binds at "/mnt/ann bind"
    // and /var2 repeat devices 8:1 and 254:0, which have letters already. The two mounts on
    // /mnt/old share one letter, and the garbage line is passed over.
    DriveMap map = DriveMap::fromMountTable(table);
    EXPECT_EQ(map.root('C'), "/");
    EXPECT_EQ(map.root('D'), "/home");
    EXPECT_EQ(map.root('E'), "/mnt/old");
    EXPECT_EQ(map.root('F'), "/run/media/ann/STICK");
    EXPECT_EQ(map.root('G'), "/srv");
    EXPECT_EQ(map.root('H'), std::nullopt);
}

TEST(DriveMap, MapsAnotherSubvolumeOfTheRootFileSystemAsItsOwnDrive)
{
    // Three mounts share device 0:33, so the device number alone cannot tell a bind from a
    // separate tree. The subvolume /@home does not lie under /@ and gets D, while /@home/ann lies
    // under /@home and gets nothing.
    MountTable table
        = MountTable::parse("28 1 0:33 /@ / rw - btrfs /dev/vda2 rw\n"
                            "29 28 0:33 /@home /home rw - btrfs /dev/vda2 rw\n"
                            "30 28 0:33 /@home/ann /srv/ann rw - btrfs /dev/vda2 rw\n");
    DriveMap map = DriveMap::fromMountTable(table);
    EXPECT_EQ(map.root('D'), "/home");
    EXPECT_EQ(map.root('E'), std::nullopt) << "a bind of a part that D shows already";
}

// Drives come and go while the program runs: a reread leaves a gone filesystem out, gives a new
// one a free letter and keeps every other letter where it was, in every copy of the map.
TEST(DriveMap, TheDefaultMapFollowsTheMountTable)
{
    const std::string root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    const std::string a = "2 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n";
    const std::string b = "3 1 8:3 / /mnt/b rw - ext4 /dev/sda3 rw\n";
    const std::string c = "4 1 8:4 / /mnt/c rw - ext4 /dev/sda4 rw\n";
    DriveMap map = DriveMap::followingMountTable(MountTable::parse(root + a + b));
    // The copy is taken before the first reread, so the checks on it below show that the letters
    // are shared and not duplicated.
    const DriveMap copy = map; // as the scanner and the report hold it
    EXPECT_EQ(copy.root('D'), "/mnt/a");
    EXPECT_EQ(copy.root('E'), "/mnt/b");

    // With D free again, /mnt/b must not move up to it: lines already written with E: would then
    // name another folder.
    map.reread(MountTable::parse(root + b)); // /mnt/a unmounted, its folder still there
    EXPECT_EQ(copy.root('D'), std::nullopt);
    EXPECT_EQ(copy.root('E'), "/mnt/b");
    EXPECT_EQ(copy.hostPath("D:\\x"), std::nullopt);

    // The new mount stands before /mnt/b in the table and still gets D, because /mnt/b keeps its E
    // first.
    map.reread(MountTable::parse(root + c + b)); // a new one takes the free letter
    EXPECT_EQ(copy.root('D'), "/mnt/c");
    EXPECT_EQ(copy.root('E'), "/mnt/b");
    EXPECT_EQ(copy.root('C'), "/");

    // A map set by hand follows nothing, and changing it leaves its copies alone.
    DriveMap fixed = copy;
    // After set() this map stands on its own: a reread with a table that holds only the root
    // leaves E at /mnt/b, and F does not show up in the copy.
    fixed.set('F', "/srv");
    fixed.reread(MountTable::parse(root));
    EXPECT_EQ(fixed.root('E'), "/mnt/b");
    EXPECT_EQ(copy.root('F'), std::nullopt);
    // A map from fromMountTable() is a snapshot, so D outlasts a reread in which /mnt/a is gone.
    DriveMap given = DriveMap::fromMountTable(MountTable::parse(root + a));
    given.reread(MountTable::parse(root));
    EXPECT_EQ(given.root('D'), "/mnt/a");
}

TEST(MountTable, FindsTheMountThatHoldsAPathAndTheMountsBelowADirectory)
{
    MountTable table = MountTable::parse("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
                                         "3 2 0:9 / /data/tmp rw - tmpfs tmpfs rw\n"
                                         "4 1 8:3 / /database rw - ext4 /dev/sda3 rw\n");
    // The deepest mount point that matches whole path components wins. "/databases" starts with
    // the letters of both "/data" and "/database" but lies below neither, so the root holds it.
    EXPECT_EQ(table.containing("/data/x")->mountPoint, "/data");
    EXPECT_EQ(table.containing("/databases")->mountPoint, "/");
    EXPECT_EQ(table.containing("/data/tmp")->mountPoint, "/data/tmp");
    // The directory itself is not among the mounts below it, and /database is no child of /data.
    EXPECT_EQ(table.mountPointsBelow("/data"), std::vector<std::string> { "/data/tmp" });
    EXPECT_EQ(table.mountPointsBelow("/"),
        (std::vector<std::string> { "/data", "/data/tmp", "/database" }));
}

TEST(MountTable, ReadsThisProcessTableWithItsKinds)
{
    MountTable table = MountTable::read();
    ASSERT_NE(table.containing("/"), nullptr);
    // The returned pointer is checked before use, since a path that no mount holds gives null.
    const MountTable::Mount* proc = table.containing("/proc/self");
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->fsType, "proc");
    EXPECT_TRUE(MountTable::isPseudoFileSystem(proc->fsType));

    // The part after "fuse." decides: gvfsd-fuse counts as pseudo, sshfs and rclone as network.
    // Types for which both answers are false are the local disk filesystems.
    struct Case {
        const char* type;
        bool pseudo, network;
    } cases[] = {
        { "ext4", false, false },
        { "btrfs", false, false },
        { "vfat", false, false },
        { "tmpfs", true, false },
        { "overlay", true, false },
        { "cgroup2", true, false },
        { "fuse.gvfsd-fuse", true, false },
        { "squashfs", true, false },
        { "erofs", true, false },
        { "nfs4", false, true },
        { "cifs", false, true },
        { "smb3", false, true },
        { "fuse.sshfs", false, true },
        { "ceph", false, true },
        { "fuse.rclone", false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MountTable::isPseudoFileSystem(c.type), c.pseudo) << c.type;
        EXPECT_EQ(MountTable::isNetworkFileSystem(c.type), c.network) << c.type;
    }
}
