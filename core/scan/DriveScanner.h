#pragma once

#include "DriveMap.h"
#include "DriveNumber.h"
#include "ExclusionRules.h"
#include "FolderExclusions.h"
#include "LeftOutFolders.h"
#include "ListFile.h"
#include "ListLine.h"
#include "MountLines.h"
#include "MountTable.h"
#include "StoredDriveMap.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolm {

class DescriptorBatch;
class Directory;
class LeafGuess;
class ListIndexFeed;
class ListWriter;
class MessageBoxService;

// The drive scanner: writes one drive block of the directory list per call, and puts the
// temporary list in the list's place at the end of a full scan. Runs on whichever thread calls
// it; a killed job unwinds at the next folder (JobKilled), and an unfinished block is cut off.
class DriveScanner {
public:
    using StatusCallback = std::function<void(const std::string&)>;

    // The program-wide scan mode, with the values it has always had.
    enum class ScanMode : std::uint8_t {
        ScanModeNone = 0,
        ScanModeAllExcept = 1,
        ScanModeAll = 2,
        ScanModeDriveC = 3,
        ScanModeAppend = 4,
    };
    using enum ScanMode;

    // The busy message, shown in an error box with OK when the target file cannot be opened.
    static constexpr const char* BusyMessage = "File Busy !!.";

    // boxes must outlive the scanner; windowsDirectory holds tolmwin.dat and tolmwin.tmp.
    DriveScanner(DriveMap drives, std::string windowsDirectory, MessageBoxService& boxes);
    DriveScanner(DriveScanner&&) noexcept;
    ~DriveScanner();

    // Called with the full path (list line) of each folder just before its line is written.
    void setStatusCallback(StatusCallback status);
    const StatusCallback& statusCallback() const { return m_status; }

    // The scan mode only picks the target: the list itself for append, else the temporary list.
    void setScanMode(ScanMode mode) { m_scanMode = mode; }

    // The threads that walk each drive (ParallelFolderWalk::defaultThreads(), at each drive,
    // unless set); 1 walks on the calling thread alone. The list is the same byte for byte.
    void setWalkThreads(unsigned threads) { m_walkThreads = std::max(1u, threads); }

    // Whether runs write the list's index (they do unless told otherwise, which only serves to
    // time the scan without it).
    void setWritesIndex(bool writes) { m_writesIndex = writes; }

    // The text of the box that a busy target file brings (BusyMessage unless set).
    void setBusyMessage(std::string text) { m_busyMessage = std::move(text); }

    // Lines in the form of the exclusion file that every run takes after the file's, so that
    // they win over it (the terminal's --exclude); source names them in their problems.
    void setExtraExclusions(std::vector<std::string> lines, std::string source);

    // Starts a run (a scan job or the command-line scan): no block written yet, and the mount
    // table and the exclusion file are read afresh by the run's first drive.
    void beginRun()
    {
        abandonRun();
        m_mounts.reset();
        m_rules.reset();
        m_unreadable.clear();
        m_runDrives.reset();
    }

    // Ends a run without its replacement: the temporary list that it holds is removed and let
    // go. The scanner does this itself when a block fails; callers do it when they stop a run
    // between drives.
    void abandonRun();

    // True when this run has written a whole block to the temporary list.
    bool wroteBlock() const { return m_wroteBlock; }

    // Scans drive into the target file. A full run's
    // temporary list is created anew when first is set and then held until the replacement;
    // an append always goes to the end of the list (first is cleared either way). A drive that
    // cannot be entered is skipped without a message. Returns true (Busy) when another writer
    // or a reader holds the target, after the busy message has been answered; nothing is then
    // written. Throws IoError when the target cannot be opened for any other reason or a line
    // cannot be written: the run's temporary list is then removed, or the list left as it was.
    bool ButtonXClick(DriveNumber drive, bool& first);

    // After a run that wrote a block to the temporary list, replaces the list with it in one
    // atomic rename, then the list's stored map with the run's (StoredDriveMap), and writes
    // its index; else touches nothing. Throws IoError when the replacement fails, and JobKilled
    // when the calling job is being killed.
    void FixTempFileSwap();

    // What a revision of the list does at a subfolder whose line the walk has just written,
    // before it goes below it: true when it has written the lines below the folder itself.
    using Below
        = std::function<bool(const Directory& folder, std::string& line, std::size_t depth)>;

    // The walks that follow go below folders of the drive letter, with its rules (the run's
    // exclusions, read now if the run has not yet, and the mount points below it). Returns the
    // drive's directory; nothing when the letter has none.
    std::optional<std::string> beginDrive(char letter);

    // Writes the lines of every folder below the drive's root, as a scan of the drive does.
    void writeBelowRoot(ListWriter& out, const Directory& rootFolder, std::string& line);

    // Writes the lines of every folder below folder of the drive begun, whose list line is line
    // (its own line already written; restored on return), as the scan of the drive writes them
    // there, on this thread; below is asked at each subfolder on the way. depth counts from the
    // root (0) and must exceed that of every walk that is on its way here. listed: below was
    // asked about folder, whose listing the walk has made already.
    void writeBelow(ListWriter& out, const Directory& folder, std::string& line, std::size_t depth,
        const Below& below, bool listed = false);

    // The directory of drive letter, as the run's scans map it.
    std::optional<std::string> driveRoot(char letter) { return runDrives().root(letter); }

    // The rules of the drive begun last (beginDrive).
    const FolderExclusions& exclusions() const { return m_exclusions; }
    // The longest list line of the drive begun last.
    std::size_t lineLimit() const { return m_lineLimit; }
    const std::string& windowsDirectory() const { return m_windowsDirectory; }

    std::string listPath() const;
    std::string tempPath() const;

    // The folders of this run whose listing failed (a damaged disk): each is left out of the
    // list with its subtree.
    std::size_t unreadableFolders() const { return m_unreadable.size(); }

    // Shows the run's folders that could not be read, if any, in one error box: their host
    // paths and reasons, the first UnreadableShown of them and how many more.
    void reportUnreadable();
    static constexpr std::size_t UnreadableShown = 20;

    // Longest list line a folder may have (on a drive at "/"); a folder past it is left out
    // with its subtree.
    static constexpr std::size_t maxLineLength = MaxLineLength;

    // The longest line of a drive at root: that of a folder whose host path is as long as a
    // path of this system may be.
    static std::size_t lineLimitFor(std::string_view root);

private:
    // The threads that make the index after a scan at most.
    static constexpr unsigned IndexThreads = 4;
    // The threads that index the parts of the list as it is written: each holds some 13 MiB
    // of its part, and the joining thread keeps up with two of them while the walk runs.
    static constexpr unsigned FeedWorkers = 2;
    // Writes the index of the list in place (ListIndexBuilder), after each change of the list.
    void writeIndex();
    // Those of a scan with the threads it walks with.
    unsigned indexThreads() const;
    // Starts making the index of the run's temporary list as it is written, when it can.
    void startFeed();
    void writeBlock(
        ListFile& file, char letter, const std::string& root, const Directory& rootFolder);
    void prepareDrive(char letter, const std::string& root);
    // The subfolders with a line of one folder, listed before any of them is visited.
    struct Listing {
        std::string names; // each followed by a zero byte
        std::vector<std::size_t> starts;
    };
    // Lists the subfolders of folder, whose list line is line, into the listing of depth;
    // 0, or the errno of a listing that failed.
    int listFolder(const Directory& folder, const std::string& line, std::size_t depth);
    // Writes the lines of every folder below folder, whose list line is line (restored on return)
    // and whose subfolders listFolder() put in the listing of depth.
    void ScanFolder(ListWriter& out, DescriptorBatch& closer, LeafGuess& leaves,
        const Directory& folder, std::string& line, std::size_t depth, bool nearMount);
    void noteUnreadable(const std::string& line, int error);
    // Writes line as a folder line, after showing it in the status.
    void writeFolderLine(ListWriter& out, const std::string& line);
    void finishBlock(ListWriter& out);
    // The run's rules: the exclusion file and the extra lines. Each problem and warning among
    // them that this scanner has not shown yet goes into one box as CappedReport lists them,
    // an error box when the file itself could not be used.
    void readExclusions();
    // Names on standard error the folders of the drive just written that no line could hold.
    void reportLeftOut(char letter);
    // The run's map: read with the mount table by its first drive, the letters of the list's
    // stored map kept (DriveMap::forScan).
    const DriveMap& runDrives();
    // After an append of drive letter: its entry of the list's stored map, when there is one.
    void storeAppendedDrive(char letter);

    DriveMap m_drives;
    std::string m_windowsDirectory;
    MessageBoxService& m_boxes;
    StatusCallback m_status;
    ScanMode m_scanMode = ScanModeNone;
    bool m_wroteBlock = false;
    std::string m_busyMessage;
    unsigned m_walkThreads = 0; // 0: the default
    bool m_writesIndex = true;
    ListFile m_temp; // the run's temporary list, held from its creation to the replacement
    // The index of m_temp, made as it is written.
    std::unique_ptr<ListIndexFeed> m_feed;

    std::optional<MountTable> m_mounts; // read once per run
    std::optional<DriveMap> m_runDrives; // the map the run writes with
    std::optional<StoredDriveMap> m_stored; // the list's stored map when the run began
    std::optional<ExclusionRules> m_rules; // read once per run
    std::vector<std::string> m_extraExclusions;
    std::string m_extraSource;
    // Hashes of the problems and folders left out said so far, each once.
    std::unordered_set<std::size_t> m_reported;
    FolderExclusions m_exclusions; // the rules below the drive being scanned
    MountLines m_mountLines; // other filesystems below the drive
    std::size_t m_lineLimit = maxLineLength; // of the drive being scanned
    std::unique_ptr<LeftOutFolders> m_leftOut; // of the drive being scanned
    std::unique_ptr<char[]> m_buffer; // for the listings, one at a time
    std::vector<std::unique_ptr<Listing>> m_listings; // one per depth, reused
    std::vector<std::pair<std::string, int>> m_unreadable; // list lines and errnos
    const Below* m_below = nullptr; // during writeBelow
};

} // namespace tolm
