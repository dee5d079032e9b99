#include "DriveMap.h"

#include <mutex>

#include "IoError.h"
#include "MountTable.h"
#include "StoredDriveMap.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tolm {

namespace {

int letterIndex(char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return -1;
}

[[noreturn]] void malformed(std::string_view text, const std::string& why)
{
    throw IoError("TOLMWIN_DRIVES \"" + std::string(text) + "\" is malformed: " + why
        + " (expected letter=directory pairs separated by commas, e.g. C=/,D=/mnt/data)");
}

// A scan never writes a "." or ".." component, but an edited or damaged line can, and a slash
// inside a component is one more separator once the line is a host path: either could name a
// folder outside the drive's directory.
bool leavesItsDirectory(std::string_view rest)
{
    // Every list line that a terminal word prints comes through here: without a dot, at once.
    if (rest.find('.') == std::string_view::npos)
        return false;
    std::size_t length = 0; // of the component so far, up to 3
    bool dots = true; // whether it is dots only
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            if (dots && (length == 1 || length == 2))
                return true;
            length = 0;
            dots = true;
        } else {
            length += length < 3;
            dots = dots && c == '.';
        }
    }
    return dots && (length == 1 || length == 2);
}

} // namespace

DriveMap DriveMap::fromEnvironment()
{
    const char* text = std::getenv("TOLMWIN_DRIVES");
    if (text && *text)
        return fromSpecification(text);
    return followingMountTable(MountTable::read());
}

DriveMap DriveMap::fromSpecification(std::string_view text)
{
    DriveMap map;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find(',', pos);
        std::string_view item
            = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (item.size() < 3 || item[1] != '=')
            malformed(text, "\"" + std::string(item) + "\" is not of the form letter=directory");
        if (letterIndex(item[0]) < 0)
            malformed(text, "\"" + std::string(1, item[0]) + "\" is not a drive letter");
        if (item[2] != '/')
            malformed(text, "the directory of " + std::string(1, item[0]) + " is not absolute");
        if (map.root(item[0]))
            malformed(text, "the letter " + std::string(1, item[0]) + " is given twice");
        map.set(item[0], std::string(item.substr(2)));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return map;
}

DriveMap::Roots DriveMap::rootsFromMountTable(
    const MountTable& table, const Roots* previous, const StoredDriveMap* stored, bool append)
{
    Roots roots;
    roots['C' - 'A'] = "/";
    // A mount adds nothing when a mapped one of the same filesystem already shows the part it
    // shows (a bind); another part of that filesystem (a btrfs subvolume as /home) is new.
    std::vector<const MountTable::Mount*> mapped;
    auto alreadyShown = [&mapped](const MountTable::Mount& m) {
        return std::any_of(mapped.begin(), mapped.end(), [&m](const MountTable::Mount* other) {
            return other->major == m.major && other->minor == m.minor
                && MountTable::isAtOrBelow(m.root, other->root);
        });
    };
    if (const MountTable::Mount* rootMount = table.containing("/"))
        mapped.push_back(rootMount);

    std::vector<const MountTable::Mount*> candidates;
    for (const MountTable::Mount& m : table.mounts()) {
        if (m.mountPoint == "/" || MountTable::isPseudoFileSystem(m.fsType))
            continue;
        // Kernel and runtime trees hold no user data even on a real filesystem.
        bool system = false;
        for (std::string_view dir : { "/proc", "/sys", "/dev", "/run", "/snap", "/boot" })
            system = system || MountTable::isAtOrBelow(m.mountPoint, dir);
        if (MountTable::isAtOrBelow(m.mountPoint, "/run/media"))
            system = false;
        // A mount that a later one hides is not reachable.
        if (system || table.containing(m.mountPoint) != &m)
            continue;
        candidates.push_back(&m);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](auto* a, auto* b) { return a->mountPoint < b->mountPoint; });

    std::vector<const MountTable::Mount*> drives;
    for (const MountTable::Mount* m : candidates) {
        if (alreadyShown(*m))
            continue;
        mapped.push_back(m);
        drives.push_back(m);
    }
    // The letters that the stored map (or the previous one) gave stay; the rest fill the free
    // ones in order.
    std::array<bool, 26> taken {};
    std::vector<const MountTable::Mount*> newcomers;
    for (const MountTable::Mount* m : drives) {
        size_t kept = 0;
        for (size_t i = 'D' - 'A'; stored && i < roots.size() && !kept; ++i) {
            const StoredDriveMap::Drive* drive = stored->find(char('A' + i));
            kept
                = drive && roots[i].empty() && StoredDriveMap::sameFileSystem(*m, drive->fileSystem)
                ? i
                : 0;
        }
        for (size_t i = 'D' - 'A'; !stored && previous && i < previous->size() && !kept; ++i)
            kept = (*previous)[i] == m->mountPoint ? i : 0;
        if (kept)
            roots[kept] = m->mountPoint;
        else
            newcomers.push_back(m);
    }
    // An append keeps the lines of a drive that has gone: its letter may not name another.
    for (size_t i = 'D' - 'A'; append && stored && i < roots.size(); ++i)
        taken[i] = stored->find(char('A' + i)) != nullptr;
    size_t free = 'D' - 'A';
    for (const MountTable::Mount* m : newcomers) {
        while (free < roots.size() && (!roots[free].empty() || taken[free]))
            ++free;
        if (free == roots.size())
            break;
        roots[free] = m->mountPoint;
    }
    return roots;
}

DriveMap DriveMap::fromMountTable(const MountTable& table)
{
    DriveMap map;
    map.m_roots = rootsFromMountTable(table, nullptr);
    return map;
}

DriveMap DriveMap::followingMountTable(const MountTable& table)
{
    DriveMap map;
    map.m_followed = std::make_shared<Followed>();
    map.m_followed->roots = rootsFromMountTable(table, nullptr);
    return map;
}

DriveMap DriveMap::forList(const std::string& windowsDirectory)
{
    DriveMap map = fromEnvironment();
    if (!map.m_followed)
        return map;
    map.m_followed->windowsDirectory = windowsDirectory;
    map.reread();
    return map;
}

// Takes the list's stored map when there is one, each letter checked against table; else the
// table, as before there were stored maps. The caller holds the mutex.
void DriveMap::follow(Followed& followed, const MountTable& table)
{
    std::optional<StoredDriveMap> stored;
    if (!followed.windowsDirectory.empty()) {
        try {
            stored = StoredDriveMap::read(followed.windowsDirectory);
        } catch (const IoError&) {
            // Unreadable: as a list without one.
        }
    }
    followed.gone = {};
    followed.stored = bool(stored);
    if (!stored) {
        followed.roots = rootsFromMountTable(table, &followed.roots);
        return;
    }
    followed.roots = {};
    for (const StoredDriveMap::Drive& drive : stored->drives()) {
        const size_t index = size_t(drive.letter - 'A');
        if (StoredDriveMap::inPlace(drive, table))
            followed.roots[index] = drive.directory;
        else
            followed.gone[index] = StoredDriveMap::describe(drive.fileSystem);
    }
}

void DriveMap::reread() const
{
    if (m_followed)
        reread(MountTable::read());
}

void DriveMap::reread(const MountTable& table) const
{
    if (!m_followed)
        return;
    std::lock_guard lock(m_followed->mutex);
    follow(*m_followed, table);
}

DriveMap DriveMap::forScan(const MountTable& table, const StoredDriveMap* stored, bool append) const
{
    if (!m_followed)
        return *this;
    DriveMap map;
    std::lock_guard lock(m_followed->mutex);
    // Without a stored map, the letters this map gave in this process stay, as they did.
    const Roots* previous = m_followed->stored ? nullptr : &m_followed->roots;
    map.m_roots = rootsFromMountTable(table, previous, stored, append);
    return map;
}

DriveMap DriveMap::withNewDrives(const MountTable& table) const
{
    if (!m_followed)
        return *this;
    DriveMap map;
    std::string directory;
    {
        std::lock_guard lock(m_followed->mutex);
        map.m_roots = m_followed->roots;
        if (!m_followed->stored)
            return map;
        directory = m_followed->windowsDirectory;
    }
    try {
        if (std::optional<StoredDriveMap> stored = StoredDriveMap::read(directory))
            map.m_roots = rootsFromMountTable(table, nullptr, &*stored, true);
    } catch (const IoError&) {
        // Unreadable since: the map in force.
    }
    return map;
}

std::string DriveMap::goneText(char letter) const
{
    const int index = letterIndex(letter);
    if (index < 0 || !m_followed)
        return {};
    std::lock_guard lock(m_followed->mutex);
    return m_followed->gone[size_t(index)];
}

std::string DriveMap::origin() const
{
    if (!m_followed)
        return "TOLMWIN_DRIVES";
    std::lock_guard lock(m_followed->mutex);
    return m_followed->stored ? "the directory list's stored map" : "the mount table";
}

void DriveMap::set(char letter, std::string directory)
{
    int index = letterIndex(letter);
    if (index < 0)
        return;
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    if (m_followed) {
        // A map set by hand follows the table no more, and its copies are not changed.
        std::lock_guard lock(m_followed->mutex);
        m_roots = m_followed->roots;
    }
    m_followed.reset();
    m_roots[size_t(index)] = std::move(directory);
}

std::optional<std::string> DriveMap::root(char letter) const
{
    int index = letterIndex(letter);
    if (index < 0)
        return std::nullopt;
    if (m_followed) {
        std::lock_guard lock(m_followed->mutex);
        const std::string& root = m_followed->roots[size_t(index)];
        return root.empty() ? std::nullopt : std::optional<std::string>(root);
    }
    if (m_roots[size_t(index)].empty())
        return std::nullopt;
    return m_roots[size_t(index)];
}

std::optional<std::string> DriveMap::hostPath(std::string_view listLine) const
{
    std::string path;
    if (!hostPathInto(listLine, path))
        return std::nullopt;
    return path;
}

bool DriveMap::hostPathInto(std::string_view listLine, std::string& out) const
{
    if (listLine.size() < 3 || listLine[1] != ':' || listLine[2] != '\\')
        return false;
    int index = letterIndex(listLine[0]);
    if (index < 0)
        return false;
    std::string_view rest = listLine.substr(3);
    if (!rest.empty() && leavesItsDirectory(rest))
        return false;
    {
        std::unique_lock<std::mutex> lock;
        if (m_followed)
            lock = std::unique_lock(m_followed->mutex);
        const std::string& root
            = m_followed ? m_followed->roots[size_t(index)] : m_roots[size_t(index)];
        if (root.empty())
            return false;
        out.assign(root);
    }
    if (rest.empty())
        return true;
    if (out != "/")
        out += '/';
    size_t at = out.size();
    out += rest;
    while ((at = out.find('\\', at)) != std::string::npos)
        out[at++] = '/';
    return true;
}

} // namespace tolm
