#pragma once

#include "FolderWatch.h"
#include "ListSplice.h"
#include "ScanRecord.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tolm {

class DriveScanner;

// Keeps the directory list fresh: watches the folders of the list's drives (the home folder's
// tree first, then the rest of each drive, each breadth first, never a folder that the scan
// leaves out) within a budget of watches, and splices each change into the list. A folder made in
// a watched folder is watched before it is read. Changes are gathered for a moment and spliced
// at most a few times a second; a subtree that changed where some folders have no watch (the
// budget ran out) is read again after the burst, and again while it keeps changing. Lost events,
// a lost watch or a change of the exclusions rescan the drive, and a scan that replaced the list
// while changes came has them spliced into its list again. With nothing changing it waits
// without waking. One thread: everything here runs on the thread that calls run().
class ListWatcher {
public:
    struct Options {
        std::size_t watchLimit = 0; // 0: FolderWatch::fairShare()
        std::string home; // host path of the tree watched first; empty for none
        std::chrono::milliseconds quiet { 20 }; // a burst ends after this long without events
        std::chrono::milliseconds gap { 100 }; // between two replacements at least
    };

    // scanner is the watcher's own (its walks and rules splice the list in its directory) and
    // must outlive it. Throws IoError when inotify cannot be had.
    ListWatcher(DriveScanner& scanner, Options options);

    // Watches the folders, then rescans the list's drives whole, so that nothing changed since
    // the last scan is missing. Throws IoError when the list cannot be read or written, and
    // JobKilled.
    void start();

    // The drives that the list holds blocks of (root lines in upper case), and in folderLines
    // how many folder lines it has; nothing without a list.
    static std::set<char> listedDrives(const std::string& listPath, std::size_t& folderLines);

    // The file beside the list that the one watcher of a directory of files holds locked.
    static constexpr const char* LockName = "tolmwin.watch";

    std::size_t watched() const { return m_watch.size(); }
    // How long start() took to set the watches, the list's drives read from it included.
    std::chrono::milliseconds watchesTook() const { return m_watchesTook; }
    // The most folders watched.
    std::size_t limit() const { return m_limit; }

    // "watching N folders; last full scan at 14:05", with unwatched also how many could not be
    // watched and why.
    std::string freshness(const std::optional<ScanRecord>& lastScan, bool unwatched) const;
    // Folders of the list without a watch: past the budget, or refused.
    std::size_t unwatched() const;

    // Called on the watcher's thread after each revision of the list that it put in place.
    void setListReplaced(std::function<void()> replaced) { m_listReplaced = std::move(replaced); }
    // Called with what went wrong, once for each new kind of trouble; the watcher goes on.
    void setTrouble(std::function<void(const std::string&)> trouble)
    {
        m_trouble = std::move(trouble);
    }

    // Runs until stopFd (if not -1) is readable, or the calling thread's job is killed; signals
    // that waitMask unblocks reach the thread only while it waits (ppoll), so that a kill never
    // comes in the middle of a revision. Throws JobKilled and what start() throws.
    void run(int stopFd, const sigset_t* waitMask);

    // Handles the events that have come and splices what is due; returns how long until the
    // next splice is due, or -1 for nothing pending. For tests and run().
    int handleAndSplice();

private:
    using Id = FolderWatch::Id;
    using Clock = std::chrono::steady_clock;

    void watchDrives();
    // again: below folders watched already too, where some may have come unseen. Returns the
    // folders whose subfolders it could not all watch for want of room.
    std::vector<Id> watchTree(std::deque<Id> queue, bool again = false);
    // Watches the folders below all those queued at once, on several threads while there is
    // room; queue then holds the folders below them, and those it could not finish first when
    // it returns true for want of room.
    bool watchLevel(std::deque<Id>& queue, bool again);
    // Hands each the name of every subfolder of the folder at path (list line line) that gets a
    // line of its own and lies on the folder's filesystem, until each returns false; false when
    // the folder cannot be read. buffer holds DirectoryReader::preferredBufferSize bytes. Safe
    // on several threads at once.
    bool readSubfolders(const std::string& path, const std::string& line, char* buffer,
        const std::function<bool(const std::string&)>& each) const;
    bool admits(Id parent, const std::string& name);
    // Watches a folder made in parent, or moved there; false when it cannot be watched yet.
    bool arrived(Id parent, const std::string& name);
    bool belowHome(Id id) const { return isHomeLine(lineOf(id)); }
    // Whether line is that of home or of a folder below it.
    bool isHomeLine(const std::string& line) const;
    // Takes a watch from the rest of the drives for a folder below parent in home's tree; false
    // when parent is elsewhere, or none is left to take.
    bool makeRoomBelow(Id parent);
    // Remembers that the subfolder name of anchor (anchor itself when name is empty) changed
    // where not all of it is watched.
    void blind(Id anchor, std::string name);
    // Drops the blind subtrees that are gone and those within others, and joins the deepest
    // into their parents while there are too many.
    void keepBlindFew();
    void lookAtBlind();
    Clock::time_point blindDue() const;
    // What a scan of the folder at path would say of its subtree, as a number that changes
    // with it.
    std::size_t printOf(const std::string& path, const std::string& line);
    void handle(const FolderWatch::Event& event);
    void programFilesChanged();
    void rescanDrives();
    void mark(const std::string& line, ListSplice::Change change);
    std::string lineOf(Id id) const;
    std::string hostPathOf(Id id) const;
    char letterOf(Id id) const;
    void splice();
    void trouble(const std::string& text);
    ino_t listInode() const;

    DriveScanner& m_scanner;
    Options m_options;
    std::size_t m_limit;
    FolderWatch m_watch;
    std::map<char, Id> m_tops; // each listed drive's root
    std::unordered_map<Id, char> m_topLetters;
    std::unordered_set<Id> m_homeWay; // the folders above home, watched before the rest
    Id m_homeTop = FolderWatch::None; // home itself
    std::string m_homeLine; // its list line
    std::vector<Id> m_rest; // watched outside home's tree, in the order of the walks
    bool m_watchAgain = false; // events were lost: watch what came meanwhile
    Id m_programFiles = FolderWatch::None;
    std::unordered_map<std::uint32_t, Id> m_movedFrom; // cookie: the watched folder moved
    std::vector<std::pair<Id, std::string>> m_arrivals; // folders to watch after the events
    std::set<std::pair<Id, std::string>> m_retried; // those tried once already
    std::vector<Id> m_rewalk; // folders moved within: watched again below
    // Subtrees with folders that have no watch, where a change raises no event: read again after
    // a burst, and again while they keep changing. An armed one is due for a look; a move whose
    // other end was not seen arms them all (it may have gone into one, or come from one).
    struct Blind {
        Id anchor; // watched
        std::string name; // the unwatched subfolder of anchor, or empty for anchor's subtree
        std::size_t print = 0;
        bool printed = false;
        bool armed = true;
    };
    std::vector<Blind> m_blind;
    std::unordered_set<std::uint32_t> m_movesOut; // cookies of moves from a watched folder
    bool m_rearm = false;
    Clock::time_point m_blindLooked {};
    std::chrono::milliseconds m_watchesTook {};
    std::size_t m_listed = 0; // folder lines of the list's drives when last read
    bool m_full = false; // a watch was refused for want of room

    ListSplice m_pending;
    std::string m_pendingTop; // the line that every pending one is at or below
    ListSplice m_duringScan; // changes since a scan began, for its list
    bool m_scanning = false;
    ino_t m_ownList = 0; // the list that this watcher put in place last
    std::string m_exclusionsSeen; // the exclusion file's state when last read
    Clock::time_point m_firstPending {};
    Clock::time_point m_lastEvent {};
    Clock::time_point m_lastSplice {};
    Clock::time_point m_retryAt {};
    std::function<void()> m_listReplaced;
    std::function<void(const std::string&)> m_trouble;
    std::string m_lastTrouble;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace tolm
