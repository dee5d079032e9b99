/*
 * Keeps the directory list up to date by turning folder events into changes for ListSplice.
 * start() sets the watches and reads the drives once; run() then alternates between waiting and
 * handleAndSplice(), so start() comes first. A batch of events passes through handle(), which
 * marks list lines in m_pending and queues folders to watch; once the batch is read the queues are
 * worked off, and splice() revises the list when the burst has settled. Subtrees past the watch
 * budget can become blind spots, which are walked and compared by a hash instead. m_tops and
 * m_topLetters tie watch ids to drive letters, and the scanner's beginDrive() precedes each use of
 * its rules.
 */
#include "ListWatcher.h"

#include "Directory.h"
#include "DirectoryReader.h"
#include "DriveMap.h"
#include "DriveScanner.h"
#include "ExclusionRules.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListLine.h"
#include "OwnFileTable.h"
#include "ScanRecord.h"
#include "SubfolderEntry.h"
#include "WindowsDirectory.h"
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <latch>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tolm {

namespace { } // namespace

// Returns the capital letters that have a root line in the list, and counts the other lines ended
// by LF in folderLines. A list that cannot be opened gives an empty set and a count of zero, as
// does an empty one.
std::set<char> ListWatcher::listedDrives(const std::string& listPath, std::size_t& folderLines)
{
    std::set<char> letters;
    folderLines = 0;
    ListFile list = ListFile::openForReading(listPath);
    if (!list.isOpen())
        return letters;
    // Only the first bytes of a line tell a root line; the rest is skipped to the next LF.
    char head[RootLineLength + 1];
    // headSize stops at the size of head, while lineSize counts the whole line: the length must be
    // known in full, or a long path that begins like a root line would pass for one.
    std::size_t headSize = 0;
    std::size_t lineSize = 0;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(list.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            killPoint();
            continue;
        }
        if (n <= 0)
            break;
        for (const char *at = buffer.data(), *end = at + n; at < end;) {
            const char* lf = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
            const char* stop = lf ? lf : end;
            const std::size_t take = std::min(std::size_t(stop - at), sizeof head - headSize);
            std::memcpy(head + headSize, at, take);
            headSize += take;
            lineSize += std::size_t(stop - at);
            // The line goes on in the next buffer: head, headSize and lineSize keep what was
            // gathered, so a line cut by the buffer's end is judged as one.
            if (!lf)
                break;
            // A root line has one byte more before its LF than RootLineLength. The root line of a
            // drive letter in lower case fails the test and is counted with the folders, since
            // such blocks are not kept up to date here.
            if (lineSize == RootLineLength + 1 && head[1] == ':' && head[0] >= 'A'
                && head[0] <= 'Z')
                letters.insert(head[0]);
            else
                ++folderLines;
            headSize = lineSize = 0;
            at = lf + 1;
        }
    }
    return letters;
}

namespace {

// What tells that a file was written anew: its inode, size and time of change.
std::string fileState(const std::string& path)
{
    struct stat st;
    // "none" equals no state built from numbers, so that a file made or removed shows as a change
    // just as a rewritten one does.
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " "
        + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The list line and the host path of the subfolder name of a folder.
std::string lineBelow(const std::string& line, const std::string& name)
{
    // A root line ends in a backslash already: "C:\" and "a" give "C:\a", while "C:\a" and "b"
    // give "C:\a\b". With an empty name the result is the prefix that the lines below a folder
    // share, as keepBlindFew() uses it.
    return line + (line.size() == RootLineLength ? "" : "\\") + name;
}

std::string pathBelow(const std::string& path, const std::string& name)
{
    return (path == "/" ? path : path + "/") + name;
}

constexpr std::size_t MostBlind = 16; // blind subtrees looked at, each walked apart
constexpr std::size_t ParallelFrom = 256; // folders queued that are read on several threads
constexpr std::size_t ManyChanges = 64; // folders changed that are read again apart

// The line of the folder that a and b are both at or below; empty for lines of two drives.
std::string commonLine(const std::string& a, const std::string& b)
{
    if (a.size() < RootLineLength || b.size() < RootLineLength || a[0] != b[0])
        return {};
    // common moves on only where a path component ends in both lines. "C:\ab\c" and "C:\ab\d" both
    // end one at 5 and differ at 6, which gives "C:\ab"; "C:\ab" and "C:\abc" differ at 5, where
    // only the first ends, which leaves 3 and gives "C:\".
    std::size_t common = RootLineLength;
    for (std::size_t at = RootLineLength; at <= std::min(a.size(), b.size()); ++at) {
        const bool endA = at == a.size() || a[at] == '\\';
        const bool endB = at == b.size() || b[at] == '\\';
        if (endA && endB)
            common = at;
        if (at == a.size() || at == b.size() || a[at] != b[at])
            break;
    }
    return a.substr(0, common);
}

} // namespace

// A watchLimit of zero stands for the fair share. The limit is read from m_options, as options has
// been moved from by then; m_options must therefore stay declared before m_limit.
ListWatcher::ListWatcher(DriveScanner& scanner, Options options)
    : m_scanner(scanner)
    , m_options(std::move(options))
    , m_limit(m_options.watchLimit ? m_options.watchLimit : FolderWatch::fairShare())
    , m_buffer(new char[DirectoryReader::preferredBufferSize])
{ }

std::string ListWatcher::freshness(const std::optional<ScanRecord>& lastScan, bool unwatched) const
{
    std::string text = "watching " + std::to_string(watched()) + " folders";
    if (unwatched && this->unwatched())
        text += ", " + std::to_string(this->unwatched()) + " more could not be watched ("
            + (m_full
                    ? "past the budget of " + std::to_string(m_limit) + " watches, --watch-limit N"
                    : std::string("refused"))
            + "; a rescan keeps them fresh)";
    if (lastScan)
        text += "; last full scan at " + lastScan->endedText(std::chrono::system_clock::now());
    return text;
}

// m_listed leaves out the root lines, so the watched tops are added: 1000 folder lines and 2
// drives with 900 watches leave 102. The comparison keeps the unsigned difference from wrapping
// when more folders are watched than the list has lines.
std::size_t ListWatcher::unwatched() const
{
    const std::size_t listedFolders = m_listed + m_tops.size();
    return listedFolders > m_watch.size() ? listedFolders - m_watch.size() : 0;
}

// The states of the exclusion file and of a running scan are taken first, as programFilesChanged()
// compares with them later. The watches come before the drives are read: a change then either
// raises an event or is seen by that reading, and none falls in between.
void ListWatcher::start()
{
    m_exclusionsSeen = fileState(ExclusionRules::pathIn(m_scanner.windowsDirectory()));
    m_scanning = ::access(m_scanner.tempPath().c_str(), F_OK) == 0;
    m_scanner.beginRun();
    const auto watching = Clock::now();
    watchDrives();
    m_watchesTook = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - watching);
    // Whatever changed before the watches were set is in no event: the drives are read again.
    const auto started = Clock::now();
    rescanDrives();
    splice();
    // Changes still pending mean that splice() did not get the drives into the list, so no full
    // scan is recorded; the same holds when no drive could be watched.
    if (m_pending.empty() && !m_tops.empty())
        ScanRecord { std::chrono::system_clock::now(),
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started) }
            .write(m_scanner.windowsDirectory());
}

// Starts the watches of the drives over, from the letters in the list as it is now. Ids and lines
// kept from the former watches are dropped with them, since they name folders by watches that are
// gone. Callers run beginRun() first so that the walk follows the current exclusion rules.
void ListWatcher::watchDrives()
{
    for (const auto& [letter, top] : m_tops)
        m_watch.forget(top);
    m_tops.clear();
    m_topLetters.clear();
    m_homeWay.clear();
    m_homeTop = FolderWatch::None;
    m_homeLine.clear();
    m_rest.clear();
    m_full = false;
    // Taken once and kept through later calls: the events of this folder are what bring
    // programFilesChanged() here again.
    if (m_programFiles == FolderWatch::None)
        m_watch.watchFiles(m_scanner.windowsDirectory(), m_programFiles);
    for (char letter : listedDrives(m_scanner.listPath(), m_listed)) {
        std::optional<std::string> root = m_scanner.driveRoot(letter);
        Id top;
        // A drive without a root, or whose root cannot be watched, stays out of both maps;
        // lineOf() and the walks then know nothing of it.
        if (root && m_watch.watchTop(*root, top) == FolderWatch::Added::Watched) {
            m_tops[letter] = top;
            m_topLetters[top] = letter;
        }
    }
    // The home folder's tree first, by the folders above it; then each drive's rest.
    const std::string& home = m_options.home;
    char homeLetter = 0;
    std::size_t homeRoot = 0;
    for (const auto& [letter, top] : m_tops) {
        const std::string& root = m_watch.topPath(top);
        const bool below
            = root == "/" ? home.starts_with('/') : home == root || home.starts_with(root + "/");
        // The longest root wins where one drive's root lies within another's. For home "/home/u"
        // the roots "/" and "/home" both match, with lengths 1 and 5, so the second drive is
        // taken. The slash added in the test above keeps "/ho" from matching.
        if (below && root.size() >= homeRoot) {
            homeLetter = letter;
            homeRoot = root.size();
        }
    }
    if (homeLetter && m_scanner.beginDrive(homeLetter)) {
        Id at = m_tops[homeLetter];
        std::string rest = home.substr(std::min(homeRoot, home.size()));
        bool reached = true;
        for (std::size_t from = 0; from < rest.size() && reached;) {
            std::size_t slash = rest.find('/', from);
            if (slash == std::string::npos)
                slash = rest.size();
            const std::string name = rest.substr(from, slash - from);
            from = slash + 1;
            if (name.empty())
                continue;
            Id child;
            // Each folder on the way must get a line under the rules and be watched, for a watch
            // hangs on that of its parent. If one fails, home gets no precedence and its tree is
            // left to the walk of the drive.
            reached = admits(at, name)
                && m_watch.watch(at, name, child) != FolderWatch::Added::NoRoom
                && m_watch.isWatched(child);
            if (reached) {
                // Only the folders above home are noted, not home itself: the later walk of the
                // drive finds their watches known and must still pass through them to reach their
                // other subfolders, without walking home's tree again.
                m_homeWay.insert(at);
                at = child;
            }
        }
        if (reached) {
            m_homeTop = at;
            m_homeLine = lineOf(at);
            // Walked before the drives below, so that home's folders get their watches while the
            // budget still has room.
            watchTree({ at });
        }
    }
    for (const auto& [letter, top] : m_tops) {
        if (m_scanner.beginDrive(letter))
            watchTree({ top });
    }
}

// Tells whether the scan would give the folder a line. The rules are those of the scanner's
// current drive, so callers need beginDrive() for the parent's drive first. A parent that is on no
// listed drive has an empty line and admits nothing.
bool ListWatcher::admits(Id parent, const std::string& name)
{
    const std::string line = lineOf(parent);
    if (line.size() < RootLineLength)
        return false;
    const std::size_t separator = line.size() == RootLineLength ? 0 : 1;
    // The separator counts toward the limit: "C:\a" and "bc" need 4 + 1 + 2 = 7 characters.
    return !name.empty() && line.size() + separator + name.size() <= m_scanner.lineLimit()
        && m_scanner.exclusions().admits(line, separator, name) && fitsInListLine(name);
}

// Calls each with the name of every subfolder that gets a line and lies on the folder's own
// filesystem, until it returns false. The result tells only whether the folder could be opened, so
// it is true after an early stop too. buffer must hold preferredBufferSize bytes and serve one
// reading at a time.
bool ListWatcher::readSubfolders(const std::string& path, const std::string& line, char* buffer,
    const std::function<bool(const std::string&)>& each) const
{
    Directory folder = Directory::open(path);
    struct stat own;
    if (!folder.isOpen() || ::fstat(folder.fd(), &own) != 0)
        return false;
    const std::size_t separator = line.size() == RootLineLength ? 0 : 1;
    DirectoryReader reader(folder, buffer, DirectoryReader::preferredBufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isSubfolderWithLine(
                reader, entry, line, separator, m_scanner.lineLimit(), m_scanner.exclusions()))
            continue;
        // A mount point is listed, not entered: its changes are another drive's.
        struct stat st;
        if (::fstatat(folder.fd(), entry.name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || st.st_dev != own.st_dev)
            continue;
        if (!each(std::string(entry.name)))
            break;
    }
    return true;
}

// Watches the folders below those queued, breadth first, as long as the budget lasts: those that
// get a line of their own on the walk of their drive (begun), on its filesystem.
std::vector<ListWatcher::Id> ListWatcher::watchTree(std::deque<Id> queue, bool again)
{
    // The queued folders are watched already; it is their subfolders that are added. A folder
    // leaves the queue only after it is read to the end, so when the budget runs out the queue
    // returned starts with the one cut short, followed by those not read. An empty result means
    // that the walk was finished.
    while (!queue.empty()) {
        // With the budget used up the walk stays on this thread even for a long queue, because
        // only the path below can free a watch for home's tree through makeRoomBelow().
        if (queue.size() >= ParallelFrom && m_watch.size() < m_limit) {
            if (watchLevel(queue, again)) {
                m_full = true;
                return { queue.begin(), queue.end() };
            }
            continue;
        }
        const Id id = queue.front();
        const std::string line = lineOf(id);
        bool full = false;
        if (!line.empty()) {
            readSubfolders(hostPathOf(id), line, m_buffer.get(), [&](const std::string& name) {
                if (m_watch.size() >= m_limit && !makeRoomBelow(id)) {
                    full = true;
                    return false;
                }
                Id child;
                switch (m_watch.watch(id, name, child)) {
                case FolderWatch::Added::Watched:
                    queue.push_back(child);
                    if (!belowHome(child))
                        m_rest.push_back(child);
                    break;
                case FolderWatch::Added::Known:
                    // A known folder has had its turn in an earlier walk and is passed by, save
                    // for those above home, whose walk covered one branch only. With again set the
                    // walk goes through known folders as well, to find what was missed below them.
                    if (again || m_homeWay.contains(child))
                        queue.push_back(child);
                    break;
                case FolderWatch::Added::NoRoom:
                    full = true;
                    return false;
                case FolderWatch::Added::Failed:
                    break;
                }
                return true;
            });
        }
        if (full) {
            m_full = true;
            return { queue.begin(), queue.end() };
        }
        queue.pop_front();
    }
    return {};
}

// Replaces the queue by the subfolders of its folders, read on several threads. The threads add
// watches and note them in their own Folder; adopt() and the queue are left to the calling thread
// after they are done. Returns true when the budget ran out, with the folders not finished at the
// head of the queue.
bool ListWatcher::watchLevel(std::deque<Id>& queue, bool again)
{
    struct Folder {
        Id id;
        std::string path;
        std::string line;
        std::vector<std::pair<std::string, Id>> found; // subfolders watched, by name
        bool done = false;
    };
    std::vector<Folder> folders;
    for (const Id id : queue) {
        std::string line = lineOf(id);
        // A folder that is no longer on a listed drive has no line and drops out of the walk here.
        if (!line.empty())
            folders.push_back({ id, hostPathOf(id), std::move(line), {} });
    }
    queue.clear();
    // The watches are added on the threads, within the room there is; they are recorded here.
    std::atomic<std::size_t> next { 0 };
    // Signed, as each thread takes its place before it looks whether there was one, and several
    // may go below zero. With a limit of 1000 and 998 watches, room starts at 2: two takers find 2
    // and 1, the third finds 0 and is cut. A folder that took no new watch gives its place back.
    std::atomic<std::ptrdiff_t> room { std::ptrdiff_t(m_limit - m_watch.size()) };
    std::atomic<bool> full { false };
    std::mutex failing;
    std::exception_ptr failure;
    const unsigned count = std::clamp(WorkerPool::affinityCores(), 1u, 8u);
    std::latch finished(count); // the pool stops its threads as it goes
    {
        WorkerPool threads(
            count,
            [&](unsigned) {
                // Counts down when the thread's work ends by an exception too; otherwise the wait
                // below would not return.
                struct Finish {
                    std::latch& finished;
                    ~Finish() { finished.count_down(); }
                } finish { finished };
                OwnFileTable::take(
                    { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, m_watch.descriptor() });
                std::vector<char> buffer(DirectoryReader::preferredBufferSize);
                // Once one thread runs out of room the others take no further folder. Those not
                // taken keep done as false and return to the queue as unfinished.
                for (std::size_t i; !full && (i = next++) < folders.size();) {
                    killPoint();
                    Folder& folder = folders[i];
                    bool cut = false;
                    readSubfolders(
                        folder.path, folder.line, buffer.data(), [&](const std::string& name) {
                            Id id;
                            if (room-- <= 0)
                                cut = true;
                            else if (const FolderWatch::Added added
                                     = m_watch.addFolder(pathBelow(folder.path, name), id);
                                     added == FolderWatch::Added::Watched)
                                folder.found.emplace_back(name, id);
                            else if (added == FolderWatch::Added::NoRoom)
                                cut = true;
                            else
                                ++room;
                            if (cut)
                                full = true;
                            return !cut;
                        });
                    folder.done = !cut;
                }
            },
            [&](std::exception_ptr thrown) {
                std::lock_guard lock(failing);
                if (!failure)
                    failure = thrown;
            });
        finished.wait();
    }
    // Rethrown here, on the calling thread and after the pool is gone, so that no thread still
    // uses the variables of this function. Of several failures the first is kept.
    if (failure)
        std::rethrow_exception(failure);
    std::deque<Id> unfinished;
    for (Folder& folder : folders) {
        for (auto& [name, id] : folder.found) {
            if (m_watch.adopt(folder.id, name, id) == FolderWatch::Added::Watched) {
                queue.push_back(id);
                // Folders outside home's tree are noted in the order they were found, so that
                // makeRoomBelow() can take their watches from the end.
                if (!isHomeLine(lineBelow(folder.line, name)))
                    m_rest.push_back(id);
            } else if (again || m_homeWay.contains(id)) {
                queue.push_back(id);
            }
        }
        if (!folder.done)
            unfinished.push_back(folder.id);
    }
    if (!full)
        return false;
    // The unfinished folders go before the new level: watchTree() hands back the queue as it
    // stands, and its callers may make blind spots of what is in it.
    queue.insert(queue.begin(), unfinished.begin(), unfinished.end());
    return true;
}

bool ListWatcher::isHomeLine(const std::string& line) const
{
    if (m_homeLine.empty())
        return false;
    return line == m_homeLine || line.starts_with(m_homeLine + "\\");
}

// The home folder's tree comes first, also as it grows: a folder there takes the watch of the
// deepest folder watched in the rest of the drives, the last one the walk gave one to.
bool ListWatcher::makeRoomBelow(Id parent)
{
    // Folders outside home's tree get no watch at another's cost; for them a full budget is final.
    if (!belowHome(parent))
        return false;
    while (!m_rest.empty()) {
        const Id last = m_rest.back();
        m_rest.pop_back();
        // One moved into home's tree since is home's now.
        if (m_watch.isWatched(last) && !belowHome(last)) {
            m_watch.forget(last);
            return m_watch.size() < m_limit;
        }
    }
    return false;
}

// Watches a folder that was made, moved in or became readable, with all below it. False means that
// the watch failed and may be tried again; true covers the rest, including a folder that needs no
// watch and one that became a blind spot for want of room.
bool ListWatcher::arrived(Id parent, const std::string& name)
{
    if (!m_watch.isWatched(parent) || !m_scanner.beginDrive(letterOf(parent))
        || !admits(parent, name))
        return true;
    if (m_watch.size() >= m_limit && !makeRoomBelow(parent)) {
        m_full = true;
        blind(parent, name);
        return true;
    }
    // Watched before it is read: nothing made in it from now on goes unseen.
    Id child;
    const FolderWatch::Added added = m_watch.watch(parent, name, child);
    if (added == FolderWatch::Added::Watched) {
        if (!belowHome(child))
            m_rest.push_back(child);
        // An empty name makes the spot the whole subtree of the folder itself, which is watched
        // but has subfolders that are not.
        for (const Id unfinished : watchTree({ child }))
            blind(unfinished, {});
    } else if (added == FolderWatch::Added::Known) {
        // Watched already: the same folder, moved out of its place earlier in these events.
        std::erase_if(m_movedFrom, [child](const auto& moved) { return moved.second == child; });
        m_watch.move(child, parent, name);
    } else if (added == FolderWatch::Added::NoRoom) {
        m_full = true;
        blind(parent, name);
    } else {
        return false;
    }
    return true;
}

// Runs within m_watch.read(), once for each event. A change is marked under the line that its
// folder has at that moment; folders to be watched or walked wait in m_arrivals and m_rewalk until
// the batch is read, as later events of it may still rename the folders above them.
void ListWatcher::handle(const FolderWatch::Event& event)
{
    using Kind = FolderWatch::Event::Kind;
    using Change = ListSplice::Change;
    m_lastEvent = Clock::now();
    switch (event.kind) {
    case Kind::Made:
        mark(lineOf(event.folder), Change::Entries);
        m_arrivals.emplace_back(event.folder, event.name);
        break;
    case Kind::Gone:
        mark(lineOf(event.folder), Change::Entries);
        break;
    case Kind::MovedFrom:
        mark(lineOf(event.folder), Change::Entries);
        // The cookie ties the two halves of a move. It is kept even when the moved folder has no
        // watch, for a cookie still here after the batch tells that the folder went to a place not
        // watched.
        m_movesOut.insert(event.cookie);
        if (Id moved = m_watch.child(event.folder, event.name); moved != FolderWatch::None)
            m_movedFrom[event.cookie] = moved;
        break;
    case Kind::MovedTo: {
        mark(lineOf(event.folder), Change::Entries);
        if (!m_movesOut.erase(event.cookie))
            m_rearm = true; // from a folder not watched
        auto from = m_movedFrom.find(event.cookie);
        if (from == m_movedFrom.end() || !m_watch.isWatched(from->second)) {
            m_arrivals.emplace_back(event.folder, event.name); // from outside what is watched
            break;
        }
        const Id moved = from->second;
        // Taken out at once: handleAndSplice() drops the watches of whatever is left in
        // m_movedFrom after the batch.
        m_movedFrom.erase(from);
        // The watches below it moved with it; its new place may be one the scan leaves out.
        if (m_scanner.beginDrive(letterOf(event.folder)) && admits(event.folder, event.name)) {
            m_watch.move(moved, event.folder, event.name);
            m_rewalk.push_back(moved); // a walk below it may have missed it on its way
        } else {
            m_watch.forget(moved);
        }
        break;
    }
    case Kind::Attributes: {
        const std::string line = lineOf(event.folder);
        // Attributes decide whether the folder itself can be read, so its own line is marked, and
        // as a whole change, not the entries of its parent.
        mark(lineBelow(line, event.name), Change::Whole);
        if (m_watch.child(event.folder, event.name) == FolderWatch::None)
            m_arrivals.emplace_back(event.folder, event.name); // it may be read now
        break;
    }
    case Kind::FileEvent:
        if (event.folder == m_programFiles)
            programFilesChanged();
        break;
    case Kind::Lost:
        // A lost folder with a parent is one more change of that parent's entries. Without one it
        // may be the top of a drive: the drive is marked as a whole while its letter is still
        // known, then leaves both maps.
        if (event.parent != FolderWatch::None) {
            mark(lineOf(event.parent), Change::Entries);
        } else if (auto top = m_topLetters.find(event.folder); top != m_topLetters.end()) {
            mark(std::string { top->second, ':', '\\' }, Change::Whole);
            m_tops.erase(top->second);
            m_topLetters.erase(top);
        }
        break;
    case Kind::Overflow:
        // Events were lost: every drive is read again, and watched again where it grew (once
        // the queue is read: no watch is taken away, which would flood it again).
        rescanDrives();
        m_watchAgain = true;
        break;
    }
}

// Called for any file event in the program's folder, so it looks for what changed: a scan that
// began or ended, a list put in place by another writer, or new exclusion rules. The events that
// this watcher's own splices raise are told apart by the list's inode in m_ownList.
void ListWatcher::programFilesChanged()
{
    const bool scanning = ::access(m_scanner.tempPath().c_str(), F_OK) == 0;
    if (scanning && !m_scanning)
        m_duringScan.clear(); // a scan began: what changes from now on may miss its list
    m_scanning = scanning;
    const ino_t list = listInode();
    if (list != 0 && list != m_ownList) {
        // Someone else's list is in place: the changes that came while it was made go into it.
        m_ownList = list;
        m_pending.add(m_duringScan);
        // These changes did not come through mark(), which sets the time for the first one
        // pending; left at zero, it would make due() take the burst for long over.
        if (!m_duringScan.empty() && m_firstPending == Clock::time_point {})
            m_firstPending = Clock::now();
        // While a scan is still running its list is yet to come, and the changes noted since it
        // began are kept for that one too.
        if (!m_scanning)
            m_duringScan.clear();
        std::size_t lines = 0;
        std::set<char> letters = listedDrives(m_scanner.listPath(), lines);
        std::set<char> watchedLetters;
        for (const auto& [letter, top] : m_tops)
            watchedLetters.insert(letter);
        // The new list names other drives than those watched, so the watches are set up again for
        // its letters.
        if (letters != watchedLetters) {
            m_scanner.beginRun();
            watchDrives();
        }
        m_listed = lines;
    }
    const std::string exclusions = fileState(ExclusionRules::pathIn(m_scanner.windowsDirectory()));
    // New rules can add or drop lines anywhere, so both the set of watched folders and the lines
    // of each drive are made anew.
    if (exclusions != m_exclusionsSeen) {
        m_exclusionsSeen = exclusions;
        m_scanner.beginRun(); // the new rules
        watchDrives();
        rescanDrives();
    }
}

// Only marks the root lines; the reading itself happens in the next splice().
void ListWatcher::rescanDrives()
{
    for (const auto& [letter, top] : m_tops)
        mark(std::string { letter, ':', '\\' }, ListSplice::Change::Whole);
}

// Records a changed line for the next splice, and for the list of a scan under way as well, since
// that scan may have read the folder before it changed. An empty line, as lineOf() gives for a
// folder on no listed drive, is ignored.
void ListWatcher::mark(const std::string& line, ListSplice::Change change)
{
    if (line.size() < RootLineLength)
        return;
    if (m_pending.empty()) {
        m_firstPending = Clock::now();
        m_pendingTop = line;
    }
    m_pending.add(line, change);
    if (m_scanning)
        m_duringScan.add(line, change);
    // Each changed folder is looked for in the whole list apart: past a few dozen, reading again
    // the one above them all costs less.
    m_pendingTop = commonLine(m_pendingTop, line);
    // With the 65th change pending, all below "C:\a", that folder is added as a whole change.
    // Changes on two drives have no common folder: m_pendingTop becomes empty and stays so until a
    // change finds nothing pending, and no folder is added for them.
    if (m_pending.size() > ManyChanges && !m_pendingTop.empty()) {
        m_pending.add(m_pendingTop, ListSplice::Change::Whole);
        if (m_scanning)
            m_duringScan.add(m_pendingTop, ListSplice::Change::Whole);
    }
}

// Empty when the folder's top has no letter, which callers take as being on no listed drive.
std::string ListWatcher::lineOf(Id id) const
{
    Id top;
    std::string relative = m_watch.relativePath(id, '\\', top);
    auto letter = m_topLetters.find(top);
    if (letter == m_topLetters.end())
        return {};
    return std::string { letter->second, ':', '\\' } + relative;
}

std::string ListWatcher::hostPathOf(Id id) const
{
    Id top;
    std::string relative = m_watch.relativePath(id, '/', top);
    const std::string& root = m_watch.topPath(top);
    if (relative.empty())
        return root;
    return (root == "/" ? root : root + "/") + relative;
}

char ListWatcher::letterOf(Id id) const
{
    Id top;
    m_watch.relativePath(id, '/', top);
    auto letter = m_topLetters.find(top);
    return letter == m_topLetters.end() ? 0 : letter->second;
}

// Zero stands for no list; programFilesChanged() does not take that for a new one.
ino_t ListWatcher::listInode() const
{
    struct stat st;
    return ::stat(m_scanner.listPath().c_str(), &st) == 0 ? st.st_ino : 0;
}

// Reports a text once while it repeats, so that a failure met at each retry is not told each time.
// A list replaced in splice() clears it, and the same trouble is then told anew.
void ListWatcher::trouble(const std::string& text)
{
    if (text == m_lastTrouble)
        return;
    m_lastTrouble = text;
    if (m_trouble)
        m_trouble(text);
}

// Applies what is pending. The changes stay in m_pending when the list is busy or cannot be read
// or written, and m_retryAt holds the next try back by 200 ms or 2 s from the start of this one.
// An exception other than IoError, such as that of a killed job, passes through to the caller.
void ListWatcher::splice()
{
    const Clock::time_point now = Clock::now();
    try {
        const ListSplice::Result result = m_pending.apply(m_scanner);
        m_lastSplice = Clock::now();
        if (result == ListSplice::Result::Replaced) {
            // Noted before further events are read, so that those of this replacement are not
            // taken for another writer's list.
            m_ownList = listInode();
            m_lastTrouble.clear();
            if (m_listReplaced)
                m_listReplaced();
        } else if (result == ListSplice::Result::Busy) {
            m_retryAt = now + std::chrono::milliseconds(200);
        }
    } catch (const IoError& error) {
        trouble(error.what());
        m_lastSplice = Clock::now();
        m_retryAt = now + std::chrono::seconds(2);
    }
    if (m_pending.empty())
        m_firstPending = {};
}

// Does one round of work: reads the events, brings the watches up to date, then looks at blind
// spots, splices and writes out whatever is due. Returns the milliseconds until something is due
// next, or -1 when only an event can bring more work.
int ListWatcher::handleAndSplice()
{
    m_watch.read([this](const FolderWatch::Event& event) { handle(event); });
    if (!m_movesOut.empty())
        m_rearm = true; // to a folder not watched
    m_movesOut.clear();
    // A folder moved out of what is watched: its watches say nothing of the list any more.
    for (const auto& [cookie, moved] : m_movedFrom)
        m_watch.forget(moved);
    m_movedFrom.clear();
    // Watched once the events are handled: the paths of the folders they came in are then those
    // of the renames among them. One that still cannot be watched is tried after the next
    // events, which bring the rename that it missed.
    std::vector<std::pair<Id, std::string>> retry;
    for (auto& [parent, name] : m_arrivals) {
        // A folder that fails now goes into both m_retried and m_arrivals. If it fails in the next
        // round as well it is found in m_retried and dropped, unless a later event names it again.
        if (!arrived(parent, name) && !m_retried.contains({ parent, name }))
            retry.emplace_back(parent, name);
    }
    m_retried = { retry.begin(), retry.end() };
    m_arrivals = std::move(retry);
    std::vector<Id> unfinished;
    // Walked with again set: the folders below a moved one are known, and without it the walk
    // would stop at them and miss what is new further down.
    for (const Id moved : std::exchange(m_rewalk, {})) {
        if (m_watch.isWatched(moved) && m_scanner.beginDrive(letterOf(moved)))
            std::ranges::copy(watchTree({ moved }, true), std::back_inserter(unfinished));
    }
    if (std::exchange(m_watchAgain, false)) {
        if (m_homeTop != FolderWatch::None && m_scanner.beginDrive(letterOf(m_homeTop)))
            std::ranges::copy(watchTree({ m_homeTop }, true), std::back_inserter(unfinished));
        for (const auto& [letter, top] : m_tops)
            if (m_scanner.beginDrive(letter))
                std::ranges::copy(watchTree({ top }, true), std::back_inserter(unfinished));
    }
    for (const Id id : unfinished)
        blind(id, {});
    // A move to or from an unwatched place may have changed any of the blind subtrees, and the
    // event does not tell which, so all are due for a look.
    if (std::exchange(m_rearm, false))
        for (Blind& spot : m_blind)
            spot.armed = true;
    // The burst ends when events have paused for quiet, or at the latest gap after the first
    // change. Say quiet is 1 s and gap 10 s: with a first change at 0 and a last event at 3 it
    // ends at 4; with events going on it ends at 10. The last splice plus gap, and a retry time,
    // can put it off further.
    auto due = [this] {
        const Clock::time_point burstEnd
            = std::min(m_lastEvent + m_options.quiet, m_firstPending + m_options.gap);
        return std::max({ m_lastSplice + m_options.gap, burstEnd, m_retryAt });
    };
    // A look goes into the splice that is due, if any, so that the blind subtrees are as fresh.
    if (std::ranges::any_of(m_blind, &Blind::armed)
        && (Clock::now() >= blindDue() || (!m_pending.empty() && Clock::now() >= due())))
        lookAtBlind();
    if (!m_pending.empty() && Clock::now() >= due())
        splice();
    // Revisions are written out to the disk once the changes have stopped for a second, so
    // that a burst of them costs one writeout.
    const Clock::time_point writeOut
        = std::max(m_lastSplice, m_lastEvent) + std::chrono::seconds(1);
    if (m_pending.empty() && m_pending.unwritten() && Clock::now() >= writeOut) {
        try {
            m_pending.writeOut();
        } catch (const IoError& error) {
            trouble(error.what());
        }
    }
    std::optional<Clock::time_point> next;
    if (!m_pending.empty())
        next = due();
    else if (m_pending.unwritten())
        next = writeOut;
    if (std::ranges::any_of(m_blind, &Blind::armed))
        next = std::min(next.value_or(Clock::time_point::max()), blindDue());
    if (!next)
        return -1;
    // Rounded down, 0.4 ms would be 0, and a time already past would be negative, which run()
    // takes as waiting without end. Hence at least 1 ms.
    const auto wait
        = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    return int(std::max<long long>(wait, 1));
}

// Adds the subtree of anchor, or of its unwatched subfolder name when one is given. The anchor is
// a watched folder, so the spot's line and path follow its renames.
void ListWatcher::blind(Id anchor, std::string name)
{
    m_blind.push_back({ anchor, std::move(name) });
    keepBlindFew();
}

// Brings m_blind down to MostBlind subtrees, none within another. Each round drops the spots that
// others cover, then lifts the deepest to its parent; the wider subtree may cover more spots, so
// the next round merges again.
void ListWatcher::keepBlindFew()
{
    for (;;) {
        std::vector<std::pair<std::string, Blind>> spots;
        for (Blind& spot : m_blind) {
            // A spot whose anchor is no longer watched or on no listed drive can be given no line,
            // and is dropped here.
            const std::string line = m_watch.isWatched(spot.anchor) ? lineOf(spot.anchor) : "";
            if (!line.empty())
                spots.emplace_back(
                    spot.name.empty() ? line : lineBelow(line, spot.name), std::move(spot));
        }
        // Sorted by line, a folder comes before all that is below it, so the wider spot is kept by
        // the time the narrower one is looked up.
        std::ranges::sort(spots, {}, &std::pair<std::string, Blind>::first);
        m_blind.clear();
        std::vector<std::string> kept;
        for (auto& [line, spot] : spots) {
            auto within = std::ranges::find_if(kept, [&line](const std::string& upper) {
                return line == upper || line.starts_with(lineBelow(upper, ""));
            });
            if (within != kept.end()) {
                // kept and m_blind grow together and share their indexes. The wider spot takes
                // over the need for a look from the one it covers.
                m_blind[std::size_t(within - kept.begin())].armed |= spot.armed;
                continue;
            }
            kept.push_back(line);
            m_blind.push_back(std::move(spot));
        }
        if (m_blind.size() <= MostBlind)
            return;
        // The deepest gives way to its parent's subtree, which has not been looked at yet.
        std::size_t deepest = m_blind.size();
        std::size_t depth = 0;
        for (std::size_t i = 0; i < m_blind.size(); ++i) {
            // A spot held by name counts one deeper: "C:\a\b" gives 2 when it is its own anchor
            // and 3 when it is the name "b" below "C:\a". Of two equally deep spots the named one
            // is thus lifted first.
            const std::size_t d = std::size_t(std::ranges::count(kept[i], '\\'))
                + (m_blind[i].name.empty() ? 0 : 1);
            const bool liftable = !m_blind[i].name.empty()
                || m_watch.parentOf(m_blind[i].anchor) != FolderWatch::None;
            if (liftable && (deepest == m_blind.size() || d > depth)) {
                deepest = i;
                depth = d;
            }
        }
        // What is left are whole drives, which have no parent to give way to, so the limit may be
        // exceeded by them.
        if (deepest == m_blind.size())
            return;
        Blind& spot = m_blind[deepest];
        // Lifts the spot by one folder: anchor "C:\a" with name "b" becomes "C:\a" itself, and a
        // further time "C:\". The hash kept is that of the narrower subtree, so printed is
        // cleared.
        if (spot.name.empty())
            spot.anchor = m_watch.parentOf(spot.anchor);
        spot.name.clear();
        spot.printed = false;
    }
}

// With a gap of 10 s, quiet of 1 s and the last look at 0: events that stopped at 3 give 10, the
// least wait; a last event at 15 gives 16; events that go on give 20 at the latest.
ListWatcher::Clock::time_point ListWatcher::blindDue() const
{
    // After the burst, or while it goes on, as often as the list is replaced.
    const Clock::time_point looked = std::max(m_blindLooked, m_lastSplice);
    return std::max(looked + m_options.gap,
        std::min(m_lastEvent + m_options.quiet, looked + 2 * m_options.gap));
}

// Walks each armed spot and marks it as a whole change if its hash differs from the last one. Such
// a spot stays armed and is walked again at the next look; it is disarmed once two looks in a row
// agree, so a tree still being changed is followed to its end.
void ListWatcher::lookAtBlind()
{
    keepBlindFew();
    for (Blind& spot : m_blind) {
        if (!spot.armed || !m_scanner.beginDrive(letterOf(spot.anchor)))
            continue;
        std::string line = lineOf(spot.anchor);
        std::string path = hostPathOf(spot.anchor);
        if (!spot.name.empty()) {
            line = lineBelow(line, spot.name);
            path = pathBelow(path, spot.name);
        }
        const std::size_t print = printOf(path, line);
        if (spot.printed && print == spot.print) {
            spot.armed = false; // unchanged since it was last read
            continue;
        }
        spot.print = print;
        spot.printed = true;
        mark(line, ListSplice::Change::Whole);
    }
    m_blindLooked = Clock::now();
}

// Hashes the list lines of a subtree, so what counts is which folders it has and which can be
// read; changes to files alone leave the result as it was. The subfolders are queued instead of
// entered from the callback, because m_buffer is in use until readSubfolders() returns.
std::size_t ListWatcher::printOf(const std::string& path, const std::string& line)
{
    // Each folder's line, and whether it could be read, added up in no order: the order of a
    // folder's entries says nothing.
    std::size_t print = 0;
    std::vector<std::pair<std::string, std::string>> folders { { path, line } };
    while (!folders.empty()) {
        killPoint();
        const auto [at, atLine] = std::move(folders.back());
        folders.pop_back();
        const bool read = readSubfolders(at, atLine, m_buffer.get(), [&](const std::string& name) {
            folders.emplace_back(pathBelow(at, name), lineBelow(atLine, name));
            return true;
        });
        // The ending sets a folder that could be read apart from one that could not, so that a
        // change of permissions alone changes the sum. The unsigned addition may wrap, which does
        // no harm to a comparison.
        print += std::hash<std::string> {}(atLine + (read ? "\n" : "\r"));
    }
    return print;
}

// Runs until stopFd has something to read; a negative stopFd leaves it out, and only an exception
// ends the loop then. waitMask holds for the wait alone, so a signal it lets in interrupts the
// wait and the loop comes round to killPoint().
void ListWatcher::run(int stopFd, const sigset_t* waitMask)
{
    for (;;) {
        killPoint();
        const int wait = handleAndSplice();
        pollfd fds[2] = { { m_watch.descriptor(), POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        // 1500 ms become 1 s and 500000000 ns. For a wait of -1 the value is not used, as a null
        // timeout is passed.
        timespec timeout { wait / 1000, long(wait % 1000) * 1000000 };
        const int ready
            = ::ppoll(fds, stopFd >= 0 ? 2 : 1, wait < 0 ? nullptr : &timeout, waitMask);
        if (ready < 0 && errno != EINTR)
            throw IoError(
                std::string("Cannot wait for the folders' changes: ") + std::strerror(errno));
        // On a stop the last revision is written out to the disk, but changes still pending are
        // not spliced any more.
        if (ready > 0 && stopFd >= 0 && fds[1].revents) {
            try {
                m_pending.writeOut();
            } catch (const IoError& error) {
                trouble(error.what());
            }
            return;
        }
    }
}

} // namespace tolm
