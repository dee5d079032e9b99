#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tolm {

class MountTable;
class StoredDriveMap;

// Which directory of this machine each drive letter names.
class DriveMap {
public:
    // TOLMWIN_DRIVES ("C=/,D=/mnt/data") when set, else the mount table: C is "/" and D, E, ...
    // the other mounted filesystems that hold user data, in mount-point order, following the
    // table (see reread). Throws IoError when TOLMWIN_DRIVES is malformed.
    static DriveMap fromEnvironment();

    // Parses the TOLMWIN_DRIVES form. Throws IoError with a message that names the fault.
    static DriveMap fromSpecification(std::string_view text);

    // The map that the readers of the list in windowsDirectory resolve its lines with:
    // TOLMWIN_DRIVES when set, as fromEnvironment; else the map the list was written with
    // (StoredDriveMap), less each letter whose filesystem is no longer at its place (goneText
    // says what was there); else, for a list without a stored map, as fromEnvironment. It
    // follows both: reread() reads them again. Throws IoError when TOLMWIN_DRIVES is malformed.
    static DriveMap forList(const std::string& windowsDirectory);

    // The map that a scan writes the list with. A map that does not follow the mount table is
    // that map. Else the filesystems of table: each that stored (or, without one, this map)
    // gave a letter keeps it, new ones take free letters from D. With append (one drive added
    // to the list), a letter of stored whose filesystem is gone stays taken: its lines stay.
    DriveMap forScan(const MountTable& table, const StoredDriveMap* stored, bool append) const;

    // The drives as they are now, for a report of them: the map in force, with the filesystems
    // mounted since the list was written on free letters (none on a letter of the list whose
    // filesystem has gone). A map that does not follow the mount table is that map.
    DriveMap withNewDrives(const MountTable& table) const;

    // For a letter of the list's stored map whose filesystem is no longer at its place: what
    // was there ("ext4 /dev/sdb1 at /media/stick"). Empty for any other letter.
    std::string goneText(char letter) const;

    // Whether the map follows the mount table (it was not given by TOLMWIN_DRIVES or by hand).
    bool followsMountTable() const { return bool(m_followed); }

    // Where the map comes from, for a person: "TOLMWIN_DRIVES", "the mount table", or "the
    // directory list's stored map".
    std::string origin() const;

    // C is "/"; D onwards the real filesystems of the table, leaving out pseudo filesystems and
    // a second mount (a bind) of a filesystem already mapped.
    static DriveMap fromMountTable(const MountTable& table);

    // As fromMountTable, and the map follows the table: reread() reads it again. Copies share
    // what they follow, so that one reread reaches every holder of the map.
    static DriveMap followingMountTable(const MountTable& table);

    // For a map that follows the mount table, reads it again (or takes table): a letter whose
    // filesystem is gone is left out, a newly mounted one takes the first free letter from D,
    // and every other keeps its letter, so that the list's lines keep naming the same folders.
    // Any other map stays as it is. Any thread; a reader sees the map before or after, whole.
    void reread() const;
    void reread(const MountTable& table) const;

    // Maps letter (either case) to an absolute directory; a trailing slash is dropped.
    void set(char letter, std::string directory);

    // The directory behind a drive letter, A to Z in either case.
    std::optional<std::string> root(char letter) const;

    // The host path of a list line: "C:\a\b" gives "<root of C>/a/b", a three-character root line
    // gives the root itself. Nothing when the line has no drive prefix, its letter is unmapped,
    // or the path would leave the drive's directory (a "." or ".." component): such a line
    // names no folder. Every reader of the list turns lines into host paths here.
    std::optional<std::string> hostPath(std::string_view listLine) const;
    // The same into out, whose buffer is reused: for a long run of lines. False for none.
    bool hostPathInto(std::string_view listLine, std::string& out) const;

private:
    using Roots = std::array<std::string, 26>; // empty: no drive behind the letter
    struct Followed {
        std::mutex mutex;
        Roots roots;
        std::string windowsDirectory; // of the list whose stored map it follows; may be empty
        bool stored = false; // the roots come from the list's stored map
        Roots gone; // what was at each letter of that map whose filesystem is gone
    };

    static Roots rootsFromMountTable(const MountTable& table, const Roots* previous,
        const StoredDriveMap* stored = nullptr, bool append = false);
    static void follow(Followed& followed, const MountTable& table);

    Roots m_roots;
    std::shared_ptr<Followed> m_followed; // set while the map follows the mount table
};

} // namespace tolm
