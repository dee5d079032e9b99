/*
 * Records which directory and filesystem stood behind each drive letter, as tab-separated text in
 * the Windows directory, and compares such a record with the present mounts. of() gathers the
 * drives from a DriveMap and a MountTable, text() and write() store them, and read() and parse()
 * bring them back. Directories and filesystem values go out through printable() and return through
 * unescaped(), so a tab or newline in a path cannot split a field or line. m_drives stays sorted
 * by letter, with one entry for each.
 */
#include "StoredDriveMap.h"

#include "AtomicFile.h"
#include "DriveMap.h"
#include "FileSystem.h"
#include "IoError.h"
#include "StandardError.h"
#include "WindowsDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tolm {

namespace {

// It holds no tab, so parse() sees a single field and skips the line.
constexpr std::string_view Heading
    = "# The drives that tolmwin.dat was written with: letter, directory, and the filesystem "
      "that held it.\n";

// The field that printable() wrote; nothing for a malformed one.
std::optional<std::string> unescaped(std::string_view field)
{
    // Undoes both escapes: a doubled backslash becomes one, and \x09 becomes a tab. A backslash
    // followed by anything else, or cut off by the end of the field, makes the whole field
    // malformed.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
        } else if (i + 1 < field.size() && field[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < field.size() && field[i + 1] == 'x') {
            unsigned value = 0;
            if (std::sscanf(std::string(field.substr(i + 2, 2)).c_str(), "%2x", &value) != 1)
                return std::nullopt;
            out += char(value);
            // Together with the loop's own step this passes the four characters of \xNN.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view line, char by)
{
    // The parts are views into line, so the text must outlive them. Empty parts are kept: "a,,b"
    // split by a comma gives "a", "" and "b", and empty text gives one empty part.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = line.find(by);
        parts.push_back(line.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        line.remove_prefix(at + 1);
    }
}

char upper(char letter)
{
    return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
}

// The mount that holds directory: the one at it when there is one, else the one that holds
// its real path (a directory reached through a link).
const MountTable::Mount* holding(const std::string& directory, const MountTable& table)
{
    // The loop only asks whether something is mounted exactly here. The answer comes from
    // containing(), because a later mount at the same point covers the earlier one.
    for (const MountTable::Mount& m : table.mounts())
        if (m.mountPoint == directory)
            return table.containing(directory);
    return table.containing(canonicalPath(directory));
}

} // namespace

std::string StoredDriveMap::pathIn(const std::string& windowsDirectory)
{
    return joinPath(windowsDirectory, FileName);
}

std::optional<StoredDriveMap> StoredDriveMap::read(const std::string& windowsDirectory)
{
    const std::string path = pathIn(windowsDirectory);
    std::string text;
    if (!readWholeFile(path, text, FollowLinks::No, 1 << 20)) {
        // A missing file is an ordinary case and gives nothing, while other failures throw, so
        // that an unreadable record is not taken for an absent one.
        if (errno == ENOENT)
            return std::nullopt;
        throw IoError("Cannot read " + path + ": " + std::strerror(errno));
    }
    return parse(text);
}

StoredDriveMap StoredDriveMap::parse(std::string_view text)
{
    StoredDriveMap map;
    // A line such as "c", "/mnt/c", "mount=/mnt", "type=ext4" joined by tabs gives drive C with
    // those two values set and the rest left empty. Lines without a single letter and an absolute
    // directory are skipped, and the others still count.
    for (std::string_view line : split(text, '\n')) {
        const std::vector<std::string_view> fields = split(line, '\t');
        if (fields.size() < 2 || fields[0].size() != 1 || upper(fields[0][0]) < 'A'
            || upper(fields[0][0]) > 'Z')
            continue;
        Drive drive;
        drive.letter = upper(fields[0][0]);
        std::optional<std::string> directory = unescaped(fields[1]);
        if (!directory || !directory->starts_with('/'))
            continue;
        drive.directory = std::move(*directory);
        bool whole = true;
        for (std::size_t i = 2; i < fields.size(); ++i) {
            // Only the first equals sign divides key from value, so a value may contain more of
            // them.
            const std::size_t equals = fields[i].find('=');
            std::optional<std::string> value = equals == std::string_view::npos
                ? std::nullopt
                : unescaped(fields[i].substr(equals + 1));
            if (!value) {
                // One malformed field drops the drive altogether, rather than keeping it with a
                // filesystem only partly known.
                whole = false;
                break;
            }
            // An unknown key matches no branch below and is ignored.
            const std::string_view key = fields[i].substr(0, equals);
            MountTable::Mount& fs = drive.fileSystem;
            if (key == "mount")
                fs.mountPoint = std::move(*value);
            else if (key == "root")
                fs.root = std::move(*value);
            else if (key == "type")
                fs.fsType = std::move(*value);
            else if (key == "source")
                fs.source = std::move(*value);
            else if (key == "uuid")
                fs.uuid = std::move(*value);
        }
        // Through put(), a later line for the same letter replaces an earlier one.
        if (whole)
            map.put(std::move(drive));
    }
    return map;
}

StoredDriveMap StoredDriveMap::of(const DriveMap& map, const MountTable& table)
{
    StoredDriveMap stored;
    // Going from A to Z keeps m_drives sorted, so push_back is enough here.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::optional<std::string> root = map.root(letter);
        if (!root)
            continue;
        Drive drive;
        drive.letter = letter;
        drive.directory = *root;
        // When no mount is found, fileSystem stays empty; inPlace() then says false and describe()
        // says "nothing mounted".
        if (const MountTable::Mount* m = holding(*root, table))
            drive.fileSystem = *m;
        stored.m_drives.push_back(std::move(drive));
    }
    return stored;
}

std::string StoredDriveMap::text() const
{
    std::string out(Heading);
    for (const Drive& drive : m_drives) {
        // The device numbers major and minor are not written, so they are 0 in a map that was read
        // back.
        const MountTable::Mount& fs = drive.fileSystem;
        out += std::string(1, drive.letter) + '\t' + printable(drive.directory);
        out += "\tmount=" + printable(fs.mountPoint) + "\troot=" + printable(fs.root)
            + "\ttype=" + printable(fs.fsType) + "\tsource=" + printable(fs.source)
            + "\tuuid=" + printable(fs.uuid) + '\n';
    }
    return out;
}

void StoredDriveMap::write(const std::string& windowsDirectory) const
{
    writeFileAtomically(pathIn(windowsDirectory), text());
}

const StoredDriveMap::Drive* StoredDriveMap::find(char letter) const
{
    // Stored letters are upper case, so 'c' finds drive C. The pointer leads into m_drives and may
    // dangle after a put().
    letter = upper(letter);
    for (const Drive& drive : m_drives)
        if (drive.letter == letter)
            return &drive;
    return nullptr;
}

void StoredDriveMap::put(Drive drive)
{
    // Finds the first drive not before the new one: with C and E stored, D goes in front of E, a
    // second E replaces the first, and F is appended.
    auto at = std::find_if(m_drives.begin(), m_drives.end(),
        [&drive](const Drive& other) { return other.letter >= drive.letter; });
    if (at != m_drives.end() && at->letter == drive.letter)
        *at = std::move(drive);
    else
        m_drives.insert(at, std::move(drive));
}

bool StoredDriveMap::inPlace(const Drive& drive, const MountTable& table)
{
    const MountTable::Mount* now = nullptr;
    for (const MountTable::Mount& m : table.mounts())
        if (m.mountPoint == drive.fileSystem.mountPoint)
            now = &m; // the last one mounted there is the one seen
    // Both pointers lead into the same table, so comparing addresses tells whether the directory
    // is on that very mount. If the drive was /mnt/c on a mount at /mnt and something is now
    // mounted at /mnt/c, containing() gives the new mount and the answer is false. A device name
    // can change between mounts, so UUIDs decide when both are known: the same UUID on /dev/sdb1
    // and later on /dev/sdc1 still counts as in place. Otherwise the source must match.
    const MountTable::Mount& then = drive.fileSystem;
    // The directory must still lie in what is mounted there, not in a filesystem below it.
    return now && !then.mountPoint.empty() && table.containing(drive.directory) == now
        && now->root == then.root && now->fsType == then.fsType
        && (!now->uuid.empty() && !then.uuid.empty() ? now->uuid == then.uuid
                                                     : now->source == then.source);
}

bool StoredDriveMap::sameFileSystem(const MountTable::Mount& a, const MountTable::Mount& b)
{
    // With both UUIDs known, the mount point does not matter, so a disk mounted elsewhere is still
    // recognised. The root must match even then, because two binds can show different parts of one
    // filesystem.
    if (!a.uuid.empty() && !b.uuid.empty())
        return a.uuid == b.uuid && a.root == b.root;
    // Without UUIDs a source name alone says too little, so the type, root and mount point must
    // agree as well.
    return a.source == b.source && a.fsType == b.fsType && a.root == b.root
        && a.mountPoint == b.mountPoint;
}

std::string StoredDriveMap::describe(const MountTable::Mount& fs)
{
    if (fs.mountPoint.empty())
        return "nothing mounted";
    // Gives, for example, "ext4 /dev/sda2 at /mnt/c", with the root in brackets only when it is
    // not "/". The values pass through printable() so that control bytes in them cannot steer a
    // terminal.
    std::string out = printable(fs.fsType) + " " + printable(fs.source);
    if (fs.root != "/")
        out += " (" + printable(fs.root) + ")";
    out += " at " + printable(fs.mountPoint);
    if (!fs.uuid.empty())
        out += ", UUID " + printable(fs.uuid);
    return out;
}

} // namespace tolm
