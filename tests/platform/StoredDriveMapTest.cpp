#include "StoredDriveMap.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "MountTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tolm;

namespace {

// id parent major:minor root mountpoint options - type source superoptions
const std::string Root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
const std::string A = "2 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n";
const std::string B = "3 1 8:3 / /mnt/b rw - ext4 /dev/sda3 rw\n";
const std::string C = "4 1 8:4 / /mnt/0 rw - ext4 /dev/sda4 rw\n";

StoredDriveMap::Drive drive(char letter, const std::string& directory, const MountTable& table)
{
    return { letter, directory, *table.containing(directory) };
}

StoredDriveMap storedOf(const std::string& mountinfo)
{
    return StoredDriveMap::of(
        DriveMap::fromMountTable(MountTable::parse(mountinfo)), MountTable::parse(mountinfo));
}

} // namespace

TEST(StoredDriveMap, ReadsBackWhatItWritesAndPassesOverLinesItCannotRead)
{
    MountTable::Mount odd { "/mnt/a\tb\nc\\d", "/sub", "ext4", "/dev/sdx1", 8, 1, "1234-ABCD" };
    StoredDriveMap map = storedOf(Root + A);
    map.put({ 'F', "/mnt/a\tb\nc\\d", odd });
    const StoredDriveMap back = StoredDriveMap::parse(map.text()
        + "G\n7\t/x\nH\trelative\n"
          "I\t/x\tmount=\\q\n\nJ\t/j\n");
    ASSERT_EQ(back.drives().size(), 4u); // C, D, F and J
    EXPECT_EQ(back.find('D')->directory, "/mnt/a");
    EXPECT_EQ(back.find('D')->fileSystem.source, "/dev/sda2");
    const StoredDriveMap::Drive* f = back.find('f');
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->directory, odd.mountPoint);
    EXPECT_EQ(f->fileSystem.mountPoint, odd.mountPoint);
    EXPECT_EQ(f->fileSystem.root, "/sub");
    EXPECT_EQ(f->fileSystem.uuid, "1234-ABCD");
    EXPECT_EQ(back.find('J')->fileSystem.mountPoint, "") << "what held it is not known";
    const std::string text = map.text();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "a heading and a line each";
}

// A letter resolves only while the filesystem it was written with is at its place.
TEST(StoredDriveMap, AFileSystemIsInPlaceOnlyWhereItWas)
{
    const MountTable then = MountTable::parse(Root + A);
    const StoredDriveMap::Drive d = drive('D', "/mnt/a", then);
    MountTable::Mount withUuid = d.fileSystem;
    withUuid.uuid = "1111";
    const StoredDriveMap::Drive u { 'D', "/mnt/a", withUuid };
    auto uuidTable = [](const std::string& text, const std::string& uuid) {
        MountTable table = MountTable::parse(text);
        for (const MountTable::Mount& m : table.mounts())
            if (m.mountPoint == "/mnt/a")
                const_cast<MountTable::Mount&>(m).uuid = uuid;
        return table;
    };
    struct Case {
        const char* what;
        const StoredDriveMap::Drive& drive;
        MountTable now;
        bool inPlace;
    } cases[] = {
        { "as it was", d, MountTable::parse(Root + A), true },
        { "unmounted: the root filesystem holds the folder", d, MountTable::parse(Root), false },
        { "another device there", d,
            MountTable::parse(Root + "2 1 8:9 / /mnt/a rw - ext4 /dev/sdz1 rw\n"), false },
        { "another type there", d,
            MountTable::parse(Root + "2 1 8:2 / /mnt/a rw - xfs /dev/sda2 rw\n"), false },
        { "another part of it there", d,
            MountTable::parse(Root + "2 1 8:2 /sub /mnt/a rw - ext4 /dev/sda2 rw\n"), false },
        { "mounted over", d,
            MountTable::parse(Root + A + "5 2 0:40 / /mnt/a rw - tmpfs tmpfs rw\n"), false },
        { "the same UUID from another device name", u,
            uuidTable(Root + "2 1 8:33 / /mnt/a rw - ext4 /dev/sdc1 rw\n", "1111"), true },
        { "another UUID from the same device name", u, uuidTable(Root + A, "2222"), false },
        { "moved elsewhere", d,
            MountTable::parse(Root + "2 1 8:2 / /mnt/z rw - ext4 /dev/sda2 rw\n"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredDriveMap::inPlace(c.drive, c.now), c.inPlace) << c.what;
}

// A scan gives each filesystem still mounted the letter it had, new ones the free letters; an
// append keeps a gone drive's letter taken, since its lines stay in the list.
TEST(StoredDriveMap, AScanKeepsTheLettersOfTheFileSystemsStillThere)
{
    const StoredDriveMap stored = storedOf(Root + A + B); // D /mnt/a, E /mnt/b
    ASSERT_EQ(stored.find('E')->directory, "/mnt/b");
    const DriveMap automatic = DriveMap::followingMountTable(MountTable::parse(Root));
    const MountTable now = MountTable::parse(Root + C + B); // /mnt/a gone, /mnt/0 new

    const DriveMap full = automatic.forScan(now, &stored, false);
    EXPECT_EQ(full.root('E'), "/mnt/b");
    EXPECT_EQ(full.root('D'), "/mnt/0");
    const DriveMap append = automatic.forScan(now, &stored, true);
    EXPECT_EQ(append.root('E'), "/mnt/b");
    EXPECT_EQ(append.root('D'), std::nullopt);
    EXPECT_EQ(append.root('F'), "/mnt/0");
    EXPECT_EQ(automatic.forScan(now, nullptr, false).root('D'), "/mnt/0") << "mount order";

    // A stick known by its UUID keeps its letter at another mount point.
    StoredDriveMap withUuid = stored;
    StoredDriveMap::Drive e = *stored.find('E');
    e.fileSystem.uuid = "AB-CD";
    withUuid.put(e);
    MountTable moved = MountTable::parse(Root + C + "3 1 8:3 / /media/x rw - ext4 /dev/sdq1 rw\n");
    for (const MountTable::Mount& m : moved.mounts())
        if (m.mountPoint == "/media/x")
            const_cast<MountTable::Mount&>(m).uuid = "AB-CD";
    EXPECT_EQ(automatic.forScan(moved, &withUuid, false).root('E'), "/media/x");

    const DriveMap fixed = DriveMap::fromSpecification("C=/,D=/srv");
    EXPECT_EQ(fixed.forScan(now, &stored, false).root('D'), "/srv") << "TOLMWIN_DRIVES";
}

// Readers resolve lines through the stored map: a gone letter names nothing and says what was
// there; without a stored map the mount table decides, as before.
TEST(StoredDriveMap, ReadersResolveThroughTheStoredMap)
{
    ::unsetenv("TOLMWIN_DRIVES");
    test::FixtureTree dir;
    DriveMap map = DriveMap::forList(dir.root());
    map.reread(MountTable::parse(Root + B));
    EXPECT_EQ(map.root('D'), "/mnt/b") << "no stored map: the mount table";
    EXPECT_EQ(map.origin(), "the mount table");

    storedOf(Root + A + B).write(dir.root());
    map.reread(MountTable::parse(Root + B));
    EXPECT_EQ(map.origin(), "the directory list's stored map");
    EXPECT_EQ(map.hostPath("D:\\x"), std::nullopt);
    EXPECT_EQ(map.goneText('d'), "ext4 /dev/sda2 at /mnt/a");
    EXPECT_EQ(map.hostPath("E:\\x"), "/mnt/b/x");
    EXPECT_EQ(map.goneText('E'), "");
    EXPECT_EQ(map.hostPath("C:\\x"), "/x");

    // The disk-free report shows a filesystem mounted since on a free letter, not on D.
    const DriveMap now = map.withNewDrives(MountTable::parse(Root + B + C));
    EXPECT_EQ(now.root('D'), std::nullopt);
    EXPECT_EQ(now.root('E'), "/mnt/b");
    EXPECT_EQ(now.root('F'), "/mnt/0");

    map.reread(MountTable::parse(Root + A + B)); // mounted again
    EXPECT_EQ(map.hostPath("D:\\x"), "/mnt/a/x");
    EXPECT_EQ(map.goneText('D'), "");
}
