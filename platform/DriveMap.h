#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolm {

class MountTable;

// Which directory of this machine each drive letter names.
class DriveMap {
public:
    // TOLMWIN_DRIVES ("C=/,D=/mnt/data") when set, else the mount table: C is "/" and D, E, ...
    // the other mounted filesystems that hold user data, in mount-point order. Throws IoError
    // when TOLMWIN_DRIVES is malformed.
    static DriveMap fromEnvironment();

    // Parses the TOLMWIN_DRIVES form. Throws IoError with a message that names the fault.
    static DriveMap fromSpecification(std::string_view text);

    // C is "/"; D onwards the real filesystems of the table, leaving out pseudo filesystems and
    // a second mount (a bind) of a filesystem already mapped.
    static DriveMap fromMountTable(const MountTable& table);

    // Maps letter (either case) to an absolute directory; a trailing slash is dropped.
    void set(char letter, std::string directory);

    // The directory behind a drive letter, A to Z in either case.
    std::optional<std::string> root(char letter) const;

    // The host path of a list line: "C:\a\b" gives "<root of C>/a/b", a three-character root line
    // gives the root itself. Nothing when the line has no drive prefix, its letter is unmapped,
    // or the path would leave the drive's directory (a "." or ".." component): such a line
    // names no folder. Every reader of the list turns lines into host paths here.
    std::optional<std::string> hostPath(std::string_view listLine) const;

private:
    std::array<std::string, 26> m_roots; // empty: no drive behind the letter
};

} // namespace tolm
